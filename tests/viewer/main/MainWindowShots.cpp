// Screenshots of the viewer's main window, taken of the real
// program under Xvfb with a window manager.
#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"
#include "platform/profile/ConfigFile.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// The shown windows straight under the root: the window manager's frames,
// and the menus and tips it leaves unframed.
QStringList topWindows(const testsupport::XServer &x)
{
    return testsupport::runOnDisplay(x.display(), "xdotool", {"search", "--onlyvisible", "--maxdepth", "1", "--name", ""})
        .split('\n', Qt::SkipEmptyParts);
}

// Grabs the screen's top-left into out until two grabs in a row are the
// same; the last grab.
QImage settledGrab(const testsupport::XServer &x, const QString &out)
{
    QImage last, now;
    testsupport::waitFor(
        [&] {
            last = now;
            testsupport::runOnDisplay(x.display(), "import", {"-window", "root", "-crop", "1000x760+0+0", "+repage", out});
            now = QImage(out);
            return !now.isNull() && now == last;
        },
        20000);
    return now;
}

// Starts the viewer on the display with a picture, opens a menu with the
// keys given (or rests the pointer at a point, for its tip), grabs the
// screen into the build's shots folder and ends the viewer.
void shoot(const testsupport::XServer &x, const QString &lang, const QString &name,
           const QString &keys = QStringLiteral("alt+f"), const QPoint &pointer = QPoint(500, 400))
{
    testsupport::ProgramFolder folder;
    QDir().mkpath(folder.path() + QStringLiteral("/Lang"));
    QFile::copy(QStringLiteral(VISTREL_SOURCE_DIR "/assets/Lang/cn.leg"), folder.file(QStringLiteral("Lang/cn.leg")));
    // A picture to show: a smooth colour field with a few shapes.
    QImage pic(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixelColor(x, y, QColor(40 + x / 6, 90 + y / 5, 200 - x / 8));
    // A fixed path, so the status bar and the shot are the same every run.
    const QString photos = testsupport::testFolders() + QStringLiteral("/vistrel-docs/photos");
    const QString picture = photos + QStringLiteral("/lake.jpg");
    QDir().mkpath(photos);
    ASSERT_TRUE(pic.save(picture, "JPEG", 90));
    const QMap<QString, QString> settings{{"ass", "1"},           {"winstate", "0"},       {"meleft", "0"},
                                      {"metop", "0"},         {"mewidth", "15000"},    {"meheight", "11000"},
                                      {"lang", lang},         {"Panview", "1"},        {"BestFit", "1"},
                                      {"folderbrowser", "0"}, {"bottombrowser", "0"},  {"folderleft", "3000"},
                                      {"bottom", "8400"},       {"ObcBrowse", "1"}};
    for (auto it = settings.begin(); it != settings.end(); ++it)
        EXPECT_TRUE(config::WriteConfigValue(it.value(), it.key()));
    EXPECT_TRUE(config::WriteConfigValue(picture, QStringLiteral("atob"))); // the start opens it

    QProcessEnvironment env = folder.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.start(testsupport::programPath("Vistrel"), {});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    // The caption gains the language's own words once its file is read.
    ASSERT_TRUE(testsupport::waitFor([&] {
        return !testsupport::runOnDisplay(x.display(), "xdotool", {"search", "--onlyvisible", "--name", "^Vistrel 1[.]0( |$)"})
                    .isEmpty();
    }, 60000)) << name.toStdString() << ": the window did not show";
    const QString out = testsupport::shotPath(name);
    settledGrab(x, out); // painted, the picture in
    const QStringList before = topWindows(x);
    testsupport::runOnDisplay(x.display(), "xdotool", {"mousemove", QString::number(pointer.x()), QString::number(pointer.y())});
    if (!keys.isEmpty())
        testsupport::runOnDisplay(x.display(), "xdotool", {"key", keys});
    // The menu, or the tip, is a window of its own.
    EXPECT_TRUE(testsupport::waitFor([&] {
        const QStringList now = topWindows(x);
        return std::any_of(now.begin(), now.end(), [&](const QString &w) { return !before.contains(w); });
    }, 20000)) << name.toStdString() << ": no menu or tip came up";
    const QImage shot = settledGrab(x, out);
    ::kill(static_cast<pid_t>(viewer.processId()), SIGTERM);
    EXPECT_TRUE(viewer.waitForFinished(20000));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1000, 760));
}

} // namespace

TEST(MainWindowShots, EnglishAndChinese)
{
    testsupport::XServer x;
    if (!x.ready() || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs Xvfb, twm, xdotool and ImageMagick's import";
    shoot(x, QStringLiteral("0"), QStringLiteral("vistrel-main.png"));
    shoot(x, QStringLiteral("1"), QStringLiteral("vistrel-main-chinese.png"));
    // No menu: the filter toolbar left of the address box, the pointer on
    // its crop button.
    shoot(x, QStringLiteral("0"), QStringLiteral("vistrel-filter-toolbar.png"), QString(), QPoint(170, 90));
}
