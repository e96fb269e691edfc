/*
 * Writes a static HTML album: an index.htm of thumbnail rows and one detail page per picture.
 * Every line goes out as UTF-8 ending in CRLF through QSaveFile, so a page replaces the old one
 * only when it is committed. The index is built across calls. WriteIndexHead opens it,
 * WriteIndexCell appends cells and counts the cells in the current row, and then CloseIndexPage
 * commits it or cancelIndexPage discards it; line() writes nothing while no index is open. A
 * detail page is written whole in one call. Text placed in markup is escaped, link targets are
 * percent-encoded, and the stored header links keep only http, https, mailto or relative anchors.
 */
#include "viewer/thumbnails/HtmlGalleryPages.h"
#include "platform/shell/PathText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace {

const QString Q = QStringLiteral("\"");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

QString q(const QString &value)
{
    return Q + value + Q;
}

// Stops at the first failed write and returns false; the caller reads the reason from the file's
// errorString.
bool writeLines(QSaveFile &file, const QStringList &lines)
{
    for (const QString &l : lines) {
        if (file.write(l.toUtf8() + kCrLf) < 0)
            return false;
    }
    return true;
}

QString metaLine()
{
    // The declared charset matches the UTF-8 bytes that writeLines and line produce.
    return QStringLiteral("<meta http-equiv=") + q(QStringLiteral("Content-Type")) + QStringLiteral("content=") +
           q(QStringLiteral("text/html; charset=utf-8")) + QStringLiteral(">");
}

QString spacerTable()
{
    return QStringLiteral("<table width=") + q(QStringLiteral("100")) + QStringLiteral("border=") + q(QStringLiteral("0")) +
           QStringLiteral(" cellspacing=") + q(QStringLiteral("0")) + QStringLiteral(" cellpadding=") +
           q(QStringLiteral("0")) + QStringLiteral(">");
}

} // namespace

HtmlGalleryPages::HtmlGalleryPages() = default;
HtmlGalleryPages::~HtmlGalleryPages() = default;

QString HtmlGalleryPages::ColorToHtml(uint32_t colour)
{
    return shell::ColorToHtml(colour);
}

QString HtmlGalleryPages::escape(const QString &text)
{
    // Escapes &, <, > and the double quote, so the text can sit inside a quoted attribute.
    return text.toHtmlEscaped();
}

QString HtmlGalleryPages::linkTo(const QString &name)
{
    // Percent-encodes everything but unreserved characters and "/", so folder separators survive:
    // "My pics/a b.jpg" becomes "My%20pics/a%20b.jpg". The result is ASCII, so fromLatin1 reads it
    // exactly.
    return QString::fromLatin1(QUrl::toPercentEncoding(name, "/"));
}

namespace {

// An attribute's value as HTML reads it: the character references
// &amp; &lt; &gt; &quot; &apos; and &#N; / &#xN; stand for their characters;
// any other "&" is itself.
QString attributeValue(const QString &text)
{
    // A reference must end in ";" and has at most 7 decimal or 6 hex digits; anything else is left
    // as written.
    static const QRegularExpression ref(QStringLiteral("&(amp|lt|gt|quot|apos|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});"));
    QString out;
    qsizetype at = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Copies the text between references unchanged.
        out += text.mid(at, m.capturedStart() - at);
        const QString name = m.captured(1);
        if (name == u"amp")
            out += u'&';
        else if (name == u"lt")
            out += u'<';
        else if (name == u"gt")
            out += u'>';
        else if (name == u"quot")
            out += u'"';
        else if (name == u"apos")
            out += u'\'';
        else {
            bool ok = false;
            // name starts with "#", so its second character tells hex from decimal.
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, values beyond U+10FFFF and surrogates are kept as the original reference:
            // "&#65;" becomes "A", while "&#xD800;" stays as it is.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
            } else {
                out += m.captured(0);
            }
        }
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// "www.example.com", "localhost", "192.168.1.2" or "host.lan:8080": a bare
// host name, meant without its scheme. Other dotted names ("photo.bmp",
// "index.en.html", "blog.example.org") read as pages beside the album,
// whatever their type; a host is written with its scheme there.
bool looksLikeHost(const QString &text)
{
    // Either "localhost" or two or more dot-separated labels of letters, digits and inner hyphens,
    // with an optional port.
    static const QRegularExpression host(
        QStringLiteral("^(?:localhost|[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+)"
                       "(?::[0-9]{1,5})?$"));
    if (!host.match(text).hasMatch())
        return false;
    static const QRegularExpression address(QStringLiteral("^[0-9]{1,3}(?:\\.[0-9]{1,3}){3}$"));
    return text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive) || text.contains(u':') ||
           text.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || address.match(text).hasMatch();
}

} // namespace

// Returns an empty string for blank text, nullopt for a refused target, and otherwise the fully
// encoded URL. A target with no scheme passes as a relative link.
std::optional<QString> HtmlGalleryPages::headerLinkTarget(const QString &text)
{
    QString target = text.trimmed();
    if (target.isEmpty())
        return QString();
    // The scheme is what stands before the first ":" when no "/", "?" or "#"
    // comes first; only a bare host name gains one.
    static const QRegularExpression schemed(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto scheme = schemed.match(target);
    // The host test comes before the scheme test because "host.lan:8080" also matches schemed,
    // with "host.lan" read as its scheme.
    if (looksLikeHost(target)) {
        target.prepend(QStringLiteral("http://"));
    } else if (scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        if (name != u"http" && name != u"https" && name != u"mailto")
            return std::nullopt;
    }
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString name = url.scheme().toLower();
    // An http or https URL with no host, such as "http:photo", is refused.
    if ((name == u"http" || name == u"https") && url.host().isEmpty())
        return std::nullopt;
    // The scheme is checked again as QUrl parsed it, since that can differ from what the pattern
    // saw.
    if (!name.isEmpty() && name != u"http" && name != u"https" && name != u"mailto")
        return std::nullopt;
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

QString HtmlGalleryPages::safeHeaderLinks(const QString &markup)
{
    // Matches an anchor whose first attribute is href, with a double-quoted, single-quoted or bare
    // value. Any later attributes are dropped, and the lazy text runs to the nearest closing tag,
    // across lines.
    static const QRegularExpression anchor(
        QStringLiteral("<a\\s+href\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]*)[^>]*>(.*?)</a\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype at = 0;
    auto it = anchor.globalMatch(markup);
    while (it.hasNext()) {
        const auto m = it.next();
        // Everything outside an anchor is escaped, so any other tag shows as plain text.
        out += escape(markup.mid(at, m.capturedStart() - at));
        QString target = m.captured(1).trimmed();
        // Strips a matching pair of quotes; an unbalanced quote stays in the target.
        if (target.size() >= 2 && (target.front() == u'"' || target.front() == u'\'') && target.back() == target.front())
            target = target.mid(1, target.size() - 2);
        // References are decoded before the check, so a scheme spelled with character references
        // is judged by its real letters.
        const auto kept = headerLinkTarget(attributeValue(target));
        const QString text = escape(m.captured(2));
        // A refused link keeps only its escaped text. An empty target is not refused and gives
        // href="".
        out += kept ? QStringLiteral("<a href=") + q(escape(*kept)) + u'>' + text + QStringLiteral("</a>") : text;
        at = m.capturedEnd();
    }
    out += escape(markup.mid(at));
    return out;
}

QString HtmlGalleryPages::HtmlStyleBlock(const Look &look)
{
    const QString c1 = ColorToHtml(look.pageBack), c2 = ColorToHtml(look.link), c3 = ColorToHtml(look.hoverFore),
                  c4 = ColorToHtml(look.hoverBack);
    // The lines are joined with CRLF and no trailing break; the caller adds the last one when it
    // writes the block as one line.
    return QStringList{
        QStringLiteral("<style>  BODY    { FONT-SIZE: 8pt; BACKGROUND-IMAGE: bg.jpg); COLOR: #999999;    "
                       "FONT-FAMILY: Verdana; BACKGROUND-COLOR: ") + c1 + u'}',
        QStringLiteral("  A:link  { FONT-SIZE: 8pt; COLOR: ") + c2 + QStringLiteral(";}"),
        QStringLiteral("  A:visit { FONT-SIZE: 8pt; COLOR: ") + c2 + QStringLiteral(";}"),
        QStringLiteral("  A:hover { FONT-SIZE: 8pt; BORDER-TOP: ") + c4 + QStringLiteral(" 1px solid; COLOR: ") + c3 +
            QStringLiteral("; BORDER-BOTTOM: ") + c4 + QStringLiteral("1px solid; BACKGROUND-COLOR:") + c4 +
            QStringLiteral("; text-decoration: none;}"),
        QStringLiteral("</style>"),
    }.join(QString::fromLatin1(kCrLf));
}

QString HtmlGalleryPages::FolderTitle(const QString &path)
{
    // A title is typed text: "/" is part of it ("Trip 2024/25"); only a
    // backslash parts it, as in C:\Albums\Summer 2004.
    QString p = path;
    // Trailing backslashes go first, so "C:\Albums\Summer 2004\" gives "Summer 2004". Text without
    // a backslash is kept whole, because lastIndexOf returns −1.
    while (p.endsWith(u'\\'))
        p.chop(1);
    return p.mid(p.lastIndexOf(u'\\') + 1).trimmed();
}

void HtmlGalleryPages::line(const QString &text)
{
    // Write results are not checked here.
    if (index_)
        index_->write(text.toUtf8() + kCrLf);
}

bool HtmlGalleryPages::WriteIndexHead(const QString &titleSource, const QString &folder, const Look &look,
                                      QString *error)
{
    // Replaces any index already open; its uncommitted content is discarded with the old
    // QSaveFile.
    index_ = std::make_unique<QSaveFile>(folder + QStringLiteral("/index.htm"));
    if (!index_->open(QIODevice::WriteOnly)) {
        if (error)
            *error = index_->errorString();
        index_.reset();
        return false;
    }
    // Each index starts a fresh row count.
    RowCellCount = 0;
    RowCellLimit = 7;
    const QString title = escape(FolderTitle(titleSource));
    QStringList lines{
        QStringLiteral("<Html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>") + title + QStringLiteral("</title>"),
        metaLine(),
        HtmlStyleBlock(look),
        QStringLiteral("</head>"),
        QStringLiteral("<body leftmargin = ") + q(QStringLiteral("0")) + QStringLiteral(" topmargin = ") +
            q(QStringLiteral("0 ")) + QStringLiteral(">"),
        QStringLiteral("<table width=") + q(QStringLiteral("100%")) + QStringLiteral("border=") + q(QStringLiteral("0")) +
            QStringLiteral("cellspacing=") + q(QStringLiteral("0")) + QStringLiteral("cellpadding=") +
            q(QStringLiteral("0")) + QStringLiteral(">"),
        QStringLiteral("  <tr>"),
        QStringLiteral("   <td background=") + q(QStringLiteral("bg-tile.jpg")) + QStringLiteral("><img src=") +
            q(QStringLiteral("masthead.jpg")) + QStringLiteral("width=") + q(QStringLiteral("306")) +
            QStringLiteral("height=") + q(QStringLiteral("60")) + QStringLiteral("></td>"),
        QStringLiteral("  </tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("<p align=") + q(QStringLiteral("center")) + QStringLiteral("><font size=") +
            q(QStringLiteral("4")) + QStringLiteral(">") + title + QStringLiteral("</font></p>"),
    };
    if (!StoredHeaderLinks.isEmpty())
        lines << QStringLiteral("<font size=1>") + safeHeaderLinks(StoredHeaderLinks) + QStringLiteral("</font>");
    lines << spacerTable() << QStringLiteral("       <tr>") << QStringLiteral("               <td>&nbsp;</td>")
          << QStringLiteral("       </tr>") << QStringLiteral("</table>");
    // On failure the index is dropped without a commit, so no partial index.htm replaces the old
    // one.
    if (!writeLines(*index_, lines)) {
        if (error)
            *error = index_->errorString();
        index_.reset();
        return false;
    }
    return true;
}

void HtmlGalleryPages::WriteIndexCell(const QString &picture, const QString &link, int height, int width,
                                      int lastIndex)
{
    // The first cell of a row opens a new table and row.
    if (RowCellCount == 0) {
        line(QStringLiteral("<table width=") + q(QStringLiteral("200")) + QStringLiteral(" border=") +
             q(QStringLiteral("0")) + QStringLiteral("align=") + q(QStringLiteral("center")) +
             QStringLiteral(" cellspacing=") + q(QStringLiteral(" ")) + QStringLiteral(" cellpadding=") +
             q(QStringLiteral("0 ")) + QStringLiteral(">"));
        line(QStringLiteral("      <tr>"));
    }
    ++RowCellCount;
    const QString w = QString::number(width), h = QString::number(height);
    line(QStringLiteral("<td width=") + q(w) + QStringLiteral("><a href=") + q(escape(linkTo(link))) +
         QStringLiteral("><img src=") + q(escape(linkTo(picture))) + QStringLiteral(" width=") + q(w) +
         QStringLiteral(" height=") + q(h) + QStringLiteral("border=") + q(QStringLiteral("0")) +
         QStringLiteral("></a></td>"));
    // The row closes when its count reaches lastIndex or passes RowCellLimit (7), that is after
    // the 8th cell. With lastIndex 3 it closes after the third cell. The count is per row, not for
    // the whole index.
    if (RowCellCount == lastIndex || RowCellCount > RowCellLimit) {
        RowCellLimit = 7;
        RowCellCount = 0;
        line(spacerTable());
        line(QStringLiteral("       <tr>"));
        line(QStringLiteral("               <td>&nbsp;</td>"));
        line(QStringLiteral("       </tr>"));
    }
}

// Without an open index nothing is written and the result is false.
bool HtmlGalleryPages::CloseIndexPage(QString *error)
{
    if (!index_)
        return false;
    line(QStringLiteral("</Body>"));
    line(QStringLiteral("</Html>"));
    // commit puts the finished index in place of index.htm; on failure the old file stays.
    const bool ok = index_->commit();
    if (!ok && error)
        *error = index_->errorString();
    index_.reset();
    return ok;
}

void HtmlGalleryPages::cancelIndexPage()
{
    if (index_)
        index_->cancelWriting();
    index_.reset();
}

bool HtmlGalleryPages::WriteDetailPage(const QString &info, int width, int height, const QString &pagePath,
                                       const QString &picture, const QString &previous, const QString &next,
                                       const Look &look, QString *error)
{
    const QString c5 = ColorToHtml(look.thumbBorder), c6 = ColorToHtml(look.frameBack);
    const auto a = [](const QString &target, const QString &text) {
        return QStringLiteral("<a href=") + q(escape(linkTo(target))) + u'>' + text + QStringLiteral("</a>");
    };
    QString bar;
    // Language 1 gives the Dutch labels and 0 the English ones; any other value leaves the bar
    // empty. A missing neighbour shows as plain text instead of a link.
    if (look.language == 1) {
        bar = (previous.isEmpty() ? QStringLiteral("Vorige | ") : a(previous, QStringLiteral("Vorige")) + QStringLiteral(" | ")) +
              a(QStringLiteral("../index.htm"), QStringLiteral("Inhoud")) + QStringLiteral(" | ") +
              (next.isEmpty() ? QStringLiteral("Volgende") : a(next, QStringLiteral("Volgende")) + QStringLiteral("  "));
    } else if (look.language == 0) {
        bar = (previous.isEmpty() ? QStringLiteral("Previous | ") : a(previous, QStringLiteral("Previous")) + QStringLiteral(" | ")) +
              a(QStringLiteral("../index.htm"), QStringLiteral("Index")) + QStringLiteral(" | ") +
              (next.isEmpty() ? QStringLiteral("Next") : a(next, QStringLiteral("Next")));
    }
    // The picture name is escaped for the title, while info goes in as given; PictureInfoBlock
    // escapes its own values.
    const QString pic = escape(picture);
    const QString w = QString::number(width), h = QString::number(height);
    const QStringList lines{
        QStringLiteral("<Html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>") + pic + QStringLiteral("</title>"),
        HtmlStyleBlock(look),
        metaLine(),
        QStringLiteral("</head>"),
        QStringLiteral("<body leftmargin = ") + q(QStringLiteral("0")) + QStringLiteral(" topmargin = ") +
            q(QStringLiteral("0 ")) + QStringLiteral(">"),
        QStringLiteral("<table width=") + q(QStringLiteral("100%")) + QStringLiteral(" border=") + q(QStringLiteral("0")) +
            QStringLiteral(" cellspacing=") + q(QStringLiteral("0")) + QStringLiteral(" cellpadding=") +
            q(QStringLiteral("0")) + QStringLiteral(">"),
        QStringLiteral("  <tr>"),
        QStringLiteral("   <td background=") + q(QStringLiteral("../bg-tile.jpg")) + QStringLiteral("><img src=") +
            q(QStringLiteral("../masthead.jpg")) + QStringLiteral("width=") + q(QStringLiteral("306")) +
            QStringLiteral("height=") + q(QStringLiteral("60")) + QStringLiteral("></td>"),
        QStringLiteral("  </tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("<p align=") + q(QStringLiteral("center")) + QStringLiteral("><font size=") +
            q(QStringLiteral("4")) + QStringLiteral(">") + pic + QStringLiteral("</font></p>"),
        QStringLiteral("<font size=1 >") + bar + QStringLiteral("</font>"),
        QStringLiteral("<p> "),
        QStringLiteral("</p> "),
        QStringLiteral("  <Table border=") + q(QStringLiteral("1")) + QStringLiteral("align=") + q(QStringLiteral("center")) +
            QStringLiteral(" width=") + q(QString()) + QStringLiteral(" cellpadding=") + q(QStringLiteral("11")) +
            QStringLiteral(" cellspacing=") + q(QStringLiteral("8")) + QStringLiteral(" bordercolorlight=") + q(c5) +
            QStringLiteral(" bordercolordark=") + q(QStringLiteral("#808080")) + QStringLiteral(" bordercolor=") + q(c5) +
            QStringLiteral(">"),
        QStringLiteral("    <tr>"),
        QStringLiteral("      <td width=") + q(QStringLiteral("2")) + QStringLiteral(" bgcolor=") + q(c6) +
            QStringLiteral(" align=") + q(QStringLiteral("center")) + QStringLiteral("><img border=") +
            q(QStringLiteral("0")) + QStringLiteral(" src=") + q(escape(linkTo(picture))) + QStringLiteral(" width=") +
            q(w) + QStringLiteral(" height=") + q(h) + QStringLiteral("></td>"),
        QStringLiteral("    </tr>"),
        QStringLiteral("  </Table>"),
        QStringLiteral("<p> "),
        QStringLiteral("</p> "),
        QStringLiteral("<p> "),
        QStringLiteral("</p> "),
        QStringLiteral("  <Table border=") + q(QStringLiteral("0")) + QStringLiteral("align=") + q(QStringLiteral("center")) +
            QStringLiteral(" width=") + q(QString()) + QStringLiteral(" cellpadding=") + q(QStringLiteral("11")) +
            QStringLiteral(" cellspacing=") + q(QStringLiteral("8")) + QStringLiteral(">"),
        QStringLiteral("    <tr>"),
        QStringLiteral("      <td width=") + q(QStringLiteral("160")) + QStringLiteral(" align=") + q(QStringLiteral("left")) +
            QStringLiteral(" rowspan=") + q(QStringLiteral("1000")) + QStringLiteral(" valign=") + q(QStringLiteral("top")) +
            QStringLiteral(">"),
        QStringLiteral("        <dl>"),
        QStringLiteral("          <dt><font size=") + q(QStringLiteral("1")) + QStringLiteral(">") + info +
            QStringLiteral("</font></dt>"),
        QStringLiteral("        </dl>"),
        QStringLiteral("      </td>"),
        QStringLiteral("    </tr>"),
        QStringLiteral("  </Table>"),
        QStringLiteral("</Body>"),
        QStringLiteral("</Html>"),
    };
    QSaveFile file(pagePath);
    // Any failure in opening, writing or committing leaves an existing page at pagePath untouched.
    if (!file.open(QIODevice::WriteOnly) || !writeLines(file, lines) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString HtmlGalleryPages::PictureInfoBlock(const QString &folder, const QString &file, int width, int height,
                                           int language)
{
    // Joins folder and file with exactly one slash.
    const QFileInfo info(folder.endsWith(u'/') ? folder + file : folder + u'/' + file);
    // Returns an empty block when the path is not a regular file.
    if (!info.isFile())
        return {};
    const QLocale locale;
    // Whole kilobytes, rounded down: 1500 bytes shows "1 Kb", and anything under 1024 shows "0
    // Kb".
    const qint64 kb = info.size() / 1024;
    // A zero width or height shows as blank before " pixels"; other values get the locale's digit
    // grouping.
    const auto grouped = [&](qint64 v) { return v == 0 ? QString() : locale.toString(v); };
    const bool dutch = language == 1;
    const QStringList labels = dutch ? QStringList{QStringLiteral("Bestand  : "), QStringLiteral("Groote   : "),
                                                   QStringLiteral("Datum    : "), QStringLiteral("Breedte  : "),
                                                   QStringLiteral("Hoogte   : ")}
                                     : QStringList{QStringLiteral("Filename : "), QStringLiteral("Size     : "),
                                                   QStringLiteral("Date     : "), QStringLiteral("Width    : "),
                                                   QStringLiteral("Height   : ")};
    const QStringList values{
        escape(file),
        locale.toString(kb) + QStringLiteral(" Kb"),
        escape(locale.toString(info.lastModified(), QLocale::ShortFormat)),
        grouped(width) + QStringLiteral(" pixels"),
        grouped(height) + QStringLiteral(" pixels"),
    };
    QString out;
    // Five lines, each a label and its value in a dt element, ending in CRLF.
    for (int i = 0; i < 5; ++i)
        out += QStringLiteral("<dt>") + labels[i] + values[i] + QStringLiteral("</dt>") + QString::fromLatin1(kCrLf);
    return out;
}
