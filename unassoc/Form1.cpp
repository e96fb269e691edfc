/*
 * Wraps registry string reads and writes, and gives the picture file types back. Form_Load runs
 * Form_QueryUnload, which restores the types at indexes 0 to 9 in turn, records one line in
 * failures_ for each that is not done, then notifies the desktop once.
 */
#include "unassoc/Form1.h"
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

// The tick of a type given back goes with it: the file-types dialog shows
// what the desktop has.
FileTypes::Result Form1::DeleteAss(const QString &ext)
{
    // A ticked type passes the value "0" to RestoreFileType; an unticked one passes no value.
    return FileTypes::RestoreFileType(ext, FileTypes::isTicked(ext) ? std::optional<QString>(QStringLiteral("0"))
                                                                    : std::nullopt);
}

void Form1::Form_Load()
{
    Form_QueryUnload();
}

void Form1::Form_QueryUnload()
{
    // Cleared first, so a second run reports only its own failures.
    failures_.clear();
    for (int i = 0; i < 10; ++i) {
        const QString type = FileTypes::typeAt(i);
        const FileTypes::Result r = DeleteAss(type);
        if (!r.done)
            failures_ << QStringLiteral("%1 could not be given back: %2.").arg(type.toUpper(), r.why);
    }
    // Runs once after the loop, even when some types failed.
    DesktopDefaults::NotifyAssociationsChanged();
}

} // namespace dexlin
