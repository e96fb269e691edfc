/*
 * Reads and writes config.ini in the program folder through the profile layer, fixing the file
 * path and, for writes, the section. A failed write is explained by asking the profile layer why
 * the file is not read. When the file raises no objection, the program folder is named instead.
 */
#include "platform/profile/ConfigFile.h"
#include "platform/profile/ProfileFile.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/forms/Responder.h"

#include <QDir>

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
    // A buffer size of 255 leaves room for at most 254 characters. A missing file, section or key
    // yields kMissing.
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

void WriteConfigValueOrLog(const QString &value, const QString &key, const QLoggingCategory &log)
{
    if (!WriteConfigValue(value, key))
        qCWarning(log).noquote() << QStringLiteral("\"%1\" could not be stored: %2").arg(key, unwrittenReason());
}

QString unwrittenReason()
{
    // A non-empty refusal means the file is there but is not read, for example not regular, too
    // large or unreadable.
    const QString refusal = profile::unreadableReason(configFilePath());
    if (!refusal.isEmpty())
        return QStringLiteral("the settings file ") + QDir::toNativeSeparators(configFilePath()) + u' ' + refusal;
    return QStringLiteral("the program folder ") + QDir::toNativeSeparators(paths::programFolder()) +
           QStringLiteral(" cannot be written");
}

void ReportUnwritten(const QString &what)
{
    forms::MsgBox(what + QStringLiteral(": ") + unwrittenReason() + u'.', forms::vbExclamation | forms::vbOKOnly);
}

namespace keys {
QString thumcolor(int i) { return QStringLiteral("thumcolor%1").arg(i); }
QString htmlthum(int i) { return QStringLiteral("htmlthum%1").arg(i); }
QString htmldataini(int i) { return QStringLiteral("htmldataini%1").arg(i); }
// Each type takes three letters of kTypeTable: index 1 takes characters 3 to 5, giving "psd".
QString typeKey(int i) { return kTypeTable.mid(i * 3, 3).toLower(); }
} // namespace keys

} // namespace config
