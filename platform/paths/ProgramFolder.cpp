#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace paths {
namespace {

QString cached;

bool writableFolder(const QString &dir)
{
    const QByteArray d = QFile::encodeName(dir);
    return ::access(d.constData(), W_OK | X_OK) == 0;
}

QString resolve()
{
    const QByteArray env = qgetenv("VISTREL_PROGRAM_DIR");
    if (!env.isEmpty()) {
        QString dir = QDir::cleanPath(QString::fromLocal8Bit(env));
        QDir().mkpath(dir);
        return dir;
    }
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
    if (QFileInfo::exists(prog + QStringLiteral("/Images")) || QFileInfo::exists(prog + QStringLiteral("/Lang")))
        return prog;
    return executableFolder();
}

QString assetPath(const QString &relative)
{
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
    if (t.isEmpty() || !QFileInfo(t).isDir())
        t = QStringLiteral("/tmp");
    while (t.size() > 1 && t.endsWith(u'/'))
        t.chop(1);
    return t;
}

} // namespace paths
