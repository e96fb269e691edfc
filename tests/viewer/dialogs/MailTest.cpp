/*
 * Tests the mail dialog's two routes. With an xdg-email program on PATH, a left release on Label8
 * runs it with a fixed argument list, and a failing exit is reported together with its error text.
 * With no such program found, the message goes out as a mailto URL plus a prompt naming the
 * attachment. Addresses that start with a dash or hold a line break are refused before anything
 * runs. The fixture confines PATH to its own folder, so only its stub can be found, and restores
 * PATH in TearDown.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/frmMailSender.h"
#include "platform/mail/Mail.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include "controls/chameleonButton.h"

namespace {

// PATH holds only a folder of our own, with or without a stub xdg-email
// that writes its arguments, one a line, into a log.
class MailTest : public DialogTest {
protected:
    QString binDir, log, picture;
    QByteArray oldPath;

    void SetUp() override
    {
        DialogTest::SetUp();
        binDir = folder.root() + QStringLiteral("/bin");
        QDir().mkpath(binDir);
        log = folder.root() + QStringLiteral("/xdg-email.log");
        oldPath = qgetenv("PATH");
        // Only binDir remains on PATH, so without the stub there is no mail program at all.
        qputenv("PATH", binDir.toLocal8Bit());
        folder.write(QStringLiteral("pics/a b.png"), "png");
        picture = folder.file(QStringLiteral("pics/a b.png"));
        host.address = picture;
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath);
        DialogTest::TearDown();
    }
    // The stub ends with the given shell lines (by default it succeeds).
    void installStub(const QByteArray &ending = QByteArray())
    {
        QFile f(binDir + QStringLiteral("/xdg-email"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The stub writes the log under a .tmp name and then moves it into place, so the log
        // exists only once it is complete and waitFor never reads half a list.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log.toLocal8Bit() + ".tmp'\n/bin/mv '" +
                log.toLocal8Bit() + ".tmp' '" + log.toLocal8Bit() + "'\n" + ending);
        f.close();
        // Owner execute permission lets the shell run the stub by name.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    frmMailSender &fill(const QString &to)
    {
        frmMailSender &d = dialog<frmMailSender>();
        d.File->setText(picture);
        d.To->setText(to);
        d.NoteText->setPlainText(QStringLiteral("hi"));
        return d;
    }
};

TEST_F(MailTest, MailProgramGetsExactlyTheArguments)
{
    installStub();
    frmMailSender &d = fill(QStringLiteral("bob@example.org"));
    mouseUp(d.Label8, Qt::LeftButton);
    // The log may appear after mouseUp returns, so the test polls for it.
    ASSERT_TRUE(testsupport::waitFor([&] { return QFile::exists(log); }));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The subject defaults to Media and the address comes last; the picture path, space included,
    // arrives as a single argument.
    EXPECT_EQ(args, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Media"),
                                 QStringLiteral("--body"), QStringLiteral("hi"), QStringLiteral("--attach"), picture,
                                 QStringLiteral("bob@example.org")}));
    EXPECT_TRUE(responder->prompts.isEmpty());
    EXPECT_FALSE(d.isLoaded());
}

TEST_F(MailTest, MailProgramThatFailsShowsTheErrorBox)
{
    // This stub prints an error on stderr and exits with 3.
    installStub("echo \"xdg-email: no method available for opening 'mailto:bob@example.org'\" >&2\nexit 3\n");
    frmMailSender &d = fill(QStringLiteral("bob@example.org"));
    mouseUp(d.Label8, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(log));
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(responder->prompts[0].startsWith(QStringLiteral("No mail program is set up"))) << responder->prompts[0].toStdString();
    // The prompt carries the program's own error text.
    EXPECT_TRUE(responder->prompts[0].contains(QStringLiteral("no method available")));
    EXPECT_FALSE(d.isLoaded());
}

TEST_F(MailTest, WithoutMailProgramAMailtoAddressAndOneMessage)
{
    frmMailSender &d = fill(QStringLiteral("bob@example.org"));
    d.Subject->setText(QStringLiteral("a&b"));
    // No stub is installed here, so there is no xdg-email on PATH.
    mouseUp(d.Label8, Qt::RightButton);
    ASSERT_EQ(openedUrls.size(), 1);
    // "a&b" is escaped as a%26b inside the subject value.
    EXPECT_EQ(openedUrls[0].toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:bob@example.org?subject=a%26b&body=hi"));
    ASSERT_EQ(responder->prompts.size(), 1);
    // The URL carries no attachment; the single prompt names the picture instead.
    EXPECT_TRUE(responder->prompts[0].contains(picture));
    EXPECT_FALSE(d.isLoaded());
}

TEST_F(MailTest, AddressesThatCouldBeOptionsOrHeadersAreRefused)
{
    installStub();
    // A leading dash, dashes behind a leading space, and a line break followed by a header line
    // are each refused.
    for (const char *to : {"-oProxyCommand=x", " --attach=/etc/passwd", "bob@example.org\nBcc: eve@example.org"}) {
        responder->prompts.clear();
        frmMailSender &d = fill(QString::fromLatin1(to));
        mouseUp(d.Label8, Qt::LeftButton);
        ASSERT_EQ(responder->prompts.size(), 1) << to;
        EXPECT_TRUE(responder->prompts[0].startsWith(QStringLiteral("The address"))) << to;
        // A refused address leaves the dialog open for a new entry.
        EXPECT_TRUE(d.isLoaded()) << to;
    }
    QApplication::processEvents();
    // Pending events run first, so a late start of the stub would have had time to write the log.
    EXPECT_FALSE(QFile::exists(log));
}

TEST_F(MailTest, AddFilesTakesTheFirstChosenFile)
{
    frmMailSender &d = dialog<frmMailSender>();
    d.File->setText(picture);
    // The first answer picks two files; the second is a cancelled picker.
    responder->openAnswers = {{QStringLiteral("/x/one.png"), QStringLiteral("/x/two.png")}, {}};
    click(d.Cmdchangefile);
    EXPECT_EQ(d.File->text(), QStringLiteral("/x/one.png"));
    click(d.Cmdchangefile); // cancelled
    EXPECT_EQ(d.File->text(), QStringLiteral("/x/one.png"));
    // The picker's title is recorded as the first prompt.
    EXPECT_EQ(responder->prompts.value(0), QStringLiteral("Select File"));
}

TEST(MailMessage, RecipientAndRefusals)
{
    EXPECT_EQ(mail::recipient({QStringLiteral("bob@example.org"), QStringLiteral("Bob B")}),
              QStringLiteral("Bob B <bob@example.org>"));
    // Without an address there is no recipient, even when a name is given.
    EXPECT_EQ(mail::recipient({QString(), QStringLiteral("Bob")}), QString());
    // Angle brackets in the name are refused, as is an attachment that does not exist; an empty
    // message draws no refusal.
    EXPECT_FALSE(mail::refusal({QStringLiteral("bob@example.org"), QStringLiteral("Bob <x>")}).isEmpty());
    EXPECT_FALSE(mail::refusal({QStringLiteral("bob@example.org"), {}, {}, {}, QStringLiteral("/no/such/file")})
                     .isEmpty());
    EXPECT_TRUE(mail::refusal({}).isEmpty());
}

} // namespace
