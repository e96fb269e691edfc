// The windowed programs, started where no display can be reached, say so in
// one line and end with status 1 (no toolkit abort).
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct NoDisplayCase {
    const char *program;
    const char *display; // nullptr: DISPLAY is not set
};

// Parameterised over program and display, so programs are started both with DISPLAY unset and with
// one that names no server.
class StartWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(StartWithoutDisplay, SaysSoInOneLineAndEndsWithStatusOne)
{
    const NoDisplayCase c = GetParam();
    const QString program = testsupport::programPath(QString::fromLatin1(c.program));
    SCOPED_TRACE(program.toStdString());
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << c.program << " is not built";
    testsupport::ProgramFolder folder;
    QProcessEnvironment env = folder.environment();
    // All three variables are removed so the toolkit cannot reach a display another way; DISPLAY
    // is then set only when the case names one.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    if (c.display)
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(20000));
    // A normal exit with status 1 means the program ended on its own rather than being aborted by
    // the toolkit.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // The message must be a single line that starts with the program's name followed by ": cannot
    // open a window".
    EXPECT_FALSE(err.contains(u'\n')) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QString::fromLatin1(c.program) + QStringLiteral(": cannot open a window"))) << err.toStdString();
    // Nothing was written into the program folder.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("config.ini"))));
}

INSTANTIATE_TEST_SUITE_P(Programs, StartWithoutDisplay,
                         ::testing::Values(NoDisplayCase{"Vistrel", nullptr}, NoDisplayCase{"Filters", nullptr},
                                           NoDisplayCase{"Tarvo", nullptr},
                                           // A display that names no server.
                                           NoDisplayCase{"Vistrel", ":271"}, NoDisplayCase{"Tarvo", ":271"}),
                         [](const ::testing::TestParamInfo<NoDisplayCase> &i) {
                             // Test names join the program with the case, as in
                             // VistrelWithNoDisplay or TarvoOnAnAbsentServer; each pairing appears
                             // once, so the names stay unique.
                             return std::string(i.param.program) + (i.param.display ? "OnAnAbsentServer" : "WithNoDisplay");
                         });

} // namespace
