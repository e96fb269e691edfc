#pragma once
#include <QSaveFile>
#include <QString>

// A file written whole or not at all: the bytes go to a temporary file
// beside the target, which replaces the target only when every write and
// the final flush succeeded (a full disk or a file-size limit keeps the old
// file). Where the folder is not writable but the file is, the file is
// written in place; a failure then can leave it short, and is reported.
class SafeFile {
public:
    explicit SafeFile(const QString &path);
    bool open();
    // False once any write failed; later writes then do nothing.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes and puts the file in place; false (and the target as it was,
    // unless written in place) when anything failed.
    bool commit();
    QString errorString() const { return file_.errorString(); }
    void setPermissions(QFileDevice::Permissions p) { file_.setPermissions(p); }

    // The whole of `bytes` as the file at `path`.
    static bool writeAll(const QString &path, const QByteArray &bytes, QString *error = nullptr);

private:
    QSaveFile file_;
    bool ok_ = true;
};
