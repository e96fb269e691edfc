#pragma once
#include "platform/gdi/StdPicture.h"
#include "platform/threads/Future.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tarvo {

// The JPEG picture file of the command line, decoded on a worker thread from the
// program's first moment while the application and its window are made. The
// window takes the picture when it shows that file. Going out of scope waits
// for the worker.
class PicturePreload {
public:
    // Starts decoding the file at path (absolute, as Form1::CommandLine
    // gives it); an empty path starts nothing.
    explicit PicturePreload(const QString &path);
    // Runs decode as the worker for path.
    PicturePreload(const QString &path, std::function<gdi::StdPicture()> decode);
    PicturePreload(const PicturePreload &) = delete;
    PicturePreload &operator=(const PicturePreload &) = delete;

    // The decoded picture (after the worker is done) when path is the file
    // being decoded and it was not taken before; nothing otherwise.
    std::optional<gdi::StdPicture> take(const QString &path);

    // True while the worker is still decoding path's picture.
    bool busyWith(const QString &path) const;
    // Waits at most the given time for the worker to end.
    void waitFor(std::chrono::milliseconds time) const;

    // Whether path is a plain file whose first bytes prove a JPEG.
    static bool isJpegFile(const QString &path);

private:
    QString path_;
    threads::Future<gdi::StdPicture> result_;
};

} // namespace tarvo
