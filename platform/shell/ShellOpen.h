#pragma once
#include <QUrl>
#include <functional>

// Opening documents and web addresses in the desktop's programs. The opener
// is replaceable, so tests see the address instead of a browser starting.
namespace shell {

using Opener = std::function<bool(const QUrl &)>;
// Null restores the desktop's opener.
void setOpener(Opener opener);
// Opens the address; false when the desktop refused it.
bool ShellOpen(const QUrl &url);
// Opens the program's help page; says so when the page is missing or the
// desktop cannot open it.
void ShowHelp();
// The help page's file.
QString helpFile();

} // namespace shell
