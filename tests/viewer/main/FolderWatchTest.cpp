// The watch on the shown folder: what the file list shows changing is
// reported, a log written beside the pictures is not, and a folder that
// keeps changing is reported all the same.
#include "viewer/main/FolderWatch.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

bool picture(const QString &name)
{
    return name.endsWith(QStringLiteral(".png"));
}

void write(const QString &path, QColor colour)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    QFile f(path); // written in place when it exists
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(img.save(&f, "PNG"));
}

} // namespace

TEST(FolderWatch, ReportsWhatTheListShows)
{
    QTemporaryDir d, elsewhere;
    write(d.filePath("a.png"), Qt::red);
    write(d.filePath("b.png"), Qt::red);
    int reports = 0;
    FolderWatch watch(picture, [&] { ++reports; });
    watch.watch(d.path());
    const struct {
        const char *what;
        std::function<void()> change;
        bool reported;
    } cases[] = {
        {"a picture joins", [&] { write(d.filePath("c.png"), Qt::blue); }, true},
        {"a picture is written again in place", [&] { write(d.filePath("a.png"), Qt::green); }, true},
        {"a picture is renamed", [&] { QFile::rename(d.filePath("b.png"), d.filePath("z.png")); }, true},
        {"a picture is moved away", [&] { QFile::rename(d.filePath("z.png"), elsewhere.filePath("z.png")); }, true},
        {"a picture is removed", [&] { QFile::remove(d.filePath("c.png")); }, true},
        {"a log beside them is written",
         [&] {
             QFile log(d.filePath("run.log"));
             ASSERT_TRUE(log.open(QIODevice::Append));
             log.write("line\n");
         },
         false},
        {"a folder is made in it", [&] { QDir(d.path()).mkdir("sub.png"); }, false},
        {"the folder goes", [&] { QDir(d.path()).removeRecursively(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reports = 0;
        c.change();
        if (c.reported) {
            EXPECT_TRUE(testsupport::waitFor([&] { return reports > 0; }, 10000));
            testsupport::waitFor([] { return false; }, FolderWatch::kSettleMs);
            EXPECT_EQ(reports, 1) << "one report for one change";
        } else {
            // A change reported would be within its settling time.
            testsupport::waitFor([] { return false; }, 3 * FolderWatch::kSettleMs);
            EXPECT_EQ(reports, 0);
        }
    }
}

// A picture touched every 50 ms: the changes are reported while it goes on,
// not only once it stops; a watch moved to another folder reports that one.
TEST(FolderWatch, AFolderThatKeepsChangingIsReportedWhileItChanges)
{
    QTemporaryDir d, other;
    write(d.filePath("a.png"), Qt::red);
    int reports = 0;
    FolderWatch watch(picture, [&] { ++reports; });
    watch.watch(d.path());
    QTimer churn;
    int touched = 0;
    QObject::connect(&churn, &QTimer::timeout, [&] {
        QFile f(d.filePath("a.png"));
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::currentDateTime().addSecs(++touched), QFileDevice::FileModificationTime);
    });
    churn.start(50);
    // Within the longest delay, however loaded the machine: long before the
    // touching would stop.
    EXPECT_TRUE(testsupport::waitFor([&] { return reports >= 2; }, 30000)) << reports << " reports";
    churn.stop();

    watch.watch(other.path());
    reports = 0;
    write(d.filePath("b.png"), Qt::red);
    testsupport::waitFor([] { return false; }, FolderWatch::kMaxDelayMs + FolderWatch::kSettleMs);
    EXPECT_EQ(reports, 0) << "the folder no longer watched";
    write(other.filePath("b.png"), Qt::red);
    EXPECT_TRUE(testsupport::waitFor([&] { return reports > 0; }, 10000));
}

// The folder removed, or moved away, and made again at its path: watched
// again, the new folder's pictures are reported, and the old one's moved
// elsewhere are not.
TEST(FolderWatch, AFolderMadeAgainIsWatchedAnew)
{
    QTemporaryDir root;
    const QString path = root.filePath("card"), away = root.filePath("away");
    const struct {
        const char *what;
        std::function<bool()> takeAway;
    } cases[] = {
        {"removed", [&] { return QDir(path).removeRecursively(); }},
        {"moved away", [&] { return QDir().rename(path, away); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(away).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(path));
        int reports = 0;
        FolderWatch watch(picture, [&] { ++reports; });
        watch.watch(path);
        ASSERT_TRUE(c.takeAway());
        EXPECT_TRUE(testsupport::waitFor([&] { return reports > 0; }, 10000)) << "the folder's going";
        ASSERT_TRUE(QDir().mkpath(path));
        watch.watch(path);
        reports = 0;
        if (QDir(away).exists()) {
            write(away + "/a.png", Qt::red);
            testsupport::waitFor([] { return false; }, 3 * FolderWatch::kSettleMs);
            EXPECT_EQ(reports, 0) << "the folder moved away is still watched";
        }
        write(path + "/b.png", Qt::red);
        EXPECT_TRUE(testsupport::waitFor([&] { return reports > 0; }, 10000)) << "the folder made again";
        QDir(path).removeRecursively();
    }
}
