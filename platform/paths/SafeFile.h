#pragma once
#include <QSaveFile>
#include <QTemporaryFile>
#include <QString>

// A file written whole or not at all: the bytes go to a temporary file
// beside the target, which replaces the target only when every write and
// the final flush succeeded (a full disk or a file-size limit keeps the old
// file). Where the folder is not writable but the file is, the file is
// written in place; a failure then can leave it short, and is reported.
// A file replaced keeps its mode.
class SafeFile {
public:
    // Synced: on the disk before it replaces the target. Unsynced: files for
    // later in this session (undo snapshots, the clipboard's saved copy),
    // not for after a crash; written owner-only.
    enum class Durability { Synced, Unsynced };
    explicit SafeFile(const QString &path, Durability durability = Durability::Synced);
    bool open();
    // False once any write failed; later writes then do nothing.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes and puts the file in place; false (and the target as it was,
    // unless written in place) when anything failed.
    bool commit();
    QString errorString() const { return device().errorString(); }
    // The permissions of a file made new; one replaced keeps its own.
    void setPermissions(QFileDevice::Permissions p) { device().setPermissions(p); }

    // The whole of `bytes` as the file at `path`.
    static bool writeAll(const QString &path, const QByteArray &bytes, QString *error = nullptr);

private:
    // A file flushed at its commit has its bytes sent on to the disk every
    // few megabytes as they come, so that the commit waits only for the last.
    void startWriteback();
    // Gives the file about to replace the target the target's mode, where
    // there is one.
    void keepMode();
    QFileDevice &device() { return usingTemp_ ? static_cast<QFileDevice &>(temp_) : file_; }
    const QFileDevice &device() const { return usingTemp_ ? static_cast<const QFileDevice &>(temp_) : file_; }

    QString path_;
    QSaveFile file_;
    // Unsynced: a temporary file beside the target, renamed over it; where
    // none can be made there, QSaveFile's way.
    QTemporaryFile temp_;
    bool unsynced_ = false;
    bool usingTemp_ = false;
    bool ok_ = true;
    qint64 sent_ = 0; // bytes handed to the disk so far
};
