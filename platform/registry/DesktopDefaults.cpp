/*
 * Keeps the desktop side of file-type associations: the quick viewer's desktop entry and its PNG
 * icon in the user's data folders, the per-type defaults in mimeapps.list, and the user's MIME
 * cache. The entry and icon are written only when their bytes differ. Any folders made for them
 * are noted in the registry before they are made, so removeWritten can later delete exactly those
 * folders. saveTarvoEntry captures the files' bytes and those notes, and putBackTarvoEntry
 * restores both. Defaults go through the profile-file functions, and dropEmptySection cleans up
 * after a removal.
 */
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/Registry.h"
#include "platform/registry/TypeIcons.h"
#include "platform/forms/Log.h"
#include "platform/paths/FolderLock.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/paths/SafeFile.h"
#include "platform/profile/ProfileFile.h"

#include <QBuffer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace DesktopDefaults {
namespace {

const QString kSection = QStringLiteral("Default Applications");

QString entryPath()
{
    return applicationsFolder() + u'/' + tarvoEntryName();
}

QString cachePath()
{
    return applicationsFolder() + QStringLiteral("/mimeinfo.cache");
}

// Where the folders made for a file are noted: the topmost of them, under
// the file's record name.
const QString kRecordKey = QStringLiteral("Software\\Vistrel\\Desktop");
const QString kEntryRecord = QStringLiteral("EntryFolder");
const QString kIconRecord = QStringLiteral("IconFolder");

// Makes the folder of a file; when folders had to be made, notes the topmost.
bool makeFolderFor(const QString &file, const QString &record)
{
    // Climbs while the folder is missing and is not the root (a root's parent is itself), so top
    // ends as the highest missing folder; e.g. for .../share/icons/hicolor/48x48/apps/x.png with
    // only .../share present, top is .../share/icons.
    const QString folder = QFileInfo(file).absolutePath();
    QString top;
    for (QString d = folder; !QFileInfo::exists(d) && d != QFileInfo(d).absolutePath(); d = QFileInfo(d).absolutePath())
        top = d;
    // An empty top means the folder exists, so nothing is noted or made.
    if (top.isEmpty())
        return true;
    // Noted before they are made, so that none is made that would stay.
    return registry::WriteRegistryString(registry::HKEY_CURRENT_USER, kRecordKey, record, top) &&
           QDir().mkpath(folder);
}

// Writes bytes when the file is missing or differs.
bool writeIfChanged(const QString &path, const QByteArray &bytes, const QString &record)
{
    // A file that cannot be opened counts as differing; equal bytes mean no write at all.
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return true;
    if (!makeFolderFor(path, record))
        return false;
    return SafeFile::writeAll(path, bytes);
}

// Removes a file that was written here, then the folders noted as made for
// it, from the innermost up, while they are empty. False when the file
// stays.
bool removeWritten(const QString &path, const QString &record)
{
    // A failed remove still succeeds when the file is already gone.
    if (!QFile::remove(path) && QFileInfo::exists(path))
        return false;
    const std::optional<registry::Value> top = registry::QueryValue(registry::HKEY_CURRENT_USER, kRecordKey, record);
    // Without a note, no folders were made here, so only the file goes.
    if (!top)
        return true;
    QString d = QFileInfo(path).absolutePath();
    // rmdir only removes empty folders, so the climb stops at the first non-empty one or after the
    // noted top; e.g. top .../icons removes apps, 48x48, hicolor, then icons while each is empty.
    if (d == top->text || d.startsWith(top->text + u'/'))
        for (; QDir().rmdir(d) && d != top->text; d = QFileInfo(d).absolutePath()) {
        }
    // The note goes even when folders stayed non-empty; since the file is already gone, a failed
    // delete is only logged.
    if (!registry::DeleteValue(registry::HKEY_CURRENT_USER, kRecordKey, record))
        qCWarning(lcPlatform).noquote() << "the note of" << top->text << "stays in" << registry::storePath();
    return true;
}

// Puts a file written here back as it was: its bytes, or no file.
bool putBackFile(const QString &path, const std::optional<QByteArray> &bytes, const QString &record)
{
    if (bytes)
        return writeIfChanged(path, *bytes, record);
    // With no saved bytes, a path that is not a regular file is already as it was.
    return !QFileInfo(path).isFile() || removeWritten(path, record);
}

std::optional<QByteArray> bytesOf(const QString &path)
{
    // A file that cannot be opened is saved as nullopt, which putBackFile treats as no file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// The MIME types a "type=a.desktop;b.desktop;" list file gives an entry.
QSet<QString> typesNaming(const QString &path, const QString &desktopId)
{
    QSet<QString> types;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return types;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 skips lines without a key, and headers such as "[MIME Cache]" have no '='. The id
        // must match a whole ';' element, e.g. "image/png=a.desktop;vistrel-tarvo.desktop;" yields
        // image/png.
        if (eq > 0 && line.mid(eq + 1).split(u';').contains(desktopId))
            types.insert(line.left(eq));
    }
    return types;
}

// Removes a "Default Applications" section that holds no entry, and the file
// when nothing but blank lines is left.
void dropEmptySection(const QString &path)
{
    // The lock is held from the read until the file is replaced or removed.
    paths::FolderLock lock(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    f.close();
    QList<QByteArray> lines = data.split('\n');
    // A trailing break makes split end with an empty element; it is dropped here and re-added
    // below.
    const bool endsWithBreak = data.endsWith('\n');
    if (endsWithBreak)
        lines.removeLast();
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().compare("[" + kSection.toUtf8() + "]", Qt::CaseInsensitive) == 0) {
            header = i;
            break;
        }
    if (header < 0)
        return;
    qsizetype end = header + 1;
    // Scans up to the next header; any non-blank line, entry or not, keeps the section.
    while (end < lines.size() && !lines[end].trimmed().startsWith('['))
        if (!lines[end++].trimmed().isEmpty())
            return; // still has entries
    lines.remove(header, end - header);
    QByteArray out = lines.join('\n');
    if (endsWithBreak && !lines.isEmpty())
        out += '\n';
    // A file left with only blank lines is deleted rather than written.
    if (out.trimmed().isEmpty()) {
        QFile::remove(path);
        return;
    }
    SafeFile::writeAll(path, out);
}

} // namespace

QString tarvoEntryName()
{
    return QStringLiteral("vistrel-tarvo.desktop");
}

QString tarvoIconPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/icons/hicolor/48x48/apps/vistrel-tarvo.png");
}

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
}

QString mimeAppsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

QString mimeTypeOf(const QString &ext)
{
    // Matched without regard to case, so ".JPG" also gives "image/jpeg".
    static const struct { const char *ext; const char *mime; } kTypes[] = {
        {".tif", "image/tiff"}, {".tiff", "image/tiff"}, {".psd", "image/vnd.adobe.photoshop"},
        {".pcx", "image/vnd.zbrush.pcx"}, {".png", "image/png"}, {".pcd", "image/x-photo-cd"},
        {".jpg", "image/jpeg"}, {".gif", "image/gif"}, {".bmp", "image/bmp"},
        {".emf", "image/emf"}, {".tga", "image/x-tga"},
    };
    for (const auto &t : kTypes)
        if (ext.compare(QLatin1String(t.ext), Qt::CaseInsensitive) == 0)
            return QLatin1String(t.mime);
    return QString();
}

QString execLine(const QString &program)
{
    // A path with none of the reserved characters stands bare (the desktop's
    // own tools read it so). Otherwise it is quoted: inside the quotes '"',
    // '`', '$' and '\' take a backslash; then the entry's string escapes
    // double every backslash. '%' is written "%%" either way.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    if (std::none_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); })) {
        QString bare = program;
        // E.g. /opt/tarvo/Tarvo gives "/opt/tarvo/Tarvo %f".
        return bare.replace(u'%', QStringLiteral("%%")) + QStringLiteral(" %f");
    }
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // E.g. /my apps/Tar$vo becomes /my apps/Tar\$vo in the loop, then /my apps/Tar\\$vo here, so
    // the result is "/my apps/Tar\\$vo" %f with the quotes.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + QStringLiteral("\" %f");
}

bool syncTarvoEntry(const QStringList &mimeTypes)
{
    if (mimeTypes.isEmpty()) {
        // Made last, the entry goes first, so the folders go in turn.
        return removeWritten(entryPath(), kEntryRecord) && removeWritten(tarvoIconPath(), kIconRecord);
    }
    const QString program = paths::programPath(QStringLiteral("Tarvo"));
    // A line break would split the Exec line, so nothing is written.
    if (program.contains(u'\n') || program.contains(u'\r'))
        return false;

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The icon is rendered on every call; writeIfChanged then skips the write when the bytes
        // match. It is written before the entry that names it.
        TypeIcons::icon(QString(), 48).save(&buffer, "PNG");
    }
    if (!writeIfChanged(tarvoIconPath(), png, kIconRecord))
        return false;

    // The types are joined with a trailing ';', e.g. "MimeType=image/png;image/jpeg;".
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tarvo\n"
                                         "GenericName=Picture Viewer\n"
                                         "Comment=Shows a picture and steps through its folder\n"
                                         "Exec=%1\n"
                                         "Icon=%2\n"
                                         "MimeType=%3;\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n")
                              .arg(execLine(program), tarvoIconPath(), mimeTypes.join(u';'));
    return writeIfChanged(entryPath(), entry.toUtf8(), kEntryRecord);
}

SavedEntry saveTarvoEntry()
{
    SavedEntry saved{bytesOf(entryPath()), bytesOf(tarvoIconPath()), {}};
    // Keeping the values under kRecordKey lets folder notes changed by later writes be put back
    // too.
    saved.notes.keep(registry::HKEY_CURRENT_USER, kRecordKey);
    return saved;
}

bool putBackTarvoEntry(const SavedEntry &saved)
{
    // The entry never names a missing icon: written after it, removed before.
    const auto entry = [&] { return putBackFile(entryPath(), saved.entry, kEntryRecord); };
    const auto icon = [&] { return putBackFile(tarvoIconPath(), saved.icon, kIconRecord); };
    const bool files = saved.entry ? icon() && entry() : entry() && icon();
    // The files are handled first because putBackFile can write or delete notes; putting the notes
    // back afterwards leaves them exactly as saved.
    return saved.notes.putBack() && files;
}

QStringList tarvoEntryTypes()
{
    QFile f(entryPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    return {};
}

std::optional<QString> defaultApplication(const QString &mimeType)
{
    // The marker tells a missing key from a key whose value is empty, which is returned as an
    // empty string. Values are cut to 4095 characters.
    const QString marker = QStringLiteral("\x01missing");
    const QString v = profile::GetPrivateProfileString(kSection, mimeType, marker, 4096, mimeAppsPath());
    if (v == marker)
        return std::nullopt;
    return v;
}

bool setDefaultApplication(const QString &mimeType, const std::optional<QString> &desktopId)
{
    if (mimeType.isEmpty())
        return false;
    // Two nullopts compare equal, so removing a missing key returns true without writing.
    if (defaultApplication(mimeType) == desktopId)
        return true;
    // The result is ignored here; if the folder still cannot be made, the write below fails and
    // returns false.
    QDir().mkpath(QFileInfo(mimeAppsPath()).absolutePath());
    if (!profile::WritePrivateProfileString(kSection, mimeType, desktopId, mimeAppsPath()))
        return false;
    // Only a removal can leave the section empty.
    if (!desktopId)
        dropEmptySection(mimeAppsPath());
    return true;
}

void NotifyAssociationsChanged()
{
    if (!QFileInfo::exists(cachePath()))
        return;
    const QStringList listed = tarvoEntryTypes();
    // The cache is rebuilt only when the types it gives the entry differ from the types the entry
    // lists.
    if (typesNaming(cachePath(), tarvoEntryName()) == QSet<QString>(listed.begin(), listed.end()))
        return;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    QProcess rebuild;
    rebuild.start(tool, {QStringLiteral("-q"), applicationsFolder()});
    // On a timeout or a failed run, the cache is left as it is.
    if (!rebuild.waitForFinished(20000) || rebuild.exitStatus() != QProcess::NormalExit || rebuild.exitCode() != 0)
        return;
    QFile cache(cachePath());
    // A rebuilt cache with no '=' names no type and is deleted so that it cannot outrank the
    // system's defaults.
    if (cache.open(QIODevice::ReadOnly) && !cache.readAll().contains('='))
        QFile::remove(cachePath());
}

} // namespace DesktopDefaults
