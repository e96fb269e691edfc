/*
 * Opens the folder read-only and blocks until it holds an exclusive flock; the destructor unlocks
 * and closes it. If the open fails, no lock is taken.
 */
#include "platform/paths/FolderLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace paths {

FolderLock::FolderLock(const QString &folder)
{
    const QByteArray dir = QFile::encodeName(folder);
    fd_ = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
        ::flock(fd_, LOCK_EX);
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace paths
