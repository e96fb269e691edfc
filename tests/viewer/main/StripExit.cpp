#include "tests/support/TestSupport.h"
#include "tests/viewer/main/ViewerProcess.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "platform/profile/ConfigFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

// How soon the viewer ends beside busy readers: it runs alone (RUN_SERIAL),
// as other tests' load would stretch the close it times.
using testsupport::ProgramFolder;
using testsupport::RunningProgram;
using viewerprocess::key;
using viewerprocess::viewerUp;

// SIGTERM while the strip's readers decode a folder of large photos (JPEG
// files, and PSD files the system library decodes in processes of their
// own): the readers give up what they read, and the viewer ends through its
// normal close within half a second of what a close without them takes,
// its settings written and its decode
// folder gone.
TEST(VistrelProcess, TerminationWhileTheStripReadsLargePhotosEndsAtOnce)
{
    ProgramFolder folder;
    const QString photos = folder.root() + QStringLiteral("/photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    // The picture shown is a small one: the window has long shown it.
    const QString shown = photos + QStringLiteral("/0.png");
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(shown));
    const auto settle = [&] {
        QFile::remove(folder.file(QStringLiteral("config.ini")));
        for (const auto &[k, v] :
             {std::pair{"ass", QStringLiteral("1")}, {"ObcBrowse", QStringLiteral("1")}, {"atob", shown}})
            EXPECT_TRUE(config::WriteConfigValue(v, QString::fromLatin1(k)));
    };
    const auto terminate = [](RunningProgram &viewer) {
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(viewer.process().processId()), SIGTERM);
        EXPECT_TRUE(viewer.process().waitForFinished(10000));
        return t.elapsed();
    };
    // What the close itself takes on this machine now, with no reader busy.
    qint64 plain = 0;
    {
        settle();
        RunningProgram viewer(folder, QStringLiteral("Vistrel"));
        ASSERT_TRUE(viewerUp());
        QThread::msleep(500);
        plain = terminate(viewer);
    }
    settle();

    const QByteArray psd = fixtures::bandedPsd(8000, 6000, 8);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(testsupport::writeFile(photos + QStringLiteral("/a%1.psd").arg(i, 2, 10, QLatin1Char('0')), psd));
    // 8000 x 6000, below the size up to which the strip decodes JPEG files.
    QImage photo(8000, 6000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient shades(0, 0, photo.width(), photo.height());
    shades.setColorAt(0, Qt::darkBlue);
    shades.setColorAt(1, Qt::yellow);
    painter.fillRect(photo.rect(), shades);
    painter.end();
    const QString first = photos + QStringLiteral("/p000.jpg");
    ASSERT_TRUE(photo.save(first, "jpeg", 75));
    for (int i = 1; i < 200; ++i)
        ASSERT_TRUE(QFile::copy(first, photos + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));

    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp());
    const qint64 pid = viewer.process().processId();
    const auto decodeFolders = [&] {
        return QDir::temp().entryList({QStringLiteral("vistrel-decode-%1-*").arg(pid)}, QDir::Dirs | QDir::Hidden);
    };
    // A reader decodes a PSD: its decode has a folder of its own.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const QStringList made = decodeFolders();
            return !made.isEmpty() &&
                   !QDir(QDir::temp().filePath(made.first())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
        },
        30000));

    const qint64 ended = terminate(viewer);
    ASSERT_EQ(viewer.process().state(), QProcess::NotRunning);
    EXPECT_EQ(viewer.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.process().exitCode(), 0);
    // The readers add less than half a second to the close.
    EXPECT_LT(ended, plain + 500) << "ms from the signal to the end; a close without busy readers: " << plain << " ms";
    for (const char *written : {"winstate", "thumW", "bottom", "folderbrowser", "lang"})
        EXPECT_NE(key(QString::fromLatin1(written)), QStringLiteral("ERROR")) << written;
    EXPECT_EQ(decodeFolders(), QStringList());
}
