#include "platform/codecs/PictureLimits.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace codecs;

namespace {

// The first processor this process may run on.
int someProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                return i;
    return 0;
}

void pinTo(int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// A process spinning on one processor while it lives.
class BusySibling
{
public:
    explicit BusySibling(int processor) : pid_(::fork())
    {
        if (pid_ == 0) {
            pinTo(processor);
            for (;;)
                asm volatile("");
        }
    }
    ~BusySibling()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BusySibling(const BusySibling &) = delete;
    BusySibling &operator=(const BusySibling &) = delete;

private:
    pid_t pid_;
};

// Runs the loading probe on `args` with TMPDIR at `temp`, pinned to
// `processor` unless it is negative.
void startProbe(QProcess &probe, const QStringList &args, const QString &temp, const QString &runtime,
                int processor = -1)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("MAGICK_TEMPORARY_PATH"));
    probe.setProcessEnvironment(env);
    if (processor >= 0)
        probe.setChildProcessModifier([processor] { pinTo(processor); });
    probe.start(QStringLiteral(PICTURE_LOAD_PROBE), args);
}

// The state letter of a process in /proc, or 0 when there is none.
char stateOf(qint64 pid, qint64 *parent = nullptr)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2)
        return 0;
    if (parent)
        *parent = fields[1].toLongLong();
    return fields[0].isEmpty() ? 0 : fields[0][0];
}

// A running child of `pid`, or 0.
qint64 childOf(qint64 pid)
{
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 candidate = name.toLongLong(&number);
        qint64 parent = 0;
        if (number && stateOf(candidate, &parent) != 0 && parent == pid)
            return candidate;
    }
    return 0;
}

QStringList decodeFolders(const QString &temp)
{
    return QDir(temp).entryList({QStringLiteral("vistrel-decode-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

// Pictures of 6000 x 4000 decode within a small processor time budget for
// their size while another process spins on the same processor: the bound
// counts the work, not the clock.
TEST(DecodeBounds, LargePicturesDecodeWithinABudgetBesideABusySibling)
{
    constexpr int w = 6000, h = 4000;
    constexpr DecodeBudget budget{1000, 8000}; // 4 s for these
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"large.psd", fixtures::bandedPsd(w, h, 8)},
        {"large.pcx", fixtures::bandedPcx(w, h)},
        {"large-16-bit.psd", fixtures::bandedPsd(w, h, 16)},
    };
    QTemporaryDir files, temp, runtime;
    const int processor = someProcessor();
    const BusySibling sibling(processor);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        QProcess probe;
        startProbe(probe,
                   {QStringLiteral("--budget"), QString::number(budget.baseMilliseconds),
                    QString::number(budget.pixelsPerMillisecond), path},
                   temp.path(), runtime.path(), processor);
        ASSERT_TRUE(probe.waitForFinished(600000));
        const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(u'\n');
        std::cout << c.name << ": " << lines.join(u' ').toStdString() << "\n";
        EXPECT_EQ(lines.value(0), QStringLiteral("loaded 6000x4000")) << probe.readAllStandardError().toStdString();
        EXPECT_EQ(decodeFolders(temp.path()), QStringList());
    }
}

// A decoding process whose program is killed outright ends with it; the
// folder the killed program leaves is removed by the next program that
// decodes, while the folder of a program still running stays.
TEST(DecodeBounds, ADecodeEndsWithItsProgramAndTheNextStartRemovesItsFolder)
{
    QTemporaryDir files, temp, runtime;
    const QString slow = files.filePath(QStringLiteral("slow.wmf"));
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::fourThousandRectanglesWmf()));
    const QString small = files.filePath(QStringLiteral("small.psd"));
    ASSERT_TRUE(testsupport::writeFile(small, fixtures::bandedPsd(100, 50, 8)));
    const QString live = QStringLiteral("vistrel-decode-%1-live").arg(::getpid());
    ASSERT_TRUE(QDir(temp.path()).mkdir(live));

    // A budget of minutes: the decode would outlast the wait below by far.
    QProcess probe;
    startProbe(probe, {QStringLiteral("--budget"), QStringLiteral("120000"), QStringLiteral("8000"), slow}, temp.path(),
               runtime.path());
    ASSERT_TRUE(probe.waitForStarted(30000));
    const qint64 program = probe.processId();
    qint64 child = 0;
    ASSERT_TRUE(testsupport::waitFor([&] { return (child = childOf(program)) != 0; }, 60000))
        << "no decoding process started; the probe said: " << probe.readAll().toStdString();
    ASSERT_EQ(decodeFolders(temp.path()).size(), 2);
    ::kill(pid_t(program), SIGKILL);
    ASSERT_TRUE(probe.waitForFinished(30000));
    QElapsedTimer timer;
    timer.start();
    const bool ended = testsupport::waitFor(
        [&] {
            const char state = stateOf(child);
            return state == 0 || state == 'Z' || state == 'X';
        },
        20000);
    EXPECT_TRUE(ended) << "the decoding process " << child << " still runs, state " << stateOf(child);
    if (!ended)
        ::kill(pid_t(child), SIGKILL);
    std::cout << "the decoding process ended " << timer.elapsed() << " ms after its program\n";
    EXPECT_EQ(decodeFolders(temp.path()).size(), 2) << "the killed program's folder stays until a next start";

    QProcess next;
    startProbe(next, {small}, temp.path(), runtime.path());
    ASSERT_TRUE(next.waitForFinished(120000));
    const QStringList lines = QString::fromLocal8Bit(next.readAllStandardOutput()).split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("loaded 100x50")) << next.readAllStandardError().toStdString();
    EXPECT_EQ(decodeFolders(temp.path()), QStringList{live});
}

// Three metafiles that each write about 500 MB of temporary files, loaded at
// once by one program: together they stay within the one bound of the
// program's decodes (they take their turns), and leave nothing behind.
TEST(DecodeBounds, ConcurrentDecodesShareOneBoundOnTemporaryFiles)
{
    QTemporaryDir files, temp, runtime;
    QStringList args{QStringLiteral("--budget"), QStringLiteral("1000"), QStringLiteral("16000")};
    for (int i = 0; i < 3; ++i) {
        args << files.filePath(QStringLiteral("%1.wmf").arg(i));
        ASSERT_TRUE(testsupport::writeFile(args.last(), fixtures::fourThousandRectanglesWmf()));
    }
    std::atomic<bool> done{false};
    std::atomic<qint64> peak{0};
    std::thread watch([&] {
        while (!done) {
            qint64 bytes = 0;
            for (QDirIterator it(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
                bytes += it.nextFileInfo().size();
            peak = std::max<qint64>(peak, bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QProcess probe;
    startProbe(probe, args, temp.path(), runtime.path());
    const bool finished = probe.waitForFinished(600000);
    done = true;
    watch.join();
    ASSERT_TRUE(finished);
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(u'\n');
    std::cout << lines.join(u' ').toStdString() << ", temporary files at most " << peak / (1 << 20) << " MB\n";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines.value(i).startsWith(QStringLiteral("refused "))) << lines.value(i).toStdString();
    EXPECT_GT(peak, 64 << 20) << "the decodes wrote no temporary files: nothing was bounded";
    EXPECT_LE(peak, kDecodeDiskBytes) << "bytes of temporary files at once";
    EXPECT_EQ(decodeFolders(temp.path()), QStringList());
}

// A decoding process that stops using the processor (here: stopped) is given
// up by the wall-clock backstop, while one that runs slowly is not (above).
TEST(DecodeBounds, ADecodeThatMakesNoProgressIsGivenUp)
{
    QTemporaryDir files, temp, runtime;
    const QString slow = files.filePath(QStringLiteral("slow.wmf"));
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::fourThousandRectanglesWmf()));
    QProcess probe;
    startProbe(probe, {QStringLiteral("--budget"), QStringLiteral("1000"), QStringLiteral("1000000"), slow},
               temp.path(), runtime.path());
    ASSERT_TRUE(probe.waitForStarted(30000));
    qint64 child = 0;
    ASSERT_TRUE(testsupport::waitFor([&] { return (child = childOf(probe.processId())) != 0; }, 60000))
        << "no decoding process started; the probe said: " << probe.readAll().toStdString();
    ::kill(pid_t(child), SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(probe.waitForFinished(300000));
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(u'\n');
    std::cout << lines.join(u' ').toStdString() << ", given up " << timer.elapsed() << " ms after it stopped\n";
    EXPECT_EQ(lines.value(0), QStringLiteral("refused Picture took too long to decode"));
    EXPECT_GE(timer.elapsed(), kDecodeBackstopMinimum - 1000) << "given up before the backstop";
    const char state = stateOf(child);
    EXPECT_TRUE(state == 0 || state == 'Z' || state == 'X') << "the stopped process is still there, state " << state;
    EXPECT_EQ(decodeFolders(temp.path()), QStringList());
}
