// The filter browser: start-up codes that open it, preview, apply and close,
// the parameter table's engine calls, the toolbar and colour picking.
#include "tests/filters/editor/EditorFixtures.h"
#include "filters/editor/FilterTable.h"
#include "filters/editor/fFilter.h"
#include "filters/editor/fMain.h"
#include "filters/controls/BrushTool.h"
#include "controls/qrxSlider.h"
#include "filters/controls/ucCanvas.h"

#include "engine/cDIBFilter.h"
#include "engine/cDIBSave.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/BmpFile.h"
#include "platform/forms/Random.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace editortest;

// 40 x 30 of gradients with a few bright specks, so every filter shows.
QByteArray gradientBmp()
{
    return makeBmp(40, 30, 24, {}, [](int x, int y) {
        if ((x * 7 + y * 3) % 23 == 0)
            return bgr(250, 250, 240);
        return bgr(x * 6, y * 8, (x + y) * 3);
    });
}

QImage pixelsOf(const cDIB &d)
{
    return gdi::toImage(d.hDIB()).convertToFormat(QImage::Format_RGB32);
}

// The input picture as the main window holds it.
struct MainPicture {
    cDIB dib;
    cDIBPal pal;
    cDIBDither dither;
    explicit MainPicture(const QByteArray &bmp)
    {
        const gdi::StdPicture pic = codecs::readBmp(bmp);
        dib.CreateFromStdPicture(&pic, pal, dither);
    }
};

// The input picture with an engine call on it.
QImage engineResult(const QByteArray &bmp, const std::function<void(cDIBFilter &, cDIB &)> &call)
{
    MainPicture m(bmp);
    cDIBFilter f;
    forms::setRandomSource({});
    call(f, m.dib);
    return pixelsOf(m.dib);
}

// What Save writes for the engine's result: a 24-bit BMP.
QByteArray engineFile(const QByteArray &bmp, const std::function<void(cDIBFilter &, cDIB &)> &call)
{
    MainPicture m(bmp);
    cDIBFilter f;
    call(f, m.dib);
    QTemporaryDir d;
    cDIBSave().Save_BMP(d.filePath("x.bmp"), m.dib, m.pal, m.dither, 24);
    QFile file(d.filePath("x.bmp"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `step` inside the browser's modal loop, once it is shown.
void whenBrowserOpens(fMain &w, std::function<void(fFilter &)> step)
{
    auto *poll = new QTimer(&w);
    QObject::connect(poll, &QTimer::timeout, &w, [&w, poll, step = std::move(step)] {
        if (!w.filterBrowserLoaded() || !w.FilterBrowser().isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        step(w.FilterBrowser());
    });
    poll->start(5);
}

// The main window loaded with the picture and no start-up operation.
struct Loaded {
    Editor e;
    fMain w;
    explicit Loaded(const QByteArray &bmp = gradientBmp()) : e(bmp, "")
    {
        w.Load();
    }
    fFilter &open(int id)
    {
        fFilter &b = w.FilterBrowser();
        b.Initialize(id);
        return b;
    }
};

// The start-up code for Blur: level 25, Preview, Apply. temp.bmp is the
// engine's Blur of the input, "WinState" is set and the editor ends.
TEST(fFilterStartup, BlurAppliedHandsThePictureBack)
{
    const QByteArray source = gradientBmp();
    Editor e(source, "Filter=18\n");
    fMain w;
    whenBrowserOpens(w, [](fFilter &b) {
        EXPECT_EQ(b.cbFilter->currentText(), "Blur");
        b.sbParam[0]->setValue(25);
        b.cmdPreview->click();
        b.cmdApply->click();
    });
    w.Load();
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_EQ(e.config("WinState"), "1");
    EXPECT_EQ(e.folder.read("temp.bmp"), engineFile(source, [](cDIBFilter &f, cDIB &p) { f.Blur(p, 100); }));
}

// Close after a preview: the preview is taken off, temp.bmp is untouched,
// nothing is handed back and the editor ends (it was the start-up).
TEST(fFilterStartup, CloseAfterPreviewLeavesTheFile)
{
    const QByteArray source = gradientBmp();
    Editor e(source, "Filter=29\n");
    fMain w;
    QImage during;
    whenBrowserOpens(w, [&](fFilter &b) {
        EXPECT_EQ(b.cbFilter->currentText(), "Brightness");
        b.sbParam[0]->setValue(120);
        b.cmdPreview->click();
        during = pixelsOf(w.canvas().DIB);
        b.sbParam[0]->setValue(60); // Apply off, the preview stays shown
        EXPECT_FALSE(b.cmdApply->isEnabled());
        b.cmdClose->click();
    });
    w.Load();
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_EQ(e.config("WinState"), "0");
    EXPECT_EQ(e.folder.read("temp.bmp"), source);
    EXPECT_NE(during, engineResult(source, [](cDIBFilter &, cDIB &) {}));
}

// Opened from the window, Close returns there with the picture as it was,
// even when a slider change had switched Apply off.
TEST(fFilterMenu, CloseReturnsToTheWindowWithoutThePreview)
{
    Loaded l;
    const QImage before = pixelsOf(l.w.canvas().DIB);
    whenBrowserOpens(l.w, [](fFilter &b) {
        b.sbParam[0]->setValue(10);
        b.cmdPreview->click();
        b.sbParam[0]->setValue(20);
        b.cmdClose->click();
    });
    l.w.ShowFilterBrowser(5);
    EXPECT_FALSE(l.w.isUnloaded());
    EXPECT_FALSE(l.w.filterBrowserLoaded());
    EXPECT_EQ(pixelsOf(l.w.canvas().DIB), before);
    EXPECT_EQ(l.e.config("WinState"), "0");
    EXPECT_EQ(l.w.undoFiles().undoPos(), 1);
}

// Apply after a Save As: the file the user named keeps what was saved
// there. Without "Don't close" the picture goes back in temp.bmp and the
// editor ends; with it, nothing is written and the browser stays.
TEST(fFilterApply, HandsBackInTempBmpAndNeverWritesTheUsersFile)
{
    for (const bool noClose : {false, true}) {
        SCOPED_TRACE(noClose ? "don't close" : "close");
        const QByteArray source = gradientBmp();
        Loaded l(source);
        const QString mine = l.e.folder.file("mine.bmp");
        l.e.responder->saveAnswers = {mine};
        l.e.responder->filterAnswers = {0};
        int16_t saveAs = 2;
        l.w.mnuFiles(saveAs);
        const QByteArray saved = l.e.folder.read("mine.bmp");
        ASSERT_FALSE(saved.isEmpty());
        bool stays = false;
        whenBrowserOpens(l.w, [&](fFilter &b) {
            b.chkNoClose->setChecked(noClose);
            b.cmdPreview->click();
            b.cmdApply->click();
            stays = b.isLoaded();
            if (stays)
                b.cmdClose->click();
        });
        l.w.ShowFilterBrowser(13);
        EXPECT_EQ(stays, noClose);
        EXPECT_EQ(l.w.isUnloaded(), !noClose);
        EXPECT_EQ(l.e.config("WinState"), "1");
        EXPECT_EQ(l.e.folder.read("mine.bmp"), saved);
        const QByteArray negative = engineFile(source, [](cDIBFilter &f, cDIB &p) { f.Negative(p); });
        EXPECT_EQ(l.e.folder.read("temp.bmp"), noClose ? source : negative);
        if (noClose) {
            EXPECT_EQ(pixelsOf(l.w.canvas().DIB), engineResult(source, [](cDIBFilter &f, cDIB &p) { f.Negative(p); }));
            EXPECT_EQ(l.w.undoFiles().undoPos(), 2);
            // The picture said to wait goes to temp.bmp when the window
            // closes, where the viewer checks the clipboard's against it.
            l.w.close();
            EXPECT_EQ(l.e.folder.read("temp.bmp"), negative);
            EXPECT_EQ(l.e.folder.read("mine.bmp"), saved);
        }
        const auto clip = clipboard::image();
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->convertToFormat(QImage::Format_RGB32),
                  codecs::readBmp(negative).toImage().convertToFormat(QImage::Format_RGB32));
    }
}

// temp.bmp cannot be written: the user is told, nothing is handed back and
// the browser stays with Apply offered again.
TEST(fFilterApply, FailedHandBackKeepsTheBrowser)
{
    Loaded l;
    ASSERT_TRUE(QFile::remove(l.e.folder.file("temp.bmp")));
    ASSERT_TRUE(QDir().mkdir(l.e.folder.file("temp.bmp")));
    fFilter &b = l.open(13);
    b.cmdPreview->click();
    b.cmdApply->click();
    ASSERT_EQ(l.e.responder->prompts.size(), 1);
    EXPECT_TRUE(l.e.responder->prompts[0].startsWith("Unable to save the picture as"));
    EXPECT_TRUE(b.isLoaded());
    EXPECT_TRUE(b.cmdApply->isEnabled());
    EXPECT_FALSE(l.w.isUnloaded());
    EXPECT_EQ(l.e.config("WinState"), "0");
    b.Unload();
}

// Preview at 40 then at 80 gives the result of 80 on the original picture.
TEST(fFilterPreview, EveryPreviewStartsFromTheOpenedPicture)
{
    Loaded l;
    fFilter &b = l.open(5);
    b.sbParam[0]->setValue(40);
    b.cmdPreview->click();
    EXPECT_TRUE(b.cmdApply->isEnabled());
    EXPECT_FALSE(b.cmdPreview->isEnabled());
    b.sbParam[0]->setValue(80);
    b.cmdPreview->click();
    EXPECT_EQ(pixelsOf(l.w.canvas().DIB),
              engineResult(gradientBmp(), [](cDIBFilter &f, cDIB &p) { f.Contrast(p, 80); }));
    EXPECT_EQ(l.w.undoFiles().undoPos(), 1); // previews take no snapshot
    b.Unload();
}

// Apply with "Don't close" ticked: the next preview works on the applied
// picture, and Close afterwards keeps it.
TEST(fFilterPreview, ApplyAndStayOpenFiltersTheAppliedPicture)
{
    Loaded l;
    fFilter &b = l.open(2);
    b.chkNoClose->setChecked(true);
    b.sbParam[0]->setValue(30);
    b.cmdPreview->click();
    b.cmdApply->click();
    ASSERT_TRUE(b.isLoaded());
    EXPECT_TRUE(b.cmdPreview->isEnabled());
    b.cmdPreview->click();
    const QImage twice = engineResult(gradientBmp(), [](cDIBFilter &f, cDIB &p) {
        f.ShiftRGB(p, 30, 30, 30);
        f.ShiftRGB(p, 30, 30, 30);
    });
    EXPECT_EQ(pixelsOf(l.w.canvas().DIB), twice);
    b.cmdApply->click();
    b.cmdClose->click();
    EXPECT_EQ(pixelsOf(l.w.canvas().DIB), twice);
    EXPECT_FALSE(l.w.isUnloaded());
}

// Undo from the browser's toolbar while a preview is shown takes the preview
// off first, then steps back one applied change.
TEST(fFilterToolbar, UndoWithAPreviewShownRestoresItFirst)
{
    Loaded l;
    const QImage original = pixelsOf(l.w.canvas().DIB);
    fFilter &b = l.open(13);
    b.chkNoClose->setChecked(true);
    b.cmdPreview->click();
    b.cmdApply->click(); // snapshot 2: negative
    b.cbFilter->setCurrentIndex(12);
    b.cbFilter_Click();
    b.cmdPreview->click(); // greys shown, not applied
    b.Command_ButtonClick("Undo");
    EXPECT_EQ(pixelsOf(l.w.canvas().DIB), original);
    EXPECT_EQ(pixelsOf(b.iBfrCanvas->DIB), original);
    EXPECT_FALSE(b.previewShown());
    b.Command_ButtonClick("Redo");
    EXPECT_EQ(pixelsOf(l.w.canvas().DIB), engineResult(gradientBmp(), [](cDIBFilter &f, cDIB &p) { f.Negative(p); }));
    b.Unload();
}

// After an Undo on a 256-colour picture only the preserved controls stay
// usable.
TEST(fFilterToolbar, PalettePictureLeavesOnlyPreservedControls)
{
    Loaded l;
    int16_t colours256 = 5;
    l.w.mnuColorsz(colours256);
    int16_t grey = 2; // another reduction to step back from
    l.w.mnuColorsz(grey);
    fFilter &b = l.open(2);
    b.Command_ButtonClick("Undo");
    ASSERT_EQ(l.w.pictureDepth(), 8);
    EXPECT_FALSE(b.cbFilter->isEnabled());
    EXPECT_FALSE(b.sbParam[0]->isEnabled());
    EXPECT_FALSE(b.chkFit->isEnabled());
    EXPECT_FALSE(b.cmdPreview->isEnabled());
    EXPECT_FALSE(b.cmdApply->isEnabled());
    EXPECT_TRUE(b.cmdClose->isEnabled());
    EXPECT_TRUE(b.Command->isEnabled());
    b.Unload();
}

// The slider values each entry reads, and the engine call they map to: most
// values pass straight through; Blur, Sharpen and Soften add 75 to their
// level, salt and pepper removal takes 255 less its threshold, Colorize
// turns its first value into the engine's hue and the other two into shares
// of 1, and Sepia colorizes with fixed values.
struct DispatchCase {
    int id;
    std::array<int32_t, 3> s;
    std::function<void(cDIBFilter &, cDIB &)> call;
};

constexpr int32_t kFrom = 0x00304050, kTo = 0x00E0C0A0;

std::vector<DispatchCase> dispatchCases()
{
    using F = cDIBFilter;
    using P = cDIB;
    return {
        {0, {}, [](F &, P &) {}},
        {1, {25}, [](F &f, P &p) { f.Blur(p, 100); }},
        {2, {-40}, [](F &f, P &p) { f.ShiftRGB(p, -40, -40, -40); }},
        {3, {85, 30, 60}, [](F &f, P &p) { f.Colorize(p, -0.9f, 0.3f, 0.6f); }},
        {4, {}, [](F &f, P &p) { f.Contour(p); }},
        {5, {-30}, [](F &f, P &p) { f.Contrast(p, -30); }},
        {6, {}, [](F &f, P &p) { f.Despeckle(p); }},
        {7, {}, [](F &f, P &p) { f.DespeckleMore(p); }},
        {8, {5, 7, 2}, [](F &f, P &p) { f.Diffuse(p, 5, 7, 2); }},
        {9, {}, [](F &f, P &p) { f.RankFilterMaximum(p); }},
        {10, {120}, [](F &f, P &p) { f.Emboss(p, 120, true); }},
        {11, {}, [](F &f, P &p) { f.RankFilterMinimum(p); }},
        {12, {}, [](F &f, P &p) { f.Greys(p); }},
        {13, {}, [](F &f, P &p) { f.Negative(p); }},
        {14, {90, 3}, [](F &f, P &p) { f.Noise(p, 90, 3); }},
        {15, {-20, 10}, [](F &f, P &p) { f.Outline(p, -20, 10); }},
        {16, {4}, [](F &f, P &p) { f.Pixelize(p, 4); }},
        {17, {40}, [](F &f, P &p) { f.Relieve(p, 40); }},
        {18, {200, 50, 60}, [](F &f, P &p) { f.ReplaceHS(p, kFrom, kTo, 200, 50, 60); }},
        {19, {220, 70}, [](F &f, P &p) { f.ReplaceL(p, kFrom, kTo, 220, 70); }},
        {20, {50, -60, 70}, [](F &f, P &p) { f.ShiftRGB(p, 50, -60, 70); }},
        {21, {0}, [](F &f, P &p) { f.SaltAndPepperRemoval(p, 255); }},
        {22, {150}, [](F &f, P &p) { f.Saturation(p, 150); }},
        {23, {20, 80}, [](F &f, P &p) { f.ScanLines(p, 20, 80); }},
        {24, {}, [](F &f, P &p) { f.Colorize(p, 0.5f, 0.25f, 1.0f); }},
        {25, {10}, [](F &f, P &p) { f.Sharpen(p, 85); }},
        {26, {-90, 200}, [](F &f, P &p) { f.Shift(p, kFrom, -90, 200); }}, // To is never passed
        {27, {1}, [](F &f, P &p) { f.Soften(p, 76); }},
    };
}

// Each of the 28 entries, previewed on the main picture, makes its engine
// call with the sliders mapped as the table says.
TEST(fFilterTable, EveryEntryReachesItsEngineCall)
{
    Loaded l;
    const QByteArray source = gradientBmp();
    for (const DispatchCase &c : dispatchCases()) {
        SCOPED_TRACE("entry " + std::to_string(c.id));
        fFilter &b = l.open(c.id);
        const FilterTable::Entry &entry = FilterTable::entry(c.id);
        ASSERT_EQ(b.cbFilter->currentText(), QString::fromLatin1(entry.caption));
        for (int i = 0; i < entry.paramCount(); ++i)
            b.sbParam[size_t(i)]->setValue(c.s[size_t(i)]);
        b.setSwatchColor(0, kFrom);
        if (entry.colors == FilterTable::Colors::Both)
            b.setSwatchColor(1, kTo);
        forms::setRandomSource({});
        b.cmdPreview->click();
        EXPECT_EQ(b.cmdPreview->isEnabled(), false);
        EXPECT_EQ(pixelsOf(l.w.canvas().DIB), engineResult(source, c.call));
        b.Unload();
        EXPECT_EQ(pixelsOf(l.w.canvas().DIB), engineResult(source, [](cDIBFilter &, cDIB &) {}));
    }
}

TEST(fFilterTable, ColorizeHue)
{
    const std::pair<int, float> cases[] = {{85, -0.9f}, {25, 1.5f}, {100, 0.0f}, {0, 0.0f}, {84, -0.95f}};
    for (auto [s, hue] : cases)
        EXPECT_FLOAT_EQ(FilterTable::ColorizeHue(s), hue) << s;
}

// Rows by filter: count, captions, ranges, defaults and where they sit; the
// colour frame only for the replace and shift entries.
TEST(fFilterRows, RowsAndSwatchesFollowTheFilter)
{
    Loaded l;
    fFilter &b = l.open(0);
    b.show();
    EXPECT_FALSE(b.cmdPreview->isEnabled());
    EXPECT_FALSE(b.fraParam[0]->isVisible());
    EXPECT_FALSE(b.fraColorSelection->isVisible());
    cDIB scaled;
    scaled.Create(b.afterRect().width(), b.afterRect().height(), 0);
    scaled.LoadDIBBlt(b.iBfrCanvas->DIB);
    EXPECT_EQ(pixelsOf(b.afterPicture()), pixelsOf(scaled));

    b.cbFilter->setCurrentIndex(16);
    b.cbFilter_Click();
    EXPECT_TRUE(b.fraParam[0]->isVisible());
    EXPECT_FALSE(b.fraParam[1]->isVisible());
    EXPECT_EQ(b.fraParam[0]->y(), 42);
    EXPECT_EQ(b.lblParamName[0]->text(), "Pixel size");
    EXPECT_EQ(b.sbParam[0]->Min(), 1);
    EXPECT_EQ(b.sbParam[0]->Max(), 25);
    EXPECT_EQ(l.w.lastFilterID(), 16);

    b.cbFilter->setCurrentIndex(18);
    b.cbFilter_Click();
    EXPECT_EQ(b.fraParam[0]->y(), 20);
    EXPECT_EQ(b.fraParam[2]->y(), 64);
    EXPECT_TRUE(b.fraColorSelection->isVisible());
    EXPECT_TRUE(b.lblColor[1]->isEnabled());

    b.sbParam[1]->setValue(40);
    b.cbFilter->setCurrentIndex(26);
    b.cbFilter_Click();
    EXPECT_EQ(b.fraParam[1]->y(), 51);
    EXPECT_FALSE(b.fraParam[2]->isVisible());
    EXPECT_EQ(b.sbParam[1]->Value(), 0); // back at its default
    EXPECT_EQ(b.lblParamValue[0]->text(), "0");
    EXPECT_TRUE(b.lblColor[0]->isEnabled());
    EXPECT_FALSE(b.lblColor[1]->isEnabled());

    b.cbFilter->setCurrentIndex(3);
    b.cbFilter_Click();
    EXPECT_EQ(b.sbParam[1]->Value(), 50);
    EXPECT_EQ(b.sbParam[2]->Value(), 100);
    EXPECT_FALSE(b.fraColorSelection->isVisible());
    b.Unload();
}

// A slider drag refilters the after picture once pending events have run:
// the values passed over meanwhile are skipped.
TEST(fFilterAfter, SliderDragRefiltersOnceForTheLastValue)
{
    Loaded l;
    fFilter &b = l.open(2);
    int runs = 0;
    QObject::connect(b.DIBAftPreview.get(), &cDIBFilter::ProgressEnd, [&] { ++runs; });
    for (int v : {10, 20, 30, 40})
        b.sbParam[0]->setValue(v);
    EXPECT_TRUE(b.afterPending());
    EXPECT_EQ(b.lblParamValue[0]->text(), "40");
    EXPECT_TRUE(testsupport::waitFor([&] { return !b.afterPending(); }));
    EXPECT_EQ(runs, 1);
    cDIB expected;
    expected.Create(b.afterRect().width(), b.afterRect().height(), 0);
    expected.LoadDIBBlt(b.iBfrCanvas->DIB);
    cDIBFilter().ShiftRGB(expected, 40, 40, 40);
    EXPECT_EQ(pixelsOf(b.afterPicture()), pixelsOf(expected));
    b.Unload();
}

// Colour picking: a left drag sets From, a right drag To; with "Lock:" To
// follows From; outside the picture gives black.
TEST(fFilterColours, PickingAndLock)
{
    Loaded l;
    fFilter &b = l.open(19);
    b.chkPickColor->setChecked(true);
    const int32_t at = int32_t(gdi::GetPixel(b.iBfrCanvas->DIB.hDIBDC(), 3, 4));
    b.iBfrCanvas_Mouse(1, 3, 4);
    EXPECT_EQ(b.swatchColor(0), at);
    EXPECT_EQ(b.swatchColor(1), 0);
    b.iBfrCanvas_Mouse(2, 10, 10);
    EXPECT_EQ(b.swatchColor(1), int32_t(gdi::GetPixel(b.iBfrCanvas->DIB.hDIBDC(), 10, 10)));
    b.chkLock->setChecked(true);
    b.iBfrCanvas_Mouse(2, 20, 5);
    EXPECT_EQ(b.swatchColor(1), b.swatchColor(0));
    b.iBfrCanvas_Mouse(1, 500, 500);
    EXPECT_EQ(b.swatchColor(0), 0);
    b.chkPickColor->setChecked(false);
    b.iBfrCanvas_Mouse(1, 3, 4);
    EXPECT_EQ(b.swatchColor(0), 0);

    // The colour dialog: a pick sets the swatch, a cancel keeps it.
    l.e.responder->colorAnswers = {QColor(10, 20, 30), QColor()};
    b.lblColor_Click(0);
    EXPECT_EQ(b.swatchColor(0), 0x001E140A);
    b.lblColor_Click(0);
    EXPECT_EQ(b.swatchColor(0), 0x001E140A);
    b.Unload();
}

TEST(fFilterView, ZoomStopsAtItsLimitsAndFitDisablesIt)
{
    Loaded l;
    fFilter &b = l.open(1);
    b.chkFit->setChecked(false);
    b.chkFit_Click();
    for (int i = 0; i < 12; ++i)
        b.cmdZoomIn_Click();
    EXPECT_EQ(b.iBfrCanvas->Zoom(), 10);
    for (int i = 0; i < 12; ++i)
        b.cmdZoomOut_Click();
    EXPECT_EQ(b.iBfrCanvas->Zoom(), 1);
    b.chkFit->setChecked(true);
    b.chkFit_Click();
    EXPECT_FALSE(b.cmdZoomIn->isEnabled());
    EXPECT_FALSE(b.cmdZoomOut->isEnabled());
    EXPECT_TRUE(b.iBfrCanvas->FitMode());
    b.Unload();
}

// A brush chosen in the main window stays there: the browser's before
// picture shows no brush options, fits its area and picks colours with the
// mouse without being painted on.
TEST(fFilterView, BrushChosenInTheMainWindowLeavesTheBrowserAlone)
{
    // Left half blue, right half red: a fitted view ends in red.
    const QByteArray halves =
        makeBmp(400, 300, 24, {}, [](int x, int) { return x < 200 ? bgr(0, 0, 255) : bgr(255, 0, 0); });
    for (int brush = 1; brush <= 4; ++brush) {
        SCOPED_TRACE(brush);
        Loaded l(halves);
        l.w.optBrush_Click(brush);
        ASSERT_TRUE(BrushMode);
        fFilter &b = l.open(19);
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        ASSERT_TRUE(b.chkFit->isChecked());
        for (const char *name : {"chkOverlay", "chkContinuous"})
            for (QWidget *box : b.findChildren<QWidget *>(QLatin1String(name)))
                EXPECT_FALSE(box->isVisible()) << name;

        ucCanvas *c = b.iBfrCanvas;
        QWidget *s = c->surface();
        ASSERT_TRUE(c->rect().contains(s->geometry())) << s->geometry().width() << "x" << s->geometry().height();
        EXPECT_NEAR(s->width() * 300.0 / 400, s->height(), 1) << "the whole picture, its shape kept";
        EXPECT_TRUE(s->width() == c->width() || s->height() == c->height());
        const QImage view = s->grab().toImage();
        EXPECT_EQ(view.pixelColor(s->width() - 2, s->height() / 2), QColor(255, 0, 0));
        EXPECT_EQ(view.pixelColor(1, s->height() / 2), QColor(0, 0, 255));

        const QImage before = pixelsOf(c->DIB);
        if (!b.chkPickColor->isChecked())
            b.chkPickColor->click();
        ASSERT_EQ(c->WorkMode(), 2);
        const QPoint right = s->mapTo(&b, QPoint(s->width() - 3, s->height() / 2));
        QTest::mouseClick(b.windowHandle(), Qt::LeftButton, {}, right);
        EXPECT_EQ(b.swatchColor(0), 0x0000FF) << "red, as 0x00BBGGRR";
        EXPECT_EQ(pixelsOf(c->DIB), before) << "nothing painted on the before picture";
        b.Unload();
        BrushMode = false;
    }
}

} // namespace
