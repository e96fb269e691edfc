#pragma once
#include <QString>

// How the viewer tells that a picture could not be saved: the file and the
// reason, in one wording for every save.
namespace savefailure {

// "Unable to save <file>" and the reason on the next line.
QString text(const QString &file, const QString &reason);
// Shows text() in a box.
void report(const QString &file, const QString &reason);

} // namespace savefailure
