/*
 * Tests the Acquire dialog against SANE's test backend, set up in a private configuration folder
 * that SetUp points SANE_CONFIG_DIR at and TearDown restores. The scanning tests are disabled in a
 * normal run. The AcquireScan wrappers run each of them in a child copy of this program, through
 * runScanCase, and retry when the backend hangs. Only the no-scanner case runs directly.
 */
#include "viewer/dialogs/Acquire.h"
#include "tests/viewer/dialogs/DialogFixture.h"
#include "platform/scanning/Scanner.h"

#include <QDir>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include "controls/chameleonButton.h"
#include <QTimer>

#include <iostream>

namespace {

// SANE reads its configuration from SANE_CONFIG_DIR: dll.conf names the
// test backend, test.conf sets it up.
class AcquireTest : public DialogTest {
protected:
    QString configDir;
    QByteArray oldConfig;

    void SetUp() override
    {
        DialogTest::SetUp();
        configDir = folder.root() + QStringLiteral("/sane");
        QDir().mkpath(configDir);
        // qgetenv gives a null array when the variable is unset, so TearDown can tell unset from
        // empty.
        oldConfig = qgetenv("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", configDir.toLocal8Bit());
        // Clears any source chosen in an earlier test.
        scanning::setCurrentSource(QString());
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        if (oldConfig.isNull())
            qunsetenv("SANE_CONFIG_DIR");
        else
            qputenv("SANE_CONFIG_DIR", oldConfig);
    }
    // The test backend's settings; later lines override earlier ones.
    void backend(const QByteArray &dll, const QByteArray &testConf = {})
    {
        // dll.conf names the backends SANE loads; an empty one leaves no scanner at all.
        writeFile(QStringLiteral("dll.conf"), dll);
        // testConf is appended after the defaults, so "mode Gray\n" overrides "mode Color" because
        // the later line wins.
        writeFile(QStringLiteral("test.conf"),
                  "number_of_devices 2\nmode Color\ndepth 8\nhand-scanner false\nthree-pass false\n"
                  "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n"
                  "resolution 50.0\ntest-picture \"Color pattern\"\ninvert-endianess false\nread-limit false\n"
                  "read-limit-size 1\nread-delay false\nread-delay-duration 1000\nread-status-code \"Default\"\n"
                  "fuzzy-parameters false\nppl-loss 0\nnon-blocking false\nselect-fd false\n"
                  "enable-test-options false\ngeometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
                  "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n" +
                      testConf);
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(configDir + u'/' + name);
        // A failed ASSERT here returns only from this helper; the test goes on with the file
        // unwritten.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The main pane starts with a 3 x 2 picture.
    void givePaneAPicture()
    {
        // A 3-pixel width lets a failed scan's test check that the main pane still holds this
        // picture.
        QImage img(3, 2, QImage::Format_RGB32);
        img.fill(Qt::green);
        host.pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
    }
};

TEST_F(AcquireTest, DISABLED_SelectionScanAndFinishPutThePictureIntoTheMainPane)
{
    backend("test\n");
    Acquire &d = dialog<Acquire>();
    EXPECT_FALSE(d.Command3->isEnabled());
    // Picks the first source offered in the selection.
    responder->chooseAnswers = {0};
    d.Command1_MouseUp();
    ASSERT_FALSE(responder->lastItems.isEmpty());
    EXPECT_TRUE(responder->lastItems[0].startsWith(QStringLiteral("test:0")));
    EXPECT_EQ(scanning::currentSource(), QStringLiteral("test:0"));

    // The right button works too.
    mouseUp(d.Command2, Qt::RightButton);
    // 80 x 100 mm at 50 dots an inch.
    ASSERT_EQ(d.qrxPiScroll1->PictureWidth(), 157);
    // 80 mm is 3.15 inches, so 157.48 dots at 50 an inch; 100 mm gives 196.85. The expected 157
    // and 196 show that the fraction is dropped.
    EXPECT_EQ(d.qrxPiScroll1->PictureHeight(), 196);
    EXPECT_TRUE(d.qrxPiScroll1->BestFitMode());
    EXPECT_TRUE(d.Command3->isEnabled());
    // The preview's size and pixels, to compare with the main pane after Finish.
    const int w = d.qrxPiScroll1->PictureWidth(), h = d.qrxPiScroll1->PictureHeight();
    const QImage preview = d.qrxPiScroll1->Picture()->toImage();

    click(d.Command3);
    EXPECT_EQ(host.pane->PictureWidth(), w);
    EXPECT_EQ(host.pane->PictureHeight(), h);
    EXPECT_EQ(host.pane->Picture()->toImage(), preview);
    // Finish saves one undo step before replacing the picture.
    EXPECT_EQ(host.undoSaves, 1);
    settle();
    // The dialog is gone once pending events have run.
    EXPECT_EQ(dialogIfCreated<Acquire>(), nullptr);
}

// The picture read equals the one SANE's own command-line scanner writes.
TEST_F(AcquireTest, DISABLED_ScanMatchesTheBackendsPicture)
{
    const QString scanimage = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
    if (scanimage.isEmpty())
        GTEST_SKIP() << "scanimage is not installed";
    // Each mode string is appended to test.conf, overriding the defaults, so every pass scans with
    // a different mode.
    for (const char *mode : {"mode Color\n", "mode Gray\n", "mode Gray\ndepth 1\n", "mode Color\nthree-pass true\n"}) {
        SCOPED_TRACE(mode);
        backend("test\n", mode);
        QProcess p;
        // scanimage writes the scan as PNM to stdout, which loadFromData reads.
        p.start(scanimage, {QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--format=pnm")});
        ASSERT_TRUE(p.waitForFinished(20000));
        QImage expected;
        ASSERT_TRUE(expected.loadFromData(p.readAllStandardOutput()));
        const scanning::ScanResult r = scanning::scan(QStringLiteral("test:0"));
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        // The expected image is converted to RGB32 before comparing, so only pixels can differ.
        EXPECT_EQ(r.image, expected.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(AcquireTest, DISABLED_FailedOrCancelledScanChangesNothingAndSaysSo)
{
    struct Case {
        const char *name;
        QByteArray testConf;
        bool cancel;
        const char *says;
    } cases[] = {
        {"read error", "read-status-code \"SANE_STATUS_IO_ERROR\"\n", false, "The scan failed"},
        {"cancelled", "read-limit true\nread-limit-size 64\nread-delay true\nread-delay-duration 1000\n", true,
         "The scan was cancelled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend("test\n", c.testConf);
        givePaneAPicture();
        responder->prompts.clear();
        Acquire &d = dialog<Acquire>();
        if (c.cancel)
            QTimer::singleShot(0, &d, [&d] { d.Cancel_MouseUp(); });
        d.Command2_MouseUp();
        // Exactly one prompt, and its opening words tell a failure from a cancel.
        ASSERT_EQ(responder->prompts.size(), 1);
        EXPECT_TRUE(responder->prompts[0].startsWith(QString::fromLatin1(c.says))) << responder->prompts[0].toStdString();
        EXPECT_FALSE(d.qrxPiScroll1->PictureExists());
        EXPECT_FALSE(d.Command3->isEnabled());
        // Cancel during the scan stopped the scan only.
        EXPECT_TRUE(d.isLoaded());
        // Finish with no preview must leave the 3 x 2 picture and save no undo step.
        click(d.Command3);
        EXPECT_EQ(host.pane->PictureWidth(), 3);
        EXPECT_EQ(host.undoSaves, 0);
        // Closes this dialog before the next case opens one.
        d.Unload();
        settle();
    }
}

TEST_F(AcquireTest, NoScannerIsReported)
{
    // With no backend named, Command1 finds no source and Command2 leaves Finish disabled.
    backend("");
    Acquire &d = dialog<Acquire>();
    d.Command1_MouseUp();
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(responder->prompts[0].startsWith(QStringLiteral("No scanner was found")));
    d.Command2_MouseUp();
    EXPECT_FALSE(d.Command3->isEnabled());
}

// SANE's test backend cancels its reader thread wherever it stands when a
// scan ends; now and then that leaves a lock of the process held and the
// process hangs. Each scanning case runs in a child process of this
// program, which is ended and started again when it hangs; any other
// outcome counts. The attempts it took are told, and recorded as
// "attempts" in the test's XML report.
void runScanCase(const char *name)
{
    constexpr int kAttempts = 5;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Reruns this same executable on just the one named case. The extra flag is needed because
        // that case is disabled in a normal run.
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=AcquireTest.DISABLED_%1").arg(QLatin1StringView(name))});
        ASSERT_TRUE(p.waitForStarted(10000));
        // A run that is not done within 20 seconds counts as hung. It is killed and reaped before
        // the next attempt.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
            std::cout << "the scanner backend hung on attempt " << attempt << " of " << kAttempts << std::endl;
            continue;
        }
        ::testing::Test::RecordProperty("attempts", attempt);
        std::cout << "the scan case ran to its end on attempt " << attempt << " of " << kAttempts << std::endl;
        const QByteArray out = p.readAll();
        // A child that skipped, for example because scanimage is missing, makes this wrapper skip
        // too.
        if (out.contains("[  SKIPPED ] 1 test"))
            GTEST_SKIP() << out.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    ::testing::Test::RecordProperty("attempts", kAttempts);
    FAIL() << "the scanner backend hung " << kAttempts << " times in a row";
}

} // namespace

// Each wrapper runs the disabled test of the same name through runScanCase.
TEST(AcquireScan, SelectionScanAndFinishPutThePictureIntoTheMainPane)
{
    runScanCase("SelectionScanAndFinishPutThePictureIntoTheMainPane");
}
TEST(AcquireScan, ScanMatchesTheBackendsPicture) { runScanCase("ScanMatchesTheBackendsPicture"); }
TEST(AcquireScan, FailedOrCancelledScanChangesNothingAndSaysSo)
{
    runScanCase("FailedOrCancelledScanChangesNothingAndSaysSo");
}
