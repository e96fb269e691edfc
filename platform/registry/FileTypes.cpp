#include "platform/registry/FileTypes.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/Registry.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "platform/forms/Log.h"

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

Result fileUnwritten(const QString &path)
{
    return {false, QStringLiteral("%1 could not be written").arg(path)};
}

Result storeUnwritten()
{
    return fileUnwritten(storePath());
}

Result storeUnreadable()
{
    return {false, QStringLiteral("%1 could not be read").arg(storePath())};
}

Result entryUnwritten()
{
    return {false, QStringLiteral("the quick viewer's desktop entry could not be written in %1")
                       .arg(DesktopDefaults::applicationsFolder())};
}

Result noRecord()
{
    return {false, QStringLiteral("the quick viewer opens it, but what opened it before was never recorded")};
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

Result RegisterFileType(const QString &ext)
{
    const QString cls = className(ext);
    const QString mime = DesktopDefaults::mimeTypeOf(ext);
    const QString previous = GetRegistryString(HKEY_CLASSES_ROOT, ext, QString());
    // The undo record first. A type already ours keeps the class saved when
    // it was first taken, and the desktop default it had then.
    if (previous.compare(cls, Qt::CaseInsensitive) != 0 &&
        !WriteRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, QString(), previous))
        return storeUnwritten();
    const std::optional<QString> current =
        mime.isEmpty() ? std::nullopt : DesktopDefaults::defaultApplication(mime);
    if (!mime.isEmpty() && !isTarvo(current) &&
        !WriteRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, kMimeDefault, current.value_or(QString())))
        return storeUnwritten();

    const QString icon = iconFile(ext);
    const bool written =
        WriteRegistryString(HKEY_CLASSES_ROOT, ext, QString(), cls) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, ext, QStringLiteral("Content Type"), ext.toUpper()) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, ext, QStringLiteral("PerceivedType"), QStringLiteral("Vell Image")) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, cls, QString(), cls + QStringLiteral(" Image")) &&
        SetRegistryDword(HKEY_CLASSES_ROOT, cls, QStringLiteral("EditFlags"), 0) &&
        (icon.isEmpty() || WriteRegistryString(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\DefaultIcon"), QString(),
                                               paths::assetPath(QStringLiteral("Images/") + icon))) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell"), QString(), QString()) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell\\Open"), QString(), QString()) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell\\Open\\Command"), QString(),
                            openCommand());
    if (!written)
        return storeUnwritten();

    // The desktop: the quick viewer's entry becomes the type's default.
    if (mime.isEmpty())
        return {};
    if (!DesktopDefaults::syncTarvoEntry(takenMimeTypes()))
        return entryUnwritten();
    if (!DesktopDefaults::setDefaultApplication(mime, DesktopDefaults::tarvoEntryName()))
        return fileUnwritten(DesktopDefaults::mimeAppsPath());
    return {};
}

Result RestoreFileType(const QString &type)
{
    const QString ext = u'.' + type;
    const QString mime = DesktopDefaults::mimeTypeOf(ext);
    const bool opensInTarvo = !mime.isEmpty() && isTarvo(DesktopDefaults::defaultApplication(mime));
    const std::optional<Value> saved = QueryValue(HKEY_CLASSES_ROOT, ext + kUndo, QString());
    if (!saved) {
        // Never taken over: nothing to give back, unless the desktop opens
        // it with the quick viewer all the same.
        if (!opensInTarvo)
            return {};
        return StoreReadable() ? noRecord() : storeUnreadable();
    }
    const QString cls = GetRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, QString());
    const bool written =
        WriteRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, QString(), cls) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, ext, QString(), cls) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, ext, QStringLiteral("Content Type"), QStringLiteral("image/file")) &&
        WriteRegistryString(HKEY_CLASSES_ROOT, ext, QStringLiteral("PerceivedType"), QStringLiteral("image"));
    if (!written)
        return storeUnwritten();
    if (mime.isEmpty())
        return {};

    // The desktop default goes back only while it is still the quick viewer;
    // then the entry stops listing the type.
    if (opensInTarvo) {
        const std::optional<Value> savedApp = QueryValue(HKEY_CLASSES_ROOT, ext + kUndo, kMimeDefault);
        if (!savedApp)
            return noRecord();
        if (!DesktopDefaults::setDefaultApplication(mime, savedApp->text.isEmpty()
                                                              ? std::nullopt
                                                              : std::optional<QString>(savedApp->text)))
            return fileUnwritten(DesktopDefaults::mimeAppsPath());
    }
    // The type is given back whether or not its entry can follow: the entry
    // only offers the quick viewer among others.
    if (!DesktopDefaults::syncTarvoEntry(takenMimeTypes()))
        qCWarning(lcPlatform).noquote() << "the quick viewer's desktop entry still lists" << mime;
    return {};
}

} // namespace FileTypes
