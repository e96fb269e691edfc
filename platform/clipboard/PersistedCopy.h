#pragma once
#include "platform/gdi/StdPicture.h"

#include <QImage>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace clipboard {

// The saved copy of the last picture put on the clipboard, so that it
// outlives the program. Writing it is kept off the caller's path: a worker
// thread writes the latest picture as an uncompressed BMP (owner-only,
// temporary file and rename); a newer picture replaces one not yet written,
// and stops one being written, as a removal does. Pending writes finish
// before the process ends.
class PersistedCopy {
public:
    PersistedCopy() = default;
    ~PersistedCopy();
    PersistedCopy(const PersistedCopy &) = delete;
    PersistedCopy &operator=(const PersistedCopy &) = delete;

    // Queues the picture for `file` (an implicitly shared copy, no pixels
    // copied).
    void put(const QImage &image, const QString &file);
    // Queues a picture the worker writes from its own pixels: it must not
    // change from here on.
    void put(std::shared_ptr<const gdi::StdPicture> picture, const QString &file);
    // Drops what is queued, stops a write under way and removes `file`.
    void remove(const QString &file);
    // Waits until the latest picture put is on disk; false if writing it failed.
    bool flush();
    // The picture in `file`; nullopt for none.
    static std::optional<QImage> read(const QString &file);

private:
    struct Item {
        QImage image;
        std::shared_ptr<const gdi::StdPicture> picture; // written in place of image where set
        QString file;
    };
    void queue(Item item);
    void run();
    // False once a newer picture or a removal came: the write is given up.
    bool wanted();
    bool write(const Item &item);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Item> pending_;
    bool busy_ = false;
    bool dropping_ = false; // a removal waits for the write under way to stop
    bool lastOk_ = true;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace clipboard
