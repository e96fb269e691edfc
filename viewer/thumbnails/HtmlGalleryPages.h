#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QSaveFile;

// The text of an HTML album: the index page (head, one cell per picture,
// end) and one detail page per picture. Lines end in CR LF; text is UTF-8.
// Every page is written beside its target and renamed into place, so a
// failed export never leaves half a page. Names and text from outside are
// escaped, links percent-encoded, and only web, mail and page links are kept.
class HtmlGalleryPages {
public:
    HtmlGalleryPages();
    ~HtmlGalleryPages();

    // The colours and language the pages are written with.
    struct Look {
        uint32_t pageBack = 0x353535, link = 0xC0C0C0, hoverFore = 0xFFFFFF, hoverBack = 0x330099;
        uint32_t thumbBorder = 0x808080, frameBack = 0x575757;
        int language = 0; // 0 English, 1 Dutch
    };

    // "#RRGGBB" of a 0x00BBGGRR colour.
    static QString ColorToHtml(uint32_t colour);
    // Text for the page: &, <, > and " escaped.
    static QString escape(const QString &text);
    // A relative link to a file name, percent-encoded ("/" kept).
    static QString linkTo(const QString &name);
    // The target a header link is written with, percent-encoded: an http,
    // https or mailto address, a bare host name ("www.example.com" as
    // http://www.example.com; a "www.", a port, an address or localhost
    // make a host) or a page beside the album ("info page.html",
    // "photo.bmp", "a/b.htm"); empty text stays empty. No value when the link is refused: another
    // scheme (javascript:, data:, file: ...) or a web address without a host.
    static std::optional<QString> headerLinkTarget(const QString &text);
    // Header mark-up rebuilt from its links: each anchor keeps its text and,
    // when headerLinkTarget keeps its target (the attribute read as HTML reads
    // it), that target escaped once; the rest of the text is escaped.
    static QString safeHeaderLinks(const QString &markup);

    static QString HtmlStyleBlock(const Look &look);
    // Starts folder/index.htm (the file appears when the page is closed).
    // False, with *error set, when it cannot be made.
    bool WriteIndexHead(const QString &titleSource, const QString &folder, const Look &look, QString *error);
    // One thumbnail cell; a row holds eight cells, or ends at lastIndex.
    void WriteIndexCell(const QString &picture, const QString &link, int height, int width, int lastIndex);
    // Ends index.htm and puts it in place.
    bool CloseIndexPage(QString *error);
    // Drops an index page under way.
    void cancelIndexPage();
    static bool WriteDetailPage(const QString &info, int width, int height, const QString &pagePath,
                                const QString &picture, const QString &previous, const QString &next,
                                const Look &look, QString *error);
    // The five information lines of a picture file (empty when it cannot be read).
    static QString PictureInfoBlock(const QString &folder, const QString &file, int width, int height, int language);

    // An album's title: the text after its last backslash, trimmed
    // ("C:\Albums\Summer 2004" gives "Summer 2004"); "/" is kept.
    static QString FolderTitle(const QString &path);

    QString StoredHeaderLinks;
    QString StoredBodyText;
    int RowCellCount = 0;
    int RowCellLimit = 7;

private:
    void line(const QString &text);
    std::unique_ptr<QSaveFile> index_;
};
