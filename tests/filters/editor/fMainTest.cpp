// The main window in the test's own process: load failures, undo, the ways
// back to the viewer.
#include "tests/filters/editor/EditorFixtures.h"
#include "filters/controls/BrushTool.h"
#include "filters/editor/fMain.h"
#include "filters/controls/ucInfo.h"
#include "controls/qrxSlider.h"

#include "tests/support/TestSupport.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/BmpFile.h"
#include "platform/forms/Events.h"
#include "platform/profile/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QLabel>
#include <QSizeGrip>
#include <QStatusBar>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

using namespace editortest;

QImage shown(fMain &w)
{
    return gdi::toImage(w.canvas().DIB.hDIB());
}

QImage pictureOf(const QByteArray &bmp)
{
    return codecs::readBmp(bmp).toImage().convertToFormat(QImage::Format_RGB32);
}

bool samePixels(QImage a, QImage b)
{
    a = a.convertToFormat(QImage::Format_RGB32);
    b = b.convertToFormat(QImage::Format_RGB32);
    return a == b;
}

// When temp.bmp cannot be loaded the editor says so, ends, and hands nothing
// back: no "WinState", no temp.bmp, no undo files.
TEST(fMainStartup, UnloadablePictureHandsNothingBack)
{
    for (const QByteArray &file : {QByteArray(), QByteArray("not a picture")}) {
        Editor e(file, "Filter=14\n");
        fMain w;
        w.Load();
        EXPECT_TRUE(w.isUnloaded());
        EXPECT_EQ(e.responder->prompts, QStringList{"Unexpected error loading image"});
        EXPECT_EQ(e.config("WinState"), "0");
        EXPECT_EQ(e.config("Filter"), "ERROR");
        EXPECT_EQ(QFile::exists(e.folder.file("temp.bmp")), !file.isEmpty());
        if (!file.isEmpty()) {
            EXPECT_EQ(e.folder.read("temp.bmp"), file);
        }
        EXPECT_TRUE(e.undoFiles().isEmpty());
        EXPECT_TRUE(w.LastFilename().isEmpty());
    }
}

TEST(fMainStartup, OpenTakesTheFirstSnapshot)
{
    Editor e(fixtureBmp(24), "");
    fMain w;
    w.Load();
    ASSERT_FALSE(w.isUnloaded());
    EXPECT_EQ(w.LastFilename(), fMain::startupFile());
    EXPECT_EQ(w.LastPath(), fMain::startupFile());
    EXPECT_EQ(w.undoFiles().undoPos(), 1);
    EXPECT_FALSE(w.QuickUndo->isEnabled());
    EXPECT_EQ(w.sbSize->Value(), 25);
    EXPECT_EQ(w.sbPressure->Value(), 50);
    EXPECT_EQ(e.undoFiles().size(), 1);
    EXPECT_TRUE(e.undoFiles().front().startsWith('b'));
    EXPECT_TRUE(e.undoFiles().front().endsWith("_000.dat"));
    w.Unload();
    EXPECT_TRUE(e.undoFiles().isEmpty());
}

TEST(fMainUndo, ColourReductionUndoRedo)
{
    const QByteArray source = fixtureBmp(24);
    Editor e(source, "");
    fMain w;
    w.Load();
    int16_t bw = 0;
    w.mnuColorsz(bw);
    EXPECT_EQ(w.pictureDepth(), 1);
    EXPECT_EQ(w.undoFiles().undoPos(), 2);
    EXPECT_TRUE(w.QuickUndo->isEnabled());
    const QImage reduced = shown(w);
    EXPECT_FALSE(samePixels(reduced, pictureOf(source)));
    // The snapshot is at the new depth.
    EXPECT_EQ(codecs::loadBmpFile(w.undoFiles().fileName(1)).sourceBpp(), 1);

    w.Undo();
    EXPECT_EQ(w.undoFiles().undoPos(), 1);
    EXPECT_EQ(w.pictureDepth(), 24);
    EXPECT_TRUE(samePixels(shown(w), pictureOf(source)));
    EXPECT_FALSE(w.QuickUndo->isEnabled());
    EXPECT_TRUE(w.QuickRedo->isEnabled());

    w.Redo();
    EXPECT_EQ(w.pictureDepth(), 1);
    EXPECT_EQ(w.paletteCount(), 2); // black and white
    EXPECT_TRUE(samePixels(shown(w), reduced));
    EXPECT_FALSE(w.QuickRedo->isEnabled());
}

// A filter on a picture of 8 bits or less leaves a true-colour picture:
// snapshot and Save keep the filtered pixels.
TEST(fMainUndo, FilterOnAPalettePictureMakesItTrueColour)
{
    Editor e(fixtureBmp(8), "");
    fMain w;
    w.Load();
    ASSERT_EQ(w.pictureDepth(), 8);
    int16_t despeckle = 7;
    w.mnuDefinitions(despeckle);
    EXPECT_EQ(w.pictureDepth(), 24);
    EXPECT_EQ(w.paletteCount(), 0);
    const QImage filtered = shown(w);
    const gdi::StdPicture snap = codecs::loadBmpFile(w.undoFiles().fileName(1));
    EXPECT_EQ(snap.sourceBpp(), 24);
    EXPECT_TRUE(samePixels(snap.toImage(), filtered));
    int16_t save = 1;
    w.mnuFiles(save);
    EXPECT_TRUE(w.pictureSaved());
    EXPECT_TRUE(samePixels(pictureOf(e.folder.read("temp.bmp")), filtered));
}

// The palette sample keeps the picture's shape within 150 x 150, but never
// shrinks a side to nothing: a long thin picture keeps its colours.
TEST(fMainColours, OptimalPaletteOfALongThinPicture)
{
    const uint32_t red = bgr(200, 40, 30);
    struct Case {
        int w, h;
        int16_t index;
    };
    for (const Case &c : {Case{1000, 3, 4}, Case{1000, 3, 5}, Case{2, 900, 4}, Case{2, 900, 5}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2 index %3").arg(c.w).arg(c.h).arg(c.index).toStdString());
        Editor e(makeBmp(c.w, c.h, 24, {}, [red](int, int) { return red; }), "");
        fMain w;
        w.Load();
        ASSERT_FALSE(w.isUnloaded());
        int16_t index = c.index;
        w.mnuColorsz(index);
        EXPECT_EQ(w.pictureDepth(), c.index == 4 ? 4 : 8);
        const QImage after = shown(w).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(after.size(), QSize(c.w, c.h));
        EXPECT_EQ(after.pixel(0, 0) & 0xFFFFFF, red);
        EXPECT_EQ(after.pixel(c.w - 1, c.h - 1) & 0xFFFFFF, red);
    }
}

// The return button hands the picture back in temp.bmp, also after a Save
// As: the file the user named keeps what was saved there.
TEST(fMainReturn, ReturnButtonSavesAndHandsBack)
{
    Editor e(fixtureBmp(24), "");
    fMain w;
    w.Load();
    const QString mine = e.folder.file("mine.bmp");
    e.responder->saveAnswers = {mine};
    e.responder->filterAnswers = {0};
    int16_t saveAs = 2;
    w.mnuFiles(saveAs);
    const QByteArray saved = e.folder.read("mine.bmp");
    ASSERT_FALSE(saved.isEmpty());
    int16_t greys = 2;
    w.mnuColorsz(greys);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.trun_Main, &press);
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_EQ(e.config("WinState"), "1");
    EXPECT_EQ(codecs::readBmp(e.folder.read("temp.bmp")).sourceBpp(), 8);
    EXPECT_EQ(e.folder.read("mine.bmp"), saved);
    EXPECT_TRUE(e.undoFiles().isEmpty());
    const auto clip = clipboard::image();
    ASSERT_TRUE(clip.has_value());
    EXPECT_TRUE(samePixels(*clip, pictureOf(e.folder.read("temp.bmp"))));
}

// A save that fails ends the return button's handler: nothing is handed
// back and the window stays.
// temp.bmp or config.ini cannot be written: the user is told, the window
// stays, and "WinState" does not say the picture is back.
TEST(fMainReturn, FailedHandBackIsToldAndKeepsTheWindow)
{
    struct Case { const char *blocked, *told; };
    for (const auto [blocked, told] : {Case{"temp.bmp", "Unable to save the picture as"},
                                       Case{"config.ini", "The picture could not be handed back"}}) {
        Editor e(fixtureBmp(24), "");
        fMain w;
        w.Load();
        ASSERT_TRUE(QFile::remove(e.folder.file(blocked)));
        ASSERT_TRUE(QDir().mkdir(e.folder.file(blocked))); // cannot be written now
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w.trun_Main, &press);
        EXPECT_FALSE(w.isUnloaded()) << blocked;
        ASSERT_EQ(e.responder->prompts.size(), 1) << blocked;
        EXPECT_TRUE(e.responder->prompts[0].startsWith(told)) << blocked;
        if (QString(blocked) == "temp.bmp") {
            EXPECT_EQ(e.config("WinState"), "0");
        }
    }
}

// Import saves no file of the user's; temp.bmp takes the picture the
// clipboard holds, as the viewer takes only that one.
TEST(fMainReturn, ImportHandsBackTheShownPictureInTempBmp)
{
    const QByteArray source = fixtureBmp(24);
    Editor e(source, "");
    fMain w;
    w.Load();
    int16_t bw = 0;
    w.mnuColorsz(bw);
    const QImage reduced = shown(w);
    w.menu->trigger();
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_EQ(e.config("WinState"), "1");
    const auto clip = clipboard::image();
    ASSERT_TRUE(clip.has_value());
    EXPECT_TRUE(samePixels(*clip, reduced));
    EXPECT_TRUE(samePixels(pictureOf(e.folder.read("temp.bmp")), reduced));
}

// The window can close (close box, SIGTERM) while the load or a save lets
// pending events run. What was under way then stops, and the window closes
// from the outermost event loop: no crash, no save and no "WinState".
TEST(fMainReturn, CloseWhileEventsRunStopsTheHandBack)
{
    struct Case {
        const char *name;
        int bpp;         // depth of temp.bmp
        bool duringLoad; // else during the return button's save
    };
    for (const Case &c : {Case{"24 bits, during the load", 24, true}, Case{"8 bits, during the load", 8, true},
                          Case{"24 bits, during the return button's save", 24, false}}) {
        SCOPED_TRACE(c.name);
        const QByteArray source = fixtureBmp(c.bpp);
        Editor e(source, c.duringLoad ? "Filter=15\n" : "");
        fMain w;
        auto closeSoon = [&w] { QMetaObject::invokeMethod(&w, [&w] { w.close(); }, Qt::QueuedConnection); };
        if (c.duringLoad) {
            closeSoon();
            w.Load();
        } else {
            w.Load();
            ASSERT_FALSE(w.isUnloaded());
            int16_t sepia = 2;
            w.mnuColorFilters(sepia);
            closeSoon();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.trun_Main, &press);
        }
        EXPECT_TRUE(testsupport::waitFor([&w] { return w.isUnloaded(); }));
        forms::resetEnding();
        EXPECT_EQ(e.config("WinState"), "0");
        EXPECT_EQ(e.folder.read("temp.bmp"), source);
        EXPECT_TRUE(e.undoFiles().isEmpty());
    }
}

TEST(fMainReturn, CloseBoxCopiesWithoutWinStateAndSavesSettings)
{
    Editor e(fixtureBmp(24), "");
    fMain w;
    w.Load();
    w.setDialogJPEGquality(77);
    w.show();
    w.close();
    EXPECT_TRUE(w.isUnloaded());
    EXPECT_EQ(e.config("WinState"), "0");
    EXPECT_TRUE(clipboard::image().has_value());
    EXPECT_EQ(profile::GetPrivateProfileString("Options", "MainDialogJPEGquality", "", 260, e.folder.file("Tesk.ini")),
              "77");
    EXPECT_EQ(profile::GetPrivateProfileString("Folders", "MainLastPath", "", 260, e.folder.file("Tesk.ini")),
              fMain::startupFile());
}

} // namespace

// A stroke starts from the picture as it is now: a change since the last
// stroke (Undo, a filter) is not overwritten by the brush's old buffer.
TEST(fMainBrush, StrokeAfterUndoOrFilterKeepsTheChange)
{
    const QByteArray white = makeBmp(40, 20, 24, {}, [](int, int) { return bgr(255, 255, 255); });
    for (const bool viaFilter : {false, true}) {
        Editor e(white, "");
        fMain w;
        w.Load();
        ASSERT_FALSE(w.isUnloaded());
        w.sbSize->setValue(3);
        w.sbPressure->setValue(100);
        BrushMode = true;
        BrushKind = 0;
        BrushColor = int32_t(bgr(0, 0, 255)); // 0x00BBGGRR red
        w.canvas().Resize();
        QWidget *s = w.canvas().surface();
        auto mouse = [s](QEvent::Type t, QPoint p, Qt::MouseButtons held) {
            QMouseEvent ev(t, QPointF(p), QPointF(s->mapToGlobal(p)), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                           held, Qt::NoModifier);
            QApplication::sendEvent(s, &ev);
        };
        auto stroke = [&](QPoint p) {
            mouse(QEvent::MouseMove, p, Qt::NoButton);
            mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        };
        auto at = [&](int x, int y) { return gdi::GetPixel(w.canvas().DIB.hDIBDC(), x, y); };

        stroke({5, 10});
        ASSERT_EQ(at(5, 10), 0x0000FFu);
        if (viaFilter) {
            // Greys: the red stroke turns grey.
            w.filterEngine()->Greys(w.canvas().DIB);
            w.canvas().Repaint();
            ASSERT_NE(at(5, 10), 0x0000FFu);
        } else {
            w.Undo();
            ASSERT_EQ(at(5, 10), 0xFFFFFFu);
        }
        const gdi::COLORREF changed = at(5, 10);
        stroke({30, 10});
        EXPECT_EQ(at(5, 10), changed) << "filter " << viaFilter;
        EXPECT_EQ(at(30, 10), 0x0000FFu);
        BrushMode = false;
    }
}

// The swatch shows the brush colour from the start: black, the colour the
// first stroke paints with, and the colour chosen afterwards.
TEST(fMainBrush, SwatchShowsTheBrushColour)
{
    Editor e(makeBmp(40, 20, 24, {}, [](int, int) { return bgr(255, 255, 255); }), "");
    BrushColor = 0;
    fMain w;
    w.Load();
    w.optBrush_Click(1);
    auto middle = [&] {
        const QImage swatch = w.findChild<QLabel *>("lblColorV")->grab().toImage();
        return swatch.pixelColor(swatch.width() / 2, swatch.height() / 2);
    };
    EXPECT_EQ(middle(), QColor(0, 0, 0));
    e.responder->colorAnswers = {QColor(10, 200, 30)};
    w.lblColorV_Click();
    EXPECT_EQ(middle(), QColor(10, 200, 30));
    EXPECT_EQ(BrushColor, 0x001EC80A);
    BrushMode = false;
    BrushColor = 0;
}

// With no picture, Undo and Redo are off and do nothing, and the info pane
// is empty.
TEST(fMainUndo, NoPictureNoUndoAndNoInfo)
{
    Editor e(fixtureBmp(24), "");
    fMain w;
    EXPECT_FALSE(w.QuickUndo->isEnabled());
    EXPECT_FALSE(w.QuickRedo->isEnabled());
    w.Proper();
    EXPECT_TRUE(w.findChild<ucInfo *>("Info")->TextInfo().isEmpty());
    w.Undo();
    w.Redo();
    EXPECT_EQ(w.canvas().DIB.hDIB(), nullptr);

    w.Load();
    ASSERT_FALSE(w.isUnloaded());
    EXPECT_EQ(w.findChild<ucInfo *>("Info")->TextInfo(), "8x6x24bpp");
    EXPECT_EQ(w.statusBar()->findChildren<QSizeGrip *>().size(), 0);
}
