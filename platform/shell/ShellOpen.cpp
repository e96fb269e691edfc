/*
 * Routes every address through one replaceable opener, falling back to the desktop's, and opens
 * the help page through it with a message box for either failure.
 */
#include "platform/shell/ShellOpen.h"

#include "platform/forms/Responder.h"
#include "platform/paths/ProgramFolder.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace shell {
namespace {
Opener &opener()
{
    // Built once on first use; empty until setOpener gives it a function.
    static Opener o;
    return o;
}
} // namespace

void setOpener(Opener o)
{
    opener() = std::move(o);
}

bool ShellOpen(const QUrl &url)
{
    // An empty function tests false, which sends the address to QDesktopServices instead.
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

QString helpFile()
{
    return paths::assetPath(QStringLiteral("Help/index.html"));
}

void ShowHelp()
{
    const QString page = helpFile();
    // The missing page is checked first, so the user learns whether the file is absent or the
    // desktop refused it.
    if (!QFileInfo(page).isFile())
        forms::MsgBox(QStringLiteral("The help page %1 is missing.").arg(page), forms::vbExclamation,
                      QStringLiteral("Help"));
    else if (!ShellOpen(QUrl::fromLocalFile(page)))
        forms::MsgBox(QStringLiteral("The help page %1 could not be opened.").arg(page), forms::vbExclamation,
                      QStringLiteral("Help"));
}

} // namespace shell
