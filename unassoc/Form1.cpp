#include "unassoc/Form1.h"
#include "platform/forms/Numbers.h"
#include "platform/profile/ConfigFile.h"
#include "platform/registry/DesktopDefaults.h"

namespace dexlin {

bool Form1::SaveString(registry::HKEY hkey, const QString &strPath, const QString &strValue, const QString &strdata)
{
    return registry::WriteRegistryString(hkey, strPath, strValue, strdata);
}

QString Form1::getstring(registry::HKEY hkey, const QString &strPath, const QString &strValue)
{
    return registry::GetRegistryString(hkey, strPath, strValue);
}

FileTypes::Result Form1::DeleteAss(const QString &ext)
{
    return FileTypes::RestoreFileType(ext);
}

void Form1::Form_Load()
{
    Form_QueryUnload();
}

void Form1::Form_QueryUnload()
{
    failures_.clear();
    for (int i = 0; i < 10; ++i) {
        const QString type = FileTypes::typeAt(i);
        const FileTypes::Result r = DeleteAss(type);
        if (!r.done) {
            failures_ << QStringLiteral("%1 could not be given back: %2.").arg(type.toUpper(), r.why);
            continue;
        }
        // The type is no longer the quick viewer's: its tick goes too.
        bool ok = false;
        if (forms::parseNumber(config::ReadConfigValue(config::kSection, type), &ok) != 1 || !ok)
            continue;
        if (!config::WriteConfigValue(QStringLiteral("0"), type))
            failures_ << QStringLiteral("%1 was given back, but its tick stays: %2.")
                             .arg(type.toUpper(), config::unwrittenReason());
    }
    DesktopDefaults::NotifyAssociationsChanged();
}

} // namespace dexlin
