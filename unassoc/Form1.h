#pragma once
#include "platform/registry/Registry.h"

#include <QString>

// Dexlin's only form: it shows nothing. Its load unloads it at once, and
// the unload gives the ten picture file types back to the classes they had
// before the viewer took them over, then tells the desktop once.
namespace dexlin {

class Form1 {
public:
    void SaveString(registry::HKEY hkey, const QString &strPath, const QString &strValue, const QString &strdata);
    QString getstring(registry::HKEY hkey, const QString &strPath, const QString &strValue);
    // Restores one type (extension without its dot).
    void DeleteAss(const QString &ext);

    // Load: unloads at once, which does the work.
    void Form_Load();
    void Form_QueryUnload();
};

} // namespace dexlin
