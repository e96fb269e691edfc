#pragma once
#include <QString>
#include <optional>

// Profile files (config.ini, Tesk.ini) with the platform's semantics:
// section and key names match without regard to case and keep their
// spelling; a missing key gives the caller's default; reads are cut to the
// caller's buffer; nothing is cached. A write locks the folder, re-reads the
// file, changes one line and replaces the file atomically, so programs
// writing one file at once lose nothing. Text is UTF-8. Only a regular file
// of at most 4 MB is read: anything else reads as missing and is never
// written (nor replaced).
namespace profile {

// The value of key in section, or defaultValue when the file, section or
// key is missing. The result is at most bufferSize - 1 characters long.
QString GetPrivateProfileString(const QString &section, const QString &key, const QString &defaultValue,
                                int bufferSize, const QString &fileName);

// The whole number at the start of the value, or defaultValue when the key
// is missing.
int GetPrivateProfileInt(const QString &section, const QString &key, int defaultValue, const QString &fileName);

// Writes key = value in section (created when missing). A value of nullopt
// removes the key. Returns false, writing nothing, when the file could not
// be read or written or a name or the value holds a line break (or the key
// an "=").
[[nodiscard]] bool WritePrivateProfileString(const QString &section, const QString &key,
                                             const std::optional<QString> &value, const QString &fileName);

// Why a file that is there is not read ("is not a regular file", "is larger
// than 4 MB", "cannot be read: <error>"); empty when it is read or missing.
QString unreadableReason(const QString &fileName);

} // namespace profile
