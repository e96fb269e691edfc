#pragma once
#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The desktop's side of the file-type association: a desktop entry that
// starts the quick viewer with one file and lists the MIME types taken over,
// and the user's default application per MIME type in
// $XDG_CONFIG_HOME/mimeapps.list, section "Default Applications". No MIME
// cache is written: the defaults decide. Folders made for the entry and its
// icon are noted in the registry (HKEY_CURRENT_USER\Software\Vistrel\Desktop)
// so that they go again with them.
namespace DesktopDefaults {

// The desktop entry's file name, "vistrel-tarvo.desktop".
QString tarvoEntryName();
// The entry's icon: $XDG_DATA_HOME/icons/hicolor/48x48/apps/vistrel-tarvo.png.
QString tarvoIconPath();
// $XDG_DATA_HOME/applications.
QString applicationsFolder();
// $XDG_CONFIG_HOME/mimeapps.list.
QString mimeAppsPath();
// The MIME type of an extension of the type table (".jpg" -> "image/jpeg");
// empty for others.
QString mimeTypeOf(const QString &ext);
// The entry's Exec value for a program: the path quoted and escaped as
// desktop entries require, then "%f" (one file, one argument).
QString execLine(const QString &program);

// Makes the quick viewer's desktop entry list exactly these MIME types:
// writes it (and its icon) when it is missing or differs. With no type left,
// removes the entry, its icon and the folders that were made for them while
// they are empty. Returns false when the entry or its icon could not be
// written or removed.
[[nodiscard]] bool syncTarvoEntry(const QStringList &mimeTypes);
// The entry and its icon as they are now, with the note of the folders made
// for them, to be put back as they were if a later step fails.
struct SavedEntry {
    std::optional<QByteArray> entry, icon; // nullopt: no file
    registry::KeptKeys notes;
};
SavedEntry saveTarvoEntry();
// Writes or removes them again as they were; false when one stays changed.
[[nodiscard]] bool putBackTarvoEntry(const SavedEntry &saved);

// The MIME types the entry lists now (none when it is missing).
QStringList tarvoEntryTypes();

// The default application of a MIME type as mimeapps.list holds it, or
// nullopt when it names none.
std::optional<QString> defaultApplication(const QString &mimeType);
// Sets the default application; nullopt removes the line. A section left
// empty is removed, and a file left empty is deleted. Nothing is written
// when the default is already that.
[[nodiscard]] bool setDefaultApplication(const QString &mimeType, const std::optional<QString> &desktopId);

// Tells the desktop that associations changed. Desktops watch mimeapps.list
// themselves; what is left is a MIME cache in the user's applications folder,
// which outranks the system's defaults: when one is there and names the
// quick viewer for other types than its entry lists, it is built again
// (update-desktop-database), and removed when it comes out naming no type.
// Nothing is written otherwise.
void NotifyAssociationsChanged();

} // namespace DesktopDefaults
