#include "Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QSaveFile>

namespace clipboard {

namespace {

bool g_open = false;

QClipboard *system()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

bool systemHoldsSomething()
{
    QClipboard *cb = system();
    if (!cb)
        return false;
    const QMimeData *m = cb->mimeData();
    return m && !m->formats().isEmpty();
}

bool writePersisted(const QImage &img)
{
    const QString path = persistedFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Quality 80 is zlib's fastest level: this copy is written on every put.
    if (!img.save(&out, "PNG", 80))
        return false;
    return out.commit();
}

std::optional<QImage> readPersisted()
{
    QFile f(persistedFile());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader r(&f, "png");
    QImage img = r.read();
    if (img.isNull())
        return std::nullopt;
    return img;
}

QImage imageOf(gdi::HBITMAP b)
{
    // A deep copy: the bitmap is deleted right after.
    QImage img = gdi::toImage(b);
    img.detach();
    return img.copy().convertToFormat(QImage::Format_RGB32);
}

} // namespace

QString persistedFile()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/vistrel/clipboard.png");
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
    QFile::remove(persistedFile());
    return true;
}

bool SetClipboardData(int format, gdi::HBITMAP bitmap)
{
    if (!bitmap)
        return false;
    bool ok = false;
    if (g_open && (format == CF_BITMAP || format == CF_DIB))
        ok = setImage(imageOf(bitmap));
    gdi::DeleteObject(bitmap);
    return ok;
}

bool IsClipboardFormatAvailable(int format)
{
    return (format == CF_BITMAP || format == CF_DIB) && hasImage();
}

bool setImage(const QImage &img)
{
    if (img.isNull())
        return false;
    const QImage opaque = img.convertToFormat(QImage::Format_RGB32);
    if (QClipboard *cb = system())
        cb->setImage(opaque);
    return writePersisted(opaque);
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
    return QFileInfo::exists(persistedFile());
}

gdi::StdPicture picture()
{
    const std::optional<QImage> img = image();
    if (!img)
        return {};
    return gdi::StdPicture::fromImage(*img, 32);
}

} // namespace clipboard
