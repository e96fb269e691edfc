#include "tests/viewer/thumbnails/ThumbFixture.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "viewer/thumbnails/ThumbLoader.h"
#include "platform/forms/Error.h"
#include "platform/forms/SystemColors.h"
#include "platform/threads/Thread.h"

#include <Magick++.h>
#include <atomic>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QThread>
#include <QScrollBar>
#include "platform/codecs/MagickIo.h"

namespace {

QByteArray magickBytes(int w, int h, const char *colour, const char *coder)
{
    codecs::initMagick();
    Magick::Image m{Magick::Geometry(size_t(w), size_t(h)), Magick::Color(colour)};
    m.type(Magick::TrueColorType);
    m.magick(coder);
    Magick::Blob blob;
    m.write(&blob);
    return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
}

// Records every emission of a signal as its arguments.
struct Spy {
    QList<QVariantList> calls;
    qsizetype size() const { return calls.size(); }
    const QVariantList &operator[](qsizetype i) const { return calls[i]; }
    template <class... A> auto recorder()
    {
        return [this](A... a) { calls.append(QVariantList{QVariant::fromValue(a)...}); };
    }
};

void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// ---- Layout, pages and scrolling --------------------------------------------------

// The layout example: a 400 x 150 viewport, size 60, extra 5 x 5, ten files.
TEST_F(ThumbFixture, BuildFollowsTheLayoutExample)
{
    for (int i = 0; i < 10; ++i)
        writeSolid(QStringLiteral("p%1.png").arg(i), 40, 20, Qt::red);
    list->setThumbnailExtraWidth(5);
    list->setThumbnailExtraHeight(5);
    Spy status;
    QObject::connect(list.get(), &ThumbNailList::ThumbPageStatus, status.recorder<QVariant, QVariant, QVariant, QVariant>());
    list->setpath(folder());
    build();

    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status[0][0].toInt(), 60);
    EXPECT_EQ(status[0][1].toInt(), 4);
    EXPECT_EQ(status[0][2].toInt(), 2);
    EXPECT_EQ(status[0][3].toInt(), 10);

    EXPECT_EQ(list->ThumbOuterFrame->size(), QSize(400, 150));
    ASSERT_EQ(list->ThumbPage_.size(), 3);
    EXPECT_EQ(list->ThumbPage_[0]->geometry(), QRect(0, 10, 390, 130));
    EXPECT_EQ(list->ThumbPage_[1]->y(), 150);
    EXPECT_EQ(list->ThumbPage_[2]->y(), 290);
    EXPECT_EQ(list->CellWidth, 68);
    EXPECT_EQ(list->CellsPerPage, 4);
    const int xs[] = {37, 116, 195, 274};
    for (int i = 0; i < 10; ++i) {
        const auto &c = list->CellTable[i];
        ASSERT_TRUE(c.drawn) << i;
        EXPECT_EQ(c.left, xs[i % 4]) << i;
        EXPECT_EQ(c.top, 26) << i;
        EXPECT_EQ(c.right, xs[i % 4] + 68) << i;
        EXPECT_EQ(c.page, i / 4) << i;
        EXPECT_EQ(c.path, pic(QStringLiteral("p%1.png").arg(i)));
    }
    EXPECT_FALSE(list->CellTable[10].drawn);
    EXPECT_EQ(list->ThumbInnerframe->height(), 430);
    EXPECT_EQ(list->V_Scroll->maximum(), 275);
    EXPECT_TRUE(list->V_Scroll->isVisible());
    EXPECT_FALSE(list->Loading);

    // Scrolling moves the inner frame up by the value.
    list->V_Scroll->setValue(100);
    EXPECT_EQ(list->ThumbInnerframe->y(), -100);
    list->V_Scroll->setValue(0);
    EXPECT_EQ(list->ThumbInnerframe->y(), 0);
}

// After page 1 the inner frame is 290 high with scroll maximum 135; one page
// leaves it one pixel short of the viewport and the scroll bar hidden.
TEST_F(ThumbFixture, InnerFrameGrowsWithEachPage)
{
    list->setThumbnailExtraWidth(5);
    list->setThumbnailExtraHeight(5);
    const struct {
        int files, inner, maximum;
        bool scrolls;
    } cases[] = {{4, 149, 0, false}, {5, 290, 135, true}, {9, 430, 275, true}};
    int written = 0;
    for (const auto &c : cases) {
        for (; written < c.files; ++written)
            writeSolid(QStringLiteral("p%1.png").arg(written), 8, 8, Qt::red);
        list->setpath(folder());
        build();
        EXPECT_EQ(list->ThumbInnerframe->height(), c.inner) << c.files;
        EXPECT_EQ(list->V_Scroll->maximum(), c.maximum) << c.files;
        EXPECT_EQ(list->V_Scroll->isVisible(), c.scrolls) << c.files;
    }
}

// Page, border, cell and picture colours as the page shows them.
TEST_F(ThumbFixture, PageShowsItsColours)
{
    writeSolid(QStringLiteral("a.png"), 40, 20, QColor(0x10, 0x20, 0xF0));
    list->setThumbPageColor(forms::RGB(0x40, 0x40, 0x40));
    list->setThumbNailColor(forms::RGB(0x80, 0x80, 0x80));
    list->setThumbNailBorderColor(forms::RGB(0xFF, 0xFF, 0));
    list->setpath(folder());
    build();
    // Size 60: cell 63 x 63, pitch 74, 5 columns, 1 row; offsets 10 and 28.
    const auto &c = list->CellTable[0];
    ASSERT_TRUE(c.drawn);
    EXPECT_EQ(c.left, 10);
    EXPECT_EQ(c.top, 28);
    EXPECT_EQ(shown(0, 2, 2), qRgb(0x40, 0x40, 0x40));
    EXPECT_EQ(shown(0, c.left - 1, c.top + 5), qRgb(0xFF, 0xFF, 0));
    EXPECT_EQ(shown(0, c.right + 1, c.bottom + 1), qRgb(0xFF, 0xFF, 0));
    EXPECT_EQ(shown(0, c.left + 2, c.top + 2), qRgb(0x80, 0x80, 0x80));
    // The 40 x 20 picture is drawn in its own size, centred in the cell.
    EXPECT_EQ(shown(0, c.left + 31, c.top + 31), qRgb(0x10, 0x20, 0xF0));
    EXPECT_EQ(shown(0, c.left + 12, c.top + 22), qRgb(0x10, 0x20, 0xF0));
    EXPECT_EQ(shown(0, c.left + 10, c.top + 31), qRgb(0x80, 0x80, 0x80));
    // The frame around the page.
    EXPECT_EQ(list->ThumbOuterFrame->grab().toImage().pixel(2, 2), qRgb(0, 0, 0));
}

TEST_F(ThumbFixture, InfoBarMovesTheViewport)
{
    list->setInfobarVisible(true);
    EXPECT_EQ(list->ThumbOuterFrame->geometry(), QRect(0, ThumbNailList::kInfoHeight, 400, 150 - ThumbNailList::kInfoHeight));
    list->setInfobarVisible(false);
    EXPECT_EQ(list->ThumbOuterFrame->geometry(), QRect(0, 0, 400, 150));

    list->resize(300, 100);
    EXPECT_EQ(list->V_Scroll->x(), 300 - ThumbNailList::kScrollWidth);
}

TEST_F(ThumbFixture, SimplePitchCounts)
{
    for (int i = 0; i < 25; ++i)
        writeSolid(QStringLiteral("p%1.bmp").arg(i, 2, 10, QChar(u'0')), 2, 2, Qt::blue);
    list->setpath(folder());
    EXPECT_EQ(list->ThumbnailsPerPage(), 10);
    EXPECT_EQ(list->ThumbnailPagesNeeded(), 2);
}

// ---- What each file shows ------------------------------------------------------------

// A broken picture, a media file and a PSD: every file gets a cell, the build
// runs to its end and leaves its flags clear.
TEST_F(ThumbFixture, BrokenMediaAndPsdFilesAllGetCells)
{
    writeBytes(QStringLiteral("a-broken.jpg"), QByteArrayLiteral("\xFF\xD8\xFF\xE0 not really a jpeg"));
    writeBytes(QStringLiteral("b-song.mp3"), QByteArray("ID3 nothing"));
    writeBytes(QStringLiteral("c-layers.psd"), magickBytes(30, 30, "red", "PSD"));
    writeSolid(QStringLiteral("d-plain.png"), 30, 30, Qt::red);
    writeBytes(QStringLiteral("e-broken.bmp"), QByteArray("BM garbage"));
    writeSolid(QStringLiteral("f-last.gif"), 30, 30, Qt::red, "PNG"); // a PNG named gif
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
    list->setpath(folder());
    build();
    // The PSD is decoded without a trip through the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));
    ASSERT_EQ(list->File1.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(list->CellTable[i].drawn) << i;
    EXPECT_EQ(list->UnreadableFiles, 2);
    EXPECT_FALSE(list->Loading);
    EXPECT_FALSE(list->StopLoading);
    EXPECT_FALSE(list->Gradient->isVisible());
    // The PSD is decoded (red in the middle of its cell), the mp3 shows its icon.
    const auto &psd = list->CellTable[2];
    EXPECT_EQ(shown(0, (psd.left + psd.right) / 2, (psd.top + psd.bottom) / 2), qRgb(0xFF, 0, 0));
    const auto &mp3 = list->CellTable[1];
    EXPECT_NE(shown(0, (mp3.left + mp3.right) / 2, (mp3.top + mp3.bottom) / 2), qRgb(0xFF, 0, 0));
}

namespace {

// A PNG file of a signature, a header chunk and an empty data chunk: the
// sides are known, there are no pixels to decode.
QByteArray pngHeaderOnly(quint32 w, quint32 h)
{
    // 16 bits a sample, RGB.
    return fixtures::rgbPng(w, h, 16, {});
}

} // namespace

// Oversized pictures show the big-picture icon instead of being drawn; one
// whose header gives both sides is never decoded (this one has no pixels).
TEST_F(ThumbFixture, BigPicturesShowThePlaceholder)
{
    const struct {
        const char *name;
        int w, h;
        qint64 padTo; // file length, 0 to leave it
        bool decoded;
        bool headerOnly = false;
    } cases[] = {
        {"a.png", 2500, 2500, 0, false},
        {"b.png", 2500, 1500, 0, true},
        {"c.jpg", 50, 50, thumbs::kBigFileBytes + 1, false},
        {"d.jpg", 50, 50, thumbs::kBigFileBytes, true},
        {"e.bmp", 2100, 2100, 0, true}, // the platform loader takes any size
        {"f.png", 6000, 4000, 0, false, true},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        if (c.headerOnly) {
            ASSERT_TRUE(testsupport::writeFile(pic(name), pngHeaderOnly(c.w, c.h)));
            continue;
        }
        writeSolid(name, c.w, c.h, Qt::red);
        if (c.padTo) {
            QFile f(pic(name));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(c.padTo)); // zeros after the end marker
        }
    }
    list->setpath(folder());
    build();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &cell = list->CellTable[static_cast<int>(i)];
        ASSERT_TRUE(cell.drawn) << cases[i].name;
        const QRgb mid = shown(cell.page, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        EXPECT_EQ(qRed(mid) > 0xF0 && qGreen(mid) < 0x10, cases[i].decoded) << cases[i].name;
    }
    EXPECT_EQ(list->UnreadableFiles, 0);
}

TEST(ThumbLoader, FitInBox)
{
    const struct {
        int maxW, maxH, w, h, margin, outW, outH;
    } cases[] = {
        {66, 66, 200, 100, 3, 63, 32}, // 31.5 to even
        {66, 66, 40, 30, 3, 40, 30},   // never enlarged
        {66, 66, 100, 300, 3, 21, 63},
        {68, 68, 1, 1000, 3, 0, 65},   // too thin to draw
    };
    for (const auto &c : cases)
        EXPECT_EQ(thumbs::fitInBox(c.maxW, c.maxH, c.w, c.h, c.margin), QSize(c.outW, c.outH))
            << c.w << "x" << c.h;
}

// The loader hands back each thumbnail a list wants, whatever the order it
// asks in, drops what is no longer wanted, and reads each file once; with no
// thread to be had (before any reader of the process started) the list reads
// them itself.
TEST_F(ThumbFixture, LoaderHandsBackWhatIsWantedWithOrWithoutThreads)
{
    std::vector<thumbs::ThumbLoader::Job> jobs;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        writeSolid(name, 10 + i, 7, Qt::red);
        jobs.push_back({name, pic(name)});
    }
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "no threads" : "threads");
        threads::refuseThreadsForTests(refused);
        thumbs::ThumbLoader::countReads(true);
        std::atomic<int> told{0};
        thumbs::ThumbLoader loader(60, 60, 3, [&] { ++told; });
        // Readers an earlier test of this process started serve it all the same.
        const bool readersBefore = loader.hasReaders();
        // Wanted in list order, then the last ten first and the first ten
        // no more.
        loader.want(jobs);
        // Readers started now count once they run (on a busy machine the
        // list could read every file itself before then).
        if (!refused) {
            ASSERT_TRUE(testsupport::waitFor([&] { return loader.hasReaders(); }));
        }
        std::vector<thumbs::ThumbLoader::Job> later(jobs.begin() + 30, jobs.end());
        later.insert(later.end(), jobs.begin() + 10, jobs.begin() + 30);
        const auto takeAll = [&](const std::vector<thumbs::ThumbLoader::Job> &order) {
            for (const auto &job : order) {
                std::optional<thumbs::Thumb> t;
                const bool came = testsupport::waitFor([&] {
                    if (!loader.hasReaders())
                        loader.readOneHere();
                    return bool(t = loader.take(job.key));
                });
                ASSERT_TRUE(came) << job.key.toStdString();
                EXPECT_EQ(t->width, 10 + job.key.mid(1, 2).toInt()) << job.key.toStdString();
                EXPECT_FALSE(t->unreadable) << job.key.toStdString();
                EXPECT_FALSE(loader.take(job.key)) << "taken twice: " << job.key.toStdString();
            }
        };
        takeAll({jobs.begin(), jobs.begin() + 5});
        loader.want(later);
        takeAll(later);
        EXPECT_EQ(told > 0, !refused || readersBefore) << "readers tell the list";
        EXPECT_EQ(loader.hasReaders(), !refused || readersBefore);
        // Each file was read at most once.
        for (const auto &job : jobs)
            EXPECT_LE(thumbs::ThumbLoader::reads(job.path), 1) << job.key.toStdString();
        EXPECT_FALSE(loader.take(jobs[7].key)) << "a file no longer wanted is handed back";
        EXPECT_FALSE(loader.readOneHere()) << "nothing is left to read";
        thumbs::ThumbLoader::countReads(false);
        threads::refuseThreadsForTests(false);
    }
}

// What this checks is the end of its own process (under ThreadSanitizer
// above all): the process ends while the readers read large files for a
// loader that is gone. They stop and are joined before the program's statics
// go, which they would otherwise be reading while these are destroyed.
TEST_F(ThumbFixture, ReadersBusyAtTheProgramsEndStopBeforeItsStaticsGo)
{
    // Files of 128 MB (holes: nothing is written) that are no picture: each
    // is read whole, then shows the "unreadable" icon.
    std::vector<thumbs::ThumbLoader::Job> jobs;
    for (int i = 0; i < 2 * QThread::idealThreadCount(); ++i) {
        const QString name = QStringLiteral("p%1.jpeg").arg(i, 2, 10, QLatin1Char('0'));
        QFile f(pic(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(128) << 20));
        jobs.push_back({name, pic(name)});
    }
    thumbs::ThumbLoader::countReads(true);
    thumbs::ThumbLoader loader(60, 60, 3, {});
    loader.want(jobs);
    ASSERT_TRUE(testsupport::waitFor([&] { return thumbs::ThumbLoader::reads(jobs.front().path) > 0; }));
}

// ---- Page count, folder changes, re-entry --------------------------------------------

TEST_F(ThumbFixture, TooManyPagesWarnsAndBuildsNothing)
{
    testsupport::ScopedResponder answers;
    for (int i = 0; i < 6; ++i)
        writeSolid(QStringLiteral("p%1.png").arg(i), 8, 8, Qt::green);
    list->setThumbnailExtraWidth(5);
    list->setThumbnailExtraHeight(5); // 4 cells a page: 6 files need 1 page more
    list->setMaxThumbnailpages(0);
    Spy status;
    QObject::connect(list.get(), &ThumbNailList::ThumbPageStatus, status.recorder<QVariant, QVariant, QVariant, QVariant>());
    list->setpath(folder());
    build();
    EXPECT_EQ(status.size(), 0);
    EXPECT_EQ(answers->prompts.size(), 1);
    EXPECT_EQ(list->ThumbPage_.size(), 1);
    EXPECT_FALSE(list->Loading);
    list->setMaxThumbnailpages(1);
    build();
    EXPECT_EQ(status.size(), 1);
    EXPECT_EQ(list->ThumbPage_.size(), 2);
    // Language 2 shows nothing.
    list->setMaxThumbnailpages(0);
    list->setLanguage(2);
    build();
    EXPECT_EQ(answers->prompts.size(), 1);
}

TEST_F(ThumbFixture, PathChangeComesBeforeTheBuild)
{
    writeSolid(QStringLiteral("a.png"), 8, 8, Qt::green);
    QStringList order;
    QObject::connect(list.get(), &ThumbNailList::PathChange, [&](const QString &p) { order << QStringLiteral("path ") + p; });
    QObject::connect(list.get(), &ThumbNailList::ThumbPageStatus, [&] { order << QStringLiteral("status"); });
    list->setpath(folder()); // no build while AutoUpdateOnPathchange is False
    EXPECT_EQ(order, QStringList{QStringLiteral("path ") + folder()});
    list->setAutoUpdateOnPathchange(true);
    list->setpath(folder()); // same folder: no PathChange, one build
    EXPECT_EQ(order.size(), 2);
    EXPECT_EQ(order.last(), QStringLiteral("status"));
    EXPECT_TRUE(list->propertyStore().isChanged(QStringLiteral("Path")));

    try {
        list->setpath(pic(QStringLiteral("missing")));
        FAIL() << "no error";
    } catch (const forms::Error &e) {
        EXPECT_EQ(e.number(), 76);
    }
    EXPECT_EQ(list->path(), folder());
    EXPECT_EQ(order.size(), 2);
}

// A build started while one runs (from an event between two files) takes
// the cells: the first one draws nothing more.
TEST_F(ThumbFixture, ABuildStartedMeanwhileReplacesTheFirst)
{
    for (int i = 0; i < 8; ++i)
        writeSolid(QStringLiteral("p%1.png").arg(i), 8, 8, Qt::green);
    QTemporaryDir other;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(other.filePath(QStringLiteral("x.png")));
    list->setAutoUpdateOnPathchange(true);
    bool switched = false;
    QObject::connect(list.get(), &ThumbNailList::ThumbPageStatus, [&] {
        if (!switched) {
            switched = true;
            QMetaObject::invokeMethod(list.get(), [&] { list->setpath(other.path()); }, Qt::QueuedConnection);
        }
    });
    list->setpath(folder());
    EXPECT_TRUE(testsupport::waitFor([&] { return list->path() == other.path() && !list->Loading; }));
    EXPECT_TRUE(list->CellTable[0].drawn);
    EXPECT_EQ(list->CellTable[0].path, other.filePath(QStringLiteral("x.png")));
    EXPECT_EQ(list->CellTable.size(), 2);
    EXPECT_FALSE(list->Loading);
}

TEST_F(ThumbFixture, BasketButtonsFollowTheFileCount)
{
    std::vector<bool> calls;
    ThumbNailList::setBasketMenuHook([&](bool on) { calls.push_back(on); });
    list->setpath(folder());
    build();
    writeSolid(QStringLiteral("a.png"), 8, 8, Qt::green);
    list->setpath(folder());
    build();
    writeSolid(QStringLiteral("b.png"), 8, 8, Qt::green);
    list->setpath(folder());
    build();
    ThumbNailList::setBasketMenuHook(nullptr);
    EXPECT_EQ(calls, (std::vector<bool>{false, false, true}));
}

// ---- Hover and selection ---------------------------------------------------------------

class ThumbHover : public ThumbFixture {
protected:
    void SetUp() override
    {
        ThumbFixture::SetUp();
        writeSolid(QStringLiteral("a.png"), 8, 8, Qt::green);
        writeSolid(QStringLiteral("b.png"), 8, 8, Qt::green);
        list->setThumbNailSelectColor(forms::RGB(0, 0xFF, 0));
        list->setThumbNailBorderColor(forms::RGB(0, 0, 0xFF));
        list->setpath(folder());
        build();
        page = list->ThumbPage_[0];
    }
    QRgb boxAt(int row) const
    {
        const auto &c = list->CellTable[row];
        return page->surface().pixel(c.left - 1, c.top - 1);
    }
    ThumbPage *page = nullptr;
};

TEST_F(ThumbHover, MoveBoxesTheCellUnderThePointer)
{
    Spy moves;
    QObject::connect(list.get(), &ThumbNailList::ThumbMove, moves.recorder<float, float, int, QString>());
    const auto &b = list->CellTable[1];
    mouse(page, QEvent::MouseMove, QPoint(b.right, b.bottom)); // edges belong to the cell
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0][2].toInt(), 1);
    EXPECT_EQ(moves[0][3].toString(), pic(QStringLiteral("b.png")));
    EXPECT_EQ(moves[0][0].toFloat(), float(b.right));
    EXPECT_EQ(boxAt(1), qRgb(0, 0xFF, 0));

    mouse(page, QEvent::MouseMove, QPoint(b.right + 1, b.bottom)); // on the border: a miss
    EXPECT_EQ(moves.size(), 1);
    EXPECT_EQ(boxAt(1), qRgb(0, 0, 0xFF));
    EXPECT_EQ(list->CurrentThumbFile, pic(QStringLiteral("b.png")));
}

TEST_F(ThumbHover, ClicksAndDoubleClicks)
{
    Spy clicks;
    QObject::connect(list.get(), &ThumbNailList::ThumbClick, clicks.recorder<int, short, QString>());
    Spy doubles;
    QObject::connect(list.get(), &ThumbNailList::ThumbDblClick, doubles.recorder<int, QString>());
    const auto &a = list->CellTable[0];
    const QPoint inA(a.left + 3, a.top + 3);
    mouse(page, QEvent::MouseButtonPress, inA, Qt::RightButton);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 0);
    EXPECT_EQ(clicks[0][1].value<short>(), 2);
    EXPECT_EQ(boxAt(0), qRgb(0, 0xFF, 0));

    // A double click in the gap reports the cell last hit, once.
    mouse(page, QEvent::MouseButtonDblClick, QPoint(2, 2));
    mouse(page, QEvent::MouseButtonDblClick, QPoint(2, 2));
    ASSERT_EQ(doubles.size(), 1);
    EXPECT_EQ(doubles[0][1].toString(), pic(QStringLiteral("a.png")));

    // While a contact sheet is shown nothing reacts; during the HTML preview
    // the double click still does.
    list->SheetShown = true;
    mouse(page, QEvent::MouseButtonPress, inA);
    mouse(page, QEvent::MouseButtonDblClick, inA);
    list->SheetShown = false;
    list->GalleryBusy = true;
    mouse(page, QEvent::MouseButtonPress, inA);
    EXPECT_EQ(clicks.size(), 1);
    list->CurrentThumbFile = pic(QStringLiteral("a.png"));
    mouse(page, QEvent::MouseButtonDblClick, inA);
    EXPECT_EQ(doubles.size(), 2);
}

// ---- Properties ---------------------------------------------------------------------------

TEST(ThumbNailListProperties, NewLoadedAndSaved)
{
    ThumbNailList fresh;
    EXPECT_EQ(fresh.ThumbPage_FrameColor(), 0u);
    EXPECT_FALSE(fresh.CompressToJPG());
    EXPECT_EQ(fresh.ThumbNailSelectColor(), 0x00FF00u);

    forms::PropertyBag empty;
    ThumbNailList loaded;
    loaded.ReadProperties(empty);
    EXPECT_EQ(loaded.ThumbPage_FrameColor(), 0x404040u);
    EXPECT_EQ(loaded.ThumbNailColor(), 0x808080u);
    EXPECT_TRUE(loaded.CompressToJPG());
    EXPECT_TRUE(loaded.Compress_NO_GIF());

    // A new control keeps its values through a save and a load.
    forms::PropertyBag bag;
    fresh.WriteProperties(bag);
    EXPECT_TRUE(bag.contains(QStringLiteral("ThumbPage_FrameColor")));
    EXPECT_FALSE(bag.contains(QStringLiteral("ThumbNailSize")));
    ThumbNailList again;
    again.ReadProperties(bag);
    EXPECT_EQ(again.ThumbPage_FrameColor(), 0u);
    EXPECT_FALSE(again.CompressToJPG());

    // Stored values are loaded without range checks; presets are not applied.
    forms::PropertyBag stored;
    stored.WriteProperty(QStringLiteral("Print_Zoomfactor"), 500);
    stored.WriteProperty(QStringLiteral("ThumbPageColorPresets"), 3);
    stored.WriteProperty(QStringLiteral("ThumbNailColor"), 0x123456u);
    ThumbNailList fromStore;
    fromStore.ReadProperties(stored);
    EXPECT_EQ(fromStore.Print_Zoomfactor(), 500);
    EXPECT_EQ(fromStore.ThumbPageColorPresets(), 3);
    EXPECT_EQ(fromStore.ThumbNailColor(), 0x123456u);
}

TEST(ThumbNailListProperties, SettersCheckAndMark)
{
    ThumbNailList t;
    for (int v : {9, 201})
        t.setPrint_Zoomfactor(v);
    EXPECT_EQ(t.Print_Zoomfactor(), 100);
    EXPECT_FALSE(t.propertyStore().isChanged(QStringLiteral("Print_Zoomfactor")));
    t.setPrint_Zoomfactor(10);
    EXPECT_EQ(t.Print_Zoomfactor(), 10);
    t.setPrint_Zoomfactor(200);
    EXPECT_EQ(t.Print_Zoomfactor(), 200);
    EXPECT_TRUE(t.propertyStore().isChanged(QStringLiteral("Print_Zoomfactor")));

    EXPECT_THROW(t.setPrint_NrThumbCols(40000), forms::Error);
    EXPECT_EQ(t.Print_NrThumbCols(), 5);
    t.Loading = true;
    t.setPrint_NrThumbCols(6);
    EXPECT_TRUE(t.StopLoading);

    t.setThumbPageColorPresets(3);
    EXPECT_EQ(t.ThumbPageColor(), 0x808080u);
    EXPECT_EQ(t.ThumbPage_FrameColor(), 0x404040u);
    EXPECT_EQ(t.ThumbNailColor(), 0xC0C0C0u);
    EXPECT_EQ(t.ThumbNailBorderColor(), 0x404040u);
    EXPECT_EQ(t.ThumbNailSelectColor(), 0x00FF00u);
    EXPECT_FALSE(t.propertyStore().isChanged(QStringLiteral("ThumbPageColor")));
    t.setThumbPageColorPresets(7);
    EXPECT_EQ(t.ThumbPageColorPresets(), 7);
    EXPECT_EQ(t.ThumbPageColor(), 0x808080u);

    // Hosts set properties by name.
    EXPECT_TRUE(t.setProperty("ThumbNailColor", 0x112233));
    EXPECT_EQ(t.ThumbNailColor(), 0x112233u);
}

TEST(ThumbNailListProperties, ConvertDecimalToHex)
{
    const struct {
        int32_t n;
        const char *html, *plain;
    } cases[] = {
        {255, "FF0000", "0000FF"},       {0x3A4228, "28423A", "3A4228"}, {0x1234, "341200", "001234"},
        {0, "000000", "000000"},         {-1, "000000", "000000"},       {0x0FFFFFFF, "000000", "FFFFFFF"},
        {0x123, "000000", "123"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ThumbNailList::Convert_Decimal_To_Hex(c.n, true), QLatin1String(c.html)) << c.n;
        EXPECT_EQ(ThumbNailList::Convert_Decimal_To_Hex(c.n, false), QLatin1String(c.plain)) << c.n;
    }
    EXPECT_THROW(ThumbNailList::Convert_Decimal_To_Hex(0x10000000, true), forms::Error);
    EXPECT_THROW(ThumbNailList::Convert_Decimal_To_Hex(0x10000000, false), forms::Error);
}

// In a form designer the control fills its pages with its sample picture and
// shows the album's look when an album property changes.
TEST_F(ThumbFixture, DesignModeShowsSamples)
{
    list->setUserMode(false);
    list->setThumbNailSize(60); // rebuilds: one page of sample cells
    EXPECT_EQ(list->CellsPerPage, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(list->CellTable[i].drawn) << i;
    list->setHtml_ThumbnailSize(50);
    EXPECT_TRUE(list->GalleryBusy);
    ASSERT_EQ(list->ThumbPage_.size(), 9); // eight sample cells beside page 0
    EXPECT_EQ(list->ThumbPage_[2]->geometry(), QRect(63 + 6, 20, 63, 63));
    EXPECT_FALSE(list->ThumbPage_[0]->isVisible());
}
