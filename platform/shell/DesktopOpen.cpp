/*
 * Hands a local file to the desktop's default program through QDesktopServices. When
 * setDocumentOpener has installed a replacement, kept in one function-local static, every later
 * call uses that replacement instead.
 */
#include "DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace shell {
namespace {
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> f;
    return f;
}
} // namespace

bool openDocument(const QString &path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDocumentOpener(std::function<bool(const QString &)> f)
{
    opener() = std::move(f);
}

} // namespace shell
