/*
 * Checks how the program folder is found: from VISTREL_PROGRAM_DIR, cleaned, or else the
 * executable's folder. It also checks that the temporary folder falls back to /tmp, and, through a
 * helper program, that a folder name whose bytes do not decode stops the program instead of making
 * some other folder.
 */
#include "tests/support/TestSupport.h"
#include "platform/paths/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProgramFolder, EnvironmentNamesIt)
{
    testsupport::ProgramFolder folder;
    EXPECT_EQ(paths::programFolder(), QDir::cleanPath(folder.path()));
}

TEST(ProgramFolder, ExecutableFolderWhenUnset)
{
    testsupport::ProgramFolder folder;
    qunsetenv("VISTREL_PROGRAM_DIR");
    // Called after unsetting, so the next programFolder call reflects the unset variable rather
    // than an earlier answer.
    paths::resetProgramFolder();
    EXPECT_EQ(paths::programFolder(), paths::executableFolder());
}

TEST(ProgramFolder, TempFolder)
{
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/definitely/not/here");
    // A TMPDIR that does not exist falls back to /tmp, and a trailing slash is removed.
    EXPECT_EQ(paths::tempFolder(), "/tmp");
    qputenv("TMPDIR", "/tmp/");
    EXPECT_EQ(paths::tempFolder(), "/tmp");
    if (old.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", old);
}

// A folder name that does not decode is reported and the program stops; no
// folder of another name is made in its place. One that decodes is used.
TEST(ProgramFolder, UndecodableNameIsReported)
{
    QTemporaryDir dir;
    const struct {
        QByteArray name;
        bool usable;
    } cases[] = {
        {QByteArray("bad\xff\xfe" "name"), false},
        {QByteArray("caf\xc3\xa9"), true},
    };
    for (const auto &c : cases) {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + c.name;
        const QByteArray old = qgetenv("VISTREL_PROGRAM_DIR");
        qputenv("VISTREL_PROGRAM_DIR", path); // bytes as they are, inherited by the child
        QProcess p;
        p.start(QStringLiteral(PROGRAM_FOLDER_TOOL), {});
        ASSERT_TRUE(p.waitForFinished(20000));
        // isNull, not isEmpty, tells an unset variable from an empty one, so the earlier state is
        // restored exactly.
        old.isNull() ? qunsetenv("VISTREL_PROGRAM_DIR") : qputenv("VISTREL_PROGRAM_DIR", old);
        if (c.usable) {
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_EQ(p.readAllStandardOutput().trimmed(), path);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        } else {
            // The undecodable name ends with status 2 and a message, and no folder is created.
            EXPECT_EQ(p.exitCode(), 2);
            EXPECT_TRUE(p.readAllStandardError().contains("cannot be read"));
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        }
    }
}
