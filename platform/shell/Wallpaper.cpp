/*
 * Sets the wallpaper by running the current desktop's own tool, picked from the upper-cased
 * XDG_CURRENT_DESKTOP. Every tool call goes through run, which hands it to a replaceable runner
 * when one is set and otherwise starts the program found on PATH, waits a bounded time and turns
 * every failure into -1. For GNOME and Xfce several settings are written, and the result reports
 * whether the picture setting took. KDE gets a single script evaluated by Plasma over D-Bus.
 */
#include "platform/shell/Wallpaper.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {
namespace {

// Empty until setCommandRunner gives it a function.
CommandRunner &runner()
{
    static CommandRunner r;
    return r;
}

int run(const QString &program, const QStringList &args)
{
    // With a runner set, no program is searched for or started.
    if (runner())
        return runner()(program, args);
    const QString path = QStandardPaths::findExecutable(program);
    // A program not on PATH counts as a failed start.
    if (path.isEmpty())
        return -1;
    QProcess p;
    p.start(path, args);
    // A tool still running after 15 seconds is killed and reported as -1.
    if (!p.waitForFinished(15000)) {
        p.kill();
        return -1;
    }
    // A crash yields -1 rather than whatever exit code is left.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Upper-cased so that mixed-case and colon-separated values still match the substring tests below.
QString desktop() { return qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper(); }

bool gnome(const QString &file, WallpaperStyle style)
{
    const QString uri = QUrl::fromLocalFile(file).toString();
    const QString option = style == WallpaperStyle::Tile      ? QStringLiteral("wallpaper")
                           : style == WallpaperStyle::Stretch ? QStringLiteral("stretched")
                                                              : QStringLiteral("centered");
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    bool ok = run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri"), uri}) == 0;
    // The dark variant exists on newer desktops only; its failure is no failure.
    run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), uri});
    // The run stands left of &&, so the options are set even when picture-uri failed.
    ok = run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-options"), option}) == 0 && ok;
    return ok;
}

bool xfce(const QString &file, WallpaperStyle style)
{
    // xfce4-desktop styles: 1 centered, 2 tiled, 3 stretched.
    const QString styleValue = style == WallpaperStyle::Tile ? QStringLiteral("2")
                               : style == WallpaperStyle::Stretch ? QStringLiteral("3")
                                                                  : QStringLiteral("1");
    QProcess list;
    QStringList properties;
    // With a runner set, no listing is run and only the first monitor's first workspace is set.
    if (runner()) {
        properties << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
    } else {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xfconf-query"));
        if (tool.isEmpty())
            return false;
        list.start(tool, {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")});
        list.waitForFinished(15000);
        // Each property ending in "/last-image" is one monitor and workspace backdrop; all of them
        // get the picture.
        for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n'))
            if (line.endsWith(QStringLiteral("/last-image")))
                properties << line.trimmed();
    }
    // With no backdrop property found, nothing is set and the result is false.
    bool ok = !properties.isEmpty();
    for (const QString &prop : properties) {
        // ".../workspace0/last-image" becomes ".../workspace0/", to which "image-style" is
        // appended.
        const QString base = prop.left(prop.size() - int(QStringLiteral("last-image").size()));
        ok = run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"),
                                                  prop, QStringLiteral("-s"), file}) == 0 && ok;
        // A failed style setting does not change the result.
        run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"),
                                             base + QStringLiteral("image-style"), QStringLiteral("-s"), styleValue});
    }
    return ok;
}

bool kde(const QString &file, WallpaperStyle style)
{
    // FillMode: 1 stretch (scaled), 3 tiled, 6 centered.
    const int fill = style == WallpaperStyle::Tile ? 3 : style == WallpaperStyle::Stretch ? 1 : 6;
    // The path goes in as a JSON-escaped string literal.
    QString quoted = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // before each quote would be doubled too.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    const QString script =
        QStringLiteral("var all = desktops(); for (var i = 0; i < all.length; i++) { var d = all[i];"
                       " d.wallpaperPlugin = \"org.kde.image\"; d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                       " d.writeConfig(\"Image\", \"%1\"); d.writeConfig(\"FillMode\", %2); }")
            .arg(quoted)
            .arg(fill);
    // The whole script is a single argument, so no shell splits or interprets it; success is
    // dbus-send's exit code 0.
    return run(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--type=method_call"),
                                              QStringLiteral("--dest=org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                              QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                                              QStringLiteral("string:") + script}) == 0;
}

} // namespace

void setCommandRunner(CommandRunner r) { runner() = std::move(r); }

// Applies the same tests as SetDesktopWallpaper, so true means that function has a tool to try.
bool wallpaperSupported()
{
    const QString d = desktop();
    return d.contains(QStringLiteral("GNOME")) || d.contains(QStringLiteral("UNITY")) ||
           d.contains(QStringLiteral("XFCE")) || d.contains(QStringLiteral("KDE"));
}

bool SetDesktopWallpaper(const QString &file, WallpaperStyle style)
{
    // The tests run in order, so a value naming more than one desktop takes the first match.
    const QString d = desktop();
    if (d.contains(QStringLiteral("GNOME")) || d.contains(QStringLiteral("UNITY")))
        return gnome(file, style);
    if (d.contains(QStringLiteral("XFCE")))
        return xfce(file, style);
    if (d.contains(QStringLiteral("KDE")))
        return kde(file, style);
    return false;
}

QString wallpaperFile()
{
    // When the standard data location is unknown, the usual per-user default under home is used;
    // the folder is not created here.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/vistrel/Wallpaper.bmp");
}

} // namespace shell
