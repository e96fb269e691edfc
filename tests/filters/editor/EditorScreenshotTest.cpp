// The editor with a picture under a real X server, left as a screenshot in
// docs/ for people who would rather look than read.
#include "tests/filters/editor/EditorFixtures.h"
#include "tests/support/XServer.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace editortest;

// A picture worth looking at: sky, sun and hills.
QByteArray landscape()
{
    return makeBmp(360, 240, 24, {}, [](int x, int y) {
        const int dx = x - 260, dy = y - 70;
        if (dx * dx + dy * dy < 900)
            return bgr(255, 220, 60);
        const int hill = 170 + int(25 * std::sin(x / 40.0)) + x / 12;
        if (y > hill)
            return bgr(40 + (x + y) % 30, 120 + y / 4, 50);
        return bgr(90 + y / 3, 150 + y / 4, 235);
    });
}

// Whether a grab shows a block of the sun's colour.
bool showsSun(const QImage &grab)
{
    auto sun = [&](int x, int y) {
        const QColor c = grab.pixelColor(x, y);
        return c.red() > 240 && std::abs(c.green() - 220) < 16 && c.blue() < 80;
    };
    for (int y = 0; y + 4 < grab.height(); y += 4)
        for (int x = 0; x + 4 < grab.width(); x += 4)
            if (sun(x, y) && sun(x + 4, y) && sun(x, y + 4) && sun(x + 4, y + 4))
                return true;
    return false;
}

TEST(EditorScreenshot, MainWindowWithAPicture)
{
    testsupport::XServer x;
    if (!x.ready() || QStandardPaths::findExecutable("import").isEmpty() ||
        QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "needs Xvfb, twm, xwininfo and import";
    Editor e(landscape(), "");
    QProcessEnvironment env = e.folder.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    QProcess filters;
    filters.setProcessEnvironment(env);
    filters.start(testsupport::programPath("Filters"), {});
    ASSERT_TRUE(filters.waitForStarted(10000));

    // The main window's line in the window tree: size, place in its frame,
    // place on the screen (the leader window shares its name). The shot
    // takes the frame too.
    static const QRegularExpression geometry(
        QStringLiteral("\"Filters\": \\(\"Filters\" \"Filters\"\\)\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s+\\+(-?\\d+)\\+(-?\\d+)"));
    QRegularExpressionMatch m;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            m = geometry.match(testsupport::runOnDisplay(x.display(), "xwininfo", {"-root", "-tree"}));
            return m.hasMatch() && m.captured(1).toInt() > 300;
        },
        15000));
    const QString shot = testsupport::shotPath(QStringLiteral("editor-main.png"));
    const int width = m.captured(1).toInt() + m.captured(3).toInt();
    const int height = m.captured(2).toInt() + m.captured(4).toInt();
    QTemporaryDir tmp;
    const QString screen = tmp.filePath(QStringLiteral("screen.png"));
    // Painted: the picture's sun is on the screen.
    QImage whole;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            testsupport::runOnDisplay(x.display(), "import", {"-window", "root", screen});
            whole = QImage(screen);
            return showsSun(whole);
        },
        20000));
    // The framed window is what is not the black screen around it.
    QRect frame;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if ((whole.pixel(x, y) & 0xFFFFFF) != 0)
                frame |= QRect(x, y, 1, 1);
    ASSERT_TRUE(whole.copy(frame).save(shot));
    filters.terminate(); // SIGTERM: the normal close
    EXPECT_TRUE(filters.waitForFinished(10000));
    EXPECT_EQ(filters.exitCode(), 0);
    const QImage img(shot);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), width);
    EXPECT_GE(img.height(), height);
}

} // namespace
