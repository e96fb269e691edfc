#include "platform/profile/ConfigFile.h"
#include "platform/profile/ProfileFile.h"
#include "platform/paths/ProgramFolder.h"

namespace config {

QString AddBackslash(const QString &path)
{
    if (path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString configFilePath()
{
    return AddBackslash(paths::programFolder()) + QStringLiteral("config.ini");
}

QString ReadConfigValue(const QString &section, const QString &key)
{
    QString v = profile::GetPrivateProfileString(section, key, kMissing, 255, configFilePath());
    const qsizetype nul = v.indexOf(QChar(0));
    if (nul >= 0)
        v.truncate(nul);
    return v;
}

bool WriteConfigValue(const QString &value, const QString &key)
{
    return profile::WritePrivateProfileString(kSection, key, value, configFilePath());
}

bool RemoveConfigValue(const QString &key)
{
    return profile::WritePrivateProfileString(kSection, key, std::nullopt, configFilePath());
}

namespace keys {
QString thumcolor(int i) { return QStringLiteral("thumcolor%1").arg(i); }
QString htmlthum(int i) { return QStringLiteral("htmlthum%1").arg(i); }
QString htmldataini(int i) { return QStringLiteral("htmldataini%1").arg(i); }
QString typeKey(int i) { return kTypeTable.mid(i * 3, 3).toLower(); }
} // namespace keys

} // namespace config
