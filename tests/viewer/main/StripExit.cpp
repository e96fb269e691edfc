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
#include <algorithm>
#include <csignal>
#include <iostream>
#include <vector>
#include <gtest/gtest.h>

// How soon the viewer ends while large pictures decode: it runs alone
// (RUN_SERIAL), as other tests' load would stretch the close it times.
using testsupport::ProgramFolder;
using testsupport::RunningProgram;
using viewerprocess::key;
using viewerprocess::viewerUp;

namespace {

// The viewer of the program folder shows `shown`, with its browse panes
// (and so the strip) open.
void settle(const ProgramFolder &folder, const QString &shown)
{
    QFile::remove(folder.file(QStringLiteral("config.ini")));
    for (const auto &[k, v] :
         {std::pair{"ass", QStringLiteral("1")}, {"ObcBrowse", QStringLiteral("1")}, {"atob", shown}})
        EXPECT_TRUE(config::WriteConfigValue(v, QString::fromLatin1(k)));
}

// Milliseconds from SIGTERM to the viewer's end.
qint64 terminate(RunningProgram &viewer)
{
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(viewer.process().processId()), SIGTERM);
    EXPECT_TRUE(viewer.process().waitForFinished(20000));
    return t.elapsed();
}

// What the close itself takes on this machine now: a viewer that has long
// shown a small picture, no decode under way.
qint64 plainClose(const ProgramFolder &folder, const QString &small)
{
    settle(folder, small);
    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    EXPECT_TRUE(viewerUp());
    QThread::msleep(500);
    return terminate(viewer);
}

// The decode folders of the viewer of process id pid.
QStringList decodeFolders(qint64 pid)
{
    return QDir::temp().entryList({QStringLiteral("vistrel-decode-%1-*").arg(pid)}, QDir::Dirs | QDir::Hidden);
}

} // namespace

// SIGTERM while large pictures decode: the strip's readers on a folder of
// large photos (JPEG files, and PSD files the system library decodes in
// processes of their own), or the window on the large PSD it shows. The
// decodes give up, and the viewer ends through its normal close, its
// settings written and its decode folder gone, well before a decode of one
// of these pictures could end. What the close takes is measured in the same
// run, before and after (the larger counts); the signal may also come while
// the start still paints the window and fills the strip, which a busy
// machine slows as it does the close: it ends within twice that more, and at
// least half a second more.
TEST(VistrelProcess, TerminationWhileLargePicturesDecodeEndsAtOnce)
{
    ProgramFolder folder;
    const QString quiet = folder.root() + QStringLiteral("/quiet");
    const QString photos = folder.root() + QStringLiteral("/photos");
    const QString single = folder.root() + QStringLiteral("/single");
    for (const QString &dir : {quiet, photos, single})
        ASSERT_TRUE(QDir().mkpath(dir));
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(quiet + QStringLiteral("/0.png")));
    ASSERT_TRUE(small.save(photos + QStringLiteral("/0.png")));

    const QByteArray psd = fixtures::bandedPsd(8000, 6000, 8);
    ASSERT_TRUE(testsupport::writeFile(single + QStringLiteral("/big.psd"), psd));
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

    struct Case {
        const char *what;
        QString shown;
    };
    // The picture shown first: the strip's small one, long shown once the
    // readers decode; or the PSD, which the window decodes as it starts.
    const Case cases[] = {
        {"the strip reads large photos", photos + QStringLiteral("/0.png")},
        {"the window decodes the large PSD it shows", single + QStringLiteral("/big.psd")},
    };
    const QString plainPicture = quiet + QStringLiteral("/0.png");
    const qint64 before = plainClose(folder, plainPicture);
    std::vector<qint64> ended;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        settle(folder, c.shown);
        RunningProgram viewer(folder, QStringLiteral("Vistrel"));
        const qint64 pid = viewer.process().processId();
        // A decode is under way: it has a folder of its own.
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                const QStringList made = decodeFolders(pid);
                return !made.isEmpty() &&
                       !QDir(QDir::temp().filePath(made.first())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
            },
            30000));
        ended.push_back(terminate(viewer));
        ASSERT_EQ(viewer.process().state(), QProcess::NotRunning);
        EXPECT_EQ(viewer.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer.process().exitCode(), 0);
        for (const char *written : {"winstate", "thumW", "bottom", "folderbrowser", "lang"})
            EXPECT_NE(key(QString::fromLatin1(written)), QStringLiteral("ERROR")) << written;
        EXPECT_EQ(decodeFolders(pid), QStringList());
    }
    const qint64 after = plainClose(folder, plainPicture);
    const qint64 close = std::max(before, after);
    for (size_t i = 0; i < ended.size(); ++i) {
        std::cout << cases[i].what << ": ended " << ended[i] << " ms after the signal; a close without a decode "
                  << before << " ms before, " << after << " ms after\n";
        EXPECT_LT(ended[i], close + std::max<qint64>(500, 2 * close))
            << cases[i].what << ": ms from the signal to the end";
    }
}
