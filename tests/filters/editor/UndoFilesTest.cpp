#include "filters/editor/UndoFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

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
    // One step of a script: c a change kept, f a change whose snapshot
    // fails, u Undo, r Redo. True when an Undo or Redo brought a picture back.
    bool play(char k)
    {
        switch (k) {
        case 'c':
        case 'f':
            failWrites = k == 'f';
            EXPECT_EQ(change(), k == 'c');
            EXPECT_EQ(u.shownKept(), k == 'c');
            return false;
        case 'u': return u.undo(loader());
        case 'r': return u.redo(loader());
        }
        ADD_FAILURE() << "no step " << k;
        return false;
    }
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

// A picture whose snapshot cannot be written is left out, and only it: Undo
// and Redo walk the pictures that were kept, in the order they were made.
// Script: c a change kept, f a change whose snapshot fails, u Undo, r Redo;
// walk: the picture shown after each u and r that did something.
TEST(UndoFiles, UnwrittenSnapshotsLeaveTheRestOfTheHistoryInOrder)
{
    const struct {
        const char *script;
        const char *walk;
        int undoPos, undoMax;
        int files;
    } cases[] = {
        // Open and two changes kept, three not: back to 2, 1, 0, forward to 1, 2.
        {"cccfff" "uuuu" "rrr", "2 1 0 1 2", 3, 3, 3},
        // The opened picture not kept: nothing to go back to; the next is.
        {"f" "u", "", 0, 0, 0},
        {"fc" "u", "", 1, 1, 1},
        // A change after Undo drops the redo tail even when it is not kept.
        {"cccc" "uu" "f" "r" "u" "r", "2 1 1", 2, 2, 2},
        // Kept again once there is room: the pictures not kept are skipped.
        {"ccff" "c" "uuu" "rr", "1 0 1 4", 3, 3, 3},
        // Undo from a picture not kept, then Redo: it cannot come back.
        {"ccf" "u" "r", "1", 2, 2, 2},
        // At the end of the ring.
        {"ccccccccccccccccccccccccc" "f" "u", "24", 25, 25, 25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        Store s;
        QStringList walk;
        for (const char *k = c.script; *k; ++k)
            if (s.play(*k))
                walk << s.shown;
        EXPECT_EQ(walk.join(' '), c.walk);
        EXPECT_EQ(s.u.undoPos(), c.undoPos);
        EXPECT_EQ(s.u.undoMax(), c.undoMax);
        EXPECT_EQ(s.files().size(), c.files);
    }
}

// Whether the shown picture differs from the opened one (the first saved),
// after each step of a script as above: also when the opened picture, or a
// change, could not be kept, and once the opened one went out of the ring.
TEST(UndoFiles, ChangedMeansTheOpenedPictureIsNotShown)
{
    const struct {
        QByteArray script;
        QByteArray changed; // after each step: 0 no, 1 yes
    } cases[] = {
        {"c", "0"},
        {"cc" "u" "r", "0101"},
        {"cf" "u", "010"},
        {"cfc" "uu", "01100"},
        // The opened picture not kept: every later one differs from it.
        {"f", "0"},
        {"ff", "01"},
        {"fc" "u", "011"},
        {"fcc" "uu", "01111"},
        // Undo down the whole ring: back to the opened picture, or, once it
        // went out of the ring, to the oldest one kept.
        {QByteArray(25, 'c') + QByteArray(24, 'u'), "0" + QByteArray(47, '1') + "0"},
        {QByteArray(27, 'c') + QByteArray(24, 'u'), "0" + QByteArray(50, '1')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script.constData());
        ASSERT_EQ(c.script.size(), c.changed.size());
        Store s;
        QByteArray changed;
        for (const char k : c.script) {
            s.play(k);
            changed += s.u.changed() ? '1' : '0';
        }
        EXPECT_EQ(changed, c.changed);
        s.u.clear();
        EXPECT_FALSE(s.u.changed());
    }
}

// Why a snapshot could not be written: the writer's error, or a plain reason.
TEST(UndoFiles, FailedSnapshotSaysWhy)
{
    Store s;
    EXPECT_FALSE(s.u.save([](const QString &) -> bool { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(s.u.lastError(), "disk full");
    EXPECT_FALSE(s.u.save([](const QString &) { return false; }));
    EXPECT_FALSE(s.u.lastError().isEmpty());
    EXPECT_TRUE(s.change());
    EXPECT_TRUE(s.u.lastError().isEmpty());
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
