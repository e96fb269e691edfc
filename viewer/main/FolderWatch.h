#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;

// A watch on the files of one folder: a file that joins, leaves, is renamed
// or written (reported when the writer closes it), and the folder itself
// going. A burst of changes is reported once it settles, but at the latest
// kMaxDelayMs after its first change however busy the folder stays. Changes
// of names the list does not show (a log written beside the pictures) are
// passed over.
class FolderWatch {
public:
    // shows: whether the list shows a file of this name.
    FolderWatch(std::function<bool(const QString &name)> shows, std::function<void()> changed);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // Watches folder from now on; an empty text watches nothing. A folder
    // that went (removed, moved or unmounted) is watched anew, as it stands
    // now at its path.
    void watch(const QString &folder);
    QString folder() const { return folder_; }

    // How long the folder stays still before a change is reported, and the
    // longest a change waits however busy the folder is.
    static constexpr int kSettleMs = 300;
    static constexpr int kMaxDelayMs = 2000;

private:
    void readEvents();
    void note();

    std::function<bool(const QString &)> shows_;
    std::function<void()> changed_;
    QString folder_;
    int fd_ = -1;
    int wd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Where the kernel's watch cannot be had: the folder's own changes.
    std::unique_ptr<QFileSystemWatcher> fallback_;
    QTimer settle_;
    QElapsedTimer first_; // since the first change not yet reported
};
