#pragma once
#include <QString>
#include <optional>

// Taking picture file types over for the quick viewer and giving them back,
// in the registry's classes root and on the desktop. The class a type had
// before the viewer first took it over is kept under the extension's subkey
// "rxundo" (and its previous default application beside it, as
// "MimeDefault"); a type with nothing kept is never given back. After each
// change the quick viewer's desktop entry lists exactly the types whose class
// is the viewer's, and goes when none is left.
namespace FileTypes {

// Type i (0..9) of the table "tifpsdpcxpngpcdjpggifbmpemftga", lower case.
QString typeAt(int i);
// The viewer's class of an extension with its dot: "Vell.JPG" for ".jpg".
QString className(const QString &ext);
// The open command written for each type: the quick viewer's path and the
// file, each quoted.
QString openCommand();

// Whether a type was taken over or given back, and why not.
struct Result {
    bool done = true;
    QString why; // for the user: what could not be written or read
};

// Whether the file-types dialog shows the type ticked: its key in config.ini
// reads 1.
bool isTicked(const QString &type);

// A change of a type is made whole or not at all: its tick in config.ini
// (when one is given: the value it is to hold), its values in the store,
// then on the desktop the quick viewer's entry with its icon and the
// type's default in mimeapps.list (the entry lists a type before it becomes
// the default, and after it stops being one). Each write keeps what it
// replaced; when one fails, the earlier ones are put back, and the result
// says which file failed (and any that could not be put back).

// Takes the extension (with its dot) over. The class and the desktop default
// it has now are stored before the desktop changes. Registering again keeps
// the class saved the first time.
[[nodiscard]] Result RegisterFileType(const QString &ext, const std::optional<QString> &tick = std::nullopt);
// Gives the type (without its dot) back to its saved class and desktop
// default, then the entry stops listing it. A type never taken over is done
// at once, unless the desktop opens it with the quick viewer, which then
// cannot be undone.
[[nodiscard]] Result RestoreFileType(const QString &type, const std::optional<QString> &tick = std::nullopt);

} // namespace FileTypes
