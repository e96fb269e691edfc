#pragma once
#include <QString>

// The editor's own settings file helpers (Tesk.ini and the like in the
// program folder).
namespace mINI {

// The program folder with exactly one trailing separator.
QString AppFolder();

// Writes value under section/key of AppFolder() + file; false when the file
// could not be written.
[[nodiscard]] bool WriteIniValue(const QString &file, const QString &section, const QString &key, const QString &value);

// The stored value with surrounding blanks removed, or defaultValue when the
// file or key is missing. At most 259 characters.
QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &defaultValue);

} // namespace mINI
