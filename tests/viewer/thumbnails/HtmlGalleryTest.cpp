/*
 * Tests the HTML album export of the thumbnail list: each fixture test writes pictures into the
 * list's folder, points the list at it, calls MakeHtmlGallery into a temporary album folder, then
 * checks the files written, the exact lines of the index and detail pages, that xmllint accepts
 * each page and that every local link resolves. OpenedUrls catches the document the export asks
 * the desktop to open, and ScopedResponder records prompts and supplies message-box answers. The
 * static helpers of HtmlGalleryPages and SafeFileName are tested directly at the end.
 */
#include "viewer/thumbnails/HtmlGalleryPages.h"
#include "tests/viewer/thumbnails/ThumbFixture.h"
#include "platform/codecs/PictureCodec.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Receives the documents the control asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Registering a handler for the "file" scheme sends QDesktopServices::openUrl calls for local
    // files to the slot named "open" instead of the desktop. The slot is found by name, so it must
    // stay a slot, and the moc include at the end is needed. The destructor removes the handler so
    // later tests are not affected.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Splits on CRLF. The empty piece after the final CRLF is dropped, so last() is the closing tag:
// "a\r\nb\r\n" gives ["a", "b"]. An unreadable file gives an empty list, which makes the callers'
// size assertions fail.
QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList out = text.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Every img src, td background and a href of a page that is no web or mail
// address, resolved against the page's folder; the ones that do not exist.
QStringList missingTargets(const QString &page)
{
    // Compiled once and case-insensitive, so HREF matches too. It captures only double-quoted
    // values, so an unquoted attribute is not checked.
    static const QRegularExpression ref(QStringLiteral("(?:src|href|background)=\"([^\"]*)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    QFile f(page);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    QStringList missing;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        // &amp; is decoded first and percent escapes at 730 after that, so "a%26b.jpg" becomes
        // "a&b.jpg", the name on disk.
        const QString target = it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // Web and mail links point outside the album, so they are not looked for on disk.
        if (target.startsWith(QStringLiteral("http")) || target.startsWith(QStringLiteral("mailto:")))
            continue;
        // Targets resolve against the page's own folder, so "../index.htm" in an OriginalPics page
        // finds the album's index.
        const QString file = QFileInfo(page).dir().filePath(QUrl::fromPercentEncoding(target.toUtf8()));
        if (!QFileInfo(file).isFile())
            missing << target;
    }
    return missing;
}

// xmllint's complaints about a page (empty when it parses cleanly).
QString lint(const QString &page)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), page});
    p.waitForFinished();
    // A clean page gives an empty string: nothing on stderr and exit code 0. A nonzero exit adds "
    // (exit)" even when stderr is empty.
    return QString::fromUtf8(p.readAllStandardError()) + (p.exitCode() ? QStringLiteral(" (exit)") : QString());
}

class GalleryFixture : public ThumbFixture {
protected:
    void SetUp() override
    {
        ThumbFixture::SetUp();
        // The index refers to bg-tile.jpg and masthead.jpg, and the album is expected to hold
        // them, so they are copied from the build's bin folder into the program folder.
        for (const char *f : {"bg-tile.jpg", "masthead.jpg"})
            QFile::copy(QStringLiteral(VISTREL_BIN_DIR "/") + QLatin1String(f), prog.file(QLatin1String(f)));
        // The colour is stored with red in the low byte, as ColorToHtml(255) giving #FF0000 shows.
        list->setHtml_ThumbnailBorderColor(0x0000FF); // red
    }
    QString out() const { return album.path() + QStringLiteral("/Summer"); }
    void exportAlbum(const QString &links = QString(), const QString &title = QStringLiteral("Summer 2004"),
                     const QString &to = QString())
    {
        QString root;
        // The album title is passed separately from the destination, so cases can export the same
        // pictures into different folders.
        list->MakeHtmlGallery(root, QString(), links, to.isEmpty() ? out() : to, QStringLiteral(" 90"), title);
    }
    testsupport::ScopedResponder answers;
    OpenedUrls opened;
    QTemporaryDir album;
};

} // namespace

TEST_F(GalleryFixture, AlbumOfAwkwardNamesIsCompleteAndValid)
{
    writeSolid(QStringLiteral("Photo One.JPG"), 300, 200, Qt::blue, "JPEG");
    writeSolid(QStringLiteral("a&b.png"), 120, 90, Qt::green);
    writeSolid(QStringLiteral("<x>.jpg"), 90, 120, Qt::yellow, "JPEG");
    writeSolid(QStringLiteral("wide.png"), 2000, 1000, Qt::white);
    list->setHtml_ThumbnailBorderThicknes(3);
    list->setpath(folder());
    int created = 0;
    QObject::connect(list.get(), &ThumbNailList::HtmLGaleryCreated,
                     [&](const QVariant &ok, const QVariant &n, const QVariant &) {
                         EXPECT_TRUE(ok.toBool());
                         created = n.toInt();
                     });
    // The javascript link must lose its target and keep only its text, while the web and mail
    // links keep their targets, as index[17] checks.
    exportAlbum(QStringLiteral("<a href=http://example.com/?a=1&b=2> Home Page</a> <a HREF=javascript:alert(1)>Info</a> "
                               "<a HREF=mailto:me@example.com>Email</a> "));

    // The created signal reports four pictures, one per file written above.
    EXPECT_EQ(created, 4);
    EXPECT_EQ(answers->prompts, QStringList());
    // Exactly one document is opened, the finished index.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(out() + QStringLiteral("/index.htm")));
    EXPECT_FALSE(list->GalleryBusy);
    EXPECT_FALSE(list->Loading);
    EXPECT_EQ(list->LbInfo->text(), QStringLiteral(" All done !!"));

    // Output names are lowercased, spaces and "<>" become underscores, and every picture becomes a
    // .jpg. Each picture gets a detail page in OriginalPics, and the framed copy of "<x>" sits
    // there as _x_.jpg.
    for (const char *name : {"index.htm", "photo_one.jpg", "a&b.jpg", "_x_.jpg", "wide.jpg", "bg-tile.jpg", "masthead.jpg",
                             "OriginalPics/photo_one.htm", "OriginalPics/_x_.jpg", "OriginalPics/a&b.htm"})
        EXPECT_TRUE(QFileInfo::exists(out() + u'/' + QLatin1String(name))) << name;

    QStringList pages{out() + QStringLiteral("/index.htm")};
    for (QDirIterator it(out() + QStringLiteral("/OriginalPics"), {QStringLiteral("*.htm")}); it.hasNext();)
        pages << it.next();
    // Five pages: the index plus one detail page for each of the four pictures.
    ASSERT_EQ(pages.size(), 5);
    for (const QString &page : pages) {
        EXPECT_EQ(lint(page), QString()) << page.toStdString();
        EXPECT_EQ(missingTargets(page), QStringList()) << page.toStdString();
    }

    const QStringList index = lines(out() + QStringLiteral("/index.htm"));
    ASSERT_GE(index.size(), 24);
    EXPECT_EQ(index[0], QStringLiteral("<Html>"));
    EXPECT_EQ(index[2], QStringLiteral("<title>Summer 2004</title>"));
    EXPECT_EQ(index[3], QStringLiteral("<meta http-equiv=\"Content-Type\"content=\"text/html; charset=utf-8\">"));
    EXPECT_EQ(index[4], QStringLiteral("<style>  BODY    { FONT-SIZE: 8pt; BACKGROUND-IMAGE: bg.jpg); COLOR: #999999;    "
                                       "FONT-FAMILY: Verdana; BACKGROUND-COLOR: #353535}"));
    EXPECT_EQ(index[9], QStringLiteral("</head>"));
    EXPECT_EQ(index[13], QStringLiteral("   <td background=\"bg-tile.jpg\"><img src=\"masthead.jpg\"width=\"306\"height=\"60\"></td>"));
    EXPECT_EQ(index[16], QStringLiteral("<p align=\"center\"><font size=\"4\">Summer 2004</font></p>"));
    // Only the web and mail links keep their targets; text is escaped.
    EXPECT_EQ(index[17], QStringLiteral("<font size=1><a href=\"http://example.com/?a=1&amp;b=2\"> Home Page</a> Info "
                                        "<a href=\"mailto:me@example.com\">Email</a> </font>"));
    EXPECT_EQ(index[23], QStringLiteral("<table width=\"200\" border=\"0\"align=\"center\" cellspacing=\" \" cellpadding=\"0 \">"));
    // Cells in list order ("<x>" sorts first), each the thumbnail's size.
    EXPECT_EQ(index[25], QStringLiteral("<td width=\"90\"><a href=\"OriginalPics/_x_.htm\"><img src=\"_x_.jpg\" "
                                        "width=\"90\" height=\"120\"border=\"0\"></a></td>"));
    EXPECT_EQ(index[26], QStringLiteral("<td width=\"120\"><a href=\"OriginalPics/a%26b.htm\"><img src=\"a%26b.jpg\" "
                                        "width=\"120\" height=\"90\"border=\"0\"></a></td>"));
    EXPECT_EQ(index[27], QStringLiteral("<td width=\"197\"><a href=\"OriginalPics/photo_one.htm\"><img src=\"photo_one.jpg\" "
                                        "width=\"197\" height=\"131\"border=\"0\"></a></td>"));
    EXPECT_EQ(index.last(), QStringLiteral("</Html>"));

    // The 2000-pixel picture: thumbnail 197 wide, border 3 x (2000 \ 197) = 30.
    const QImage framed = codecs::readPictureFile(out() + QStringLiteral("/OriginalPics/wide.jpg"));
    // The frame adds 30 pixels to each dimension. A pixel 5 in from the left edge carries the red
    // border colour set in SetUp, and the album's top-level wide.jpg keeps its unframed 2000 x
    // 1000 size.
    EXPECT_EQ(framed.size(), QSize(2030, 1030));
    EXPECT_GT(qRed(framed.pixel(5, 500)), 0xE0);
    EXPECT_LT(qGreen(framed.pixel(5, 500)), 0x20);
    EXPECT_EQ(codecs::readPictureFile(out() + QStringLiteral("/wide.jpg")).size(), QSize(2000, 1000));

    const QStringList detail = lines(out() + QStringLiteral("/OriginalPics/a&b.htm"));
    ASSERT_GT(detail.size(), 17);
    EXPECT_EQ(detail[2], QStringLiteral("<title>a&amp;b.jpg</title>"));
    // a&b is second in list order, so its Previous link goes to _x_ and its Next link to
    // photo_one.
    EXPECT_EQ(detail[17], QStringLiteral("<font size=1 ><a href=\"_x_.htm\">Previous</a> | <a href=\"../index.htm\">Index</a> | "
                                         "<a href=\"photo_one.htm\">Next</a></font>"));
    // The first detail page shows Previous as plain text with no link.
    EXPECT_TRUE(lines(out() + QStringLiteral("/OriginalPics/_x_.htm"))[17].startsWith(QStringLiteral("<font size=1 >Previous | ")));
}

// A second export into the folder asks first; its rows start afresh.
TEST_F(GalleryFixture, ExportIntoAnAlbumAsksAndStartsItsRowsAgain)
{
    for (int i = 0; i < 12; ++i)
        writeSolid(QStringLiteral("p%1.png").arg(i, 2, 10, QChar(u'0')), 40, 30, Qt::green);
    list->setpath(folder());
    exportAlbum();
    const QStringList first = lines(out() + QStringLiteral("/index.htm"));
    // Twelve pictures: a row of eight cells, a spacer, a row of four.
    EXPECT_EQ(first.filter(QStringLiteral("><a href=\"OriginalPics/")).size(), 12);
    // Two tables: one for the row of eight cells and one for the row of four.
    EXPECT_EQ(first.filter(QStringLiteral("<table width=\"200\"")).size(), 2);

    // The index is cut to 10 bytes; after the No answer it is still 10 bytes, which shows the
    // refused export wrote nothing.
    answers->msgBoxAnswers = {forms::vbNo};
    QFile(out() + QStringLiteral("/index.htm")).resize(10);
    exportAlbum();
    EXPECT_EQ(answers->prompts.size(), 1);
    EXPECT_EQ(QFileInfo(out() + QStringLiteral("/index.htm")).size(), 10);
    EXPECT_FALSE(list->GalleryBusy);

    // With Yes the index is rewritten line for line as the first time, so rows are not continued
    // from the earlier export. The second URL opened is that new index.
    answers->msgBoxAnswers = {forms::vbYes};
    exportAlbum();
    EXPECT_EQ(lines(out() + QStringLiteral("/index.htm")), first);
    EXPECT_EQ(opened.urls.size(), 2);
}

// The title is typed text: it stays whole but for the part before a
// backslash, and is escaped, in the page's title and its heading.
TEST_F(GalleryFixture, AlbumTitleIsTheTypedText)
{
    writeSolid(QStringLiteral("p.png"), 40, 30, Qt::green);
    list->setpath(folder());
    const struct {
        const char *typed, *shown;
    } cases[] = {
        {"Trip 2024/25", "Trip 2024/25"},
        {"/home/me/Summer", "/home/me/Summer"},
        {"Trip 2024/", "Trip 2024/"},
        {"C:\\Albums\\Summer 2004", "Summer 2004"},
        {"Summer\\", "Summer"},
        {"  Tom & Jerry <3 \"live\"  ", "Tom &amp; Jerry &lt;3 &quot;live&quot;"},
        {"\xc3\x89t\xc3\xa9 \xe5\xa4\x8f", "\xc3\x89t\xc3\xa9 \xe5\xa4\x8f"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString to = album.path() + QStringLiteral("/t%1").arg(++n);
        exportAlbum(QString(), QString::fromUtf8(c.typed), to);
        const QStringList index = lines(to + QStringLiteral("/index.htm"));
        ASSERT_GE(index.size(), 17);
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(index[2], QStringLiteral("<title>") + shown + QStringLiteral("</title>"));
        EXPECT_EQ(index[16], QStringLiteral("<p align=\"center\"><font size=\"4\">") + shown + QStringLiteral("</font></p>"));
        EXPECT_EQ(lint(to + QStringLiteral("/index.htm")), QString());
    }
    EXPECT_EQ(answers->prompts, QStringList());
}

TEST_F(GalleryFixture, AbortKeepsACompleteIndexOfThePicturesDone)
{
    for (int i = 0; i < 5; ++i)
        writeSolid(QStringLiteral("p%1.png").arg(i), 40, 30, Qt::green);
    list->setpath(folder());
    // The stop arrives while the third picture is due.
    int pauses = 0;
    // Each run of tick queues itself again on the list's object, so it runs once per pass through
    // the event loop during the export. The third run sets StopLoading instead.
    std::function<void()> tick = [&] {
        if (++pauses == 3)
            list->StopLoading = true;
        else
            QMetaObject::invokeMethod(list.get(), tick, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(list.get(), tick, Qt::QueuedConnection);
    bool created = false;
    QObject::connect(list.get(), &ThumbNailList::HtmLGaleryCreated, [&] { created = true; });
    exportAlbum();
    EXPECT_FALSE(created);
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_EQ(answers->prompts, QStringList());
    // The aborted export still writes an index that ends with </Html> and holds two cells, for p0
    // and p1.
    const QStringList index = lines(out() + QStringLiteral("/index.htm"));
    EXPECT_EQ(index.filter(QStringLiteral("><a href=\"OriginalPics/")).size(), 2);
    EXPECT_EQ(index.last(), QStringLiteral("</Html>"));
    EXPECT_EQ(QDir(out() + QStringLiteral("/OriginalPics")).entryList({QStringLiteral("*.htm")}).size(), 2);
    const QStringList last = lines(out() + QStringLiteral("/OriginalPics/p1.htm"));
    // p1 is the last picture done, so its Next is plain text and not a link to a page that was
    // never written.
    EXPECT_TRUE(last[17].endsWith(QStringLiteral("| Next</font>"))) << last[17].toStdString();
    EXPECT_FALSE(list->Loading);
    EXPECT_FALSE(list->StopLoading);
    EXPECT_FALSE(list->GalleryBusy);
}

TEST_F(GalleryFixture, UnreadablePictureEndsTheExportWithoutHalfAPage)
{
    writeSolid(QStringLiteral("a.png"), 40, 30, Qt::green);
    // The bytes start like a PNG but cannot be decoded.
    writeBytes(QStringLiteral("b.png"), QByteArray("\x89PNG broken"));
    list->setpath(folder());
    exportAlbum();
    // A single prompt names b.png, no index is written and nothing is opened.
    ASSERT_EQ(answers->prompts.size(), 1);
    EXPECT_TRUE(answers->prompts[0].contains(QStringLiteral("b.png")));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/index.htm")));
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_FALSE(list->Loading);
    EXPECT_FALSE(list->GalleryBusy);
    EXPECT_TRUE(list->PreviewPage.isNull()); // the work page is gone
}

TEST(HtmlGalleryPages, HeaderLinkTargets)
{
    // Only a bare host name gains a scheme; other names are pages beside
    // the album, whatever their type.
    struct Row {
        const char *text;
        std::optional<const char *> target;
    };
    const Row rows[] = {
        {"www.example.com", "http://www.example.com"},
        {"WWW.Example.com:8080", "http://www.example.com:8080"},
        {"localhost", "http://localhost"},
        {"host.lan:8080", "http://host.lan:8080"},
        {"192.168.1.2", "http://192.168.1.2"},
        {"photo.bmp", "photo.bmp"},
        {"notes.doc", "notes.doc"},
        {"index.en.html", "index.en.html"},
        {"info page.html", "info%20page.html"},
        {"example.org/about", "example.org/about"},
        {"www.example.com/about", "www.example.com/about"},
        {"pages/photo.bmp", "pages/photo.bmp"},
        {"readme", "readme"},
        {"https://example.com/a", "https://example.com/a"},
        {"mailto:me@example.com", "mailto:me@example.com"},
        {"", ""},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"http:///nohost", std::nullopt},
    };
    for (const Row &r : rows) {
        const auto got = HtmlGalleryPages::headerLinkTarget(QString::fromLatin1(r.text));
        ASSERT_EQ(got.has_value(), r.target.has_value()) << r.text;
        if (got)
            EXPECT_EQ(*got, QString::fromLatin1(*r.target)) << r.text;
    }
}

TEST(HtmlGalleryPages, NamesColoursAndInfo)
{
    const struct {
        const char *in, *out;
    } names[] = {
        {"  Photo One.JPG ", "Photo_One.JPG"}, {"a:b;c*d?e,f<g>h|i%j+k=l\"m.png", "a_b_c_d_e_f_g_h_i_j_k_l_m.png"},
        {"x/y\\z.tif", "x_y_z.tif"},
    };
    for (const auto &n : names)
        EXPECT_EQ(ThumbNailList::SafeFileName(QString::fromUtf8(n.in)), QString::fromUtf8(n.out)) << n.in;
    // A 300-character name is cut to 211 characters.
    EXPECT_EQ(ThumbNailList::SafeFileName(QString(300, u'a')).size(), 211);

    EXPECT_EQ(HtmlGalleryPages::ColorToHtml(255), QStringLiteral("#FF0000"));
    EXPECT_EQ(HtmlGalleryPages::ColorToHtml(0), QStringLiteral("#000000"));
    // The bytes are swapped: 0x330099 prints as #990033.
    EXPECT_EQ(HtmlGalleryPages::ColorToHtml(0x330099), QStringLiteral("#990033"));

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.jpg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1,536,000 bytes is 1500 × 1024, so the size row reads 1500 Kb, formatted with the current
    // locale.
    f.write(QByteArray(1'536'000, 'x'));
    f.close();
    const QString info = HtmlGalleryPages::PictureInfoBlock(dir.path(), QStringLiteral("a.jpg"), 1600, 0, 1);
    const QStringList rows = info.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], QStringLiteral("<dt>Bestand  : a.jpg</dt>"));
    EXPECT_EQ(rows[1], QStringLiteral("<dt>Groote   : ") + QLocale().toString(1500) + QStringLiteral(" Kb</dt>"));
    EXPECT_EQ(rows[3], QStringLiteral("<dt>Breedte  : ") + QLocale().toString(1600) + QStringLiteral(" pixels</dt>"));
    EXPECT_EQ(rows[4], QStringLiteral("<dt>Hoogte   :  pixels</dt>")); // 0 prints no figure
    // A file that does not exist gives an empty block.
    EXPECT_EQ(HtmlGalleryPages::PictureInfoBlock(dir.path(), QStringLiteral("none.jpg"), 1, 1, 0), QString());
}

#include "HtmlGalleryTest.moc"
