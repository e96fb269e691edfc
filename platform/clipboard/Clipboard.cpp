/*
 * Pictures go both to Qt's system clipboard (when a GUI application exists) and to a per-user BMP
 * file that one shared PersistedCopy writes in the background. Open and Close only toggle a flag
 * that Empty and SetClipboardData require. Reads prefer the system clipboard's image. If the
 * system clipboard holds other data, no image is reported; only an empty system clipboard falls
 * back to the file. Bitmaps handed in are owned from then on, deleted either with their image or
 * at once.
 */
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/PersistedCopy.h"
#include "platform/clipboard/PictureMimeData.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <mutex>
#include <utility>

namespace clipboard {

namespace {

// Open on an open clipboard and Close on a closed one both return false and change nothing.
bool g_open = false;

QClipboard *system()
{
    // Null when there is no GUI application, so each caller checks before touching the clipboard.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

bool systemHoldsSomething()
{
    QClipboard *cb = system();
    if (!cb)
        return false;
    const QMimeData *m = cb->mimeData();
    // Any format at all counts, so text copied by another program hides the persisted picture.
    return m && !m->formats().isEmpty();
}

// The saved copy, written in the background (see PersistedCopy).
PersistedCopy &persisted()
{
    static PersistedCopy copy;
    static std::once_flag once;
    // Written before the application object goes, while all of Qt is there.
    std::call_once(once, [] {
        // The flush routine is registered only if an application object exists at first use.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { persisted().flush(); });
    });
    return copy;
}

std::optional<QImage> readPersisted()
{
    // Flushed first so that a put still being written is read back, not an older file.
    persisted().flush();
    return PersistedCopy::read(persistedFile());
}

// The bitmap as an image; the bitmap is the clipboard's from here on. A
// top-down 32-bit one is not copied: the image keeps its memory and deletes
// it when the last copy of the image goes.
QImage imageOf(gdi::HBITMAP b)
{
    // Any other depth or row order is converted and the bitmap deleted straight away.
    if (b->bitsPerPixel() == 32 && !b->bottomUp())
        return QImage(
            b->bits(), b->width(), b->height(), b->stride(), QImage::Format_RGB32,
            [](void *bitmap) { gdi::DeleteObject(static_cast<gdi::HBITMAP>(bitmap)); }, b);
    QImage img = gdi::toImage(b);
    gdi::DeleteObject(b);
    return img;
}

} // namespace

QString persistedFile()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/vistrel/clipboard.bmp");
}

bool OpenClipboard()
{
    if (g_open)
        return false;
    g_open = true;
    return true;
}

bool CloseClipboard()
{
    if (!g_open)
        return false;
    g_open = false;
    return true;
}

bool EmptyClipboard()
{
    if (!g_open)
        return false;
    if (QClipboard *cb = system())
        cb->clear();
    persisted().remove(persistedFile());
    return true;
}

bool SetClipboardData(int format, gdi::HBITMAP bitmap)
{
    if (!bitmap)
        return false;
    // A closed clipboard or another format still deletes the bitmap, so the caller keeps it in no
    // case.
    if (g_open && (format == CF_BITMAP || format == CF_DIB))
        return setImage(imageOf(bitmap));
    gdi::DeleteObject(bitmap);
    return false;
}

bool IsClipboardFormatAvailable(int format)
{
    return (format == CF_BITMAP || format == CF_DIB) && hasImage();
}

bool setImage(QImage img)
{
    if (img.isNull())
        return false;
    // In place when the caller handed its own picture over.
    const QImage opaque = std::move(img).convertToFormat(QImage::Format_RGB32);
    if (QClipboard *cb = system())
        cb->setImage(opaque);
    persisted().put(opaque, persistedFile());
    return true;
}

bool setPicture(std::shared_ptr<const gdi::StdPicture> picture)
{
    if (!picture || !picture->Handle())
        return false;
    if (QClipboard *cb = system())
        cb->setMimeData(new PictureMimeData(picture));
    persisted().put(std::move(picture), persistedFile());
    return true;
}

bool flushPersisted()
{
    return persisted().flush();
}

std::optional<QImage> image()
{
    if (QClipboard *cb = system()) {
        const QMimeData *m = cb->mimeData();
        if (m && m->hasImage()) {
            QImage img = qvariant_cast<QImage>(m->imageData());
            if (!img.isNull())
                return img.convertToFormat(QImage::Format_RGB32);
        }
    }
    if (systemHoldsSomething())
        return std::nullopt;
    return readPersisted();
}

bool hasImage()
{
    if (QClipboard *cb = system()) {
        const QMimeData *m = cb->mimeData();
        if (m && m->hasImage())
            return true;
    }
    if (systemHoldsSomething())
        return false;
    // Existence alone counts here, without the flush and decode that image() does.
    return QFileInfo::exists(persistedFile());
}

gdi::StdPicture picture()
{
    const std::optional<QImage> img = image();
    if (!img)
        return {};
    // No image gives an empty picture; otherwise a 32-bit one built from the RGB32 image.
    return gdi::StdPicture::fromImage(*img, 32);
}

} // namespace clipboard
