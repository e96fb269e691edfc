#pragma once
#include <QString>

// The program folder: where the programs keep config.ini, temp.bmp, basket/
// and the rest. VISTREL_PROGRAM_DIR names it when set; else the folder of
// the running executable; when that is not writable, a per-user data folder,
// with the shipped files (Images/, Frame/, Lang/, ...) read from the install.
namespace paths {

// Without a trailing separator.
QString programFolder();
// Where the shipped files lie: the program folder when it holds them, else
// the folder of the running executable.
QString assetsFolder();
// The path of a shipped file, such as "Lang/cn.leg".
QString assetPath(const QString &relative);
// The folder of the running executable.
QString executableFolder();
// A sibling program of the suite ("Filters", "Tarvo", ...), started from the
// folder of the running executable.
QString programPath(const QString &name);
// The system's temporary folder ($TMPDIR, else /tmp), without a separator.
QString tempFolder();

// Drops the cached answer (tests change the environment).
void resetProgramFolder();

} // namespace paths
