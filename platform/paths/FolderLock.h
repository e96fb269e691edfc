#pragma once
#include <QString>

namespace paths {

// Holds an exclusive advisory lock on a folder while it lives. Writers of
// one settings file, and programs starting at once, take turns with it.
class FolderLock {
public:
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

} // namespace paths
