// The editor's resize, orientation, print and properties dialogs on the
// main window's picture, driven through their controls without exec().
#include "tests/filters/editor/EditorFixtures.h"
#include "filters/editor/fMain.h"
#include "filters/editor/fOrientation.h"
#include "filters/editor/fPrint.h"
#include "filters/editor/fProperties.h"
#include "filters/editor/fResize.h"
#include "filters/editor/fTexturize.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBFilter.h"
#include "engine/cDIBPal.h"
#include "platform/codecs/BmpFile.h"
#include "filters/controls/ucCanvas.h"
#include "filters/controls/ucInfo.h"

#include "tests/support/TestSupport.h"
#include "platform/printing/Printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace editortest;

// The main window loaded with a picture as temp.bmp, undo files apart.
struct Loaded {
    // Holds temp.bmp and config.ini where the window's Load reads them; the responder records
    // every message box text in prompts so tests can check what the user was told.
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    QTemporaryDir tmp;
    // Read as a member initializer, which runs before the constructor body changes TMP, so it
    // keeps the caller's value.
    QByteArray oldTmp = qgetenv("TMP");
    // Held by pointer so the destructor can end the window before TMP is put back.
    std::unique_ptr<fMain> w;

    explicit Loaded(const QByteArray &bmp)
    {
        // Set before the window is made, so its undo files land in tmp and a test can count them
        // through undoFiles().
        qputenv("TMP", QFile::encodeName(tmp.path()));
        folder.write("temp.bmp", bmp);
        folder.write("config.ini", "[QX-FLOWPOST]\nWinState=0\n");
        w = std::make_unique<fMain>();
        w->Load();
    }
    ~Loaded()
    {
        // The window goes first, while TMP still names tmp.
        w.reset();
        // An empty saved value is taken as "was unset" and removed rather than set to empty.
        oldTmp.isEmpty() ? qunsetenv("TMP") : qputenv("TMP", oldTmp);
    }
    cDIB &pic() { return w->canvas().DIB; }
};

QByteArray picture(int w, int h)
{
    // Red follows x, green y and blue x*y, so nearby pixels differ and a flip or turn changes what
    // each place holds.
    return makeBmp(w, h, 24, {}, [](int x, int y) { return bgr(x % 256, y % 256, (x * y) % 256); });
}

gdi::COLORREF at(cDIB &d, int x, int y)
{
    // Reads through the DIB's own device context, as a COLORREF.
    return gdi::GetPixel(d.hDIBDC(), x, y);
}

} // namespace

namespace {

// The dialog shown and active, as it comes up over the editor.
void comeUp(fResize &d)
{
    // Shown and made active so keys sent to windowHandle() reach the focused control as typed keys
    // would.
    d.show();
    d.activateWindow();
    // A fatal assertion in a void helper only leaves the helper, so callers wrap comeUp in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.Activate();
}

} // namespace

TEST(fResize, AspectLinkAndPercentages)
{
    Loaded e(picture(640, 480));
    fResize d(*e.w);
    // Activate fills the fields from the picture without showing the dialog.
    d.Activate();
    EXPECT_EQ(d.txtW->text(), "640");
    EXPECT_EQ(d.txtH->text(), "480");
    EXPECT_EQ(d.cbQuick->currentText(), "100%");
    d.txtW->setText("320");
    // The aspect link scales the other field: 320 / 640 * 480 = 240.
    EXPECT_EQ(d.txtH->text(), "240");
    // An empty field becomes "1", and the other follows.
    d.txtW->clear();
    EXPECT_EQ(d.txtW->text(), "1");
    EXPECT_EQ(d.txtH->text(), "1"); // 1 / 640 * 480 = 0.75
    // Unlinked, the other field stays.
    d.chkAspectRatio->setChecked(false);
    d.txtW->setText("100");
    EXPECT_EQ(d.txtH->text(), "1");
    // A typed percentage above 200 is taken back to 200.
    d.cbQuick->setEditText("2000");
    // 200% of 640x480 gives 1280x960.
    EXPECT_EQ(d.cbQuick->currentText(), "200");
    EXPECT_EQ(d.txtW->text(), "1280");
    EXPECT_EQ(d.txtH->text(), "960");
    d.cmdRestore_Click();
    EXPECT_EQ(d.txtW->text(), "640");
    EXPECT_EQ(d.txtH->text(), "480");
}

// Typed into the "Quick" box through the dialog's window, as keys arrive
// from the keyboard: only digits count, no percentage leaves the last size,
// and OK makes the picture the size the fields show.
TEST(fResize, QuickBoxTakesDigitsOnly)
{
    // The keys typed, the text the box must then hold, and the size both fields and the picture
    // must show.
    struct Case {
        const char *typed;
        const char *box;
        int w, h;
    };
    const Case cases[] = {
        {"50", "50", 320, 240},
        {"ab5x0", "50", 320, 240},
        {"150", "150", 960, 720},
        {"0", "0", 640, 480},
        {"", "", 640, 480},
        {"abc", "", 640, 480},
        {"1234567", "200", 1280, 960}, // past 200 the box holds "200"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new window and picture per case, so every case starts from 640x480.
        Loaded e(picture(640, 480));
        fResize d(*e.w);
        ASSERT_NO_FATAL_FAILURE(comeUp(d));
        d.cbQuick->setFocus();
        // Emptied first so the typed keys alone make the box's text.
        d.cbQuick->setEditText(QString());
        for (const char *k = c.typed; *k; ++k)
            QTest::keyClick(d.windowHandle(), *k);
        EXPECT_EQ(d.cbQuick->currentText(), c.box);
        EXPECT_EQ(d.txtW->text(), QString::number(c.w));
        EXPECT_EQ(d.txtH->text(), QString::number(c.h));
        // OK must resize the picture to exactly what the fields showed.
        d.cmdOK_Click();
        EXPECT_EQ(e.pic().Width(), c.w);
        EXPECT_EQ(e.pic().Height(), c.h);
    }
}

// The Quick box as the dialog comes up ("100%"), clicked into and edited
// with the keyboard: editing keys always work, a click selects the
// percentage so digits typed replace it, and only characters that would make
// the text no percentage are dropped.
TEST(fResize, QuickBoxKeepsItsEditingKeys)
{
    struct Case {
        QStringList keys; // a single character is typed; "click" clicks into the box
        const char *box;
        int w, h;
    };
    // In the last case "1234" becomes "200", which stays selected, so "5" replaces it: 5% of
    // 640x480 is 32x24.
    const Case cases[] = {
        {{"click", "5", "0"}, "50", 320, 240},
        {{"click", "5", "BS", "2", "5"}, "25", 160, 120},
        {{"click", "End", "5"}, "100%", 640, 480}, // no digit after the "%"
        {{"click", "End", "BS", "BS", "BS", "BS", "7", "5"}, "75", 480, 360},
        {{"click", "Left", "BS", "BS", "BS", "5", "0"}, "50%", 320, 240},
        {{"click", "Home", "Del", "Del", "Del", "1", "5", "0"}, "150%", 960, 720},
        {{"click", "End", "Ctrl+A", "2", "5"}, "25", 160, 120},
        {{"click", "1", "2", "3", "4"}, "200", 1280, 960},   // past 200: taken back
        {{"click", "End", "Left", "0"}, "200", 1280, 960},        // 1000% too
        {{"click", "1", "2", "3", "4", "5"}, "5", 32, 24},        // "200" is selected
    };
    // Named keys map to Qt keys; any other entry is typed as its first character.
    const QMap<QString, Qt::Key> named{{"BS", Qt::Key_Backspace}, {"Del", Qt::Key_Delete}, {"Left", Qt::Key_Left},
                                       {"Home", Qt::Key_Home},    {"End", Qt::Key_End}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.join(' ').toStdString());
        Loaded e(picture(640, 480));
        fResize d(*e.w);
        ASSERT_NO_FATAL_FAILURE(comeUp(d));
        QLineEdit *box = d.cbQuick->lineEdit();
        for (const QString &k : c.keys) {
            if (k == "click") {
                // Clicks a third of the way in, at mid-height; processEvents lets the click's
                // handling finish before the first key arrives.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 3, box->height() / 2));
                QCoreApplication::processEvents();
            } else if (k == "Ctrl+A") {
                // Ctrl+A selects all, so the digits after it replace the box's text.
                QTest::keyClick(d.windowHandle(), Qt::Key_A, Qt::ControlModifier);
            } else if (named.contains(k)) {
                QTest::keyClick(d.windowHandle(), named[k]);
            } else {
                QTest::keyClick(d.windowHandle(), k[0].toLatin1());
            }
        }
        EXPECT_EQ(d.cbQuick->currentText(), c.box);
        EXPECT_EQ(d.txtW->text(), QString::number(c.w));
        EXPECT_EQ(d.txtH->text(), QString::number(c.h));
    }
}

TEST(fResize, OkResizesOnceAndTheLimitKeepsTheDialog)
{
    Loaded e(picture(1000, 2000));
    fResize d(*e.w);
    d.Activate();
    // The entry at index 8 doubles the size here: 1000x2000 becomes 2000x4000.
    d.cbQuick->setCurrentIndex(8);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is raised by hand.
    emit d.cbQuick->activated(8);
    EXPECT_EQ(d.txtW->text(), "2000");
    EXPECT_EQ(d.txtH->text(), "4000");
    const int undoBefore = e.w->undoFiles().undoPos();
    d.cmdOK_Click();
    // 2000 * 4000 = 8,000,000 pixels, over the limit: one message, the dialog stays open with
    // result 0 and the picture keeps its width.
    ASSERT_EQ(e.responder->prompts.size(), 1);
    EXPECT_EQ(e.responder->prompts[0], "\r\nNew image size exceeds maximum allowed (4 Mpixels).\r\n\r\n"
                                       "Please, reduce image dimensions.");
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(e.pic().Width(), 1000);

    // Exactly 4,000,000 pixels passes.
    d.txtW->setText("2000");
    EXPECT_EQ(d.txtH->text(), "4000");
    d.chkAspectRatio->setChecked(false);
    // 2000 * 2000 = 4,000,000, the limit itself, which is accepted.
    d.txtH->setText("2000");
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(e.pic().Width(), 2000);
    EXPECT_EQ(e.pic().Height(), 2000);
    // The resize adds exactly one undo step.
    EXPECT_EQ(e.w->undoFiles().undoPos(), undoBefore + 1);
    EXPECT_EQ(e.w->findChild<ucInfo *>("Info")->TextInfo(), "2000x2000x24bpp");
}

TEST(fResize, WithoutAPictureNothingIsDivided)
{
    // No Load and no picture, so the window's DIB stays empty.
    testsupport::ScopedResponder responder;
    fMain w;
    fResize d(w);
    d.Activate();
    d.txtW->setText("50");
    // With no picture width, the linked height still comes out as "1".
    EXPECT_EQ(d.txtH->text(), "1");
    d.cmdOK_Click();
    // OK without a picture creates no DIB.
    EXPECT_EQ(w.canvas().DIB.hDIB(), nullptr);
}

TEST(fOrientation, QuarterTurnAndBothFlips)
{
    Loaded e(picture(640, 480));
    {
        fOrientation d(*e.w);
        d.Load();
        // 640x480 fits a 150-wide preview as 150x112 (480 * 150 / 640 = 112.5, cut to 112),
        // centred down by (150 - 112) / 2 = 19.
        EXPECT_EQ(d.previewRect(), QRect(0, 19, 150, 112));
        d.cbOrientation->setCurrentIndex(1);
        d.rxUpdatePreview();
        // Index 1 is the quarter turn: the preview swaps to 112x150 and is centred across instead.
        EXPECT_EQ(d.previewRect(), QRect(19, 0, 112, 150));
        const int undoBefore = e.w->undoFiles().undoPos();
        // The turn swaps width and height and adds one undo step.
        d.cmdOK_Click();
        EXPECT_EQ(e.pic().Width(), 480);
        EXPECT_EQ(e.pic().Height(), 640);
        EXPECT_EQ(e.w->findChild<ucInfo *>("Info")->TextInfo(), "480x640x24bpp");
        EXPECT_EQ(e.w->undoFiles().undoPos(), undoBefore + 1);
    }

    Loaded f(picture(30, 20));
    // Row-major copy of every pixel before the flips.
    std::vector<gdi::COLORREF> before;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            before.push_back(at(f.pic(), x, y));
    fOrientation d(*f.w);
    d.Load();
    // 30x20 is not scaled up and is centred: (150 - 30) / 2 = 60, (150 - 20) / 2 = 65.
    EXPECT_EQ(d.previewRect(), QRect(60, 65, 30, 20)); // small pictures keep their size
    d.chkFlip[0]->setChecked(true);
    d.chkFlip[1]->setChecked(true);
    d.rxUpdatePreview();
    d.cmdOK_Click();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(at(f.pic(), x, y), before[size_t((19 - y) * 30 + (29 - x))]) << x << "," << y;
}

TEST(fOrientation, NothingChosenLeavesThePicture)
{
    Loaded e(picture(40, 30));
    const int undoBefore = e.w->undoFiles().undoPos();
    fOrientation d(*e.w);
    d.Load();
    // OK with no turn or flip chosen leaves the size and adds no undo step.
    d.cmdOK_Click();
    EXPECT_EQ(e.pic().Width(), 40);
    EXPECT_EQ(e.w->undoFiles().undoPos(), undoBefore);
}

TEST(fPrint, LayoutCentresFitsOrTakesTheCorner)
{
    cDIB pic;
    pic.Create(200, 100, 0);
    struct Case { bool centre, fit; QRect want; };
    // Page 4800x6600, picture 200x100: centred is ((4800-200)/2, (6600-100)/2) = (2300, 3250);
    // fitted scales by 24 to 4800x2400, centred down by (6600-2400)/2 = 2100; without centring it
    // sits at (0, 0).
    for (const Case &c : {Case{true, false, {2300, 3250, 200, 100}}, Case{true, true, {0, 2100, 4800, 2400}},
                          Case{false, false, {0, 0, 200, 100}}, Case{false, true, {0, 0, 4800, 2400}}})
        EXPECT_EQ(fPrint::rxLayout(pic, 4800, 6600, c.centre, c.fit), c.want) << c.centre << c.fit;
    // Larger than the page: always fitted.
    cDIB wide;
    wide.Create(9600, 100, 0);
    // A picture 9600 wide is cut to the page's 4800 even when fit is off.
    EXPECT_EQ(fPrint::rxLayout(wide, 4800, 6600, true, false).width(), 4800);
}

namespace {

// A print sink that fails every document.
struct FailingSink : printing::PrintSink {
    // Reports failure without running the painting callback.
    bool printDocument(QPrinter &, const std::function<bool(QPainter &)> &) override { return false; }
};

// Installs a sink for the lifetime of the object.
struct SinkScope {
    // The printer is one shared instance, so the sink set here is the one every dialog prints
    // through.
    explicit SinkScope(std::shared_ptr<printing::PrintSink> s) { printing::Printer::instance().setSink(std::move(s)); }
    // Cleared on the way out so no later test prints through this sink.
    ~SinkScope() { printing::Printer::instance().setSink(nullptr); }
};

} // namespace

TEST(fPrint, PrintsOnePageAndReportsAFailedJob)
{
    Loaded e(picture(200, 100));
    // Writes each printed document as a PDF under the test's tmp and lists the files in
    // documents().
    auto pdf = std::make_shared<printing::PdfSink>(e.tmp.filePath("printed"));
    {
        // The inner block removes the PDF sink and the dialog before the results are read.
        SinkScope scope(pdf);
        fPrint d(*e.w);
        d.Load();
        EXPECT_EQ(d.cbOrientation->currentText(), "Landscape");
        EXPECT_EQ(d.cbQuality->currentText(), "Medium");
        d.sbCopies->setValue(2);
        // The spin box mirrors its value into the text field.
        EXPECT_EQ(d.txtCopies->text(), "2");
        d.sbCopies->setValue(1);
        d.cmdOK_Click();
    }
    EXPECT_FALSE(e.responder->prompts.contains("Unable to print"));
    ASSERT_EQ(pdf->documents().size(), 1);
    // The page became a file, and the editor says which.
    EXPECT_EQ(e.responder->prompts, QStringList{"The picture was printed to the file\r\n" + pdf->documents().front()});
    QFile f(pdf->documents().front());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // "/Type /Page" is counted only when a newline, CR or space follows, so "/Type /Pages" does
    // not count; one copy means one page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);

    // Stays installed to the test's end, so the second dialog prints into a sink that fails.
    SinkScope failing(std::make_shared<FailingSink>());
    fPrint again(*e.w);
    again.Load();
    again.cmdOK_Click();
    EXPECT_EQ(e.responder->prompts.count("Unable to print"), 1);
    // Two prompts in all: the earlier file notice and "Unable to print", with no file named for
    // the failed job.
    EXPECT_EQ(e.responder->prompts.size(), 2) << "no file named for a failed job";
}

TEST(fProperties, SizesAndPaletteKinds)
{
    struct Case { int w, h, bpp; int32_t bytes; const char *shown; };
    // 100x100x24: rows of 300 bytes, 30000 + 54 header = 30054, / 1024 = 29.3 Kb; 10x10x1: rows
    // padded to 4 bytes, 40 + 54 + 8 palette = 102 = 0.1 Kb; 100x100x8: 10000 + 54 + 1024 palette
    // = 11078 = 10.8 Kb.
    for (const Case &c : {Case{100, 100, 24, 30054, "29.3 Kb"}, Case{10, 10, 1, 102, "0.1 Kb"},
                          Case{100, 100, 8, 11078, "10.8 Kb"}})
    {
        EXPECT_EQ(fProperties::CalcSize(c.w, c.h, c.bpp), c.bytes);
        EXPECT_EQ(fProperties::SizeText(c.bytes), c.shown);
    }

    Loaded e(picture(100, 100));
    fProperties d(*e.w);
    d.Load();
    EXPECT_EQ(d.rxCalcSize(), 30054);
    EXPECT_EQ(d.lblBitmapSizeV->text(), "29.3 Kb");
    EXPECT_EQ(d.lblWidthV->text(), "100 pixels");
    EXPECT_EQ(d.lblColorDepthV->text(), "24 bpp");
    EXPECT_EQ(d.lblPaletteV->text(), "None");
    // The gradient picture uses many colours, so more than one must be counted.
    EXPECT_EQ(d.lblColorsUsedV->text().toInt() > 1, true);

    std::vector<uint32_t> greys;
    for (int i = 0; i < 16; ++i)
        greys.push_back(bgr(i * 17, i * 17, i * 17));
    // Index x % 16 over 20 columns uses all 16 entries, so 16 colours are counted.
    Loaded g(makeBmp(20, 10, 4, greys, [](int x, int) { return uint32_t(x % 16); }));
    ASSERT_EQ(g.w->pictureDepth(), 4);
    fProperties p(*g.w);
    p.Load();
    EXPECT_EQ(p.lblPaletteV->text(), "16 greys");
    EXPECT_EQ(p.lblColorsUsedV->text(), "16");
}

namespace {

std::vector<gdi::COLORREF> pixelsOf(cDIB &d)
{
    std::vector<gdi::COLORREF> v;
    // Row-major, the same order the orientation test used.
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
            v.push_back(at(d, x, y));
    return v;
}

// The main window, and a folder holding one textured BMP.
struct TextureCase : Loaded {
    QTemporaryDir textures;
    // 7x5, not square, so a quarter turn shows up in the width.
    QByteArray texture = makeBmp(7, 5, 24, {}, [](int x, int y) { return bgr((x * 40) % 256, (y * 60) % 256, 90); });
    TextureCase() : Loaded(picture(40, 30))
    {
        // Upper-case extension, to check case is ignored; the empty notes.txt is a file the list
        // must leave out.
        QFile f(textures.filePath("Canvas.BMP"));
        f.open(QIODevice::WriteOnly);
        f.write(texture);
        QFile(textures.filePath("notes.txt")).open(QIODevice::WriteOnly);
    }
    // What Preview should give: the engine's relief of the texture, then
    // Texturize on the picture as it was.
    std::vector<gdi::COLORREF> expected(int weight, bool invert)
    {
        // Rebuilt from the BMP bytes, not taken from the window, so the expected pixels do not
        // depend on any preview already applied.
        cDIB pic;
        pic.Create(40, 30, 0);
        const gdi::StdPicture src = codecs::readBmp(picture(40, 30));
        cDIBPal pal;
        cDIBDither dither;
        pic.CreateFromStdPicture(&src, pal, dither);
        cDIB tex;
        const gdi::StdPicture t = codecs::readBmp(texture);
        tex.CreateFromStdPicture(&t, pal, dither);
        cDIBFilter f;
        // Inverting picks Engrave, otherwise Emboss, both at the given weight.
        invert ? f.Engrave(tex, weight, true) : f.Emboss(tex, weight, true);
        f.Texturize(pic, tex);
        return pixelsOf(pic);
    }
};

} // namespace

TEST(fTexturize, PreviewCancelAndApply)
{
    TextureCase e;
    const std::vector<gdi::COLORREF> original = pixelsOf(e.pic());
    const int undoBefore = e.w->undoFiles().undoPos();
    {
        fTexturize d(*e.w);
        d.Activate();
        d.setFolder(e.textures.path());
        ASSERT_EQ(d.flTextures->count(), 1); // *.bmp;*.dib without regard to case
        // Preview stays disabled until a texture is chosen.
        EXPECT_FALSE(d.cmdPreview->isEnabled());
        d.flTextures->setCurrentRow(0);
        EXPECT_TRUE(d.cmdPreview->isEnabled());
        d.sbWeight->setValue(40);
        EXPECT_EQ(d.lblWeightV->text(), "40%");
        d.cmdPreview_Click();
        const std::vector<gdi::COLORREF> once = pixelsOf(e.pic());
        // The preview must match the engine's own relief and texturize, pixel for pixel.
        EXPECT_EQ(once, e.expected(40, false));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        // After a preview, Apply is enabled and Preview disabled until something changes.
        EXPECT_FALSE(d.cmdPreview->isEnabled());
        d.cmdPreview_Click();
        EXPECT_EQ(pixelsOf(e.pic()), once); // each preview starts from the same picture
        // Previews add no undo step.
        EXPECT_EQ(e.w->undoFiles().undoPos(), undoBefore);

        // A change disables Apply; Cancel still takes the preview off.
        d.chkInvertTexture->click();
        EXPECT_FALSE(d.cmdApply->isEnabled());
        // Cancelling must put back the picture from before the preview; the checks after the block
        // confirm it.
        d.reject();
    }
    EXPECT_EQ(pixelsOf(e.pic()), original);
    EXPECT_EQ(e.w->undoFiles().undoPos(), undoBefore);

    fTexturize d(*e.w);
    d.Activate();
    d.setFolder(e.textures.path());
    d.flTextures->setCurrentRow(0);
    d.sbWeight->setValue(25);
    d.chkInvertTexture->setChecked(true);
    d.cmdPreview_Click();
    // Apply closes the dialog accepted, with exactly one undo step holding the last preview.
    d.cmdApply_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(e.w->undoFiles().undoPos(), undoBefore + 1);
    EXPECT_EQ(pixelsOf(e.pic()), e.expected(25, true));
}

TEST(fTexturize, QuarterTurnsAndFolders)
{
    TextureCase e;
    fTexturize d(*e.w);
    d.setFolder(e.textures.path());
    d.flTextures->setCurrentRow(0);
    // The preview holds the chosen texture before any turn.
    const std::vector<gdi::COLORREF> chosen = pixelsOf(d.Preview->DIB);
    // One turn makes the 7x5 texture 5 wide; four turns bring back the first pixels.
    d.cmdRotate90_Click();
    EXPECT_EQ(d.Preview->DIB.Width(), 5);
    for (int i = 0; i < 3; ++i)
        d.cmdRotate90_Click();
    EXPECT_EQ(pixelsOf(d.Preview->DIB), chosen);
    // Turning alone does not enable Apply.
    EXPECT_FALSE(d.cmdApply->isEnabled());

    // A folder that is gone: told, and the program folder is used.
    d.setFolder(e.textures.filePath("gone"));
    EXPECT_TRUE(e.responder->prompts.contains(
        "Last folder not found. Changing current folder to application folder"));
    // Compared as directories, so different spellings of the same program folder still match.
    EXPECT_EQ(QDir(d.folder()), QDir(e.folder.path()));
}
