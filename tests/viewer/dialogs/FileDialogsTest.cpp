/*
 * Tests the rename dialog Form5rf and the copy or move dialog Movefile against real files. SetUp
 * writes pics/a.jpg holding A and makes it the host's address, which both dialogs start from;
 * MoveFileMode picks copy or move and is reset in TearDown. Questions and folder choices come from
 * the scripted responder, and host.opened records the path the host is asked to show afterwards.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/Form5rf.h"
#include "viewer/dialogs/Movefile.h"
#include "controls/chameleonButton.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

class FileDialogTest : public DialogTest {
protected:
    QString pics, shown;
    void SetUp() override
    {
        DialogTest::SetUp();
        pics = folder.root() + QStringLiteral("/pics");
        shown = pics + QStringLiteral("/a.jpg");
        put(shown, "A");
        host.address = shown;
    }
    void TearDown() override
    {
        MoveFileMode = false;
        DialogTest::TearDown();
    }
    // ASSERT in a void helper only returns from the helper, so the calling test goes on after a
    // failed write.
    static void put(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(testsupport::writeFile(path, bytes)); }
    static QByteArray bytes(const QString &path) { return testsupport::fileBytes(path); }
};

TEST_F(FileDialogTest, RenameRefusesNamesOutsideTheFolderAndKeepsTheFile)
{
    // A parent step, a subfolder and an empty name each give one message and leave the dialog
    // open; the dialog is unloaded and settled each round, so the next round gets a fresh one with
    // Command1 greyed again.
    for (const char *name : {"../b.jpg", "a/b.jpg", ""}) {
        responder->prompts.clear();
        Form5rf &d = dialog<Form5rf>();
        EXPECT_FALSE(d.Command1->Enabled());
        d.Newname->setText(QString::fromLatin1(name));
        // Any edit of the name enables the button, even one that empties it.
        EXPECT_TRUE(d.Command1->Enabled());
        mouseUp(d.Command1, Qt::RightButton);
        EXPECT_EQ(responder->prompts.size(), 1) << name;
        EXPECT_TRUE(d.isLoaded()) << name;
        d.Unload();
        settle();
    }
    EXPECT_EQ(bytes(shown), "A");
    EXPECT_EQ(QDir(pics).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
    EXPECT_FALSE(QFile::exists(folder.root() + QStringLiteral("/b.jpg")));
    EXPECT_TRUE(host.opened.isEmpty());
}

TEST_F(FileDialogTest, RenameAsksBeforeReplacingAndShowsTheNewPath)
{
    const QString b = pics + QStringLiteral("/b.jpg");
    put(b, "B");
    // The queued No answers the replace question while b.jpg exists, so both files keep their
    // bytes.
    responder->msgBoxAnswers = {forms::vbNo};
    Form5rf &d = dialog<Form5rf>();
    EXPECT_EQ(d.Newname->text(), QStringLiteral("a.jpg"));
    d.Newname->setText(QStringLiteral("b.jpg"));
    d.Command1_MouseUp();
    EXPECT_EQ(bytes(shown), "A");
    EXPECT_EQ(bytes(b), "B");
    EXPECT_TRUE(d.isLoaded());

    // With b.jpg gone the rename goes ahead, the host opens the new path, and the dialog is
    // destroyed once events settle.
    QFile::remove(b);
    d.Command1_MouseUp();
    EXPECT_EQ(bytes(b), "A");
    EXPECT_FALSE(QFile::exists(shown));
    EXPECT_EQ(host.opened, QStringList{b});
    settle();
    EXPECT_EQ(dialogIfCreated<Form5rf>(), nullptr);
}

TEST_F(FileDialogTest, MoveAndCopyIntoAnotherFolder)
{
    const QString to = folder.root() + QStringLiteral("/to");
    struct Case {
        bool move;
        const char *caption;
    } cases[] = {{false, "Copy to..."}, {true, "Move to..."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        MoveFileMode = c.move;
        Movefile &d = dialog<Movefile>();
        d.setWindowTitle(QString::fromLatin1(c.caption));
        EXPECT_EQ(d.Source->text(), shown);
        // A cancelled folder chooser keeps the destination.
        responder->folderAnswers = {to, QString()};
        // The first browse takes the folder to; the second gets an empty answer, which keeps the
        // destination as it is.
        d.chameleonButton1_MouseUp();
        d.chameleonButton1_MouseUp();
        EXPECT_EQ(d.Cb1->text(), to);
        mouseUp(d.Command1, Qt::LeftButton);
        EXPECT_EQ(bytes(to + QStringLiteral("/a.jpg")), "A");
        EXPECT_EQ(QFile::exists(shown), !c.move);
        EXPECT_EQ(host.opened, c.move ? QStringList{to + QStringLiteral("/a.jpg")} : QStringList{});
        settle();
        EXPECT_EQ(dialogIfCreated<Movefile>(), nullptr);
        // The result is removed and the source rewritten, so the move case starts from the same
        // files as the copy case.
        QFile::remove(to + QStringLiteral("/a.jpg"));
        put(shown, "A");
        host.opened.clear();
    }
}

TEST_F(FileDialogTest, MoveRefusesAnEmptyDestinationAndIgnoresItsOwnFolder)
{
    MoveFileMode = true;
    Movefile &d = dialog<Movefile>();
    d.Cb1->setText(QStringLiteral("  "));
    d.Command1_MouseUp();
    EXPECT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(d.isLoaded());
    // A destination equal to the picture's own folder closes the dialog with no message, no move
    // and no host call.
    d.Cb1->setText(pics);
    d.Command1_MouseUp();
    EXPECT_EQ(responder->prompts.size(), 1);
    EXPECT_EQ(bytes(shown), "A");
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_FALSE(d.isLoaded());
}

} // namespace
