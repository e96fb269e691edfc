#include "platform/shell/ShellOpen.h"

#include "platform/paths/ProgramFolder.h"

#include <QDesktopServices>

namespace shell {
namespace {
Opener &opener()
{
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
    ShellOpen(QUrl::fromLocalFile(helpFile()));
}

} // namespace shell
