#include "SafeFile.h"

SafeFile::SafeFile(const QString &path) : file_(path)
{
    file_.setDirectWriteFallback(true);
}

bool SafeFile::open()
{
    ok_ = file_.open(QIODevice::WriteOnly);
    return ok_;
}

bool SafeFile::write(const char *data, qint64 size)
{
    if (ok_ && file_.write(data, size) != size)
        ok_ = false;
    return ok_;
}

bool SafeFile::commit()
{
    // A failed final flush must not reach the rename: some Qt versions
    // rename the file all the same.
    if (!ok_ || !file_.isOpen() || !file_.flush()) {
        file_.cancelWriting();
        if (file_.isOpen())
            file_.commit(); // discards the temporary file
        return false;
    }
    return file_.commit();
}

bool SafeFile::writeAll(const QString &path, const QByteArray &bytes, QString *error)
{
    SafeFile f(path);
    const bool ok = f.open() && f.write(bytes) && f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}
