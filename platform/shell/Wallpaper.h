#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// The desktop wallpaper, set through the desktop's own setting: GNOME's
// gsettings, Xfce's xfconf-query or KDE Plasma's scripting, chosen by
// XDG_CURRENT_DESKTOP. Programs are started with argument lists only.
namespace shell {

enum class WallpaperStyle { Center, Tile, Stretch };

// Sets the picture file as wallpaper; false when the desktop has no way
// known here (unsupported) or the desktop's tool failed.
bool SetDesktopWallpaper(const QString &file, WallpaperStyle style);
// True when the current desktop is one SetDesktopWallpaper knows.
bool wallpaperSupported();
// Where the wallpaper file lives: a per-user data folder, so it outlives
// the program and its program folder.
QString wallpaperFile();

// Runs a program with its arguments and returns its exit code (-1 when it
// could not start). Tests replace it to see the calls.
using CommandRunner = std::function<int(const QString &program, const QStringList &args)>;
void setCommandRunner(CommandRunner runner);

} // namespace shell
