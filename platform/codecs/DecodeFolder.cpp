#include "platform/codecs/DecodeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace codecs {

namespace {

constexpr char kPrefix[] = "vistrel-decode-";
constexpr char kLockName[] = "lock";
// A decode makes one level of folders; deeper ones are left alone.
constexpr int kMaxDepth = 4;

// A descriptor, closed when it goes.
class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names in the folder `dir` that begin with `prefix`, but "." and "..".
std::vector<std::string> namesIn(int dir, const char *prefix)
{
    std::vector<std::string> names;
    const int listed = ::dup(dir);
    DIR *d = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!d) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent *e = ::readdir(d))
        if (std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0 && std::strcmp(e->d_name, ".") != 0 &&
            std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    return names;
}

// Removes what the user owns inside the folder `dir`, without following
// symbolic links (they are removed as what they are).
void removeContents(int dir, int depth)
{
    for (const std::string &name : namesIn(dir, "")) {
        struct stat st{};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::getuid())
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxDepth)
                continue;
            const Fd sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub.valid())
                continue;
            removeContents(sub.get(), depth + 1);
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dir, name.c_str(), 0);
        }
    }
}

// Whether the process id in a folder's name names no process here: how
// folders without a lock file (made by an earlier version) are judged.
bool processEnded(const std::string &name)
{
    const char *digits = name.c_str() + sizeof kPrefix - 1;
    char *end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (errno != 0 || end == digits || *end != '-' || pid <= 0 || pid != long(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void removeEndedFolders(const std::string &temp)
{
    const Fd top(::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid())
        return;
    for (const std::string &name : namesIn(top.get(), kPrefix)) {
        // Not through a symbolic link, and only the user's own.
        const Fd dir(::openat(top.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st{};
        if (!dir.valid() || ::fstat(dir.get(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        // Held while the folder goes, so that no one else judges it meanwhile.
        const Fd lock(::openat(dir.get(), kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        bool ended = false;
        if (lock.valid()) {
            struct stat ls{};
            ended = ::fstat(lock.get(), &ls) == 0 && S_ISREG(ls.st_mode) && ls.st_uid == ::getuid() &&
                    ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
        } else if (errno == ENOENT) {
            ended = processEnded(name);
        }
        if (!ended)
            continue;
        removeContents(dir.get(), 0);
        ::unlinkat(top.get(), name.c_str(), AT_REMOVEDIR);
    }
}

// The sweep of ended processes' folders: once a process, by its start on a
// thread of its own, or else by its first decode.
struct Sweep {
    std::mutex mutex;
    std::condition_variable finished;
    bool begun = false;
    bool done = false;

    // Begins the sweep unless it has begun; true when this call began it.
    bool begin()
    {
        std::lock_guard lock(mutex);
        return !std::exchange(begun, true);
    }
    void end()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
    }
    void waitAtMost(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        finished.wait_for(lock, limit, [this] { return done; });
    }
};

// Never destroyed: a sweep may still run on its own thread at exit.
Sweep &sweep()
{
    static Sweep *const s = new Sweep;
    return *s;
}

std::string encodedTempPath()
{
    const QByteArray path = QFile::encodeName(QDir::tempPath());
    return std::string(path.constData(), size_t(path.size()));
}

// At a program's start: the sweep runs on a thread of its own, so that a
// temporary folder of many entries does not hold the window back. A program
// that ends first waits a little for it at its end.
void sweepAtStart()
{
    if (!sweep().begin())
        return;
    std::thread([temp = encodedTempPath()] {
        removeEndedFolders(temp);
        sweep().end();
    }).detach();
    qAddPostRoutine([] { sweep().waitAtMost(std::chrono::seconds(2)); });
}
Q_COREAPP_STARTUP_FUNCTION(sweepAtStart)

} // namespace

// Named in the link of every program (platform/CMakeLists.txt), so that one
// that decodes nothing sweeps at its start too.
extern "C" const int vistrelSweepsDecodeFolders = 1;

namespace {

// The process's decode folder and the lock it holds on it.
class OwnFolder
{
public:
    ~OwnFolder() { remove(); }

    void remove()
    {
        std::lock_guard guard(mutex_);
        if (folderThere()) {
            removeContents(dir_.get(), 0);
            ::rmdir(path_.c_str());
        }
        lock_.reset();
        dir_.reset();
        path_.clear();
    }

    QString path()
    {
        std::lock_guard guard(mutex_);
        if (!folderThere()) {
            make();
        } else if (!lockThere()) {
            lock_.reset();
            if (!takeLock())
                make();
        }
        return QFile::decodeName(QByteArray::fromStdString(path_));
    }

private:
    // The folder at its path is still the one made here.
    bool folderThere() const
    {
        struct stat held{}, named{};
        return dir_.valid() && ::fstat(dir_.get(), &held) == 0 && held.st_nlink > 0 &&
               ::lstat(path_.c_str(), &named) == 0 && sameFile(held, named);
    }
    bool lockThere() const
    {
        struct stat held{}, named{};
        return lock_.valid() && ::fstat(lock_.get(), &held) == 0 &&
               ::fstatat(dir_.get(), kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named);
    }
    // A new lock file in the folder, locked; false when another process
    // took it first (it judged the folder ended and removes it).
    bool takeLock()
    {
        lock_.reset(::openat(dir_.get(), kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        return lock_.valid() && ::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0 && folderThere() && lockThere();
    }
    void make()
    {
        lock_.reset();
        dir_.reset();
        path_.clear();
        const std::string temp = encodedTempPath();
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string path = temp + '/' + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
            if (!::mkdtemp(path.data()))
                return;
            dir_.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            path_ = path;
            if (dir_.valid() && takeLock())
                return;
            lock_.reset();
            dir_.reset();
            path_.clear();
            ::rmdir(path.c_str()); // when empty: no other process took it
        }
    }

    std::mutex mutex_;
    Fd dir_, lock_;
    std::string path_;
};

OwnFolder &ownFolder()
{
    static OwnFolder folder;
    return folder;
}

} // namespace

QString decodeFolder()
{
    // Before any application object (a preload), the sweep is the first
    // decode's.
    if (sweep().begin()) {
        removeEndedFolders(encodedTempPath());
        sweep().end();
    }
    return ownFolder().path();
}

void removeDecodeFolder()
{
    ownFolder().remove();
}

void removeEndedDecodeFolders(const QString &temp)
{
    const QByteArray path = QFile::encodeName(temp);
    removeEndedFolders(std::string(path.constData(), size_t(path.size())));
}

} // namespace codecs
