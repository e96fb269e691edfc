#include "tests/support/TestSupport.h"
#include "tests/viewer/main/ViewerProcess.h"
#include "tests/support/XServer.h"
#include "platform/dde/Dde.h"
#include "platform/profile/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::ProgramFolder;
using testsupport::RunningProgram;
using viewerprocess::key;
using viewerprocess::viewerUp;

namespace {

// The running viewer has taken an execute once it pointed its file list at
// the program folder's empty "temp" folder; the hand-over may end before.
bool executeTaken(const ProgramFolder &folder)
{
    return testsupport::waitFor([&] { return QFileInfo(folder.file(QStringLiteral("temp"))).isDir(); }, 20000);
}

} // namespace

// A second start hands "atob" to the running viewer and ends at once; the
// running one opens it maximized.
TEST(VistrelProcess, SecondInstanceHandsItsPathOverAndEnds)
{
    ProgramFolder folder;
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("0"), QStringLiteral("winstate")));
    RunningProgram first(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(first.waitStarted());
    ASSERT_TRUE(viewerUp());

    const QString dir = folder.root() + QStringLiteral("/shots");
    QDir().mkpath(dir);
    EXPECT_TRUE(config::WriteConfigValue(dir + QStringLiteral("/p.jpg"), QStringLiteral("atob")));
    EXPECT_EQ(testsupport::runProgram(folder, QStringLiteral("Vistrel")), 0);
    EXPECT_EQ(first.process().state(), QProcess::Running);
    ASSERT_TRUE(executeTaken(folder));

    // Only the execute maximizes the window, and only when its folder exists.
    EXPECT_EQ(first.terminate(), 0);
    EXPECT_EQ(key(QStringLiteral("winstate")), QStringLiteral("2"));
    EXPECT_EQ(key(QStringLiteral("mewidth")), QStringLiteral("ERROR")); // maximized: no position
    EXPECT_EQ(key(QStringLiteral("atob")), dir + QStringLiteral("/p.jpg"));
}

TEST(VistrelProcess, SecondInstanceWithAMissingFolderLeavesTheViewerAlone)
{
    ProgramFolder folder;
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
    RunningProgram first(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp());
    EXPECT_TRUE(config::WriteConfigValue(folder.root() + QStringLiteral("/gone/p.jpg"), QStringLiteral("atob")));
    EXPECT_EQ(testsupport::runProgram(folder, QStringLiteral("Vistrel")), 0);
    ASSERT_TRUE(executeTaken(folder));
    // The refused execute still maximized the window before its folder failed.
    EXPECT_EQ(first.terminate(), 0);
    EXPECT_EQ(key(QStringLiteral("winstate")), QStringLiteral("2"));
}

// SIGTERM closes through the normal path: the window keys are written, the
// other keys stay as they were.
TEST(VistrelProcess, TerminationWritesTheWindowKeysOnly)
{
    ProgramFolder folder;
    const QMap<QString, QString> stored{
        {"winstate", "0"}, {"meleft", "150"}, {"metop", "300"}, {"mewidth", "9000"}, {"meheight", "7500"},
        {"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}, {"mediabox", "3000"},
        {"hottrack", "True"}, {"slideshow", "1"}, {"lang", "0"}, {"ass", "1"},
        {"Filter", "12"}, {"fileopens", "/some/where"}, {"thumcolor2", "65280"}, {"panwidth", "3000"},
        {"htmldataini1", "x = y"}};
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_TRUE(config::WriteConfigValue(it.value(), it.key()));

    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp());
    EXPECT_EQ(viewer.terminate(), 0);

    // The window keys come back as they were stored, plus the ones only
    // shutdown writes.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_EQ(key(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(key("thumW"), "3000");
    EXPECT_EQ(key("folderbrowser"), "0");
    EXPECT_EQ(key("bottombrowser"), "0");
    EXPECT_EQ(key("thumSp"), "6120");
    EXPECT_FALSE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200));
}

TEST(VistrelProcess, FirstStartWithoutSettingsWritesTheDefaults)
{
    ProgramFolder folder;
    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp());
    EXPECT_EQ(viewer.terminate(), 0);
    EXPECT_EQ(key("winstate"), "0");
    EXPECT_EQ(key("ObcBrowse"), "0");
    EXPECT_EQ(key("folderbrowser"), "1");
    EXPECT_EQ(key("lang"), "0");
    EXPECT_EQ(key("slideshow"), "0");
    EXPECT_EQ(key("atob"), "ERROR");
}

// Two program folders run a viewer each.
TEST(VistrelProcess, ViewersInDifferentFoldersRunSideBySide)
{
    ProgramFolder a;
    RunningProgram first(a, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp());
    ProgramFolder b;
    RunningProgram second(b, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp());
    EXPECT_EQ(second.process().state(), QProcess::Running);
    EXPECT_EQ(second.terminate(), 0);
}

// SIGTERM at the first moment the program can take one, long before its
// window is up, still ends through the normal close path.
TEST(VistrelProcess, TerminationDuringStartUpClosesNormally)
{
    ProgramFolder folder;
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewer.waitStarted());
    auto caught = [&] { return testsupport::catchesSigterm(viewer.process().processId()); };
    QElapsedTimer t;
    t.start();
    while (!caught() && t.elapsed() < 10000) {
    }
    ASSERT_TRUE(caught());
    EXPECT_EQ(viewer.terminate(20000), 0);
    EXPECT_EQ(key(QStringLiteral("winstate")), QStringLiteral("0"));
    EXPECT_EQ(key(QStringLiteral("ObcBrowse")), QStringLiteral("0"));
}

// SIGTERM while a box of the start waits for its answer (the picture under
// "atob" cannot be read): the box ends, and the viewer closes through its
// normal path at once, with status 0 and its settings written, as at any
// other time.
TEST(VistrelProcess, TerminationWhileAStartUpBoxIsUpClosesNormally)
{
    const auto x = testsupport::messageDisplay();
    if (!x)
        GTEST_SKIP() << "needs Xvfb, twm, xdotool and xprop";
    ProgramFolder folder;
    folder.write(QStringLiteral("bad.jpg"), "not a picture");
    const QMap<QString, QString> stored{{"ass", "1"}, {"atob", folder.file(QStringLiteral("bad.jpg"))},
                                        {"ObcBrowse", "1"}, {"folderleft", "3000"}};
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_TRUE(config::WriteConfigValue(it.value(), it.key()));
    EXPECT_EQ(testsupport::endWhileAMessageIsUp(*x, folder, testsupport::programPath(QStringLiteral("Vistrel"))), 0);
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_EQ(key(it.key()), it.value()) << it.key().toStdString();
    for (const char *written : {"winstate", "thumW", "bottom", "folderbrowser", "lang"})
        EXPECT_NE(key(QString::fromLatin1(written)), QStringLiteral("ERROR")) << written;
}

// A start folder 2,000 levels down (a 4,000-character path): the viewer
// answers, and SIGTERM ends it through its normal close.
TEST(VistrelProcess, FolderTooDeepToListLeavesTheViewerAnswering)
{
    ProgramFolder folder;
    // In memory where it can be: 2,000 folders on a disk take seconds to go.
    QTemporaryDir base(testsupport::scratchTemplate(QStringLiteral("deep")));
    QString deep = base.path();
    for (int i = 0; i < 2000; ++i)
        deep += QStringLiteral("/a");
    ASSERT_TRUE(QDir().mkpath(deep));
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
    EXPECT_TRUE(config::WriteConfigValue(deep, QStringLiteral("atob")));
    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp(20000));
    EXPECT_EQ(viewer.terminate(8000), 0);
}
