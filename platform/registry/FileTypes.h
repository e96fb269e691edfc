#pragma once
#include <QString>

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

// Takes the extension (with its dot) over. The class and the desktop default
// it has now are stored before anything is changed; the desktop changes only
// once the registry holds the whole class. On failure the desktop is as it
// was. Registering again keeps the class saved the first time.
[[nodiscard]] Result RegisterFileType(const QString &ext);
// Gives the type (without its dot) back to its saved class and desktop
// default. A type never taken over is done at once, unless the desktop opens
// it with the quick viewer, which then cannot be undone.
[[nodiscard]] Result RestoreFileType(const QString &type);

} // namespace FileTypes
