#pragma once
#include "platform/registry/FileTypes.h"
#include "platform/registry/Registry.h"

#include <QString>
#include <QStringList>

// Dexlin's only form: it shows nothing. Its load unloads it at once, and
// the unload gives the ten picture file types back to the classes they had
// before the viewer took them over, then tells the desktop once. The
// file-types dialog's tick of each type given back is cleared with it; a
// type that cannot be given back whole is left as it was, tick and all, and
// is named in failures().
namespace dexlin {

class Form1 {
public:
    bool SaveString(registry::HKEY hkey, const QString &strPath, const QString &strValue, const QString &strdata);
    QString getstring(registry::HKEY hkey, const QString &strPath, const QString &strValue);
    // Restores one type (extension without its dot).
    FileTypes::Result DeleteAss(const QString &ext);

    // Load: unloads at once, which does the work.
    void Form_Load();
    void Form_QueryUnload();

    // The types that could not be given back and why, one line each; empty
    // when all went well.
    const QStringList &failures() const { return failures_; }

private:
    QStringList failures_;
};

} // namespace dexlin
