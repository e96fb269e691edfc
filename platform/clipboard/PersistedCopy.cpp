#include "platform/clipboard/PersistedCopy.h"

#include "platform/codecs/BmpFile.h"
#include "platform/gdi/PixelPrefault.h"
#include "platform/paths/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <utility>
#include <vector>

namespace clipboard {

PersistedCopy::~PersistedCopy()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void PersistedCopy::put(const QImage &image, const QString &file)
{
    queue(Item{image, nullptr, file});
}

void PersistedCopy::put(std::shared_ptr<const gdi::StdPicture> picture, const QString &file)
{
    queue(Item{QImage(), std::move(picture), file});
}

void PersistedCopy::queue(Item item)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(item);
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void PersistedCopy::remove(const QString &file)
{
    std::unique_lock lock(mutex_);
    pending_.reset();
    dropping_ = true;
    changed_.wait(lock, [this] { return !busy_; });
    dropping_ = false;
    lastOk_ = true;
    QFile::remove(file);
}

bool PersistedCopy::flush()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_ && !pending_; });
    return lastOk_;
}

void PersistedCopy::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Whatever is queued is written before the worker stops.
        changed_.wait(lock, [this] { return stop_ || pending_; });
        if (!pending_)
            return;
        const Item item = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        const bool ok = write(item);
        lock.lock();
        busy_ = false;
        lastOk_ = ok;
        changed_.notify_all();
    }
}

bool PersistedCopy::wanted()
{
    std::lock_guard lock(mutex_);
    return !pending_ && !dropping_;
}

bool PersistedCopy::write(const Item &item)
{
    // The rows straight from a picture's pixels; an icon's go through its
    // image, whose conversion takes the alpha off as for any image.
    const gdi::StdPicture *picture = item.picture.get();
    const gdi::Bitmap *bitmap = picture && picture->Type() != gdi::PictureType::Icon ? picture->Handle() : nullptr;
    const QImage img =
        bitmap ? QImage() : (picture ? picture->toImage() : item.image).convertToFormat(QImage::Format_RGB32);
    const int w = bitmap ? bitmap->width() : img.width(), h = bitmap ? bitmap->height() : img.height();
    const qint64 rowBytes = qint64(w) * 4, pixelBytes = rowBytes * h;
    if (w <= 0 || h <= 0 || 54 + pixelBytes > 0x7FFFFFFF)
        return false;
    const auto row = [&](int y) {
        return reinterpret_cast<const uint32_t *>(bitmap ? bitmap->scanLine(y) : img.constScanLine(y));
    };
    // A 32-bit BMP with rows top-down, every pixel opaque.
    uchar head[54] = {'B', 'M'};
    qToLittleEndian<quint32>(quint32(54 + pixelBytes), head + 2);
    qToLittleEndian<quint32>(54, head + 10);
    qToLittleEndian<quint32>(40, head + 14);
    qToLittleEndian<qint32>(w, head + 18);
    qToLittleEndian<qint32>(-h, head + 22);
    qToLittleEndian<quint16>(1, head + 26);
    qToLittleEndian<quint16>(32, head + 28);
    qToLittleEndian<quint32>(quint32(pixelBytes), head + 34);
    QDir().mkpath(QFileInfo(item.file).absolutePath());
    // For programs that run after this one, not for after a crash.
    SafeFile out(item.file, SafeFile::Durability::Unsynced);
    if (!out.open())
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(reinterpret_cast<const char *>(head), 54);
    // A piece at a time, so that a newer picture or a removal stops it soon;
    // given up, the temporary file goes with `out`.
    constexpr qint64 kPieceBytes = qint64(4) << 20;
    const int rowsAPiece = int(std::clamp<qint64>(kPieceBytes / rowBytes, 1, h));
    std::vector<uint32_t> piece(size_t(w) * size_t(rowsAPiece));
    for (int y = 0; y < h; y += rowsAPiece) {
        if (!wanted())
            return false;
        const int rows = std::min(rowsAPiece, h - y);
        for (int r = 0; r < rows; ++r) {
            const uint32_t *in = row(y + r);
            uint32_t *to = piece.data() + size_t(r) * size_t(w);
            for (int x = 0; x < w; ++x)
                to[x] = in[x] | 0xFF000000u;
        }
        if (!out.write(reinterpret_cast<const char *>(piece.data()), rows * rowBytes))
            return false;
    }
    return out.commit();
}

std::optional<QImage> PersistedCopy::read(const QString &file)
{
    // The copy is a plain 32-bit BMP: its rows are read a piece at a time
    // straight into the picture, faulted in from the end (the rows are
    // stored top-down) beside the read.
    gdi::StdPicture pic;
    gdi::PixelPrefault prefault;
    const codecs::BmpRows rows = codecs::readBmpRows(file, [&](int w, int h) -> uint8_t * {
        pic = gdi::StdPicture::unfilled(w, h, 32, gdi::RowOrder::BottomUp);
        if (pic.isNull())
            return nullptr;
        prefault.start(pic.Handle()->bits(), pic.Handle()->byteSize(), true);
        return pic.Handle()->bits();
    });
    prefault.finish();
    if (rows == codecs::BmpRows::Other)
        pic = codecs::loadBmpFile(file);
    if (rows == codecs::BmpRows::Failed || pic.isNull())
        return std::nullopt;
    return pic.toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace clipboard
