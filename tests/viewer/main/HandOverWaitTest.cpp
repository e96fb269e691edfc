// The running viewer's side of a hand-over from a second start: it answers
// within the time the second start waits, and a termination signal while it
// carries one out closes it normally.
#include "tests/support/TestSupport.h"
#include "viewer/main/Form1.h"
#include "platform/dde/Dde.h"
#include "platform/profile/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

using testsupport::ProgramFolder;
using testsupport::RunningProgram;

namespace {

const QString kApp = QStringLiteral("Zq1");
const QString kTopic = QStringLiteral("FormDDE");

bool viewerUp(int ms = 20000)
{
    return testsupport::waitFor([] { return dde::isRunning(kApp, kTopic, 200); }, ms);
}

QString key(const QString &k)
{
    return config::ReadConfigValue(config::kSection, k);
}

// Every line of config.ini is its section or a key=value line, and each of
// the keys the close writes is there once.
void expectWholeSettings(const ProgramFolder &folder)
{
    QFile f(folder.file(QStringLiteral("config.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().trimmed(), "[QX-FLOWPOST]");
    QMap<QByteArray, int> seen;
    for (const QByteArray &raw : lines.mid(1)) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf('=');
        EXPECT_GT(eq, 0) << line.toStdString();
        ++seen[line.left(eq).toLower()];
    }
    for (const char *k : {"winstate", "slideshow", "thumw", "thumsp", "bottom", "folderleft", "mediabox",
                          "hottrack", "folderbrowser", "bottombrowser", "lang"})
        EXPECT_EQ(seen.value(k), 1) << k;
}

} // namespace

// A second start waits Form1::kLinkTimeoutMs for its answer; a picture in a
// folder 2,000 levels down (a path of 4,000 characters) is answered within
// it as one in a shallow folder is.
TEST(HandOverWait, AFolderAnyDepthIsAnsweredWithinTheSecondStartsWait)
{
    QTemporaryDir base(testsupport::scratchTemplate(QStringLiteral("deep")));
    ASSERT_TRUE(base.isValid());
    QString deep = base.path();
    for (int i = 0; i < 2000; ++i)
        deep += QStringLiteral("/a");
    ASSERT_TRUE(QDir().mkpath(deep));
    QImage pic(4, 3, QImage::Format_RGB32);
    pic.fill(Qt::red);
    const QByteArray bmp = testsupport::encoded(pic, "BMP");
    ASSERT_TRUE(testsupport::writeFile(base.path() + QStringLiteral("/p.bmp"), bmp));
    ASSERT_TRUE(testsupport::writeFile(deep + QStringLiteral("/p.bmp"), bmp));

    ProgramFolder folder;
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp());

    struct Case {
        const char *name;
        QString picture;
    };
    const Case cases[] = {
        {"shallow", base.path() + QStringLiteral("/p.bmp")},
        {"2,000 levels", deep + QStringLiteral("/p.bmp")},
        {"shallow again", base.path() + QStringLiteral("/p.bmp")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dde::execute(kApp, kTopic, c.picture, Form1::kLinkTimeoutMs), dde::ExecResult::Accepted) << c.name;
    EXPECT_EQ(viewer.terminate(), 0);
}

// A hand-over into a folder whose strip takes a while is answered at once;
// SIGTERM while the strip builds ends the viewer through its normal close,
// with status 0 and its settings written whole.
TEST(HandOverWait, TerminationWhileAHandedOverFolderBuildsClosesNormally)
{
    QTemporaryDir pictures(testsupport::scratchTemplate(QStringLiteral("strip")));
    ASSERT_TRUE(pictures.isValid());
    // Many pictures, each decoded for its thumbnail: the strip takes a while.
    QImage pic(1800, 1800, QImage::Format_RGB32);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixel(x, y, qRgb(x * 7 & 255, y * 3 & 255, (x ^ y) & 255));
    const QString first = pictures.path() + QStringLiteral("/p000.png");
    ASSERT_TRUE(testsupport::writeFile(first, testsupport::encoded(pic, "PNG")));
    for (int i = 1; i < 400; ++i) {
        const QString name = pictures.path() + QStringLiteral("/p%1.png").arg(i, 3, 10, QChar(u'0'));
        ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()), 0);
    }
    // A folder of one small picture, for the hand-over that waits for the
    // start-up to end.
    const QString small = pictures.path() + QStringLiteral("/small/s.bmp");
    ASSERT_TRUE(testsupport::writeFile(small, testsupport::encoded(QImage(4, 4, QImage::Format_RGB32), "BMP")));

    ProgramFolder folder;
    // The panes show, so the strip builds.
    const QMap<QString, QString> stored{{"ass", "1"}, {"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "3500"},
                                        {"mediabox", "3000"}};
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_TRUE(config::WriteConfigValue(it.value(), it.key()));
    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(viewerUp());
    // Answered once the start-up is over, the window maximized and laid out.
    ASSERT_EQ(dde::execute(kApp, kTopic, small, 30000), dde::ExecResult::Accepted);
    QDir(folder.file(QStringLiteral("temp"))).removeRecursively();

    // The second start's execute, as a client that waits longer than one.
    std::atomic<bool> answered{false};
    std::thread client([&] {
        dde::execute(kApp, kTopic, pictures.path() + QStringLiteral("/p001.png"), 30000);
        answered = true;
    });
    // The strip's build starts by pointing it at the program folder's empty
    // "temp" folder; the hand-over's answer does not wait for the build.
    const bool building = testsupport::waitFor([&] { return QFileInfo(folder.file(QStringLiteral("temp"))).isDir(); }, 30000);
    const bool answeredAtOnce = testsupport::waitFor([&] { return answered.load(); }, 10000);
    // Into the build, past its first pictures.
    testsupport::waitFor([] { return false; }, 300);
    const int status = viewer.terminate(30000);
    client.join();
    ASSERT_TRUE(building) << "the viewer never took the hand-over";
    EXPECT_TRUE(answeredAtOnce) << "the hand-over waited for the strip";
    EXPECT_EQ(status, 0);
    expectWholeSettings(folder);
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_EQ(key(it.key()), it.value()) << it.key().toStdString();
}
