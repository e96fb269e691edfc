#include "platform/registry/FileTypes.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/Registry.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"

#include <QStringList>

namespace FileTypes {
namespace {

using namespace registry;

const QString kUndo = QStringLiteral("\\rxundo");
const QString kMimeDefault = QStringLiteral("MimeDefault");

QString iconFile(const QString &ext)
{
    static const struct { const char *ext; const char *icon; } kIcons[] = {
        {".psd", "Psd.ico"}, {".tif", "Tif.ico"}, {".tiff", "Tif.ico"}, {".tga", "Tga.ico"}, {".jpg", "Jpg.ico"},
        {".bmp", "Bmp.ico"}, {".gif", "Gif.ico"}, {".pcx", "Pcx.ico"}, {".emf", "Emf.ico"}, {".png", "Png.ico"},
        {".pcd", "Pcd.ico"},
    };
    for (const auto &i : kIcons)
        if (ext == QLatin1String(i.ext))
            return QLatin1String(i.icon);
    return QString();
}

// The first application a mimeapps.list value names.
bool isTarvo(const std::optional<QString> &value)
{
    return value && value->split(u';').first().trimmed() == DesktopDefaults::tarvoEntryName();
}

// The MIME types of the extensions whose class is the viewer's now.
QStringList takenMimeTypes()
{
    QStringList exts;
    for (int i = 0; i < 10; ++i)
        exts << u'.' + typeAt(i);
    exts << QStringLiteral(".tiff");
    QStringList mimes;
    for (const QString &ext : std::as_const(exts)) {
        const QString mime = DesktopDefaults::mimeTypeOf(ext);
        if (!mimes.contains(mime) &&
            GetRegistryString(HKEY_CLASSES_ROOT, ext, QString()).compare(className(ext), Qt::CaseInsensitive) == 0)
            mimes << mime;
    }
    return mimes;
}

} // namespace

QString typeAt(int i)
{
    return config::keys::typeKey(i);
}

QString className(const QString &ext)
{
    return QStringLiteral("Vell") + ext.toUpper();
}

QString openCommand()
{
    return u'"' + paths::programPath(QStringLiteral("Tarvo")) + QStringLiteral("\" \"%1\"");
}

void RegisterFileType(const QString &ext)
{
    const QString cls = className(ext);
    const QString previous = GetRegistryString(HKEY_CLASSES_ROOT, ext, QString());
    // A type already ours keeps the class saved when it was first taken.
    if (previous.compare(cls, Qt::CaseInsensitive) != 0)
        WriteRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, QString(), previous);
    WriteRegistryString(HKEY_CLASSES_ROOT, ext, QString(), cls);
    WriteRegistryString(HKEY_CLASSES_ROOT, ext, QStringLiteral("Content Type"), ext.toUpper());
    WriteRegistryString(HKEY_CLASSES_ROOT, ext, QStringLiteral("PerceivedType"), QStringLiteral("Vell Image"));
    WriteRegistryString(HKEY_CLASSES_ROOT, cls, QString(), cls + QStringLiteral(" Image"));
    SetRegistryDword(HKEY_CLASSES_ROOT, cls, QStringLiteral("EditFlags"), 0);
    const QString icon = iconFile(ext);
    if (!icon.isEmpty())
        WriteRegistryString(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\DefaultIcon"), QString(),
                            paths::assetPath(QStringLiteral("Images/") + icon));
    WriteRegistryString(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell"), QString(), QString());
    WriteRegistryString(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell\\Open"), QString(), QString());
    WriteRegistryString(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell\\Open\\Command"), QString(), openCommand());

    // The desktop: the quick viewer's entry becomes the type's default.
    const QString mime = DesktopDefaults::mimeTypeOf(ext);
    if (mime.isEmpty() || !DesktopDefaults::syncTarvoEntry(takenMimeTypes()))
        return;
    const std::optional<QString> current = DesktopDefaults::defaultApplication(mime);
    if (!isTarvo(current))
        WriteRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, kMimeDefault, current.value_or(QString()));
    DesktopDefaults::setDefaultApplication(mime, DesktopDefaults::tarvoEntryName());
}

void RestoreFileType(const QString &type)
{
    const QString ext = u'.' + type;
    const std::optional<Value> saved = QueryValue(HKEY_CLASSES_ROOT, ext + kUndo, QString());
    if (!saved)
        return; // never taken over: nothing to give back
    const QString cls = GetRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, QString());
    WriteRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, QString(), cls);
    WriteRegistryString(HKEY_CLASSES_ROOT, ext, QString(), cls);
    WriteRegistryString(HKEY_CLASSES_ROOT, ext, QStringLiteral("Content Type"), QStringLiteral("image/file"));
    WriteRegistryString(HKEY_CLASSES_ROOT, ext, QStringLiteral("PerceivedType"), QStringLiteral("image"));

    // The desktop default goes back only while it is still the quick viewer;
    // then the entry stops listing the type.
    const QString mime = DesktopDefaults::mimeTypeOf(ext);
    if (mime.isEmpty())
        return;
    const std::optional<Value> savedApp = QueryValue(HKEY_CLASSES_ROOT, ext + kUndo, kMimeDefault);
    if (savedApp && isTarvo(DesktopDefaults::defaultApplication(mime)))
        DesktopDefaults::setDefaultApplication(mime, savedApp->text.isEmpty() ? std::nullopt
                                                                              : std::optional<QString>(savedApp->text));
    DesktopDefaults::syncTarvoEntry(takenMimeTypes());
}

} // namespace FileTypes
