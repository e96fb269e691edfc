#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

int runWriter(qint64 limit, const char *kind, const QString &path, int size, bool asNobody = false)
{
    QProcess p;
    QStringList args{QString::number(limit), QString::fromLatin1(kind), path, QString::number(size)};
    if (asNobody)
        args << QStringLiteral("nobody");
    p.start(QStringLiteral(LIMITED_WRITER), args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A write that does not fit keeps the old file and says so; one that fits
// replaces it. Small files fail only at the last flush, large ones on the way.
TEST(FullDisk, FailedWritesKeepTheOldFileAndAreReported)
{
    const struct {
        const char *kind;
        const char *name;
        int size;       // the new file's content size (see limited_writer)
        qint64 limit;   // below the new file's size
    } cases[] = {
        {"config", "config.ini", 600, 300},
        {"config", "config.ini", 200000, 65536},
        {"picture", "p.png", 16, 400},
        {"picture", "p.png", 700, 300000},
        {"tempbmp", "temp.bmp", 12, 200},
        {"tempbmp", "temp.bmp", 800, 1000000},
        {"tempbmp", "temp.bmp", 1400, 5000000}, // past the first writeback
        {"snapshot", "b1_001.dat", 12, 200},
        {"snapshot", "b1_001.dat", 800, 1000000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " of size " << c.size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        const QByteArray old = "[QX-FLOWPOST]\nold=1\n";
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        EXPECT_EQ(runWriter(c.limit, c.kind, path, c.size), 1);
        EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left";
        // With room enough the same write succeeds.
        EXPECT_EQ(runWriter(qint64(1) << 34, c.kind, path, c.size), 0);
        EXPECT_GT(readAll(path).size(), c.limit);
    }
}

// In a folder that cannot be written, a file that can is written in place.
TEST(FullDisk, WritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    // Root writes into any folder: the writer then runs as nobody.
    const bool root = geteuid() == 0;
    QTemporaryDir dir;
    for (const char *kind : {"config", "picture", "tempbmp", "snapshot"}) {
        SCOPED_TRACE(kind);
        const QString path = dir.filePath(QStringLiteral("f.") + QString::fromLatin1(kind));
        QFile(path).open(QIODevice::WriteOnly);
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        EXPECT_EQ(runWriter(qint64(1) << 34, kind, path, 40, root), 0);
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        EXPECT_GT(readAll(path).size(), 40);
    }
}
