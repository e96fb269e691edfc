#include "TestSupport.h"
#include "paths/ProgramFolder.h"

#include <QDir>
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
    paths::resetProgramFolder();
    EXPECT_EQ(paths::programFolder(), paths::executableFolder());
}

TEST(ProgramFolder, TempFolder)
{
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/definitely/not/here");
    EXPECT_EQ(paths::tempFolder(), "/tmp");
    qputenv("TMPDIR", "/tmp/");
    EXPECT_EQ(paths::tempFolder(), "/tmp");
    if (old.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", old);
}
