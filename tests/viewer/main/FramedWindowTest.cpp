// The viewer under a real X server with a window manager that frames its
// windows: the stored outer position and size come back unchanged.
#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"
#include "platform/dde/Dde.h"
#include "platform/profile/ConfigFile.h"
#include "platform/profile/ProfileFile.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

QString key(const QString &k)
{
    return config::ReadConfigValue(config::kSection, k);
}

// Process ids of the viewer windows on the screen, the top-most first.
QList<qint64> viewerStacking(const QString &display)
{
    QList<qint64> pids;
    static const QRegularExpression idRe(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QString &line : testsupport::runOnDisplay(display, "xwininfo", {"-root", "-children"}).split('\n')) {
        const auto top = idRe.match(line);
        if (!top.hasMatch())
            continue;
        // A frame of the window manager holds the viewer's own window.
        for (const QString &child : testsupport::runOnDisplay(display, "xwininfo", {"-id", top.captured(1), "-children"}).split('\n')) {
            const auto c = idRe.match(child);
            if (!c.hasMatch() || !child.contains(QStringLiteral("\"Vistrel 1.0\"")))
                continue;
            const QString prop = testsupport::runOnDisplay(display, "xprop", {"-id", c.captured(1), "_NET_WM_PID"});
            const qint64 pid = prop.section('=', 1).trimmed().toLongLong();
            if (pid > 0 && !pids.contains(pid))
                pids << pid;
        }
    }
    return pids;
}

// The place and size of the window manager's frame around the shown window
// named title, as the toolkit counts them (its place inside the frame's
// border, its size across it), once it is framed; a null rectangle before.
QRect framedOuter(const QString &display, const QString &title)
{
    const QString id =
        testsupport::runOnDisplay(display, "xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"})
            .section('\n', 0, 0);
    if (id.isEmpty())
        return {};
    static const QRegularExpression parentRe(QStringLiteral("Parent window id: (0x[0-9a-f]+)"));
    static const QRegularExpression rootRe(QStringLiteral("Root window id: (0x[0-9a-f]+)"));
    const QString tree = testsupport::runOnDisplay(display, "xwininfo", {"-id", id, "-tree"});
    const QString parent = parentRe.match(tree).captured(1), root = rootRe.match(tree).captured(1);
    if (parent.isEmpty() || parent == root)
        return {};
    const testsupport::WindowInfo frame = testsupport::windowInfo(display, parent);
    return {frame.rect.topLeft(), frame.rect.size() + QSize(2 * frame.border, 2 * frame.border)};
}

// Pixels of a stored twips value (15 to a pixel at the server's 96 dots an
// inch).
int px(const QString &twips)
{
    return twips.toInt() / 15;
}

void writeKeys(const testsupport::ProgramFolder &folder, const QMap<QString, QString> &keys)
{
    for (auto it = keys.begin(); it != keys.end(); ++it)
        EXPECT_TRUE(
            profile::WritePrivateProfileString(config::kSection, it.key(), it.value(), folder.file("config.ini")));
}

} // namespace

TEST(FramedWindow, StoredGeometryComesBackUnchanged)
{
    testsupport::XServer x;
    if (!x.ready() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs Xvfb, twm and xdotool";
    testsupport::ProgramFolder folder;
    // The main window and the pan window, both framed by the window manager.
    const QMap<QString, QString> stored{{"ass", "1"},         {"winstate", "0"},    {"meleft", "1500"},
                                        {"metop", "1500"},    {"mewidth", "9000"},  {"meheight", "7500"},
                                        {"Panview", "0"},     {"panleft", "10500"}, {"panright", "1500"},
                                        {"panwidth", "3000"}, {"panheight", "2250"}};
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_TRUE(config::WriteConfigValue(it.value(), it.key()));
    QProcessEnvironment env = folder.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    for (int run = 0; run < 2; ++run) {
        QProcess viewer;
        viewer.setProcessEnvironment(env);
        viewer.start(testsupport::programPath("Vistrel"), {});
        ASSERT_TRUE(viewer.waitForStarted(10000));
        ASSERT_TRUE(testsupport::waitFor(
            [] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200); }, 20000));
        // Both windows framed where they were stored.
        const QRect main(px(stored["meleft"]), px(stored["metop"]), px(stored["mewidth"]), px(stored["meheight"]));
        const QRect pan(px(stored["panleft"]), px(stored["panright"]), px(stored["panwidth"]), px(stored["panheight"]));
        QRect mainNow, panNow;
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                mainNow = framedOuter(x.display(), "Vistrel 1.0");
                panNow = framedOuter(x.display(), "Assistant Preview");
                return mainNow == main && panNow == pan;
            },
            20000))
            << "run " << run << ": main window at " << mainNow.x() << "," << mainNow.y() << " " << mainNow.width()
            << "x" << mainNow.height() << ", pan window at " << panNow.x() << "," << panNow.y() << " "
            << panNow.width() << "x" << panNow.height();
        ::kill(static_cast<pid_t>(viewer.processId()), SIGTERM);
        ASSERT_TRUE(viewer.waitForFinished(20000));
        for (const char *k : {"meleft", "metop", "mewidth", "meheight", "panleft", "panright", "panwidth", "panheight"})
            EXPECT_EQ(key(k), stored[k]) << k << " after run " << run;
    }
}

// A second start brings the running viewer in front of the window that
// covered it; a window manager that cannot maximize leaves it normal, and the
// viewer stores it so.
TEST(FramedWindow, HandOverRaisesTheRunningViewer)
{
    testsupport::XServer x;
    if (!x.ready() || QStandardPaths::findExecutable("xwininfo").isEmpty() ||
        QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "needs Xvfb, twm, xwininfo and xprop";
    const QMap<QString, QString> window{{"ass", "1"},      {"winstate", "0"},  {"meleft", "1500"},
                                        {"metop", "1500"}, {"mewidth", "9000"}, {"meheight", "7500"}};
    auto start = [&](QProcess &viewer, const testsupport::ProgramFolder &folder) {
        QProcessEnvironment env = folder.environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x.display());
        viewer.setProcessEnvironment(env);
        viewer.start(testsupport::programPath("Vistrel"), {});
    };
    auto up = [] {
        return testsupport::waitFor(
            [] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200); }, 20000);
    };

    testsupport::ProgramFolder a;
    writeKeys(a, window);
    QProcess viewerA;
    start(viewerA, a);
    ASSERT_TRUE(up()) << viewerA.readAllStandardError().toStdString();
    // Another window over it: a viewer of another program folder.
    testsupport::ProgramFolder b;
    writeKeys(b, window);
    QProcess viewerB;
    start(viewerB, b);
    ASSERT_TRUE(up()) << viewerB.readAllStandardError().toStdString();
    ASSERT_TRUE(testsupport::waitFor([&] { return viewerStacking(x.display()).size() == 2; }, 10000));
    ASSERT_EQ(viewerStacking(x.display()).value(0), viewerB.processId());

    // The handed-over picture fills the middle of the viewer's pane.
    QDir().mkpath(a.root() + "/shots");
    QImage red(500, 400, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(a.root() + "/shots/p.jpg"));
    writeKeys(a, {{"atob", a.root() + "/shots/p.jpg"}});
    QProcess second;
    start(second, a);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return viewerStacking(x.display()).value(0) == viewerA.processId(); }, 10000));
    if (!QStandardPaths::findExecutable("import").isEmpty()) {
        // On a grab of the screen the middle of the window (100, 100, 600 x
        // 500 pixels) shows the picture.
        const QString grab = a.root() + "/grab.png";
        auto middle = [&] {
            testsupport::runOnDisplay(x.display(), "import", {"-window", "root", grab});
            return QImage(grab).pixelColor(400, 350);
        };
        testsupport::waitFor([&] { return middle().red() > 200; }, 30000);
        const QColor c = middle();
        EXPECT_GT(c.red(), 200);
        EXPECT_LT(c.green(), 60);
    }

    for (QProcess *v : {&viewerA, &viewerB}) {
        ::kill(static_cast<pid_t>(v->processId()), SIGTERM);
        ASSERT_TRUE(v->waitForFinished(20000));
    }
    // twm knows no maximizing: the window stayed normal and is stored so.
    const QString ini = a.file("config.ini");
    auto stored = [&](const char *k) {
        return profile::GetPrivateProfileString(config::kSection, k, "ERROR", 255, ini);
    };
    EXPECT_EQ(stored("winstate"), "0");
    EXPECT_EQ(stored("mewidth"), "9000");
    EXPECT_EQ(stored("meheight"), "7500");
}
