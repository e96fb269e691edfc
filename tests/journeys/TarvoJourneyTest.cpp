// The quick viewer opened on a file, stepped to the next one, and handing it
// to the viewer, or stepping onto a file it cannot read, through the mouse of
// a real X server.
#include "tests/journeys/Journey.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "quickview/Form1.h"
#include "controls/qrxPicViewer.h"

#include <QDir>
#include <QLabel>

class TarvoJourney : public Journey {
protected:
    QString tarvoId;

    // Where a control of the quick viewer's window lies on the screen: the
    // same window laid out in this process at the real window's size.
    QRect tarvoRect(const std::function<QWidget *(tarvo::Form1 &)> &pick)
    {
        const QRect client = clientGeometry(tarvoId);
        tarvo::Form1 probe;
        probe.show();
        probe.resize(client.size());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QWidget *w = pick(probe);
        return {client.topLeft() + w->mapTo(&probe, QPoint(0, 0)), w->size()};
    }
    QPoint pageButton(int index)
    {
        return tarvoRect([index](tarvo::Form1 &f) -> QWidget * { return f.PageButton[index]; }).center();
    }
    static bool isDark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
    bool shows(const QPoint &at, const QString &shot, const std::function<bool(QColor)> &colour)
    {
        return waitForScreen(shot, [&](const QImage &s) { return colour(s.pixelColor(at)); });
    }

    // What the first start tells on its debug log: when a draw begins and
    // ends.
    QByteArray log;
    const QObject reading; // goes before log
    QProcessEnvironment onDisplay() const
    {
        QProcessEnvironment env = folder->environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x->display());
        return env;
    }
    // Starts Tarvo on path with its debug log read into log; true once its
    // first draw has begun.
    bool startDrawing(const QString &path)
    {
        QProcessEnvironment logged = onDisplay();
        logged.insert("QT_LOGGING_RULES", "vistrel.platform.debug=true");
        other.setProcessEnvironment(logged);
        other.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QObject::connect(&other, &QProcess::readyReadStandardError, &reading,
                         [&] { log += other.readAllStandardError(); });
        other.start(testsupport::programPath("Tarvo"), {path});
        return testsupport::waitFor([&] { return log.contains("metafile: drawing"); }, kPatience);
    }
    // A second start handing path over: it ends at once, with status 0.
    void handOver(const QString &path) const
    {
        QProcess second;
        second.setProcessEnvironment(onDisplay());
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(testsupport::programPath("Tarvo"), {path});
        ASSERT_TRUE(testsupport::waitFor([&] { return second.state() == QProcess::NotRunning; }, kPatience));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    // Once the window is up, the middle of its picture pane.
    QPoint paneMiddle()
    {
        tarvoId = waitForWindow("Tarvo");
        EXPECT_FALSE(tarvoId.isEmpty());
        EXPECT_TRUE(testsupport::waitFor([&] { return clientGeometry(tarvoId).width() > 0; }, kPatience));
        return tarvoRect([](tarvo::Form1 &f) -> QWidget * { return f.qrxPicViewer1; }).center();
    }
};

// Tarvo FILE shows the file; Next steps through the folder from its position,
// which starts before the first file; the Viewer button hands the shown path
// to the viewer, which opens it.
TEST_F(TarvoJourney, OpenAFileStepToTheNextAndHandItToTheViewer)
{
    const QString pics = folder->root() + "/pics/";
    QDir().mkpath(pics);
    const QString first = colourPicture(pics + "a.jpg", Qt::green);
    const QString second = colourPicture(pics + "b.jpg", Qt::red);
    writeKeys({{"ass", "1"}});
    ASSERT_TRUE(startProgram(other, "Tarvo", {second}, "Tarvo"));
    tarvoId = waitForWindow("Tarvo");
    ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry(tarvoId).width() > 0; }, kPatience));
    const QPoint middle = tarvoRect([](tarvo::Form1 &f) -> QWidget * { return f.qrxPicViewer1; }).center();
    const QPoint next = pageButton(0), toViewer = pageButton(3);
    ASSERT_TRUE(shows(middle, "journey-tarvo.png", isRed));

    click(next);
    ASSERT_TRUE(shows(middle, "journey-tarvo-next.png", isGreen));

    click(toViewer);
    ASSERT_TRUE(attachViewer()) << "no viewer came";
    EXPECT_EQ(key("atob"), first);
    const QPoint pane = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; });
    EXPECT_TRUE(shows(pane, "journey-tarvo-viewer.png", isGreen));
}

// a.jpg is red, b.jpg holds no picture. Stepping onto b.jpg takes the red
// picture away and writes the viewer's words for an unreadable picture in
// its place; "Viewer" then hands nothing over; stepping back shows a.jpg.
TEST_F(TarvoJourney, StepOntoAFileThatCannotBeRead)
{
    const QString pics = folder->root() + "/pics/";
    QDir().mkpath(pics);
    colourPicture(pics + "a.jpg", Qt::red);
    ASSERT_TRUE(testsupport::writeFile(pics + "b.jpg", "not a picture"));
    writeKeys({{"ass", "1"}});
    ASSERT_TRUE(startProgram(other, "Tarvo", {pics + "a.jpg"}, "Tarvo"));
    tarvoId = waitForWindow("Tarvo");
    ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry(tarvoId).width() > 0; }, kPatience));
    const QRect pane = tarvoRect([](tarvo::Form1 &f) -> QWidget * { return f.qrxPicViewer1; });
    const QPoint next = pageButton(0), prev = pageButton(1), toViewer = pageButton(3);
    ASSERT_TRUE(waitForScreen("journey-tarvo-unreadable-start.png",
                              [&](const QImage &s) { return isRed(s.pixelColor(pane.center())); }));

    click(next); // a.jpg, the first of the folder
    // Off the button and back: a pointer already there would not move.
    moveTo(pane.center());
    click(next); // b.jpg
    QImage seen;
    const bool said = waitForScreen("journey-tarvo-unreadable.png", [&](const QImage &s) {
        seen = s;
        return find(s, pane, isRed).isNull() && !boundsOf(s, pane, isDark).isEmpty();
    });
    ASSERT_TRUE(said) << "red left at " << find(seen, pane, isRed).x() << "," << find(seen, pane, isRed).y()
                      << "; text within " << boundsOf(seen, pane, isDark).width() << "x"
                      << boundsOf(seen, pane, isDark).height();
    // Two lines of text about the middle of the pane.
    const QRect text = boundsOf(seen, pane, isDark);
    EXPECT_LT(std::abs(text.center().y() - pane.center().y()), 40) << text.center().y() << " " << pane.center().y();
    EXPECT_GT(text.height(), 15);
    EXPECT_GT(text.width(), 150);

    // "Viewer", then "<< Prev": once a.jpg is back, the first click has
    // been taken too, and it handed nothing over (a hand-over hides the
    // window).
    click(toViewer);
    click(prev);
    EXPECT_TRUE(waitForScreen("journey-tarvo-unreadable-back.png", [&](const QImage &s) {
        return isRed(s.pixelColor(pane.center())) && boundsOf(s, pane, isDark).isEmpty();
    }));
    EXPECT_EQ(key("atob"), "ERROR");
    EXPECT_TRUE(tool("xdotool", {"search", "--onlyvisible", "--name", "^Vistrel 1.0$"}).trimmed().isEmpty())
        << "the viewer came for a file that could not be read";
}

// Quick double clicks on "Next >>" (a press, a release, a double click and
// a release each) step two files each; the single clicks after them step
// one file each, and the caption is where it was at the start.
TEST_F(TarvoJourney, QuickDoubleClicksLeaveNextWhereItWas)
{
    constexpr int doubles = 12, singles = 3, files = 2 * doubles + singles + 1;
    const QString pics = folder->root() + "/many/";
    const auto colourOf = [](int i) { return QColor::fromHsv(i * 359 / files, 255, 230); };
    for (int i = 0; i < files; ++i)
        colourPicture(pics + QStringLiteral("f%1.png").arg(i, 2, 10, QChar(u'0')), colourOf(i), {800, 600});
    writeKeys({{"ass", "1"}});
    ASSERT_TRUE(startProgram(other, "Tarvo", {pics + "f00.png"}, "Tarvo"));
    tarvoId = waitForWindow("Tarvo");
    ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry(tarvoId).width() > 0; }, kPatience));
    const QPoint middle = tarvoRect([](tarvo::Form1 &f) -> QWidget * { return f.qrxPicViewer1; }).center();
    const QRect next = tarvoRect([](tarvo::Form1 &f) -> QWidget * { return f.PageButton[0]; });
    // The pane shows file i (stepping starts before the first file).
    const auto showsFile = [&](int i, const QString &shot) {
        return shows(middle, shot, [&](QColor c) {
            const QColor want = colourOf(i);
            return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                       std::abs(c.blue() - want.blue()) < 6;
        });
    };
    ASSERT_TRUE(showsFile(0, "journey-tarvo-double-start.png"));
    // The label and the strip around it: a caption moved up or down shows.
    const auto captionOn = [&next](const QImage &shot) {
        return shot.copy(next.adjusted(0, -7, 0, 12)).convertToFormat(QImage::Format_RGB32);
    };
    const QImage caption = captionOn(grab("journey-tarvo-double-start.png"));

    for (int i = 0; i < doubles; ++i)
        click(next.center(), 2);
    ASSERT_TRUE(showsFile(2 * doubles - 1, "journey-tarvo-doubled.png")) << "not every click stepped";
    for (int i = 1; i <= singles; ++i) {
        click(next.center());
        ASSERT_TRUE(showsFile(2 * doubles - 1 + i, QStringLiteral("journey-tarvo-single-%1.png").arg(i)))
            << "click " << i << " after the double clicks did not step one file";
    }
    EXPECT_EQ(captionOn(grab("journey-tarvo-double-end.png")), caption) << "the caption moved";
}

// Tarvo started on a metafile that takes a while to draw, and a second start
// "Tarvo blue.png" while it draws: the second start ends at once, and once
// the metafile is drawn blue.png is shown, its path in the strip (the Viewer
// button hands that path on).
TEST_F(TarvoJourney, AHandOverDuringTheStartsDrawIsShownAfterIt)
{
    const QString pics = folder->root() + "/pics/";
    ASSERT_TRUE(testsupport::writeFile(pics + "slow.emf", fixtures::oneColourSlowEmf(0x000000)));
    const QString blue = colourPicture(pics + "blue.png", Qt::blue);
    writeKeys({{"ass", "1"}});
    ASSERT_TRUE(startDrawing(pics + "slow.emf")) << log.data();
    ASSERT_NO_FATAL_FAILURE(handOver(blue));
    ASSERT_FALSE(log.contains("metafile: drawn")) << "the metafile was drawn before the hand-over came";

    // After the draw: the handed picture shown, its path in the strip.
    ASSERT_TRUE(testsupport::waitFor([&] { return log.contains("metafile: drawn"); }, kPatience)) << log.data();
    const QPoint middle = paneMiddle();
    ASSERT_TRUE(shows(middle, "journey-tarvo-handover-during-start.png", isBlue));
    click(pageButton(3));
    ASSERT_TRUE(attachViewer()) << "no viewer came";
    EXPECT_EQ(key("atob"), blue);
}

// Tarvo started on a red metafile that takes a while to draw; while it
// draws, three hand-overs come one after the other, as second starts send
// them: blue, cyan and green metafiles of the same kind. Each is answered
// at once; after the red one only the green one is drawn, and shown, its
// path in the strip (the Viewer button hands that path on).
TEST_F(TarvoJourney, OfSeveralHandOversDuringADrawOnlyTheLastIsDrawn)
{
    const QString pics = folder->root() + "/pics/";
    const auto slow = [&](const QString &name, uint32_t bgr) {
        EXPECT_TRUE(testsupport::writeFile(pics + name, fixtures::oneColourSlowEmf(bgr)));
        return pics + name;
    };
    const QString red = slow("g_red.emf", 0x0000FF);
    const QStringList handed = {slow("g_blue.emf", 0xFF0000), slow("g_cyan.emf", 0xFFFF00),
                                slow("g_green.emf", 0x00FF00)};
    writeKeys({{"ass", "1"}});
    ASSERT_TRUE(startDrawing(red)) << log.data();
    for (const QString &path : handed)
        EXPECT_EQ(dde::execute("Zq2", "pDDE", path, kPatience), dde::ExecResult::Accepted) << path.toStdString();
    ASSERT_FALSE(log.contains("metafile: drawn")) << "the first metafile was drawn before the hand-overs came";

    const QPoint middle = paneMiddle();
    ASSERT_TRUE(shows(middle, "journey-tarvo-handovers-during-draw.png", isGreen)) << log.data();
    // Green came last: every draw asked for has ended by now.
    EXPECT_EQ(log.count("metafile: drawing"), 2) << log.data();
    EXPECT_EQ(log.count("metafile: drawn"), 2) << log.data();
    click(pageButton(3));
    ASSERT_TRUE(attachViewer()) << "no viewer came";
    EXPECT_EQ(key("atob"), handed.last());
}
