// What arrives while the viewer draws a slow metafile (a second start's
// hand-over, the slide show's next slide) is taken in once the picture has
// loaded: the last picture asked for is the one shown, and the address box
// and the status bar name what the pane shows.
#include "tests/journeys/Journey.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "controls/qrxPicViewer.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>

#include <map>
#include <optional>
#include <string>

namespace {

bool isDark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }

// A picture of one colour: a PNG, or a metafile that takes a while to draw.
struct Slide {
    QString name;
    QColor colour;
    bool slow;
};

// What a grab shows: the slide in the pane, the widths of the texts that
// name it.
struct Seen {
    int slide;
    int address, status;
};

// The slides seen one after the other.
std::string order(const std::vector<Seen> &seen)
{
    std::string text;
    for (size_t i = 0; i < seen.size(); ++i)
        if (i == 0 || seen[i].slide != seen[i - 1].slide)
            text += (text.empty() ? "" : " ") + std::to_string(seen[i].slide);
    return text;
}

} // namespace

class ArrivalJourney : public Journey {
protected:
    QString pics;
    QPoint pane;
    QRect address, status;

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        pics = folder->root() + "/pics";
    }
    // The picture in pics; its path.
    QString picture(const Slide &s) const
    {
        const QString path = pics + "/" + s.name;
        if (!s.slow)
            return colourPicture(path, s.colour);
        const QColor c = s.colour;
        const uint32_t bgr = uint32_t(c.red() | c.green() << 8 | c.blue() << 16);
        EXPECT_TRUE(testsupport::writeFile(path, fixtures::oneColourSlowEmf(bgr)));
        return path;
    }
    // The viewer, started on a picture; where its controls lie. Its window
    // nearly as wide as the screen: the address box and the status bar show
    // the pictures' paths whole, wherever the build puts the journey's
    // folder.
    void start(const QString &first)
    {
        writeStartKeys(first);
        ASSERT_TRUE(startViewer());
        ASSERT_NO_FATAL_FAILURE(findControls());
    }
    void writeStartKeys(const QString &first) const
    {
        writeKeys({{"ass", "1"}, {"atob", first}, {"winstate", "0"}, {"meleft", "0"}, {"metop", "0"},
                   {"mewidth", "18900"}, {"meheight", "12000"}});
    }
    void findControls()
    {
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
        pane = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; });
        address = screenRect([](Form1 &f) -> QWidget * { return f.Xiala; });
        status = screenRect([](Form1 &f) -> QWidget * { return f.StateBar.value(1); });
    }
    // The width of the text a control shows: names of other lengths differ.
    static int textWidth(const QImage &shot, const QRect &r) { return boundsOf(shot, r, isDark).width(); }
    bool shows(const QString &shot, QColor colour, int ms = kPatience)
    {
        return waitForScreen(shot, [&](const QImage &s) { return colourDistance(s.pixelColor(pane), colour) < 30; }, ms);
    }
    // Types a path into the address box and opens it with Enter.
    void openAddress(const QString &path)
    {
        click(address.topLeft() + QPoint(address.width() * 3 / 10, address.height() / 2));
        ASSERT_TRUE(waitForKeyboard(windowId)) << "the viewer never had the keyboard";
        keys({"ctrl+a"});
        type(path);
        keys({"Return"});
    }
    // A second start of the viewer with a picture to hand over, as the quick
    // viewer's "Viewer..." starts it: it ends with status 0.
    void secondStart(const QString &path)
    {
        QProcess second;
        startSecond(second, path);
        ASSERT_NO_FATAL_FAILURE(secondEnded(second));
    }
    void startSecond(QProcess &second, const QString &path)
    {
        writeKeys({{"atob", path}});
        QProcessEnvironment env = folder->environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x->display());
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(testsupport::programPath("Vistrel"), {});
    }
    void secondEnded(QProcess &second)
    {
        ASSERT_TRUE(second.waitForFinished(kPatience))
            << "the second start did not end: " << second.errorString().toStdString();
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
};

// red.png shown; a slow metafile typed into the address box; while it draws
// a second start hands blue.png over. Once the metafile has loaded, blue.png
// is shown, and stays; the address box and the status bar name it as they
// did when the viewer started with it, and "d" steps on from it.
TEST_F(ArrivalJourney, AHandOverWhileAMetafileDrawsIsShownAfterIt)
{
    const QColor magenta(255, 0, 255);
    const QString blue = picture({"blue.png", Qt::blue, false});
    const QString red = picture({"red.png", Qt::red, false});
    const QString slow = picture({"slow-metafile-drawn-in-magenta.emf", magenta, true});
    ASSERT_NO_FATAL_FAILURE(start(blue));
    ASSERT_TRUE(shows("journey-arrival-start.png", Qt::blue));
    const QImage atStart = grab("journey-arrival-start.png");
    const int blueAddress = textWidth(atStart, address), blueStatus = textWidth(atStart, status);

    openAddress(red);
    ASSERT_TRUE(shows("journey-arrival-red.png", Qt::red));
    openAddress(slow);
    ASSERT_NO_FATAL_FAILURE(secondStart(blue));
    EXPECT_FALSE(colourDistance(grab("journey-arrival-handed.png").pixelColor(pane), magenta) < 30)
        << "the metafile was drawn before the hand-over came: the journey needs a slower one";

    ASSERT_TRUE(shows("journey-arrival-blue.png", Qt::blue)) << "the handed picture is not shown";
    // Longer than the metafile takes to draw: nothing puts it back.
    testsupport::waitFor([] { return false; }, 3000);
    const QImage after = grab("journey-arrival-after.png");
    EXPECT_LT(colourDistance(after.pixelColor(pane), Qt::blue), 30) << "the handed picture did not stay";
    EXPECT_NEAR(textWidth(after, address), blueAddress, 3) << "the address box does not name blue.png";
    EXPECT_NEAR(textWidth(after, status), blueStatus, 3) << "the status bar does not name blue.png";

    // To the picture, as a user goes there from the address box.
    click(pane);
    restAt(pane);
    keys({"d"});
    EXPECT_TRUE(shows("journey-arrival-next.png", Qt::red)) << "d did not step on from blue.png";
}

// A slide show over photos and slow metafiles at two seconds a slide: every
// slide is shown, in order, each named by the address box and the status bar
// whenever it is seen. A hand-over while a metafile draws is answered at
// once, and the picture handed over stays shown: the show has ended.
TEST_F(ArrivalJourney, ASlideShowOverSlowMetafilesShowsEverySlideAndEndsOnAHandOver)
{
    // Names of different lengths, so the texts naming them differ in width.
    const std::vector<Slide> slides = {
        {"a.png", Qt::red, false},
        {"bbb.emf", QColor(255, 0, 255), true},
        {"ccccc.png", Qt::green, false},
        {"ddddddd.emf", QColor(0, 255, 255), true},
        {"eeeeeeeee.png", Qt::blue, false},
        {"fffffffffff.emf", QColor(255, 128, 0), true},
        {"ggggggggggggg.png", Qt::yellow, false},
        {"hhhhhhhhhhhhhhh.emf", QColor(128, 0, 255), true},
    };
    for (const Slide &s : slides)
        picture(s);
    const QString other = colourPicture(folder->root() + "/elsewhere/handed-over-picture.png", QColor(128, 128, 128));
    ASSERT_NO_FATAL_FAILURE(start(pics + "/a.png"));
    ASSERT_TRUE(shows("journey-arrival-show-start.png", Qt::red));

    // Faster, three times: two seconds a slide. Tools > Start slide show.
    const QPoint faster = screenPoint([](Form1 &f) { return f.findChild<QWidget *>("Tbmenu_11"); });
    for (int i = 0; i < 3; ++i) {
        click(faster);
        restAt(pane);
    }
    keys({"alt+t", "Return"}); // the first item of the menu opened by its key

    // What each grab shows: the slide in the pane, the widths of the texts.
    std::vector<Seen> seen;
    const auto slideIn = [&](const QImage &shot) -> std::optional<int> {
        for (size_t i = 0; i < slides.size(); ++i)
            if (colourDistance(shot.pixelColor(pane), slides[i].colour) < 30)
                return int(i);
        return std::nullopt;
    };
    // One round and back to the first slide; then a hand-over while the
    // metafile after the blue picture draws.
    QElapsedTimer blueSeen;
    const bool round = testsupport::waitFor(
        [&] {
            const QImage shot = grab("journey-arrival-show.png");
            const std::optional<int> at = slideIn(shot);
            if (!at)
                return false;
            seen.push_back({*at, textWidth(shot, address), textWidth(shot, status)});
            return seen.size() > 1 && *at == 0 && seen[seen.size() - 2].slide != 0;
        },
        120000);
    ASSERT_TRUE(round) << "the show did not come round to the first slide; seen: " << order(seen);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const std::optional<int> at = slideIn(grab("journey-arrival-show-blue.png"));
            if (at == 4 && !blueSeen.isValid())
                blueSeen.start();
            return blueSeen.isValid() && blueSeen.elapsed() > 2500;
        },
        120000));
    EXPECT_EQ(dde::execute("Zq1", "FormDDE", other, Form1::kLinkTimeoutMs), dde::ExecResult::Accepted) << "the hand-over was not answered in time";

    // Every slide in order, each named whenever it is seen.
    std::map<int, std::pair<int, int>> names;
    for (const Seen &s : seen) {
        const auto [it, first] = names.try_emplace(s.slide, s.address, s.status);
        EXPECT_NEAR(s.address, it->second.first, 3) << "the address box names another slide over slide " << s.slide;
        EXPECT_NEAR(s.status, it->second.second, 3) << "the status bar names another slide over slide " << s.slide;
    }
    EXPECT_EQ(order(seen), "0 1 2 3 4 5 6 7 0") << "a slide was skipped or shown out of order";
    for (size_t i = 1; i < slides.size(); ++i)
        EXPECT_NE(names[int(i)].first, names[int(i - 1)].first) << "slides " << i - 1 << " and " << i << " named alike";

    const QColor grey(128, 128, 128);
    ASSERT_TRUE(shows("journey-arrival-show-handed.png", grey)) << "the picture handed over is not shown";
    const QImage handed = grab("journey-arrival-show-handed.png");
    // Longer than two slides take: the show does not go on.
    testsupport::waitFor([] { return false; }, 6000);
    const QImage later = grab("journey-arrival-show-later.png");
    EXPECT_LT(colourDistance(later.pixelColor(pane), grey), 30) << "the show went on over the picture handed over";
    for (const QRect &r : {address, status})
        EXPECT_NEAR(textWidth(later, r), textWidth(handed, r), 3);
    for (const auto &[slide, widths] : names)
        EXPECT_GT(std::abs(textWidth(later, address) - widths.first), 3)
            << "the address box names slide " << slide << " over the picture handed over";
}

// photo2.png shown, its folder in the strip. A second start hands over a
// slow metafile of another folder, which is removed while the picture draws:
// the picture leaves with its folder, the address box and the status bar
// name nothing, and the strip and "d" go on in the nearest folder that
// stands, as after the removal of a folder whose picture is shown.
TEST_F(ArrivalJourney, AHandedOverPictureWhoseFolderGoesWhileItDrawsLeavesWithIt)
{
    picture({"top.png", Qt::yellow, false});
    const QString photo2 = colourPicture(pics + "/photos/photo2.png", Qt::red);
    const QString gone = pics + "/gone";
    ASSERT_TRUE(QDir().mkpath(gone));
    ASSERT_TRUE(testsupport::writeFile(gone + "/g_blue.emf", fixtures::oneColourSlowEmf(0x00FF0000)));
    // The browse panes shown: the strip below the picture.
    writeKeys({{"ObcBrowse", "1"}, {"folderleft", "3600"}, {"bottom", "5700"}});
    ASSERT_NO_FATAL_FAILURE(start(photo2));
    const QRect strip = screenRect([](Form1 &f) -> QWidget * { return f.ThumBottom.widget(); });
    ASSERT_TRUE(shows("journey-arrival-gone-start.png", Qt::red));
    const int photo2Address = textWidth(grab("journey-arrival-gone-start.png"), address);

    QProcess second;
    startSecond(second, gone + "/g_blue.emf");
    // The address box names the picture handed over once its draw lets the
    // window paint: the file has been read.
    ASSERT_TRUE(waitForScreen("journey-arrival-gone-drawing.png", [&](const QImage &s) {
        return std::abs(textWidth(s, address) - photo2Address) > 3;
    })) << "the hand-over was not carried out";
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_FALSE(colourDistance(grab("journey-arrival-gone-removed.png").pixelColor(pane), Qt::blue) < 30)
        << "the metafile was drawn before its folder was removed: the journey needs a slower one";
    ASSERT_NO_FATAL_FAILURE(secondEnded(second));

    const auto neither = [&](const QImage &s) {
        const QColor c = s.pixelColor(pane);
        return colourDistance(c, Qt::blue) > 60 && colourDistance(c, Qt::red) > 60;
    };
    EXPECT_TRUE(waitForScreen("journey-arrival-gone-left.png", neither)) << "the picture did not leave the pane";
    EXPECT_TRUE(waitForScreen("journey-arrival-gone-named.png", [&](const QImage &s) {
        return textWidth(s, address) == 0 && textWidth(s, status) == 0;
    })) << "the address box or the status bar still names a picture";
    EXPECT_TRUE(waitForScreen("journey-arrival-gone-strip.png", [&](const QImage &s) {
        return !find(s, strip, [](QColor c) { return colourDistance(c, Qt::yellow) < 30; }).isNull();
    })) << "the strip does not show the folder above the removed one";

    click(pane);
    restAt(pane);
    keys({"d"});
    EXPECT_TRUE(shows("journey-arrival-gone-next.png", Qt::yellow)) << "d did not step on in the folder above";
}

// The viewer started on a slow metafile (the browse panes shown) whose
// folder is removed while the start draws it: the picture leaves with its
// folder, the address box and the status bar name nothing, and the strip
// and "d" go on in the nearest folder that stands.
TEST_F(ArrivalJourney, AStartPictureWhoseFolderGoesWhileItDrawsLeavesWithIt)
{
    const QString gone = pics + "/gone", sub = gone + "/sub";
    colourPicture(gone + "/left.png", Qt::yellow);
    ASSERT_TRUE(QDir().mkpath(sub));
    ASSERT_TRUE(testsupport::writeFile(sub + "/g_blue.emf", fixtures::oneColourSlowEmf(0x00FF0000)));
    writeKeys({{"ObcBrowse", "1"}, {"folderleft", "3600"}, {"bottom", "5700"}});
    writeStartKeys(sub + "/g_blue.emf");
    recordStartKeys();

    // The viewer's debug log tells when the draw begins and ends.
    QByteArray log;
    const QObject reading; // goes before log
    QProcessEnvironment env = folder->environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x->display());
    env.insert("QT_LOGGING_RULES", "vistrel.platform.debug=true");
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QObject::connect(&viewer, &QProcess::readyReadStandardError, &reading,
                     [&] { log += viewer.readAllStandardError(); });
    viewer.start(testsupport::programPath("Vistrel"), {});
    ASSERT_TRUE(testsupport::waitFor([&] { return log.contains("metafile: drawing"); }, kPatience))
        << "the start did not draw the metafile";
    ASSERT_TRUE(QDir(sub).removeRecursively());
    log += viewer.readAllStandardError();
    ASSERT_FALSE(log.contains("metafile: drawn")) << "the metafile was drawn before its folder was removed";

    windowId = waitForWindow("Vistrel 1.0");
    ASSERT_FALSE(windowId.isEmpty());
    ASSERT_TRUE(waitForPlacement());
    ASSERT_NO_FATAL_FAILURE(findControls());
    const QRect strip = screenRect([](Form1 &f) -> QWidget * { return f.ThumBottom.widget(); });
    ASSERT_TRUE(testsupport::waitFor([&] { return log.contains("metafile: drawn"); }, kPatience));

    // Once the strip shows the folder the tree started in, nothing the start
    // does later puts the picture back.
    EXPECT_TRUE(waitForScreen("journey-arrival-start-gone-strip.png", [&](const QImage &s) {
        return !find(s, strip, [](QColor c) { return colourDistance(c, Qt::yellow) < 30; }).isNull();
    })) << "the strip does not show the folder above the removed one";
    EXPECT_TRUE(waitForScreen("journey-arrival-start-gone-left.png", [&](const QImage &s) {
        const QColor c = s.pixelColor(pane);
        return colourDistance(c, Qt::blue) > 60 && colourDistance(c, Qt::yellow) > 60;
    })) << "the picture did not leave the pane";
    EXPECT_TRUE(waitForScreen("journey-arrival-start-gone-named.png", [&](const QImage &s) {
        return textWidth(s, address) == 0 && textWidth(s, status) == 0;
    })) << "the address box or the status bar still names a picture";

    click(pane);
    restAt(pane);
    keys({"d"});
    EXPECT_TRUE(shows("journey-arrival-start-gone-next.png", Qt::yellow)) << "d did not step on in the folder above";
}
