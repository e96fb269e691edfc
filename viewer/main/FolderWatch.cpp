/*
 * Watches one folder for file changes and, once they settle, calls the changed callback a single
 * time. It uses a kernel inotify watch on a nonblocking descriptor whose readiness runs
 * readEvents; if no watch can be added, it falls back to a QFileSystemWatcher on the folder. Only
 * changes to names that shows_ accepts, or events on the folder itself, count. Each counted change
 * goes through note(), which restarts the single-shot settle_ timer. The timer's timeout clears
 * first_ and calls changed_.
 */
#include "viewer/main/FolderWatch.h"
#include "platform/forms/Log.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A file joins (made, or moved in), leaves (removed, or moved out), or was
// written and closed; the folder itself is removed or moved.
constexpr uint32_t kFileEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;
// Queue overflow means events were lost, so it always counts as a change, whatever the watch
// descriptor.
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED | IN_Q_OVERFLOW;

} // namespace

FolderWatch::FolderWatch(std::function<bool(const QString &)> shows, std::function<void()> changed)
    : shows_(std::move(shows)), changed_(std::move(changed))
{
    settle_.setSingleShot(true);
    QObject::connect(&settle_, &QTimer::timeout, [this] {
        // Clearing first_ lets the next change open a new maximum-delay window.
        first_.invalidate();
        if (changed_)
            changed_();
    });
    // Nonblocking, so the read loop in readEvents ends once the queue is drained.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    } else {
        qCDebug(lcViewer) << "no inotify watch:" << qt_error_string(errno);
    }
}

FolderWatch::~FolderWatch()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void FolderWatch::watch(const QString &folder)
{
    // A watch that ended because the folder went has wd_ at -1, so asking again for the same path
    // adds a new watch.
    if (folder == folder_ && (wd_ >= 0 || (fallback_ && !fallback_->directories().isEmpty())))
        return;
    folder_ = folder;
    settle_.stop();
    first_.invalidate();
    if (wd_ >= 0)
        ::inotify_rm_watch(fd_, wd_);
    wd_ = -1;
    fallback_.reset();
    if (folder.isEmpty())
        return;
    if (fd_ >= 0)
        wd_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), kFileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (wd_ < 0) {
        // Out of kernel watches: the folder's own changes, not writes into
        // its files.
        fallback_ = std::make_unique<QFileSystemWatcher>(QStringList{folder});
        QObject::connect(fallback_.get(), &QFileSystemWatcher::directoryChanged, [this] { note(); });
    }
}

void FolderWatch::readEvents()
{
    // Aligned so that each inotify_event record can be read in place.
    alignas(inotify_event) char buffer[64 * 1024];
    bool relevant = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            // Each record is a header followed by len bytes of padded name.
            at += ssize_t(sizeof(inotify_event) + e->len);
            // A watch removed for another folder reports its own end.
            if (e->wd != wd_ && !(e->mask & IN_Q_OVERFLOW))
                continue;
            if (e->mask & kFolderEvents) {
                relevant = true;
                // The folder itself went: the watch, ended or following it
                // elsewhere, no longer watches its path.
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED) && e->wd == wd_) {
                    // IN_IGNORED means the kernel has already dropped the watch.
                    if (!(e->mask & IN_IGNORED))
                        ::inotify_rm_watch(fd_, wd_);
                    wd_ = -1;
                }
            } else if (e->len > 0 && !(e->mask & IN_ISDIR) && !relevant) {
                const QString name = QFile::decodeName(e->name);
                relevant = !shows_ || shows_(name);
            }
        }
    }
    if (relevant)
        note();
}

void FolderWatch::note()
{
    if (!first_.isValid())
        first_.start();
    // Each change restarts the timer, but never past kMaxDelayMs after the first one. With a 300
    // ms settle and a 2000 ms maximum, a change 1900 ms after the first waits only 100 ms, and a
    // change after 2000 ms waits 0 ms.
    settle_.start(int(std::clamp<qint64>(kMaxDelayMs - first_.elapsed(), 0, kSettleMs)));
}
