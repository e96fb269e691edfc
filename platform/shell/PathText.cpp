/*
 * Splits slash-separated paths into folder, name and extension, turns name patterns into extension
 * sets, and formats colours as HTML hex text.
 */
#include "platform/shell/PathText.h"

#include "platform/forms/SystemColors.h"

namespace shell {

QString FileNameOfPath(const QString &path)
{
    // With no slash, lastIndexOf gives -1 and the +1 makes the whole text the name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString FolderOfPath(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString GetExtension(const QString &name)
{
    const int dot = name.lastIndexOf(u'.');
    // "a.b/c" has its dot before the slash, so it yields "".
    return dot > name.lastIndexOf(u'/') ? name.mid(dot + 1).toLower() : QString();
}

QSet<QString> PatternExtensions(const QStringList &patterns)
{
    QSet<QString> extensions;
    for (const QString &p : patterns)
        extensions.insert(p.mid(p.lastIndexOf(u'.') + 1).toLower());
    return extensions;
}

QString ColorToHtml(uint32_t color)
{
    const uint32_t c = forms::translateColor(color) & 0xFFFFFF;
    // The low byte is written first: 0x0000FF becomes "#FF0000".
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QChar(u'0'))
        .arg((c >> 8) & 0xFF, 2, 16, QChar(u'0'))
        .arg((c >> 16) & 0xFF, 2, 16, QChar(u'0'))
        .toUpper();
}

} // namespace shell
