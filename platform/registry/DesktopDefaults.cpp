#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/TypeIcons.h"
#include "platform/paths/FolderLock.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ProfileFile.h"

#include <QBuffer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace DesktopDefaults {
namespace {

const QString kSection = QStringLiteral("Default Applications");

QString iconPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/icons/hicolor/48x48/apps/vistrel-tarvo.png");
}

// Writes bytes when the file is missing or differs.
bool writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// Removes a "Default Applications" section that holds no entry, and the file
// when nothing but blank lines is left.
void dropEmptySection(const QString &path)
{
    paths::FolderLock lock(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    f.close();
    QList<QByteArray> lines = data.split('\n');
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
    while (end < lines.size() && !lines[end].trimmed().startsWith('['))
        if (!lines[end++].trimmed().isEmpty())
            return; // still has entries
    lines.remove(header, end - header);
    QByteArray out = lines.join('\n');
    if (endsWithBreak && !lines.isEmpty())
        out += '\n';
    if (out.trimmed().isEmpty()) {
        QFile::remove(path);
        return;
    }
    QSaveFile s(path);
    if (s.open(QIODevice::WriteOnly) && s.write(out) == out.size())
        s.commit();
}

} // namespace

QString tarvoEntryName()
{
    return QStringLiteral("vistrel-tarvo.desktop");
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
        return bare.replace(u'%', QStringLiteral("%%")) + QStringLiteral(" %f");
    }
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + QStringLiteral("\" %f");
}

bool writeTarvoEntry()
{
    const QString program = paths::programPath(QStringLiteral("Tarvo"));
    if (program.contains(u'\n') || program.contains(u'\r'))
        return false;
    QStringList mimes;
    for (const QString ext : {".tif", ".psd", ".pcx", ".png", ".pcd", ".jpg", ".gif", ".bmp", ".emf", ".tga"})
        mimes << mimeTypeOf(ext);

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        TypeIcons::icon(QString(), 48).save(&buffer, "PNG");
    }
    if (!writeIfChanged(iconPath(), png))
        return false;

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
                              .arg(execLine(program), iconPath(), mimes.join(u';'));
    return writeIfChanged(applicationsFolder() + u'/' + tarvoEntryName(), entry.toUtf8());
}

std::optional<QString> defaultApplication(const QString &mimeType)
{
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
    QDir().mkpath(QFileInfo(mimeAppsPath()).absolutePath());
    if (!profile::WritePrivateProfileString(kSection, mimeType, desktopId, mimeAppsPath()))
        return false;
    if (!desktopId)
        dropEmptySection(mimeAppsPath());
    return true;
}

void NotifyAssociationsChanged()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty() || !QFileInfo(applicationsFolder()).isDir())
        return;
    QProcess::startDetached(tool, {QStringLiteral("-q"), applicationsFolder()});
}

} // namespace DesktopDefaults
