/*
 * Tests the shell file operations (rename, move, copy and delete) against a throwaway program
 * folder, checking each FileOpResult and the bytes left on disk. Each test writes files with put,
 * calls one shell function, then compares the result, the target path and the file contents.
 * Questions go through the responder: the answers queued in msgBoxAnswers decide Yes or No, and
 * the prompts list is checked for how many questions were asked.
 */
#include "tests/support/TestSupport.h"
#include "platform/shell/FileOps.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using shell::FileOpResult;

class FileOpsTest : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    // Joins a relative name onto the folder root, so "p/a.jpg" becomes root + "/p/a.jpg".
    QString dir(const QString &name) const { return folder.root() + u'/' + name; }
    static void put(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(testsupport::writeFile(path, bytes)); }
    static QByteArray bytes(const QString &path) { return testsupport::fileBytes(path); }
};

TEST_F(FileOpsTest, RenameRefusesNamesThatLeaveTheFolder)
{
    const QString a = dir(QStringLiteral("p/a.jpg"));
    put(a, "A");
    struct Case {
        const char *name;
        FileOpResult result;
    } cases[] = {{"../b.jpg", FileOpResult::Failed}, {"a/b.jpg", FileOpResult::Failed}, {"", FileOpResult::Failed},
                 {"..", FileOpResult::Failed},       {"a.jpg", FileOpResult::NothingToDo}, {"b.jpg", FileOpResult::Done}};
    for (const Case &c : cases) {
        // The source is a.jpg while it exists and b.jpg after the last case renames it, so the
        // refused cases and the same-name NothingToDo case must come before "b.jpg".
        const shell::FileOp op = shell::RenameFile(QFileInfo::exists(a) ? a : dir(QStringLiteral("p/b.jpg")),
                                                   QString::fromLatin1(c.name));
        EXPECT_EQ(op.result, c.result) << c.name;
    }
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(bytes(dir(QStringLiteral("p/b.jpg"))), "A");
    // "../b.jpg" would have landed in the root, so an empty match there shows no rename escaped
    // the folder.
    EXPECT_EQ(QDir(folder.root()).entryList({QStringLiteral("b.jpg")}, QDir::Files).size(), 0);
}

TEST_F(FileOpsTest, ExistingTargetIsReplacedOnlyWhenTheUserSaysYes)
{
    struct Case {
        const char *op;
        int answer;
        FileOpResult result;
    } cases[] = {{"rename", forms::vbNo, FileOpResult::Declined}, {"move", forms::vbNo, FileOpResult::Declined},
                 {"copy", forms::vbNo, FileOpResult::Declined},   {"rename", forms::vbYes, FileOpResult::Done},
                 {"move", forms::vbYes, FileOpResult::Done},      {"copy", forms::vbYes, FileOpResult::Done}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        const QString op = QString::fromLatin1(c.op);
        const QString src = dir(op + QStringLiteral("/a.jpg"));
        // A rename's clash is a sibling b.jpg; a move's or copy's clash is a.jpg already inside
        // "to".
        const QString target = op == u"rename" ? dir(op + QStringLiteral("/b.jpg")) : dir(op + QStringLiteral("/to/a.jpg"));
        put(src, "source");
        put(target, "other");
        // One answer is queued per case, and the prompts are cleared so that the expected count of
        // 1 is per case.
        responder->msgBoxAnswers = {c.answer};
        responder->prompts.clear();
        const shell::FileOp r = op == u"rename" ? shell::RenameFile(src, QStringLiteral("b.jpg"))
                                : op == u"move" ? shell::ShellMoveFiles(src, dir(op + QStringLiteral("/to")))
                                                : shell::ShellCopyFiles(src, dir(op + QStringLiteral("/to")));
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(responder->prompts.size(), 1);
        const bool replaced = c.answer == forms::vbYes;
        EXPECT_EQ(bytes(target), replaced ? "source" : "other");
        // After a Yes, a rename or move leaves no source, which bytes is expected to read as
        // "(missing)"; a copy keeps it.
        EXPECT_EQ(bytes(src), replaced && op != u"copy" ? "(missing)" : "source");
        // Each operation works in its own subfolder, which is removed so a rerun of that operation
        // starts empty.
        QDir(dir(op)).removeRecursively();
    }
}

TEST_F(FileOpsTest, MoveAndCopyIntoFolders)
{
    const QString src = dir(QStringLiteral("p/a b.jpg"));
    put(src, "A");
    // Into its own folder: nothing happens, nothing is asked.
    for (auto fn : {&shell::ShellMoveFiles, &shell::ShellCopyFiles}) {
        // The destination is the source's own folder.
        const shell::FileOp op = fn(src, dir(QStringLiteral("p")));
        EXPECT_EQ(op.result, FileOpResult::NothingToDo);
        EXPECT_EQ(bytes(src), "A");
    }
    // An empty destination folder is refused.
    EXPECT_EQ(shell::ShellMoveFiles(src, QString()).result, FileOpResult::Failed);
    EXPECT_EQ(shell::ShellCopyFiles(dir(QStringLiteral("p/none.jpg")), dir(QStringLiteral("q"))).result,
              FileOpResult::Failed);
    // A copy into a missing folder makes it.
    shell::FileOp copy = shell::ShellCopyFiles(src, dir(QStringLiteral("q/r")));
    ASSERT_EQ(copy.result, FileOpResult::Done);
    // The target is the destination folder plus the source's file name, with its space kept.
    EXPECT_EQ(copy.target, dir(QStringLiteral("q/r/a b.jpg")));
    EXPECT_EQ(bytes(copy.target), "A");
    EXPECT_EQ(bytes(src), "A");
    // A move across file systems when /dev/shm is one of its own.
    const QString shm = QStringLiteral("/dev/shm");
    // Where /dev/shm is missing or not writable, the cross-file-system move is skipped without
    // failing.
    if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()) {
        QTemporaryDir other(shm + QStringLiteral("/vistrel-XXXXXX"));
        shell::FileOp move = shell::ShellMoveFiles(src, other.path());
        ASSERT_EQ(move.result, FileOpResult::Done) << move.error.toStdString();
        EXPECT_EQ(bytes(move.target), "A");
        EXPECT_FALSE(QFile::exists(src));
    }
    // None of the moves or copies asked anything, even with an existing folder or a missing one.
    EXPECT_TRUE(responder->prompts.isEmpty());
}

// Delete goes to the desktop's trash ($XDG_DATA_HOME/Trash) and only after
// a Yes; what is no absolute path of an existing file is refused unasked.
TEST_F(FileOpsTest, DeleteMovesToTheTrashAfterAsking)
{
    // The home trash serves files on the home's file system.
    const QByteArray oldHome = qgetenv("HOME");
    // HOME is restored before the ASSERT on the result, so a failed delete cannot leave it
    // pointing at the test folder.
    qputenv("HOME", folder.root().toUtf8());
    const QString a = dir(QStringLiteral("p/a b.png"));
    put(a, "A");
    // Refused cases are an empty path, a relative path, a missing file and a folder.
    for (const QString &bad : {QString(), QStringLiteral("p/a b.png"), dir(QStringLiteral("p/none.png")), dir(QStringLiteral("p"))})
        EXPECT_EQ(shell::ShellDeleteFiles(bad).result, FileOpResult::Failed) << bad.toStdString();
    EXPECT_TRUE(responder->prompts.isEmpty());

    responder->msgBoxAnswers = {forms::vbNo};
    EXPECT_EQ(shell::ShellDeleteFiles(a).result, FileOpResult::Declined);
    EXPECT_EQ(bytes(a), "A");

    responder->msgBoxAnswers = {forms::vbYes};
    const shell::FileOp op = shell::ShellDeleteFiles(a);
    qputenv("HOME", oldHome);
    ASSERT_EQ(op.result, FileOpResult::Done) << op.error.toStdString();
    EXPECT_FALSE(QFile::exists(a));
    // The trash keeps the file under files/ and its record under info/ as name + ".trashinfo".
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    EXPECT_EQ(op.target, trash + QStringLiteral("/files/a b.png"));
    EXPECT_EQ(bytes(op.target), "A");
    const QByteArray info = bytes(trash + QStringLiteral("/info/a b.png.trashinfo"));
    EXPECT_TRUE(info.contains("Path=")) << info.toStdString();
    // Two prompts: the one answered No and the one answered Yes.
    EXPECT_EQ(responder->prompts.size(), 2);
}

} // namespace
