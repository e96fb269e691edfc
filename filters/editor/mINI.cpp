/*
 * Settings-file helpers that resolve every file name against the program folder and pass it to the
 * profile routines.
 */
#include "filters/editor/mINI.h"

#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "platform/profile/ProfileFile.h"

namespace mINI {

QString AppFolder()
{
    return config::AddBackslash(paths::programFolder());
}

bool WriteIniValue(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // Returns the profile routine's result unchanged.
    return profile::WritePrivateProfileString(section, key, value, AppFolder() + file);
}

QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    QString v = profile::GetPrivateProfileString(section, key, defaultValue, 260, AppFolder() + file);
    // Cuts at the first NUL character, then trims blanks, so "  25  " reads as "25".
    const qsizetype nul = v.indexOf(QChar(0));
    if (nul >= 0)
        v.truncate(nul);
    return v.trimmed();
}

} // namespace mINI
