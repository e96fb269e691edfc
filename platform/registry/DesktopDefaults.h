#pragma once
#include <QString>
#include <optional>

// The desktop's side of the file-type association: a desktop entry that
// starts the quick viewer with one file, and the user's default application
// per MIME type in $XDG_CONFIG_HOME/mimeapps.list, section
// "Default Applications".
namespace DesktopDefaults {

// The desktop entry's file name, "vistrel-tarvo.desktop".
QString tarvoEntryName();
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

// Writes the desktop entry for the quick viewer (and its icon) when it is
// missing or differs. Returns false when it could not be written.
bool writeTarvoEntry();

// The default application of a MIME type as mimeapps.list holds it, or
// nullopt when it names none.
std::optional<QString> defaultApplication(const QString &mimeType);
// Sets the default application; nullopt removes the line. A section left
// empty is removed, and a file left empty is deleted.
bool setDefaultApplication(const QString &mimeType, const std::optional<QString> &desktopId);

// Tells the desktop that associations changed: refreshes the MIME cache of
// the user's applications folder when the desktop's tool for it is present.
void NotifyAssociationsChanged();

} // namespace DesktopDefaults
