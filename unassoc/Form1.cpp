#include "unassoc/Form1.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"

namespace dexlin {

void Form1::SaveString(registry::HKEY hkey, const QString &strPath, const QString &strValue, const QString &strdata)
{
    registry::WriteRegistryString(hkey, strPath, strValue, strdata);
}

QString Form1::getstring(registry::HKEY hkey, const QString &strPath, const QString &strValue)
{
    return registry::GetRegistryString(hkey, strPath, strValue);
}

void Form1::DeleteAss(const QString &ext)
{
    FileTypes::RestoreFileType(ext);
}

void Form1::Form_Load()
{
    Form_QueryUnload();
}

void Form1::Form_QueryUnload()
{
    for (int i = 0; i < 10; ++i)
        DeleteAss(FileTypes::typeAt(i));
    DesktopDefaults::NotifyAssociationsChanged();
}

} // namespace dexlin
