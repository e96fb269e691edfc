#include "quickview/Form1.h"
#include "quickview/PicturePreload.h"
#include "tests/support/TestSupport.h"
#include "tests/support/LayoutCheck.h"
#include "platform/dde/Dde.h"
#include "platform/media/FlashPlayer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxPicViewer.h"
#include "platform/shell/ShellOpen.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/forms/SystemColors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <atomic>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <memory>
#include <vector>

using tarvo::Form1;

namespace {

// A program folder and a picture folder with a.jpg, b.jpg, c.jpg (2, 3 and
// 4 pixels wide, so the shown one is told by its width) and files of other
// kinds; web pages and programs are recorded instead of opened.
class TarvoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pics = folder.root() + QStringLiteral("/pic folder/");
        QDir().mkpath(pics);
        for (int i = 0; i < 3; ++i) {
            QImage img(2 + i, 2, QImage::Format_RGB32);
            img.fill(Qt::red);
            ASSERT_TRUE(img.save(pics + QChar(u'a' + i) + QStringLiteral(".jpg")));
        }
        for (const char *name : {"d.html", "e.vob", "f.mpeg", "notes.txt", "G.JPG"})
            touch(pics + QLatin1String(name));
        shell::setOpener([this](const QUrl &u) {
            opened << u.toLocalFile();
            return true;
        });
        Form1::programStarter() = [this](const QString &p) {
            started << p;
            return true;
        };
    }
    void TearDown() override
    {
        form.reset();
        shell::setOpener(nullptr);
        Form1::programStarter() = nullptr;
    }
    static void touch(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }
    Form1 &load(const QString &path)
    {
        form = std::make_unique<Form1>();
        EXPECT_TRUE(form->Form_Load(path));
        return *form;
    }
    int shownWidth() const { return form->qrxPicViewer1->PictureWidth(); }

    testsupport::ProgramFolder folder;
    QString pics;
    QStringList opened, started;
    std::unique_ptr<Form1> form;
};

} // namespace

TEST_F(TarvoTest, StartWithoutAFileShowsAnEmptyWindow)
{
    Form1 &f = load(QString());
    EXPECT_FALSE(f.qrxPicViewer1->PictureExists());
    EXPECT_TRUE(f.folderList().isEmpty());
    f.nextPic();
    EXPECT_EQ(f.position(), 0);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(TarvoTest, StartShowsTheFileAndListsItsFolder)
{
    Form1 &f = load(pics + "b.jpg");
    EXPECT_EQ(shownWidth(), 3);
    EXPECT_EQ(f.Text1->text(), pics + "b.jpg");
    EXPECT_EQ(f.fileName(), QStringLiteral("b.jpg"));
    EXPECT_EQ(f.folder(), pics);
    EXPECT_EQ(f.folderList(),
              (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.html", "e.vob", "f.mpeg", "G.JPG"}));
    EXPECT_EQ(f.position(), 0);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(TarvoTest, SteppingStaysInsideTheList)
{
    Form1 &f = load(pics + "b.jpg");
    f.prevPic(); // nothing before the first step
    EXPECT_EQ(f.position(), 0);
    EXPECT_EQ(shownWidth(), 3);

    f.PageButton_Click(0);
    EXPECT_EQ(shownWidth(), 2); // the first step shows the folder's first file
    f.nextPic();
    f.nextPic();
    EXPECT_EQ(shownWidth(), 4);
    EXPECT_EQ(f.Text1->text(), pics + "c.jpg");
    for (int i = 0; i < 10; ++i)
        f.nextPic();
    EXPECT_EQ(f.position(), f.folderList().size());
    f.prevPic();
    EXPECT_EQ(f.position(), f.folderList().size() - 1);
    for (int i = 0; i < 10; ++i)
        f.PageButton_Click(1);
    EXPECT_EQ(f.position(), 1);
    EXPECT_EQ(shownWidth(), 2);
}

TEST_F(TarvoTest, WheelAwayStepsForwardTowardsStepsBack)
{
    Form1 &f = load(pics + "b.jpg");
    auto wheel = [&f](int dy) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f, &e);
    };
    wheel(120);
    wheel(120);
    EXPECT_EQ(f.position(), 2);
    wheel(-120);
    EXPECT_EQ(f.position(), 1);
    wheel(0);
    EXPECT_EQ(f.position(), 1);
}

TEST_F(TarvoTest, MediaAndWebFilesGoToThePlayerAndTheBrowser)
{
    Form1 &f = load(pics + "f.mpeg");
    EXPECT_TRUE(f.MediaPlayer1->isVisible());
    EXPECT_FALSE(f.qrxPicViewer1->isVisible());
    EXPECT_EQ(f.MediaPlayer1->FileName(), pics + "f.mpeg");

    f.loadPic(pics + "e.vob");
    EXPECT_EQ(f.MediaPlayer1->FileName(), pics + "e.vob");
    f.loadPic(pics + "d.html");
    EXPECT_EQ(opened, QStringList{pics + "d.html"});

    // A Flash movie is not played: its panel says so, in the player's place.
    touch(pics + "h.swf");
    f.loadPic(pics + "h.swf");
    EXPECT_FALSE(f.MediaPlayer1->isVisible());
    ASSERT_TRUE(f.ShockwaveFlash1->isVisible());
    const QLabel *caption = f.ShockwaveFlash1->findChild<QLabel *>();
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->text().contains("h.swf")) << caption->text().toStdString();
    EXPECT_TRUE(caption->text().contains("cannot be played")) << caption->text().toStdString();

    f.loadPic(pics + "a.jpg");
    EXPECT_FALSE(f.MediaPlayer1->isVisible());
    EXPECT_FALSE(f.ShockwaveFlash1->isVisible());
    EXPECT_TRUE(f.qrxPicViewer1->isVisible());
    EXPECT_EQ(shownWidth(), 2);
}

// A file that cannot be read after a picture: the picture goes, the window
// says so, and "Viewer" hands nothing over until a file shows again.
TEST_F(TarvoTest, UnreadableFileClearsThePictureAndSaysSo)
{
    folder.write("temp.bmp", "the editor's picture");
    for (const QString name : {"G.JPG", "missing.png"}) { // empty; not there
        SCOPED_TRACE(name.toStdString());
        Form1 &f = load(pics + "b.jpg");
        EXPECT_TRUE(f.qrxPicViewer1->isVisible());
        EXPECT_FALSE(f.lblUnreadable->isVisible());

        f.loadPic(pics + name);
        EXPECT_FALSE(f.qrxPicViewer1->isVisible());
        EXPECT_TRUE(f.lblUnreadable->isVisible());
        EXPECT_EQ(f.lblUnreadable->text(), "Unexpected error loading image:\n" + pics + name);
        EXPECT_TRUE(f.shownFile().isEmpty());
        EXPECT_FALSE(f.PageButton[3]->isEnabled());
        EXPECT_FALSE(f.Opt[0]->isEnabled());
        f.Text1->setText(pics + name);
        f.PageButton_Click(3);
        f.Opt_Click(0);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(config::isMissing(config::ReadConfigValue(config::kSection, config::keys::atob)));

        // The next picture takes the words away.
        f.nextPic();
        EXPECT_EQ(shownWidth(), 2);
        EXPECT_TRUE(f.qrxPicViewer1->isVisible());
        EXPECT_FALSE(f.lblUnreadable->isVisible());
        EXPECT_TRUE(f.PageButton[3]->isEnabled());
        EXPECT_TRUE(f.Opt[0]->isEnabled());
        EXPECT_EQ(folder.read("temp.bmp"), QByteArray("the editor's picture"));
    }
}

TEST_F(TarvoTest, PathWithSpacesAndQuotesOpens)
{
    const QString odd = pics + "it's \"quoted\" & spaced.jpg";
    ASSERT_TRUE(QFile::copy(pics + "c.jpg", odd));
    Form1 &f = load(odd);
    EXPECT_EQ(shownWidth(), 4);
    EXPECT_EQ(f.fileName(), QStringLiteral("it's \"quoted\" & spaced.jpg"));
}

TEST_F(TarvoTest, ViewerCommandHandsThePathOver)
{
    Form1 &f = load(pics + "b.jpg");
    f.nextPic();
    f.Opt_Click(0);
    EXPECT_EQ(config::ReadConfigValue(config::kSection, config::keys::atob), pics + "a.jpg");
    EXPECT_EQ(started, QStringList{paths::executableFolder() + "/Vistrel"});
    // Without a notification area the window stays reachable, minimized.
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isMinimized());

    f.showNormal();
    f.PageButton_Click(2); // "Close"
    EXPECT_TRUE(f.isMinimized());
}

// The window made as small as it goes keeps the state label, the path box,
// the fit switch and the four page buttons whole, side by side in the strip.
TEST_F(TarvoTest, SmallestWindowKeepsTheStripWhole)
{
    Form1 &f = load(pics + "b.jpg");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(f.size(), f.minimumSize());
    EXPECT_GT(f.width(), 100);
    const auto paneInside = [&f](const QWidget &w) { return w.parentWidget() == f.qrxPicViewer1; };
    EXPECT_EQ(testsupport::layoutFaults(f, paneInside).join(u"\n").toStdString(), "");
    EXPECT_GE(f.Text1->width(), f.Text1->fontMetrics().horizontalAdvance(QStringLiteral("/home/")));
    f.grab().save(testsupport::shotPath(QStringLiteral("tarvo-smallest.png")));
}

// The page labels are buttons that sink while pressed. Whatever the order
// of presses, releases and double clicks, the caption is back in its place
// after every release, so the next click still lands on it; every release
// of the left button over the label is a click (a double click steps
// twice).
TEST_F(TarvoTest, PageLabelsSinkWhilePressedAndComeBackOnEveryRelease)
{
    enum Kind { Press, Release, DoubleClick };
    struct Event {
        Kind kind;
        Qt::MouseButton button = Qt::LeftButton;
        bool over = true; // else released away from the label
    };
    const Event press{Press}, release{Release}, dbl{DoubleClick};
    const struct Case {
        const char *name;
        std::vector<Event> events;
        int steps;
    } cases[] = {
        {"click", {press, release}, 1},
        {"double click", {press, release, dbl, release}, 2},
        {"three double clicks",
         {press, release, dbl, release, press, release, dbl, release, press, release, dbl, release},
         6},
        {"double click, then a click", {press, release, dbl, release, press, release}, 3},
        {"release away from the label", {press, {Release, Qt::LeftButton, false}}, 0},
        {"right button", {{Press, Qt::RightButton}, {Release, Qt::RightButton}}, 0},
        {"two buttons down, two releases", {press, {Press, Qt::RightButton}, {Release, Qt::RightButton}, release}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form1 &f = load(pics + "b.jpg");
        QLabel *next = f.PageButton[0];
        const int top = next->y();
        for (size_t k = 0; k < c.events.size(); ++k) {
            const Event &e = c.events[k];
            const QPoint at = e.over ? QPoint(5, 5) : QPoint(5, next->height() + 40);
            const QEvent::Type type = e.kind == Press         ? QEvent::MouseButtonPress
                                      : e.kind == DoubleClick ? QEvent::MouseButtonDblClick
                                                              : QEvent::MouseButtonRelease;
            QMouseEvent me(type, at, next->mapToGlobal(at), e.button, e.kind == Release ? Qt::NoButton : e.button,
                           Qt::NoModifier);
            QApplication::sendEvent(next, &me);
            if (e.kind == Release)
                EXPECT_EQ(next->y(), top) << "after event " << k;
            else
                EXPECT_GT(next->y(), top) << "after event " << k;
        }
        EXPECT_EQ(f.position(), c.steps);
    }
}

// A PNG's transparent and half-transparent parts show over the pane's own
// colour, the colour around the picture, not over black.
TEST_F(TarvoTest, TransparentPartsShowOverThePanesColour)
{
    for (const int alpha : {0, 128, 255}) {
        SCOPED_TRACE(alpha);
        const QString path = folder.root() + QStringLiteral("/alpha/blue.png");
        QDir().mkpath(folder.root() + QStringLiteral("/alpha"));
        QImage png(40, 30, QImage::Format_ARGB32);
        png.fill(QColor(0, 0, 255, alpha));
        ASSERT_TRUE(png.save(path));
        form.reset();
        Form1 &f = load(path);
        f.resize(640, 480);
        QApplication::processEvents();
        const QColor back = forms::toQColor(f.qrxPicViewer1->BackColor());
        const auto blend = [alpha](int c, int b) { return (c * alpha + b * (255 - alpha) + 127) / 255; };
        const QColor want(blend(0, back.red()), blend(0, back.green()), blend(255, back.blue()));
        const QColor onBlack(0, 0, blend(255, 0));
        // Drawn as on the screen, which keeps no alpha.
        QImage shown(f.qrxPicViewer1->size(), QImage::Format_RGB32);
        f.qrxPicViewer1->render(&shown);
        int matching = 0, background = 0, overBlack = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                const auto near = [&c](QColor w) {
                    return std::abs(c.red() - w.red()) <= 2 && std::abs(c.green() - w.green()) <= 2 &&
                           std::abs(c.blue() - w.blue()) <= 2;
                };
                matching += near(want);
                background += near(back);
                overBlack += near(onBlack);
            }
        EXPECT_GE(matching, 40 * 30);
        if (alpha != 255)
            EXPECT_EQ(overBlack, 0) << "drawn over black";
        EXPECT_GT(background, 0) << "no pane colour around the picture";
    }
}

// The running instance takes a second start's file; the second one ends.
TEST_F(TarvoTest, SecondStartHandsItsFileToTheFirst)
{
    Form1 &f = load(pics + "b.jpg");
    f.nextPic();
    f.showMinimized();
    QProcess second;
    second.setProcessEnvironment(folder.environment());
    second.start(testsupport::programPath("Tarvo"), {pics + "c.jpg"});
    ASSERT_TRUE(testsupport::waitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0);
    // Under load the second start may give up waiting first: the file is
    // shown all the same.
    EXPECT_TRUE(testsupport::waitFor([&] { return f.Text1->text() == pics + "c.jpg"; }, 20000));
    EXPECT_EQ(shownWidth(), 4);
    EXPECT_EQ(f.position(), 1); // kept
    EXPECT_FALSE(f.isMinimized());
}

// A source that closes without taking the command leaves the start to show
// the file itself; one that has the command but does not answer in time
// (busy) carries it out later, and the start ends.
TEST_F(TarvoTest, HandOverThatIsRefusedOpensTheFileItself)
{
    struct Case {
        const char *what;
        bool refuse;
    } cases[] = {{"refused", true}, {"no answer in time", false}};
    for (const Case &c : cases) {
        // A socket at the name served from another thread: connections are
        // taken and closed at once, or left waiting.
        const QString name = dde::serverName(QStringLiteral("Zq2"), QStringLiteral("pDDE"));
        QLocalServer::removeServer(name);
        const QByteArray path = QFile::encodeName(name);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ASSERT_LT(static_cast<size_t>(path.size()), sizeof addr.sun_path);
        memcpy(addr.sun_path, path.constData(), path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(fd, 16), 0);
        std::atomic<bool> stop{false};
        std::thread closer([&] {
            while (c.refuse && !stop) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    const int conn = ::accept(fd, nullptr, nullptr);
                    if (conn >= 0)
                        ::close(conn);
                }
            }
        });
        form = std::make_unique<Form1>();
        EXPECT_EQ(form->Form_Load(pics + "c.jpg"), c.refuse) << c.what;
        if (c.refuse) {
            EXPECT_EQ(shownWidth(), 4) << c.what;
            EXPECT_TRUE(form->isVisible()) << c.what;
        }
        stop = true;
        closer.join();
        form.reset();
        ::close(fd);
        QFile::remove(name);
    }
}

// ---- the real program --------------------------------------------------------

// The picture decoded while the window is made serves its own file once; a
// step back to that file, or a start with another file, decodes afresh.
TEST_F(TarvoTest, PictureDecodedAheadServesItsOwnFileOnce)
{
    tarvo::PicturePreload ahead(pics + "c.jpg");
    form = std::make_unique<Form1>();
    form->setPreload(&ahead);
    ASSERT_TRUE(form->Form_Load(pics + "c.jpg"));
    EXPECT_EQ(shownWidth(), 4);
    EXPECT_FALSE(ahead.take(pics + "c.jpg").has_value());
    form->loadPic(pics + "a.jpg");
    form->loadPic(pics + "c.jpg");
    EXPECT_EQ(shownWidth(), 4);

    tarvo::PicturePreload other(pics + "a.jpg");
    form = std::make_unique<Form1>();
    form->setPreload(&other);
    ASSERT_TRUE(form->Form_Load(pics + "b.jpg"));
    EXPECT_EQ(shownWidth(), 3);
    const std::optional<gdi::StdPicture> unused = other.take(pics + "a.jpg");
    ASSERT_TRUE(unused.has_value());
    EXPECT_EQ(unused->width(), 2);
}

// A window painted while its picture is still being decoded: the decode
// here ends only once the window has been painted, or after five seconds.
TEST_F(TarvoTest, WindowShowsWhileItsPictureIsStillBeingDecoded)
{
    std::promise<void> painted;
    std::shared_future<void> seen = painted.get_future().share();
    tarvo::PicturePreload ahead(pics + "c.jpg", [seen, path = pics + "c.jpg"] {
        seen.wait_for(std::chrono::seconds(5));
        return codecs::loadBitmapPicture(path);
    });
    form = std::make_unique<Form1>();
    bool paintedWhileDecoding = false;
    struct Watch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } watch;
    bool signalled = false;
    watch.onPaint = [&] {
        if (signalled)
            return;
        signalled = true;
        paintedWhileDecoding = ahead.busyWith(pics + "c.jpg");
        painted.set_value();
    };
    form->installEventFilter(&watch);
    form->setPreload(&ahead);
    ASSERT_TRUE(form->Form_Load(pics + "c.jpg"));
    EXPECT_TRUE(paintedWhileDecoding);
    EXPECT_EQ(shownWidth(), 4);
    EXPECT_EQ(form->Text1->text(), pics + "c.jpg");
    form->removeEventFilter(&watch);
}

TEST_F(TarvoTest, ProcessSecondStartEndsAndSigtermClosesCleanly)
{
    testsupport::RunningProgram first(folder, QStringLiteral("Tarvo"), {pics + "b.jpg"});
    ASSERT_TRUE(first.waitStarted());
    ASSERT_TRUE(testsupport::waitFor(
        [] { return dde::isRunning(QStringLiteral("Zq2"), QStringLiteral("pDDE"), 200); }, 10000));
    EXPECT_EQ(testsupport::runProgram(folder, QStringLiteral("Tarvo"), {pics + "c.jpg"}), 0);
    EXPECT_EQ(first.process().state(), QProcess::Running);
    EXPECT_EQ(first.terminate(), 0);
    EXPECT_FALSE(dde::isRunning(QStringLiteral("Zq2"), QStringLiteral("pDDE"), 200));
}

TEST_F(TarvoTest, CommandLineIsOnePath)
{
    const QString spaced = pics + "b.jpg";
    const struct { QStringList args; QString want; } cases[] = {
        {{spaced}, spaced},                                  // passed whole
        {spaced.split(u' '), spaced},                        // split by a shell
        {{u'"' + spaced + u'"'}, spaced},                    // quoted, and no such file with the quotes
        {{QStringLiteral("/\"x\"")}, QStringLiteral("/\"x\"")}, // quotes kept when nothing is there
        {{QStringLiteral("b.jpg")}, pics + "b.jpg"},         // relative to the folder it starts in
        {{}, QString()},
    };
    QDir::setCurrent(pics);
    for (const auto &c : cases)
        EXPECT_EQ(Form1::CommandLine(c.args), c.want) << c.args.join(u'|').toStdString();
}
