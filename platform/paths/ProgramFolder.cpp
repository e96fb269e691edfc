/*
 * Works out the program folder once and keeps it in a file-scope string until resetProgramFolder
 * clears it. resolve tries the environment override first. Next it tries the executable's folder
 * if it is writable, and last a per-user data folder, creating the chosen folder. A folder name
 * whose bytes do not survive decoding and re-encoding ends the program. Shipped files are looked
 * for in the program folder first, then in the executable's folder.
 */
#include "platform/paths/ProgramFolder.h"

#include "platform/forms/Responder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace paths {
namespace {

QString cached;

bool writableFolder(const QString &dir)
{
    const QByteArray d = QFile::encodeName(dir);
    // Needs write and search permission, checked for the real user.
    return ::access(d.constData(), W_OK | X_OK) == 0;
}

// A folder whose name does not come back as the same bytes cannot be named
// here: using the decoded text would reach (or make) another folder.
[[noreturn]] void undecodable(const QByteArray &bytes)
{
    const QString text = QStringLiteral("The program folder's name cannot be read in this system's encoding: %1")
                             .arg(QString::fromLatin1(bytes.toPercentEncoding("/")));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    // The text always goes to stderr; a message box is shown only when a GUI application object
    // exists. Exit status is 2.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        forms::MsgBox(text, forms::vbCritical);
    std::exit(2);
}

bool decodes(const QByteArray &bytes)
{
    // Bytes that are not valid in the locale's encoding decode to other characters, so re-encoding
    // does not give back the same bytes.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString resolve()
{
    const QByteArray env = qgetenv("VISTREL_PROGRAM_DIR");
    if (!env.isEmpty()) {
        if (!decodes(env))
            undecodable(env);
        QString dir = QDir::cleanPath(QFile::decodeName(env));
        // Creates the folder and any missing parents.
        QDir().mkpath(dir);
        return dir;
    }
    // The executable's folder, as the system names it.
    char link[4096];
    const ssize_t n = ::readlink("/proc/self/exe", link, sizeof link);
    // A result that fills the whole buffer may be cut short, so only shorter ones are checked.
    if (n > 0 && n < ssize_t(sizeof link)) {
        QByteArray real(link, int(n));
        // "/opt/app/bin/prog" becomes "/opt/app/bin". For "/prog" the slash is at index 0, so the
        // length-1 cut keeps "/".
        real.truncate(real.lastIndexOf('/') > 0 ? real.lastIndexOf('/') : 1);
        if (!decodes(real))
            undecodable(real);
    }
    // The byte check guards this folder, which is then taken in decoded form from
    // executableFolder.
    const QString exeDir = executableFolder();
    if (writableFolder(exeDir))
        return exeDir;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = QDir::cleanPath(data + QStringLiteral("/vistrel"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object, the folder of the /proc/self/exe link target is used.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString programFolder()
{
    if (cached.isEmpty())
        cached = resolve();
    return cached;
}

void resetProgramFolder()
{
    cached.clear();
}

QString assetsFolder()
{
    const QString prog = programFolder();
    // Either Images or Lang being present makes the program folder count as the one holding the
    // shipped files.
    if (QFileInfo::exists(prog + QStringLiteral("/Images")) || QFileInfo::exists(prog + QStringLiteral("/Lang")))
        return prog;
    return executableFolder();
}

QString assetPath(const QString &relative)
{
    // A copy in the program folder wins, even when assetsFolder would name the executable's
    // folder.
    const QString own = programFolder() + u'/' + relative;
    if (QFileInfo::exists(own))
        return own;
    return assetsFolder() + u'/' + relative;
}

QString programPath(const QString &name)
{
    return executableFolder() + u'/' + name;
}

QString tempFolder()
{
    QString t = qEnvironmentVariable("TMPDIR");
    // A TMPDIR that is unset, empty or not a folder falls back to /tmp.
    if (t.isEmpty() || !QFileInfo(t).isDir())
        t = QStringLiteral("/tmp");
    // Trailing slashes are removed but a lone "/" stays, so "/var/tmp//" becomes "/var/tmp".
    while (t.size() > 1 && t.endsWith(u'/'))
        t.chop(1);
    return t;
}

} // namespace paths
