#include "platform/registry/FileTypes.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/Registry.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "platform/forms/Log.h"
#include "platform/forms/Numbers.h"

#include <QStringList>
#include <functional>
#include <vector>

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

Write classesText(const QString &key, const QString &name, const QString &data)
{
    return {HKEY_CLASSES_ROOT, key, name, {REG_SZ, data, 0}};
}

bool showsTicked(const QString &value)
{
    bool ok = false;
    return forms::parseNumber(value, &ok) == 1 && ok;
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

Result entryUnchanged()
{
    return {false, QStringLiteral("the quick viewer's desktop entry in %1 could not be changed")
                       .arg(DesktopDefaults::applicationsFolder())};
}

Result noRecord()
{
    return {false, QStringLiteral("the quick viewer opens it, but what opened it before was never recorded")};
}

// The writes of one type's change, each keeping what it replaced. When one
// fails, the ones before it are put back, the last first, so that the type
// is left as it was everywhere.
class Change {
public:
    // The type's tick in config.ini. A write that fails while the tick would
    // show the same (a missing key and "0" both read unticked) is only
    // logged.
    bool recordTick(const QString &type, const std::optional<QString> &tick)
    {
        const QString before = config::ReadConfigValue(config::kSection, type);
        if (!tick || before == *tick)
            return true;
        if (config::WriteConfigValue(*tick, type)) {
            done(config::configFilePath(), [type, before] {
                return config::isMissing(before) ? config::RemoveConfigValue(type)
                                                 : config::WriteConfigValue(before, type);
            });
            return true;
        }
        if (showsTicked(*tick) == showsTicked(before)) {
            qCWarning(lcPlatform).noquote() << QStringLiteral("the tick of %1 stays \"%2\": %3")
                                                   .arg(type, before, config::unwrittenReason());
            return true;
        }
        return stop({false, config::unwrittenReason()});
    }

    bool writeStore(const std::vector<Write> &writes)
    {
        KeptKeys kept;
        for (const Write &w : writes)
            kept.keep(w.root, w.key);
        if (!SetValues(writes))
            return stop(storeUnwritten());
        done(storePath(), [kept] { return kept.putBack(); });
        return true;
    }

    // The quick viewer's entry lists the types whose class is the viewer's.
    bool syncEntry()
    {
        const DesktopDefaults::SavedEntry saved = DesktopDefaults::saveTarvoEntry();
        if (!DesktopDefaults::syncTarvoEntry(takenMimeTypes())) {
            // What it did write goes back too.
            if (!DesktopDefaults::putBackTarvoEntry(saved))
                notPutBack_ << DesktopDefaults::applicationsFolder();
            return stop(entryUnchanged());
        }
        done(DesktopDefaults::applicationsFolder(), [saved] { return DesktopDefaults::putBackTarvoEntry(saved); });
        return true;
    }

    bool setDefault(const QString &mime, const std::optional<QString> &desktopId)
    {
        const std::optional<QString> before = DesktopDefaults::defaultApplication(mime);
        if (!DesktopDefaults::setDefaultApplication(mime, desktopId))
            return stop(fileUnwritten(DesktopDefaults::mimeAppsPath()));
        done(DesktopDefaults::mimeAppsPath(),
             [mime, before] { return DesktopDefaults::setDefaultApplication(mime, before); });
        return true;
    }

    // Puts back what was done; the result names what failed, and what could
    // not be put back.
    Result undo()
    {
        for (auto i = undo_.rbegin(); i != undo_.rend(); ++i)
            if (!i->second())
                notPutBack_ << i->first;
        undo_.clear();
        Result r = why_;
        if (!notPutBack_.isEmpty())
            r.why += QStringLiteral(", and %1 could not be put back as it was")
                         .arg(notPutBack_.join(QStringLiteral(", ")));
        return r;
    }

private:
    void done(const QString &file, std::function<bool()> putBack) { undo_.emplace_back(file, std::move(putBack)); }
    bool stop(const Result &why)
    {
        why_ = why;
        return false;
    }

    std::vector<std::pair<QString, std::function<bool()>>> undo_;
    Result why_;
    QStringList notPutBack_;
};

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

bool isTicked(const QString &type)
{
    return showsTicked(config::ReadConfigValue(config::kSection, type));
}

Result RegisterFileType(const QString &ext, const std::optional<QString> &tick)
{
    const QString cls = className(ext);
    const QString mime = DesktopDefaults::mimeTypeOf(ext);
    const QString previous = GetRegistryString(HKEY_CLASSES_ROOT, ext, QString());
    const std::optional<QString> current =
        mime.isEmpty() ? std::nullopt : DesktopDefaults::defaultApplication(mime);

    // The store's values, the undo record first. A type already ours keeps
    // the class saved when it was first taken, and the desktop default it had
    // then.
    std::vector<Write> writes;
    const auto text = [&](const QString &key, const QString &name, const QString &data) {
        writes.push_back(classesText(key, name, data));
    };
    if (previous.compare(cls, Qt::CaseInsensitive) != 0)
        text(ext + kUndo, QString(), previous);
    if (!mime.isEmpty() && !isTarvo(current))
        text(ext + kUndo, kMimeDefault, current.value_or(QString()));
    text(ext, QString(), cls);
    text(ext, QStringLiteral("Content Type"), ext.toUpper());
    text(ext, QStringLiteral("PerceivedType"), QStringLiteral("Vell Image"));
    text(cls, QString(), cls + QStringLiteral(" Image"));
    writes.push_back({HKEY_CLASSES_ROOT, cls, QStringLiteral("EditFlags"), {REG_DWORD, QString(), 0}});
    if (const QString icon = iconFile(ext); !icon.isEmpty())
        text(cls + QStringLiteral("\\DefaultIcon"), QString(), paths::assetPath(QStringLiteral("Images/") + icon));
    text(cls + QStringLiteral("\\Shell"), QString(), QString());
    text(cls + QStringLiteral("\\Shell\\Open"), QString(), QString());
    text(cls + QStringLiteral("\\Shell\\Open\\Command"), QString(), openCommand());

    Change change;
    if (!change.recordTick(ext.mid(1), tick) || !change.writeStore(writes))
        return change.undo();
    // The desktop: the quick viewer's entry lists the type, then becomes its
    // default.
    if (mime.isEmpty())
        return {};
    if (!change.syncEntry() || !change.setDefault(mime, DesktopDefaults::tarvoEntryName()))
        return change.undo();
    return {};
}

Result RestoreFileType(const QString &type, const std::optional<QString> &tick)
{
    const QString ext = u'.' + type;
    const QString mime = DesktopDefaults::mimeTypeOf(ext);
    const bool opensInTarvo = !mime.isEmpty() && isTarvo(DesktopDefaults::defaultApplication(mime));
    const std::optional<Value> saved = QueryValue(HKEY_CLASSES_ROOT, ext + kUndo, QString());
    const std::optional<Value> savedApp = QueryValue(HKEY_CLASSES_ROOT, ext + kUndo, kMimeDefault);

    // Never taken over: nothing to give back, unless the desktop opens it
    // with the quick viewer all the same. The desktop default goes back only
    // while it is still the quick viewer.
    if (!saved && opensInTarvo)
        return StoreReadable() ? noRecord() : storeUnreadable();
    if (saved && opensInTarvo && !savedApp)
        return noRecord();

    Change change;
    if (!change.recordTick(type, tick))
        return change.undo();
    if (!saved)
        return {};

    const QString cls = GetRegistryString(HKEY_CLASSES_ROOT, ext + kUndo, QString());
    const std::vector<Write> writes{
        classesText(ext + kUndo, QString(), cls),
        classesText(ext, QString(), cls),
        classesText(ext, QStringLiteral("Content Type"), QStringLiteral("image/file")),
        classesText(ext, QStringLiteral("PerceivedType"), QStringLiteral("image")),
    };
    if (!change.writeStore(writes))
        return change.undo();
    if (mime.isEmpty())
        return {};
    // The default first, then the entry stops listing the type.
    if (opensInTarvo && !change.setDefault(mime, savedApp->text.isEmpty() ? std::nullopt
                                                                          : std::optional<QString>(savedApp->text)))
        return change.undo();
    if (!change.syncEntry())
        return change.undo();
    return {};
}

} // namespace FileTypes
