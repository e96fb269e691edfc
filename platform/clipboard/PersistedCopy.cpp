#include "platform/clipboard/PersistedCopy.h"

#include "platform/codecs/BmpFile.h"
#include "platform/gdi/PixelPrefault.h"
#include "platform/paths/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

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
    {
        std::lock_guard lock(mutex_);
        pending_ = Item{image, file};
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void PersistedCopy::remove(const QString &file)
{
    std::unique_lock lock(mutex_);
    pending_.reset();
    changed_.wait(lock, [this] { return !busy_; });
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
        const bool ok = write(item.image, item.file);
        lock.lock();
        busy_ = false;
        lastOk_ = ok;
        changed_.notify_all();
    }
}

bool PersistedCopy::write(const QImage &source, const QString &file)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const qint64 rowBytes = qint64(w) * 4, pixelBytes = rowBytes * h;
    if (img.isNull() || 54 + pixelBytes > 0x7FFFFFFF)
        return false;
    // A 32-bit BMP with rows top-down: the picture's own memory, one write.
    uchar head[54] = {'B', 'M'};
    qToLittleEndian<quint32>(quint32(54 + pixelBytes), head + 2);
    qToLittleEndian<quint32>(54, head + 10);
    qToLittleEndian<quint32>(40, head + 14);
    qToLittleEndian<qint32>(w, head + 18);
    qToLittleEndian<qint32>(-h, head + 22);
    qToLittleEndian<quint16>(1, head + 26);
    qToLittleEndian<quint16>(32, head + 28);
    qToLittleEndian<quint32>(quint32(pixelBytes), head + 34);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // For programs that run after this one, not for after a crash.
    SafeFile out(file, SafeFile::Durability::Unsynced);
    if (!out.open())
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(reinterpret_cast<const char *>(head), 54);
    if (img.bytesPerLine() == rowBytes) {
        out.write(reinterpret_cast<const char *>(img.constBits()), pixelBytes);
    } else {
        for (int y = 0; y < h; ++y)
            out.write(reinterpret_cast<const char *>(img.constScanLine(y)), rowBytes);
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
