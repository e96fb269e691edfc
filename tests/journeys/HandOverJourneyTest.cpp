// The picture the filter editor hands back, taken in by a click on the
// viewer's pane however late: after another picture was shown, and after
// the viewer was closed and started again.
#include "tests/journeys/Journey.h"
#include "filters/editor/fFilter.h"
#include "controls/chameleonButton.h"
#include "controls/qrxPicViewer.h"
#include "controls/qrxSlider.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

// The red picture brightened: red stays full, green and blue come up.
bool isBrightened(QColor c) { return c.red() > 200 && c.green() > 90 && c.blue() > 90 && c.green() < 250; }

} // namespace

class HandOverJourney : public Journey {
protected:
    QString red, green;

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Green after red in the folder: "d" from the red picture opened by
        // its address shows it.
        red = colourPicture(folder->root() + "/pics/a-red.jpg", Qt::red);
        green = colourPicture(folder->root() + "/pics/b-green.jpg", Qt::green);
        // A window nearly as wide as the screen: the status bar shows the
        // pictures' paths whole, wherever the build puts the journey's folder.
        writeKeys({{"ass", "1"}, {"winstate", "0"}, {"meleft", "0"}, {"metop", "0"}, {"mewidth", "18900"},
                   {"meheight", "12000"}});
        ASSERT_NO_FATAL_FAILURE(start());
    }
    // Where the window's controls lie, found once the viewer is up.
    QPoint pane, address, go;
    QRect status;

    void start()
    {
        ASSERT_TRUE(startViewer());
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
        pane = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; });
        address = screenPoint([](Form1 &f) -> QWidget * { return f.Xiala; }, {0.3, 0.5});
        go = screenPoint([](Form1 &f) -> QWidget * { return f.goEnter; });
        status = screenRect([](Form1 &f) -> QWidget * { return f.StateBar.value(1); });
    }
    QPoint paneMiddle() const { return pane; }
    bool pictureShown(const QString &shot, const std::function<bool(QColor)> &colour)
    {
        const QPoint middle = paneMiddle();
        QColor seen;
        const bool shown = waitForScreen(shot, [&](const QImage &s) { return colour(seen = s.pixelColor(middle)); });
        if (!shown)
            ADD_FAILURE() << shot.toStdString() << ": the pane's middle shows " << seen.name().toStdString();
        return shown;
    }
    // Types a path into the address box and opens it with Enter.
    void openAddress(const QString &path, const QString &shot, const std::function<bool(QColor)> &colour)
    {
        click(address);
        ASSERT_TRUE(waitForKeyboard(windowId)) << "the viewer never had the keyboard";
        keys({"ctrl+a"});
        type(path);
        keys({"Return"});
        ASSERT_TRUE(pictureShown(shot, colour));
    }
    // Brightens the shown picture in the filter editor: Ctrl+B, a click far
    // right on the Brightness slider, Apply. Returns once the editor has
    // said the picture is back.
    void brightenInTheEditor(const QString &shot)
    {
        // The pane takes the keys; nothing is back yet, so the click takes
        // nothing in.
        click(paneMiddle());
        keys({"ctrl+b"});
        const QString browser = waitForWindow("Filter browser");
        ASSERT_FALSE(browser.isEmpty()) << "the filter browser did not come";
        QRect at;
        ASSERT_TRUE(testsupport::waitFor([&] { return (at = clientGeometry(browser)).width() > 0; }, kPatience));
        ASSERT_TRUE(pointInto(browser));
        QRect slider, preview, apply;
        layOutEditor(editortest::fixtureBmp(24), {800, 600}, [&](fMain &host) {
            fFilter probe(host, &host);
            probe.Initialize(probe.cbFilter->findText(QStringLiteral("Brightness")));
            probe.show();
            probe.resize(at.size());
            settle();
            slider = onScreen(probe.sbParam[0], at.topLeft());
            preview = onScreen(probe.cmdPreview, at.topLeft());
            apply = onScreen(probe.cmdApply, at.topLeft());
        });
        ASSERT_TRUE(waitForScreen(shot + "-browser.png", [&](const QImage &s) {
            return !find(s, QRect(at.topLeft(), QSize(at.width(), at.height() / 2)), isRed).isNull();
        })) << "the browser shows no red picture";
        click(slider.topLeft() + QPoint(slider.width() * 9 / 10, slider.height() / 2));
        // Apply is offered once the preview is made: its caption turns dark.
        click(preview.center());
        ASSERT_TRUE(waitForScreen(shot + "-preview.png", [&](const QImage &s) { return buttonEnabled(s, apply); }))
            << "Apply is not offered after the preview";
        click(apply.center());
        ASSERT_TRUE(testsupport::waitFor([&] { return key("WinState") == "1"; }, 60000))
            << "the editor handed nothing back";
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return tool("xdotool", {"search", "--onlyvisible", "--name", "^Filter browser$"}).isEmpty(); },
            20000))
            << "the filter browser stays";
    }
    // A click on the pane takes the picture in: the pane shows it, temp.bmp
    // holds it, and the status bar names it, not the file shown before. The
    // address box names temp.bmp: the Go arrow opens that file (written over
    // here with a blue picture).
    void clickTakesTheEditedPictureIn(const QString &shot)
    {
        const QImage before = grab(shot + "-before.png").copy(status);
        click(paneMiddle());
        ASSERT_TRUE(pictureShown(shot + ".png", isBrightened));
        EXPECT_EQ(key("WinState"), "0");
        const QImage saved(folder->file("temp.bmp"));
        EXPECT_TRUE(!saved.isNull() && isBrightened(saved.pixelColor(saved.width() / 2, saved.height() / 2)))
            << "temp.bmp does not hold the edited picture";
        EXPECT_TRUE(waitForScreen(shot + "-status.png", [&](const QImage &s) { return s.copy(status) != before; }))
            << "the status bar still names the file shown before";
        colourPicture(folder->file("temp.bmp"), Qt::blue);
        click(go);
        EXPECT_TRUE(pictureShown(shot + "-go.png", isBlue)) << "the Go arrow did not open temp.bmp";
    }
};

// Red, brightened in the editor; "d" shows the next picture, green; a click
// on the pane takes the brightened picture in over it.
TEST_F(HandOverJourney, AnEditIsTakenInAfterTheNextPictureIsShown)
{
    ASSERT_NO_FATAL_FAILURE(openAddress(red, "journey-handover-red.png", isRed));
    ASSERT_NO_FATAL_FAILURE(brightenInTheEditor("journey-handover"));
    // Back over the pane, as the keyboard follows the pointer under twm (off
    // its middle, where the click goes next: a move with --sync to where the
    // pointer already is waits for nothing to happen).
    const QPoint over = paneMiddle() + QPoint(40, 40);
    xdo({"mousemove", "--sync", QString::number(over.x()), QString::number(over.y())});
    ASSERT_TRUE(waitForKeyboard(windowId)) << "the viewer never had the keyboard back";
    keys({"d"});
    ASSERT_TRUE(pictureShown("journey-handover-next.png", isGreen));
    ASSERT_NO_FATAL_FAILURE(clickTakesTheEditedPictureIn("journey-handover-taken"));
}

// The viewer ends (SIGTERM, its close path) before the click: the edit
// waits for the next start, where a click takes it in over the picture
// opened first.
TEST_F(HandOverJourney, AnEditWaitsOverARestartOfTheViewer)
{
    ASSERT_NO_FATAL_FAILURE(openAddress(red, "journey-handover-restart-red.png", isRed));
    ASSERT_NO_FATAL_FAILURE(brightenInTheEditor("journey-handover-restart"));
    ::kill(static_cast<pid_t>(viewer.processId()), SIGTERM);
    ASSERT_TRUE(viewer.waitForFinished(30000)) << "the viewer did not end";
    EXPECT_EQ(key("WinState"), "1") << "the window state was stored over the waiting picture";
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openAddress(green, "journey-handover-restart-green.png", isGreen));
    ASSERT_NO_FATAL_FAILURE(clickTakesTheEditedPictureIn("journey-handover-restart-taken"));
}
