#include "platform/paths/SafeFile.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// How many bytes a synced file takes in before they are sent on to the disk.
constexpr qint64 kWritebackStep = qint64(4) << 20;
} // namespace

SafeFile::SafeFile(const QString &path, Durability durability)
    : path_(path), file_(path), temp_(path + QStringLiteral(".XXXXXX")), unsynced_(durability == Durability::Unsynced)
{
    file_.setDirectWriteFallback(true);
    temp_.setAutoRemove(true);
}

bool SafeFile::open()
{
    usingTemp_ = unsynced_ && temp_.open();
    ok_ = usingTemp_ || file_.open(QIODevice::WriteOnly);
    return ok_;
}

bool SafeFile::write(const char *data, qint64 size)
{
    if (ok_ && device().write(data, size) != size)
        ok_ = false;
    if (ok_ && !usingTemp_)
        startWriteback();
    return ok_;
}

void SafeFile::startWriteback()
{
    const qint64 written = file_.pos();
    if (written - sent_ < kWritebackStep)
        return;
    if (!file_.flush()) {
        ok_ = false;
        return;
    }
    // Only a start: the commit's flush still waits for all of it.
    ::sync_file_range(file_.handle(), sent_, written - sent_, SYNC_FILE_RANGE_WRITE);
    sent_ = written;
}

void SafeFile::keepMode()
{
    // QSaveFile's own copy of the mode goes through Qt's permission flags:
    // it drops the set-id and sticky bits and, where the writer may write
    // anyway (root), adds the owner's write bit.
    struct stat target {};
    if (::stat(QFile::encodeName(path_).constData(), &target) == 0 && S_ISREG(target.st_mode))
        ::fchmod(device().handle(), target.st_mode & 07777);
}

bool SafeFile::commit()
{
    if (ok_ && device().isOpen())
        keepMode();
    if (usingTemp_) {
        // Closed (and so flushed) before the rename; a failure removes it.
        const bool written = ok_ && temp_.isOpen() && temp_.flush();
        temp_.close();
        ok_ = written && temp_.error() == QFileDevice::NoError &&
              ::rename(QFile::encodeName(temp_.fileName()).constData(), QFile::encodeName(path_).constData()) == 0;
        temp_.setAutoRemove(!ok_);
        return ok_;
    }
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
