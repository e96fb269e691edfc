#include "filters/editor/UndoFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Snapshots hold a text instead of a picture; "shown" is what the last load
// brought back.
struct Store {
    QTemporaryDir dir;
    UndoFiles u;
    QByteArray shown;
    int next = 0;
    bool failWrites = false;

    explicit Store(int32_t id = 1234)
    {
        u.setTempPath(dir.path());
        u.setSessionID(id);
    }
    bool change()
    {
        shown = QByteArray::number(next++);
        return u.save([&](const QString &name) {
            if (failWrites)
                return false;
            QFile f(name);
            return f.open(QIODevice::WriteOnly) && f.write(shown) == shown.size();
        });
    }
    UndoFiles::Loader loader()
    {
        return [&](const QString &name) {
            QFile f(name);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            shown = f.readAll();
            return true;
        };
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

TEST(UndoFiles, NamesCarryTheSessionAndThreeDigits)
{
    UndoFiles u;
    u.setTempPath("/t");
    u.setSessionID(1234);
    EXPECT_EQ(u.fileName(7), "/t/b1234_007.dat");
    EXPECT_EQ(u.fileName(24), "/t/b1234_024.dat");
}

TEST(UndoFiles, OpenChangeUndoRedo)
{
    Store s;
    ASSERT_TRUE(s.change()); // the opened picture
    EXPECT_EQ(s.u.undoPos(), 1);
    EXPECT_FALSE(s.u.canUndo());
    ASSERT_TRUE(s.change());
    EXPECT_TRUE(s.u.canUndo());
    EXPECT_TRUE(s.u.undo(s.loader()));
    EXPECT_EQ(s.shown, "0");
    EXPECT_EQ(s.u.undoPos(), 1);
    EXPECT_FALSE(s.u.canUndo());
    EXPECT_TRUE(s.u.canRedo());
    EXPECT_TRUE(s.u.redo(s.loader()));
    EXPECT_EQ(s.shown, "1");
    EXPECT_FALSE(s.u.canRedo());
}

TEST(UndoFiles, ChangeAfterUndoDropsTheRedoTail)
{
    Store s;
    for (int i = 0; i < 4; ++i)
        s.change();
    s.u.undo(s.loader());
    s.u.undo(s.loader());
    EXPECT_EQ(s.shown, "1");
    s.change();
    EXPECT_FALSE(s.u.canRedo());
    EXPECT_EQ(s.u.undoMax(), 3);
    EXPECT_EQ(s.files(), (QStringList{"b1234_000.dat", "b1234_001.dat", "b1234_002.dat"}));
}

TEST(UndoFiles, TwentySixChangesKeepTheLastTwentyFive)
{
    Store s;
    for (int i = 0; i < 27; ++i) // the opened picture and 26 changes
        s.change();
    EXPECT_EQ(s.u.undoPos(), 25);
    EXPECT_EQ(s.files().size(), 25);
    EXPECT_EQ(s.files().front(), "b1234_000.dat");
    EXPECT_EQ(s.files().back(), "b1234_024.dat");
    int steps = 0;
    while (s.u.undo(s.loader()))
        ++steps;
    EXPECT_EQ(steps, 24);
    EXPECT_EQ(s.shown, "2");
}

TEST(UndoFiles, FailedSnapshotKeepsThePositions)
{
    Store s;
    s.change();
    s.change();
    s.failWrites = true;
    EXPECT_FALSE(s.change());
    EXPECT_EQ(s.u.undoPos(), 2);
    EXPECT_EQ(s.u.undoMax(), 2);
    EXPECT_EQ(s.files().size(), 2);
}

TEST(UndoFiles, MissingSnapshotLeavesPictureAndPositions)
{
    Store s;
    s.change();
    s.change();
    s.change();
    QFile::remove(s.u.fileName(1));
    EXPECT_FALSE(s.u.undo(s.loader()));
    EXPECT_EQ(s.shown, "2");
    EXPECT_EQ(s.u.undoPos(), 3);
    s.u.undo([](const QString &) { return true; }); // moves to 2
    QFile::remove(s.u.fileName(2));
    EXPECT_FALSE(s.u.redo(s.loader()));
    EXPECT_EQ(s.u.undoPos(), 2);
}

// Clearing one session never touches another session's files, even when its
// number starts with the same digits.
TEST(UndoFiles, ClearDeletesOnlyItsOwnSession)
{
    Store s(12);
    s.change();
    s.change();
    for (const char *other : {"b123_000.dat", "b12_000.bmp", "b12_0000.dat", "b12x_000.dat", "keep.dat"}) {
        QFile f(s.dir.filePath(other));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    s.u.clear();
    EXPECT_EQ(s.u.undoPos(), 0);
    EXPECT_EQ(s.u.undoMax(), 0);
    EXPECT_EQ(s.files(), (QStringList{"b123_000.dat", "b12_000.bmp", "b12_0000.dat", "b12x_000.dat", "keep.dat"}));
}

TEST(UndoFiles, TempPathFromTheEnvironmentElseTheSystemFolder)
{
    const QByteArray tmp = qgetenv("TMP"), temp = qgetenv("TEMP"), tmpdir = qgetenv("TMPDIR");
    qputenv("TMP", "/from/tmp");
    qputenv("TEMP", "/from/temp");
    EXPECT_EQ(UndoFiles::defaultTempPath(), "/from/tmp");
    qunsetenv("TMP");
    EXPECT_EQ(UndoFiles::defaultTempPath(), "/from/temp");
    qunsetenv("TEMP");
    QTemporaryDir sys;
    qputenv("TMPDIR", QFile::encodeName(sys.path()));
    EXPECT_EQ(UndoFiles::defaultTempPath(), sys.path());
    auto restore = [](const char *n, const QByteArray &v) { v.isEmpty() ? qunsetenv(n) : qputenv(n, v); };
    restore("TMP", tmp);
    restore("TEMP", temp);
    restore("TMPDIR", tmpdir);
}

TEST(UndoFiles, SessionsOfOneProcessDiffer)
{
    EXPECT_NE(UndoFiles::newSessionID(), UndoFiles::newSessionID());
}

} // namespace

// Snapshots of editors whose process has ended go; those of running ones,
// and files not named like snapshots, stay.
TEST(UndoFiles, LeftoversOfEndedEditorsAreRemoved)
{
    QTemporaryDir dir;
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const int32_t live = UndoFiles::newSessionID();   // this process
    const int32_t dead = int32_t(ended) * 256 + 3;
    auto touch = [&](const QString &name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return name;
    };
    const QStringList gone = {touch(QStringLiteral("b%1_001.dat").arg(dead)), touch(QStringLiteral("b%1_025.dat").arg(dead))};
    const QStringList kept = {touch(QStringLiteral("b%1_001.dat").arg(live)), touch(QStringLiteral("b%1_1.dat").arg(dead)),
                              touch(QStringLiteral("b%1_001.txt").arg(dead)), touch(QStringLiteral("bx_001.dat"))};
    EXPECT_EQ(UndoFiles::removeLeftovers(dir.path()), 2);
    for (const QString &n : gone)
        EXPECT_FALSE(QFile::exists(dir.filePath(n))) << n.toStdString();
    for (const QString &n : kept)
        EXPECT_TRUE(QFile::exists(dir.filePath(n))) << n.toStdString();
}
