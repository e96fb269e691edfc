#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

// Text helpers for paths and colours.
namespace shell {

// The text after the last separator, or the whole text when there is none.
QString FileNameOfPath(const QString &path);
inline QString StripPath(const QString &path) { return FileNameOfPath(path); }
// The folder part: everything up to and including the last separator
// (empty when there is none).
QString FolderOfPath(const QString &path);
// The characters after the file name's last dot, lower-cased; "" when there
// is no dot after the last separator.
QString GetExtension(const QString &name);
// The extensions of name patterns such as "*.png", lower-cased ("png").
QSet<QString> PatternExtensions(const QStringList &patterns);
// A colour (0x00BBGGRR, or a system colour) as "#RRGGBB".
QString ColorToHtml(uint32_t color);

} // namespace shell
