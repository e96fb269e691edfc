// A new user's first steps with the viewer, each through the keyboard and
// the mouse of a real X server.
#include "tests/journeys/Journey.h"
#include "controls/chameleonButton.h"
#include "controls/qrxPicViewer.h"
#include "controls/qrxSlider.h"
#include "filters/editor/fFilter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QThread>
#include <QTreeView>

#include <cstdlib>

class ViewerJourney : public Journey {
protected:
    QString picture;

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        picture = colourPicture(folder->root() + "/pics/red.jpg", Qt::red);
        writeKeys({{"ass", "1"}});
        makeDocumentsFolder();
        ASSERT_TRUE(startViewer());
        // The window manager frames it and the first layout settles.
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    }
    QPoint paneMiddle() { return screenPoint([](Form1 &f) -> QWidget * { return f.PS1; }); }
    // Clicks into the address box and types a path over what it holds.
    void typeAddress(const QString &path)
    {
        click(screenPoint([](Form1 &f) -> QWidget * { return f.Xiala; }, {0.3, 0.5}));
        ASSERT_TRUE(waitForKeyboard(windowId)) << "the viewer never had the keyboard";
        keys({"ctrl+a"});
        type(path);
    }
    // Types a path into the address box and opens it with Enter.
    void openAddress(const QString &path, const QString &shot)
    {
        typeAddress(path);
        keys({"Return"});
        ASSERT_TRUE(pictureShown(shot));
    }
    bool pictureShown(const QString &shot, const std::function<bool(QColor)> &colour = isRed)
    {
        const QPoint middle = paneMiddle();
        return waitForScreen(shot, [&](const QImage &s) { return colour(s.pixelColor(middle)); });
    }
    // Opens the red picture by its path and shows the browse panes with the
    // toolbar's browse button.
    void openAndBrowse(const QString &shot)
    {
        ASSERT_NO_FATAL_FAILURE(openAddress(picture, shot));
        const QString before = key("ObcBrowse");
        click(screenPoint([](Form1 &f) { return f.findChild<QWidget *>("Tbmenu_13"); }));
        ASSERT_TRUE(testsupport::waitFor([&] { return key("ObcBrowse") != before; }, kPatience));
    }
    QRect treeRect() { return screenRect([](Form1 &f) -> QWidget * { return f.folder.widget(); }); }
    QRect stripRect() { return screenRect([](Form1 &f) -> QWidget * { return f.ThumBottom.widget(); }); }
    // The folder tree's highlighted row on a grab, within the tree: a band
    // wider than any icon.
    QPoint selectedRow(const QImage &shot, const QRect &tree) const
    {
        const QColor mark = QApplication::palette().color(QPalette::Highlight);
        const QColor idle = QApplication::palette().color(QPalette::Inactive, QPalette::Highlight);
        return find(shot, tree, [&](QColor c) { return colourDistance(c, mark) < 40 || colourDistance(c, idle) < 40; }, {40, 8});
    }
    // The highlighted row at (from selectedRow) on a grab, across the tree:
    // which folder is chosen, wherever rows added above have moved it. Null
    // when none is.
    static QImage selectedFolder(const QImage &shot, const QRect &tree, QPoint at)
    {
        if (at.isNull())
            return {};
        const QColor band = shot.pixelColor(at);
        int top = at.y(), bottom = at.y();
        while (top > tree.top() && shot.pixelColor(at.x(), top - 1) == band)
            --top;
        while (bottom < tree.bottom() && shot.pixelColor(at.x(), bottom + 1) == band)
            ++bottom;
        // Up to the band's right end: the scroll bar beside it moves with
        // the rows.
        int right = at.x();
        while (right < tree.right() && shot.pixelColor(right + 1, top) == band)
            ++right;
        return shot.copy(QRect(tree.left(), top, right - tree.left() + 1, bottom - top + 1));
    }
    // Opens the red picture, shows the browse panes and chooses the folder
    // after the picture's own in the tree, which holds a green and a blue
    // picture.
    // Folders listed late, under load, are sorted in above the chosen one and
    // can move the rows under the click, as a user's click may miss: a choice
    // that does not show the green picture in the strip is made again.
    void chooseGreenAndBlueFolder(const QString &shot)
    {
        colourPicture(folder->root() + "/pics2/a.jpg", Qt::green);
        colourPicture(folder->root() + "/pics2/b.jpg", Qt::blue);
        ASSERT_NO_FATAL_FAILURE(openAndBrowse(shot + "-before.png"));
        const QRect strip = stripRect();
        for (int attempt = 1;; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(chooseNextFolderInTree(shot + "-chosen.png"));
            if (waitForScreen(shot + "-chosen-strip.png",
                              [&](const QImage &s) { return !find(s, strip, isGreen).isNull(); }, 20000))
                return;
            ASSERT_LT(attempt, 3) << "the strip never showed the green picture; see " << shot.toStdString()
                                  << "-chosen*.png";
            // Back to the red picture's folder for the next try.
            ASSERT_NO_FATAL_FAILURE(openAddress(picture, shot + "-again.png"));
        }
    }
    // Chooses the folder after the red picture's own in the tree: a click on
    // its highlighted row, then the down key. The tree fills in and follows
    // changes of the folders it lists as they come, which moves its rows:
    // the click waits until two looks in a row find the tree the same.
    void chooseNextFolderInTree(const QString &shot)
    {
        const QRect tree = treeRect();
        QPoint row;
        QImage last;
        ASSERT_TRUE(waitForScreen(shot, [&](const QImage &s) {
            const QImage now = s.copy(tree);
            const bool still = now == last;
            last = now;
            return still && !(row = selectedRow(s, tree)).isNull();
        })) << "the chosen folder's row is not in view";
        click(row);
        keys({"Down"});
    }
};

TEST_F(ViewerJourney, TypeAPathAndPressEnter)
{
    typeAddress(picture);
    keys({"Return"});
    EXPECT_TRUE(pictureShown("journey-address-enter.png"));
}

TEST_F(ViewerJourney, TypeAPathAndClickTheGoArrow)
{
    typeAddress(picture);
    click(screenPoint([](Form1 &f) -> QWidget * { return f.goEnter; }));
    EXPECT_TRUE(pictureShown("journey-go-arrow.png"));
}

// A double click on the picture runs the browse toggle, which the settings
// remember at once.
TEST_F(ViewerJourney, DoubleClickThePicture)
{
    typeAddress(picture);
    keys({"Return"});
    ASSERT_TRUE(pictureShown("journey-double-click-before.png"));
    const QString before = key("ObcBrowse");
    click(paneMiddle(), 2);
    EXPECT_TRUE(testsupport::waitFor([&] { return key("ObcBrowse") != before; }, kPatience));
    grab("journey-double-click.png");
}

// Choosing /proc leaves the window answering: the next typed path still
// opens, and until it shows, the single-instance ping a second start makes is
// answered every time (within a second; a second start waits half that).
TEST_F(ViewerJourney, ChoosingProcLeavesTheWindowAnswering)
{
    auto answers = [] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 1000); };
    typeAddress("/proc/");
    keys({"Return"});
    EXPECT_TRUE(answers()) << "after /proc";
    typeAddress(picture);
    keys({"Return"});
    const QPoint middle = paneMiddle();
    int pings = 0;
    EXPECT_TRUE(waitForScreen("journey-proc.png", [&](const QImage &s) {
        EXPECT_TRUE(answers()) << "ping " << pings;
        ++pings;
        return isRed(s.pixelColor(middle));
    }));
    // SIGTERM still ends it, and the settings are written.
    ::kill(static_cast<pid_t>(viewer.processId()), SIGTERM);
    EXPECT_TRUE(viewer.waitForFinished(10000));
    EXPECT_NE(key("mewidth"), "ERROR");
}

// At the window's first size, with the splitter where a first start puts it,
// a folder chosen in the tree fills the strip with its thumbnails.
TEST_F(ViewerJourney, ChooseAFolderInTheTreeAndSeeThumbnails)
{
    ASSERT_NO_FATAL_FAILURE(chooseGreenAndBlueFolder("journey-tree"));
    const QRect strip = stripRect();
    EXPECT_TRUE(waitForScreen("journey-tree-thumbnails.png", [&](const QImage &s) {
        return !find(s, strip, isGreen).isNull() && !find(s, strip, isBlue).isNull();
    }));
}

// A click on a thumbnail opens its picture; the wheel over the picture steps
// through the folder and back.
TEST_F(ViewerJourney, ClickAThumbnailAndStepWithTheWheel)
{
    ASSERT_NO_FATAL_FAILURE(chooseGreenAndBlueFolder("journey-wheel"));
    const QRect strip = stripRect();
    QPoint thumb;
    ASSERT_TRUE(waitForScreen("journey-wheel-strip.png",
                              [&](const QImage &s) { return !(thumb = find(s, strip, isGreen)).isNull(); }));
    click(thumb);
    ASSERT_TRUE(pictureShown("journey-wheel-green.png", isGreen));
    const QPoint middle = paneMiddle();
    moveTo(middle);
    xdo({"click", "5"});
    EXPECT_TRUE(pictureShown("journey-wheel-blue.png", isBlue));
    xdo({"click", "4"});
    EXPECT_TRUE(pictureShown("journey-wheel.png", isGreen));
}

// Filters > Color > Speia... hands the picture to the filter editor, which
// tints it and hands it back; a click on the pane takes it, and Undo brings
// the red picture back.
TEST_F(ViewerJourney, HandThePictureToFiltersForSepiaAndUndo)
{
    ASSERT_NO_FATAL_FAILURE(openAddress(picture, "journey-sepia-before.png"));
    keys({"alt+l", "Down", "Down", "Right", "Return"});
    ASSERT_TRUE(testsupport::waitFor([&] { return key("WinState") == "1"; }, 60000)) << "the editor handed nothing back";
    click(paneMiddle());
    const auto sepia = [](QColor c) { return c.red() > c.green() + 10 && c.green() > c.blue() + 10 && c.green() > 40; };
    EXPECT_TRUE(pictureShown("journey-sepia.png", sepia));
    EXPECT_EQ(key("WinState"), "0");
    keys({"ctrl+z"});
    EXPECT_TRUE(pictureShown("journey-sepia-undo.png"));
}

// Filters > Blur > Blur... hands the picture to the filter editor's browser.
// With no place of its own stored yet, it comes up in the middle of the
// screen, not in its corner; Close ends the editor without handing it back.
TEST_F(ViewerJourney, FilterBrowserComesUpInTheMiddleOfTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(openAddress(picture, "journey-browser-before.png"));
    keys({"alt+l", "Right", "Return"});
    const QString browser = waitForWindow("Filter browser");
    ASSERT_FALSE(browser.isEmpty()) << "the filter browser did not come";
    const QStringList size = tool("xdotool", {"getdisplaygeometry"}).split(' ');
    ASSERT_EQ(size.size(), 2);
    const QRect screen(0, 0, size[0].toInt(), size[1].toInt());
    QRect at;
    ASSERT_TRUE(testsupport::waitFor([&] { return (at = clientGeometry(browser)).width() > 0; }, kPatience));
    grab("journey-filter-browser.png");
    EXPECT_LT((at.center() - screen.center()).manhattanLength(), screen.width() / 8)
        << "browser at " << at.x() << "," << at.y() << " on a screen of " << screen.width() << "x" << screen.height();
    click(at.topLeft() + QPoint(473, 403)); // its Close button
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return tool("xdotool", {"search", "--onlyvisible", "--name", "^Filter browser$"}).isEmpty(); }, kPatience));
}

// Save As with a name ending in .png writes a PNG file of the picture.
TEST_F(ViewerJourney, SaveAsPng)
{
    ASSERT_NO_FATAL_FAILURE(openAddress(picture, "journey-save-before.png"));
    keys({"ctrl+s"});
    const QString dialog = waitForWindow("Save as");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(pointInto(dialog));
    const QString saved = folder->root() + "/saved/copy.png";
    QDir().mkpath(folder->root() + "/saved");
    type(saved);
    // While the name is typed, the name box's completion list may open and
    // take the first Enter for itself; a person who sees the dialog still
    // there presses Enter again.
    bool written = false;
    for (int tries = 0; tries < 3 && !written; ++tries) {
        keys({"Return"});
        written = testsupport::waitFor([&] { return QFileInfo(saved).size() > 0; }, 10000);
    }
    grab("journey-save-as.png");
    ASSERT_TRUE(written) << QDir(folder->root() + "/saved").entryList(QDir::Files).join(",").toStdString();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(8).startsWith("\x89PNG")) << "not a PNG file";
    f.close();
    const QImage back(saved);
    ASSERT_EQ(back.size(), QSize(640, 480));
    EXPECT_TRUE(isRed(back.pixelColor(320, 240)));
}

// A 4000 x 3000 photo opened from the address box, turned a quarter and
// saved as PNG keeps every pixel: the file is 3000 x 4000.
TEST_F(ViewerJourney, RotateALargePhotoAndSaveItAsPng)
{
    const QString large = folder->root() + "/large/photo.jpg";
    QDir().mkpath(folder->root() + "/large");
    QImage img(4000, 3000, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(large, "JPEG", 90));
    ASSERT_NO_FATAL_FAILURE(openAddress(large, "journey-large-before.png"));
    // Image > Rotate Canvas > 90 CW.
    click(paneMiddle());
    keys({"alt+i", "Down", "Down", "Down", "Down", "Down", "Down", "Right", "Down"});
    keys({"Return", "ctrl+s"});
    const QString dialog = waitForWindow("Save as");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(pointInto(dialog));
    const QString saved = folder->root() + "/large/turned.png";
    type(saved);
    // The name box's completion list may take the first Enter (see SaveAsPng).
    bool written = false;
    for (int tries = 0; tries < 3 && !written; ++tries) {
        keys({"Return"});
        written = testsupport::waitFor(
            [&] { return tool("identify", {"-format", "%wx%h", saved}) == "3000x4000"; }, kPatience);
    }
    grab("journey-large-saved.png");
    EXPECT_TRUE(written) << tool("identify", {"-format", "%wx%h", saved}).toStdString();
    if (QStandardPaths::findExecutable("pngcheck").isEmpty())
        return;
    QProcess check;
    check.start("pngcheck", {"-q", saved});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

// A slide show over a folder holding an empty .jpg passes over it without a
// box and shows the next picture.
TEST_F(ViewerJourney, SlideShowPassesOverAnUnreadableFile)
{
    const QString d = folder->root() + "/show";
    QDir().mkpath(d);
    QFile empty(d + "/a-empty.jpg");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    colourPicture(folder->root() + "/show/b-green.jpg", Qt::green);
    const QString red = colourPicture(folder->root() + "/show/c-red.jpg", Qt::red);
    ASSERT_NO_FATAL_FAILURE(openAddress(red, "journey-show-before.png"));
    const auto windows = [&] {
        return tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(viewer.processId())})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };
    const int before = windows();
    const QPoint middle = paneMiddle(), faster = screenPoint([](Form1 &f) {
        return f.findChild<QWidget *>("Tbmenu_11");
    });
    // Tools > Start slide show: red, the empty file, then green; Faster
    // four times, down to a second a slide.
    click(middle);
    keys({"alt+t", "Return"});
    for (int i = 0; i < 4; ++i)
        click(faster);
    EXPECT_TRUE(waitForScreen("journey-show.png", [&](const QImage &s) { return isGreen(s.pixelColor(middle)); },
                              60000));
    EXPECT_EQ(windows(), before) << "a box came up";
}

// With the keys in the folder tree, a click on a thumbnail takes them to the
// picture: "d" shows the next picture and the tree stays on its folder; once
// the Rename dialog closes, "a" goes back.
TEST_F(ViewerJourney, KeysFollowAThumbnailClickAndADialog)
{
    ASSERT_NO_FATAL_FAILURE(chooseGreenAndBlueFolder("journey-keys"));
    const QRect strip = stripRect(), tree = treeRect();
    QPoint thumb;
    ASSERT_TRUE(waitForScreen("journey-keys-strip.png",
                              [&](const QImage &s) { return !(thumb = find(s, strip, isGreen)).isNull(); }));
    click(thumb);
    ASSERT_TRUE(pictureShown("journey-keys-green.png", isGreen));
    const QImage before = grab("journey-keys-tree.png");
    const QPoint row = selectedRow(before, tree);
    keys({"d"});
    EXPECT_TRUE(pictureShown("journey-keys-blue.png", isBlue));
    const QImage after = grab("journey-keys-after.png");
    // The same row, or the same folder where a folder added above has moved
    // it down.
    const QPoint rowAfter = selectedRow(after, tree);
    EXPECT_TRUE(rowAfter == row || selectedFolder(after, tree, rowAfter) == selectedFolder(before, tree, row))
        << "the tree moved";
    EXPECT_FALSE(find(after, strip, isGreen).isNull()) << "the strip lost its folder";
    // Rename asked for from the address box.
    click(screenPoint([](Form1 &f) -> QWidget * { return f.Xiala; }, {0.3, 0.5}));
    keys({"ctrl+r"});
    const QString rename = waitForWindow("Rename File");
    ASSERT_FALSE(rename.isEmpty());
    ASSERT_TRUE(pointInto(rename));
    keys({"Escape"});
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return tool("xdotool", {"search", "--onlyvisible", "--name", "^Rename File$"}).isEmpty(); }, kPatience));
    // Back over the window, as the keyboard follows the pointer under twm.
    const QPoint middle = paneMiddle();
    moveTo(middle);
    ASSERT_TRUE(waitForKeyboard(windowId)) << "the viewer never had the keyboard back";
    keys({"a"});
    EXPECT_TRUE(pictureShown("journey-keys-back.png", isGreen));
}

// Where the system lists no printer, Ctrl+P and Enter write the page as a
// PDF file and say where.
TEST_F(ViewerJourney, PrintWithNoPrinterWritesAPdf)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine lists printers";
    ASSERT_NO_FATAL_FAILURE(openAddress(picture, "journey-print-before.png"));
    keys({"ctrl+p"});
    const QString dialog = waitForWindow("Print...");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(pointInto(dialog));
    grab("journey-print-dialog.png");
    keys({"Return"});
    // A whole PDF file appears in the documents folder.
    QStringList pdfs;
    QByteArray bytes;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            pdfs = QDir(documents()).entryList({"*.pdf"}, QDir::Files);
            bytes = pdfs.isEmpty() ? QByteArray() : testsupport::fileBytes(documents() + "/" + pdfs[0]);
            return bytes.trimmed().endsWith("%%EOF");
        },
        20000));
    grab("journey-print-written.png");
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
}

// A second start while the viewer is stopped for two seconds (as when busy
// on a large folder): the second start gives up waiting and ends, and the
// viewer opens its picture once it goes on.
TEST_F(ViewerJourney, SecondStartWhileTheViewerIsStoppedOpensItsPictureLater)
{
    const pid_t pid = static_cast<pid_t>(viewer.processId());
    writeKeys({{"atob", picture}});
    QElapsedTimer stopped;
    stopped.start();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const int second = testsupport::runProgram(*folder, "Vistrel");
    while (stopped.elapsed() < 2000)
        QThread::msleep(50);
    ::kill(pid, SIGCONT);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(pictureShown("journey-second-start-while-stopped.png"));
}

// A second start with a picture that cannot be read: the viewer's box comes
// up once the second start has its answer and has ended; the user presses
// OK, and the viewer goes on answering: the next second start's picture
// opens.
TEST_F(ViewerJourney, SecondStartWithAnUnreadablePictureShowsTheBoxAfterwards)
{
    const QString bad = folder->root() + "/pics/bad.png";
    ASSERT_TRUE(testsupport::writeFile(bad, "x"));
    writeKeys({{"atob", bad}});
    ASSERT_EQ(testsupport::runProgram(*folder, "Vistrel"), 0);
    const QString box = waitForWindow("Vistrel");
    ASSERT_FALSE(box.isEmpty()) << "no box";
    grab("journey-second-start-box.png");
    ASSERT_TRUE(pointInto(box));
    keys({"Return"});
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return tool("xdotool", {"search", "--onlyvisible", "--name", "^Vistrel$"}).isEmpty(); }, kPatience));
    ASSERT_EQ(viewer.state(), QProcess::Running) << "the viewer ended after the box";
    writeKeys({{"atob", picture}});
    EXPECT_EQ(testsupport::runProgram(*folder, "Vistrel"), 0);
    EXPECT_TRUE(pictureShown("journey-second-start-after-box.png"));
    EXPECT_EQ(viewer.state(), QProcess::Running);
}

// In the filter browser, Return in the open filter list picks the entry and
// nothing more: Preview stays enabled and the picture waits for it. Preview
// and Apply then hand the chosen filter's picture back.
TEST_F(ViewerJourney, ReturnInTheFilterListOnlyPicksTheFilter)
{
    ASSERT_NO_FATAL_FAILURE(openAddress(picture, "journey-filter-list-before.png"));
    // The pointer rests in the middle of the screen, where the browser comes
    // up: the keyboard follows the pointer into the browser before the
    // browser asks the window manager for it.
    const QStringList screen = tool("xdotool", {"getdisplaygeometry"}).split(' ');
    ASSERT_EQ(screen.size(), 2);
    moveTo(QPoint(screen[0].toInt() / 2, screen[1].toInt() / 2));
    keys({"alt+l", "Right", "Return"}); // Blur, the list's second entry
    const QString browser = waitForWindow("Filter browser");
    ASSERT_FALSE(browser.isEmpty()) << "the filter browser did not come";
    QRect at;
    ASSERT_TRUE(testsupport::waitFor([&] { return (at = clientGeometry(browser)).width() > 0; }, kPatience));
    ASSERT_TRUE(pointInto(browser));
    auto place = [&](int x, int y, int w, int h) { return QRect(at.topLeft() + QPoint(x, y), QSize(w, h)); };
    const QRect preview = place(266, 390, 78, 26), resetValues = place(8, 334, 250, 20);
    // The open list covers the red before picture below the box.
    const QRect underList = place(130, 60, 20, 80);
    const auto open = [&](const QImage &s) { return find(s, underList, isRed, {1, 1}).isNull(); };
    ASSERT_TRUE(waitForScreen("journey-filter-list-browser.png",
                              [&](const QImage &s) { return !open(s) && buttonEnabled(s, preview); }));
    // The list's box has the keyboard from the start. (A click opens the
    // list too, but under load its release may come late enough to pick the
    // entry under the pointer at once.)
    keys({"F4"});
    ASSERT_TRUE(waitForScreen("journey-filter-list-open.png", open)) << "the filter list did not open";
    QStringList downs;
    for (int i = 0; i < 11; ++i)
        downs << "Down";
    keys(downs); // Greys
    keys({"Return"});
    // A later click is handled after everything Return brought about.
    const QImage unticked = grab("journey-filter-list-picked.png").copy(resetValues);
    click(resetValues.topLeft() + QPoint(10, 10));
    QImage picked;
    ASSERT_TRUE(waitForScreen("journey-filter-list-picked.png", [&](const QImage &s) {
        picked = s;
        return !open(s) && s.copy(resetValues) != unticked;
    }));
    EXPECT_TRUE(buttonEnabled(picked, preview)) << "Return in the list pressed Preview";

    click(preview.center());
    ASSERT_TRUE(waitForScreen("journey-filter-list-preview.png", [&](const QImage &s) { return !buttonEnabled(s, preview); }));
    click(place(350, 390, 78, 26).center()); // Apply
    ASSERT_TRUE(testsupport::waitFor([&] { return key("WinState") == "1"; }, 60000)) << "the editor handed nothing back";
    click(paneMiddle());
    const auto grey = [](QColor c) {
        return std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20 && c.red() > 40 && c.red() < 200;
    };
    EXPECT_TRUE(pictureShown("journey-filter-list-greys.png", grey));
}

// In the filter browser, each filter picked from the list with the keyboard
// shows its sliders' thumbs where its values stand in its ranges, also
// where a value stays and only its range changes (Brightness's 0 in the
// middle, then Emboss's 0 at the left end).
TEST_F(ViewerJourney, FilterBrowserThumbsStandWhereTheValuesLie)
{
    struct Param {
        int value, min, max;
    };
    const struct {
        const char *filter;
        std::vector<Param> params;
    } cases[] = {
        {"Blur", {{1, 1, 25}}}, // the one the browser opens with
        {"Brightness", {{0, -255, 255}}},
        {"Emboss", {{0, 0, 200}}},
        {"Colorize", {{0, 0, 100}, {50, 0, 100}, {100, 0, 100}}},
    };
    ASSERT_NO_FATAL_FAILURE(openAddress(picture, "journey-thumbs-before.png"));
    keys({"alt+l", "Right", "Return"}); // Blur
    const QString browser = waitForWindow("Filter browser");
    ASSERT_FALSE(browser.isEmpty()) << "the filter browser did not come";
    QRect at;
    ASSERT_TRUE(testsupport::waitFor([&] { return (at = clientGeometry(browser)).width() > 0; }, kPatience));
    ASSERT_TRUE(pointInto(browser));

    // Each filter's place in the list and its sliders on the screen, from
    // the browser laid out here.
    std::vector<int> index;
    std::vector<std::vector<QRect>> sliders;
    int thumbWidth = 0;
    layOutEditor(editortest::fixtureBmp(24), {800, 600}, [&](fMain &host) {
        fFilter probe(host, &host);
        for (const auto &c : cases) {
            index.push_back(probe.cbFilter->findText(QString::fromLatin1(c.filter)));
            probe.Initialize(index.back());
            sliders.emplace_back();
            for (qrxSlider *s : probe.sbParam)
                if (s->isVisibleTo(&probe))
                    sliders.back().push_back(onScreen(s, at.topLeft()));
        }
        thumbWidth = int(probe.sbParam[0]->thumbRect().width());
    });
    // The thumb's middle in a slider: the span of its blue-grey pixels.
    const auto thumbMiddle = [](const QImage &s, const QRect &slider) {
        const QRect r = boundsOf(s, slider, [](QColor c) { return c.blue() - c.red() >= 12; });
        return r.isEmpty() ? -1.0 : r.left() + (r.width() - 1) / 2.0;
    };

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.filter);
        ASSERT_NE(index[i], -1);
        ASSERT_EQ(sliders[i].size(), c.params.size());
        if (i > 0) {
            const int steps = index[i] - index[i - 1];
            QStringList moves{"F4"};
            for (int k = 0; k < std::abs(steps); ++k)
                moves << (steps > 0 ? "Down" : "Up");
            keys(moves << "Return");
        }
        std::vector<double> expected, shown(c.params.size());
        for (size_t p = 0; p < c.params.size(); ++p) {
            const QRect &r = sliders[i][p];
            const double along = double(c.params[p].value - c.params[p].min) / (c.params[p].max - c.params[p].min);
            expected.push_back(r.left() + thumbWidth / 2.0 + along * (r.width() - thumbWidth));
        }
        waitForScreen(QStringLiteral("journey-thumbs-%1.png").arg(c.filter), [&](const QImage &s) {
            bool all = true;
            for (size_t p = 0; p < c.params.size(); ++p) {
                shown[p] = thumbMiddle(s, sliders[i][p]);
                all = all && std::abs(shown[p] - expected[p]) <= 2;
            }
            return all;
        });
        for (size_t p = 0; p < c.params.size(); ++p)
            EXPECT_LE(std::abs(shown[p] - expected[p]), 2.0)
                << "slider " << p << ": thumb at " << shown[p] << ", its value at " << expected[p];
    }
}
