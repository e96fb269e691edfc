#include "platform/codecs/DecodeFolder.h"
#include "platform/codecs/DiskShares.h"
#include "platform/codecs/MagickIo.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLimits.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <Magick++.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace codecs;

namespace {

// Runs the loading probe on `args` with TMPDIR at `temp`, through the
// command `wrapper` if any; with the picture library's policy.xml in
// `libraryPolicy` where one is given, before the system's.
void startProbe(QProcess &probe, const QStringList &args, const QString &temp, const QString &runtime,
                const QStringList &wrapper = {}, const QString &libraryPolicy = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("MAGICK_TEMPORARY_PATH"));
    if (!libraryPolicy.isEmpty())
        env.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), libraryPolicy);
    probe.setProcessEnvironment(env);
    if (wrapper.isEmpty())
        probe.start(QStringLiteral(PICTURE_LOAD_PROBE), args);
    else
        probe.start(wrapper[0], wrapper.mid(1) + QStringList{QStringLiteral(PICTURE_LOAD_PROBE)} + args);
}

// Writes into `folder` a policy of the system's picture library, for
// startProbe: a decode's pixels go to temporary files past 16 MB, and it may
// have 128 MB of them, so that pictures of a few million pixels reach the
// bound on the decodes' temporary files.
bool writeSmallDiskPolicy(const QString &folder)
{
    return testsupport::writeFile(folder + QStringLiteral("/policy.xml"),
                                  "<policymap>\n"
                                  "  <policy domain=\"resource\" name=\"memory\" value=\"16MiB\"/>\n"
                                  "  <policy domain=\"resource\" name=\"disk\" value=\"128MiB\"/>\n"
                                  "</policymap>\n");
}

// The probe's lines, once it has finished.
QStringList probeSaid(QProcess &probe)
{
    return QString::fromLocal8Bit(probe.readAllStandardOutput()).split(u'\n');
}

// The command that runs a program in a PID namespace of its own (with a
// /proc of its own when `ownProc`), ended with the test; empty, with the
// reason, where the test may not make one.
QStringList pidNamespace(bool ownProc, std::string *why)
{
    QStringList command{QStringLiteral("unshare"), QStringLiteral("--pid"), QStringLiteral("--fork"),
                        QStringLiteral("--kill-child"), QStringLiteral("--map-root-user")};
    if (ownProc)
        command << QStringLiteral("--mount-proc");
    QProcess p;
    p.start(command[0], command.mid(1) << QStringLiteral("true"));
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return command;
    *why = (p.errorString() + u' ' + QString::fromLocal8Bit(p.readAllStandardError())).trimmed().toStdString();
    return {};
}

// A process id that names no process here, below the largest one.
qint64 freeProcessId()
{
    QFile f(QStringLiteral("/proc/sys/kernel/pid_max"));
    const qint64 max = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 32768;
    for (qint64 pid = max - 2; pid > 300; --pid)
        if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            return pid;
    return 0;
}

// Whether a lock on `file` can be taken now: false while another holds it.
bool lockFree(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A process id that names no process now: that of a child already reaped.
pid_t endedProcessId()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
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

// The running children of `pid`, the oldest (lowest id) first.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 candidate = name.toLongLong(&number);
        qint64 parent = 0;
        if (number && stateOf(candidate, &parent) != 0 && parent == pid)
            found << candidate;
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A running child of `pid`, or 0.
qint64 childOf(qint64 pid)
{
    return childrenOf(pid).value(0);
}

QStringList decodeFolders(const QString &temp)
{
    return QDir(temp).entryList({QStringLiteral("vistrel-decode-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The number after `name` in the probe's lines, or -1.
qint64 probeNumber(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines)
        if (line.startsWith(name + u' '))
            return line.mid(name.size() + 1).toLongLong();
    return -1;
}

} // namespace

// Pictures of 3000 x 2000 decode within a processor time budget of three
// times what they take alone, though their decoding process is stopped for
// longer than that budget by the clock (as on a busy machine, where it waits
// for the processor): the bound counts the work, not the clock. The budget
// is measured on the machine at hand (a sanitizer build or a slow processor
// takes longer for the same work).
TEST(DecodeBounds, LargePicturesDecodeWithinABudgetThoughTheClockRunsPastIt)
{
    constexpr int w = 3000, h = 2000;
    const QString loaded = QStringLiteral("loaded %1x%2").arg(w).arg(h);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"large.psd", fixtures::bandedPsd(w, h, 8)},
        {"large.pcx", fixtures::bandedPcx(w, h)},
        {"large-16-bit.psd", fixtures::bandedPsd(w, h, 16)},
    };
    QTemporaryDir files, temp, runtime;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        auto start = [&](QProcess &probe, const DecodeBudget &budget) {
            startProbe(probe,
                       {QStringLiteral("--budget"), QString::number(budget.baseMilliseconds),
                        QString::number(budget.pixelsPerMillisecond), path},
                       temp.path(), runtime.path());
            ASSERT_TRUE(probe.waitForStarted(30000));
        };
        QProcess alone;
        start(alone, DecodeBudget{600'000, 1});
        ASSERT_TRUE(alone.waitForFinished(600000));
        const QStringList aloneSaid = probeSaid(alone);
        ASSERT_EQ(aloneSaid.value(0), loaded) << aloneSaid.join(u' ').toStdString();
        const DecodeBudget budget{3 * std::max<qint64>(probeNumber(aloneSaid, QStringLiteral("cpu_ms")), 300) + 1000,
                                  qint64(1) << 40};

        QProcess paused;
        start(paused, budget);
        qint64 child = 0;
        ASSERT_TRUE(testsupport::waitFor([&] { return (child = childOf(paused.processId())) != 0; }, 60000))
            << "no decoding process started; the probe said: " << paused.readAll().toStdString();
        ::kill(pid_t(child), SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(budget.baseMilliseconds + 500));
        ::kill(pid_t(child), SIGCONT);
        ASSERT_TRUE(paused.waitForFinished(600000));
        const QStringList said = probeSaid(paused);
        std::cout << c.name << ": budget_ms " << budget.baseMilliseconds << " " << said.join(u' ').toStdString()
                  << "\n";
        EXPECT_EQ(said.value(0), loaded);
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

// Three metafiles loaded at once by one program whose system's picture
// library (its policy, set here) keeps their pixels in temporary files and
// allows a decode 128 MB of them: each writes about 100 MB, so that the
// three at once would pass the one bound of the program's decodes. They
// stay within it (they take their turns), and leave nothing behind.
TEST(DecodeBounds, ConcurrentDecodesShareOneBoundOnTemporaryFiles)
{
    QTemporaryDir files, temp, runtime, policy;
    ASSERT_TRUE(writeSmallDiskPolicy(policy.path()));
    // A second of processor time each: a decode's files are there from its
    // start.
    QStringList args{QStringLiteral("--budget"), QStringLiteral("1000"), QStringLiteral("1000000000")};
    for (int i = 0; i < 3; ++i) {
        args << files.filePath(QStringLiteral("%1.wmf").arg(i));
        ASSERT_TRUE(testsupport::writeFile(args.last(), fixtures::fourThousandRectanglesWmf(3500)));
    }
    std::atomic<bool> done{false};
    std::atomic<qint64> peak{0}, largest{0};
    std::thread watch([&] {
        while (!done) {
            qint64 bytes = 0;
            for (QDirIterator it(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
                const qint64 size = it.nextFileInfo().size();
                bytes += size;
                largest = std::max<qint64>(largest, size);
            }
            peak = std::max<qint64>(peak, bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QProcess probe;
    startProbe(probe, args, temp.path(), runtime.path(), {}, policy.path());
    const bool finished = probe.waitForFinished(300000);
    done = true;
    watch.join();
    ASSERT_TRUE(finished);
    const QStringList lines = probeSaid(probe);
    const qint64 bound = probeNumber(lines, QStringLiteral("disk_bytes"));
    std::cout << lines.join(u' ').toStdString() << ", temporary files at most " << peak / (1 << 20)
              << " MB, the largest " << largest / (1 << 20) << " MB\n";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines.value(i).startsWith(QStringLiteral("refused "))) << lines.value(i).toStdString();
    ASSERT_GT(3 * largest, bound) << "the decodes' files would fit at once: nothing was bounded";
    EXPECT_LE(peak, bound) << "bytes of temporary files at once";
    EXPECT_EQ(decodeFolders(temp.path()), QStringList());
}

// A decoding process that stops using the processor (here: stopped) is given
// up by the wall-clock backstop (here a window of 2 s), not before, while one
// that runs slowly is not (above).
TEST(DecodeBounds, ADecodeThatMakesNoProgressIsGivenUp)
{
    constexpr qint64 backstop = 2000;
    QTemporaryDir files, temp, runtime;
    const QString slow = files.filePath(QStringLiteral("slow.wmf"));
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::fourThousandRectanglesWmf()));
    QProcess probe;
    startProbe(probe,
               {QStringLiteral("--budget"), QStringLiteral("1000"), QStringLiteral("1000000"),
                QStringLiteral("--backstop"), QString::number(backstop), slow},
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
    EXPECT_GE(timer.elapsed(), backstop - 1000) << "given up before the backstop";
    const char state = stateOf(child);
    EXPECT_TRUE(state == 0 || state == 'Z' || state == 'X') << "the stopped process is still there, state " << state;
    EXPECT_EQ(decodeFolders(temp.path()), QStringList());
}

// The decode folder removed between two decodes, or only its lock file (a
// temp cleaner, a user's rm), or by the program itself: the next decode
// makes it again, held, and decodes as the first did.
TEST(DecodeFolder, IsMadeAgainWhenRemovedBetweenDecodes)
{
    const QByteArray psd = fixtures::bandedPsd(100, 50, 8);
    const struct {
        const char *removed;
        std::function<void(const QString &)> remove;
    } cases[] = {
        {"the folder", [](const QString &folder) { QDir(folder).removeRecursively(); }},
        {"its lock file", [](const QString &folder) { QFile::remove(folder + QStringLiteral("/lock")); }},
        // As a program that ends without its destructors does.
        {"by the program", [](const QString &folder) {
             removeDecodeFolder();
             EXPECT_FALSE(QFileInfo::exists(folder));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.removed);
        QString error;
        ASSERT_EQ(decodePicture(psd, PictureFormat::Psd, &error).size(), QSize(100, 50)) << error.toStdString();
        c.remove(decodeFolder());
        EXPECT_EQ(decodePicture(psd, PictureFormat::Psd, &error).size(), QSize(100, 50)) << error.toStdString();
        const QString lock = decodeFolder() + QStringLiteral("/lock");
        EXPECT_TRUE(QFileInfo(lock).isFile());
        EXPECT_FALSE(lockFree(lock)) << "the folder made again is not held";
    }
}

// The sweep removes the folders of processes that have ended, and nothing
// of a live process's, another user's, or what a link leads to.
TEST(DecodeFolder, SweepRemovesOnlyTheFoldersOfEndedProcesses)
{
    QTemporaryDir temp, outside;
    ASSERT_TRUE(testsupport::writeFile(outside.filePath(QStringLiteral("keep")), "x"));
    const QDir dir(temp.path());
    const pid_t ended = endedProcessId();
    // Held as a live process holds its own; let go when the test ends.
    QFile held;
    const struct {
        const char *name; // %1: a process id of no process, %2: this one's
        std::function<bool(const QString &)> make;
        bool removed;
    } cases[] = {
        {"vistrel-decode-1-lockfree",
         [&](const QString &path) {
             return dir.mkpath(path + QStringLiteral("/abc123")) &&
                    testsupport::writeFile(path + QStringLiteral("/abc123/magick-x"), "pixels") &&
                    testsupport::writeFile(path + QStringLiteral("/lock"), "") &&
                    QFile::link(outside.path(), path + QStringLiteral("/abc123/link"));
         },
         true},
        {"vistrel-decode-1-held",
         [&](const QString &path) {
             held.setFileName(path + QStringLiteral("/lock"));
             return dir.mkpath(path) && held.open(QIODevice::WriteOnly) && ::flock(held.handle(), LOCK_EX) == 0;
         },
         false},
        // Folders of an earlier version, without a lock file.
        {"vistrel-decode-%1-ended", [&](const QString &path) { return dir.mkpath(path); }, true},
        {"vistrel-decode-%2-mine", [&](const QString &path) { return dir.mkpath(path); }, false},
        {"vistrel-decode-1-link", [&](const QString &path) { return QFile::link(outside.path(), path); }, false},
    };
    const auto pathOf = [&](const char *name) {
        return dir.filePath(QString::fromLatin1(name)
                                .replace(QStringLiteral("%1"), QString::number(ended))
                                .replace(QStringLiteral("%2"), QString::number(::getpid())));
    };
    for (const auto &c : cases)
        ASSERT_TRUE(c.make(pathOf(c.name))) << c.name;
    // Another user's folder, where the test may make one.
    const QString others = pathOf("vistrel-decode-1-others");
    const bool madeOthers = ::getuid() == 0 && dir.mkpath(others) &&
                            ::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0;
    if (!madeOthers)
        std::cout << "another user's folder: not made (not root)\n";

    removeEndedDecodeFolders(temp.path());
    for (const auto &c : cases) {
        const QFileInfo info(pathOf(c.name));
        EXPECT_EQ(info.exists() || info.isSymLink(), !c.removed) << c.name;
    }
    if (madeOthers) {
        EXPECT_TRUE(QFileInfo::exists(others)) << "another user's folder was removed";
    }
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep")))) << "a link was followed";
}

// A program that decodes keeps its folder while it lives, also from a
// program in another PID namespace sharing the temporary folder, whose
// process ids mean nothing to it (a containerised viewer); once the program
// is gone, the next program's start removes its folder, although it decodes
// nothing.
TEST(DecodeBounds, AFolderIsJudgedByItsLockAcrossPidNamespaces)
{
    QTemporaryDir files, temp, runtime;
    const QString slow = files.filePath(QStringLiteral("slow.wmf"));
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::fourThousandRectanglesWmf()));
    const QString small = files.filePath(QStringLiteral("small.psd"));
    ASSERT_TRUE(testsupport::writeFile(small, fixtures::bandedPsd(100, 50, 8)));
    const QString note = files.filePath(QStringLiteral("note.txt"));
    ASSERT_TRUE(testsupport::writeFile(note, "not a picture"));

    std::string why;
    QStringList wrapper = pidNamespace(true, &why);
    if (wrapper.isEmpty()) {
        std::cout << "skipped the PID namespace: " << why << "; the first program runs in this one\n";
    } else {
        // Its program gets a process id that names no process here, as in a
        // container (where it can be set).
        wrapper << QStringLiteral("sh") << QStringLiteral("-c")
                << QStringLiteral("echo $1 2>/dev/null >/proc/sys/kernel/ns_last_pid; shift; \"$@\"; exit $?")
                << QStringLiteral("sh") << QString::number(freeProcessId() - 1);
    }
    QProcess first;
    startProbe(first, {QStringLiteral("--budget"), QStringLiteral("120000"), QStringLiteral("8000"), slow}, temp.path(),
               runtime.path(), wrapper);
    ASSERT_TRUE(first.waitForStarted(30000));
    QString folder;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const QStringList folders = decodeFolders(temp.path());
            folder = folders.value(0);
            return folders.size() == 1 &&
                   !QDir(temp.filePath(folder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
        },
        60000))
        << "no decode began; the program said: " << first.readAll().toStdString();
    std::cout << "the first program's folder: " << folder.toStdString() << "\n";

    QProcess second;
    startProbe(second, {small}, temp.path(), runtime.path());
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(probeSaid(second).value(0), QStringLiteral("loaded 100x50"));
    EXPECT_EQ(decodeFolders(temp.path()), QStringList{folder}) << "a live program's folder was removed";

    first.kill();
    ASSERT_TRUE(first.waitForFinished(30000));
    const QString lock = temp.filePath(folder + QStringLiteral("/lock"));
    ASSERT_TRUE(testsupport::waitFor([&] { return lockFree(lock); }, 30000)) << "the ended program's lock is held";
    QProcess third;
    startProbe(third, {note}, temp.path(), runtime.path());
    ASSERT_TRUE(third.waitForFinished(120000));
    EXPECT_TRUE(probeSaid(third).value(0).startsWith(QStringLiteral("refused "))) << "it decoded nothing";
    EXPECT_EQ(decodeFolders(temp.path()), QStringList());
}

// The wall-clock backstop gives up no decode that keeps using the
// processor, however short it is: the child's processor time is read from
// its own clock, also where /proc/<pid>/stat cannot tell it (a PID
// namespace whose /proc is another's, as under a hidepid mount).
TEST(DecodeBounds, TheBackstopKeepsADecodeThatProgresses)
{
    QTemporaryDir files, temp, runtime;
    const QString picture = files.filePath(QStringLiteral("large.psd"));
    ASSERT_TRUE(testsupport::writeFile(picture, fixtures::bandedPsd(6000, 4000, 8)));
    std::string why;
    const struct {
        const char *where;
        QStringList wrapper;
    } cases[] = {
        {"here", {}},
        {"in a PID namespace without its /proc", pidNamespace(false, &why)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        if (c.wrapper.isEmpty() && std::string(c.where) != "here") {
            std::cout << "skipped " << c.where << ": " << why << "\n";
            continue;
        }
        QProcess probe;
        startProbe(probe,
                   {QStringLiteral("--budget"), QStringLiteral("60000"), QStringLiteral("8000"),
                    QStringLiteral("--backstop"), QStringLiteral("200"), picture},
                   temp.path(), runtime.path(), c.wrapper);
        ASSERT_TRUE(probe.waitForFinished(300000));
        const QStringList lines = probeSaid(probe);
        std::cout << c.where << ": " << lines.join(u' ').toStdString() << "\n";
        EXPECT_EQ(lines.value(0), QStringLiteral("loaded 6000x4000")) << probe.readAllStandardError().toStdString();
    }
}

// A small picture asked for once two large ones hold and wait for their
// share of temporary files (each wants all the decodes may hold: here, with
// the library's policy of 128 MB a decode, 12 million pixels) is decoded
// while the first still holds its share (here stopped, as if it waited on
// something, until the backstop gives it up), and ends first. The base
// budget, which is also how long a waiter may be overtaken, leaves the small
// decode's process time to start on a loaded machine.
TEST(DecodeBounds, ASmallDecodeIsNotHeldBehindLargeOnes)
{
    QTemporaryDir files, temp, runtime, policy;
    ASSERT_TRUE(writeSmallDiskPolicy(policy.path()));
    const QString large = files.filePath(QStringLiteral("large.psd"));
    ASSERT_TRUE(testsupport::writeFile(large, fixtures::bandedPsd(3500, 3500, 8)));
    const QString small = files.filePath(QStringLiteral("small.pcx"));
    ASSERT_TRUE(testsupport::writeFile(small, fixtures::bandedPcx(100, 100)));
    QProcess probe;
    startProbe(probe,
               {QStringLiteral("--budget"), QStringLiteral("5000"), QStringLiteral("1000000000"),
                QStringLiteral("--backstop"), QStringLiteral("3000"), QStringLiteral("--in-turn"), large, large, small},
               temp.path(), runtime.path(), {}, policy.path());
    ASSERT_TRUE(probe.waitForStarted(30000));
    // The second large decode's process starts once the first holds its share.
    QList<qint64> decoding;
    ASSERT_TRUE(testsupport::waitFor([&] { return (decoding = childrenOf(probe.processId())).size() >= 2; }, 60000))
        << "the second decode did not start; the probe said: " << probe.readAll().toStdString();
    ::kill(pid_t(decoding.first()), SIGSTOP);
    ASSERT_TRUE(probe.waitForFinished(300000));
    const QStringList lines = probeSaid(probe);
    std::cout << lines.join(u' ').toStdString() << "\n";
    // A large decode wants twice its pixels' 8 bytes or more.
    ASSERT_LT(probeNumber(lines, QStringLiteral("disk_bytes")), 2 * 2 * qint64(3500) * 3500 * 8)
        << "two large decodes' shares fit at once";
    EXPECT_EQ(lines.value(2), QStringLiteral("loaded 100x100"));
    EXPECT_EQ(lines.value(7).section(u' ', 1, 1), QStringLiteral("2")) << "the small picture did not end first";
    EXPECT_EQ(decodeFolders(temp.path()), QStringList());
}

// How a decoding process ended is what the decode says: stopped from
// outside (as the out-of-memory killer does, with SIGKILL), or ended by the
// kernel past its processor time.
TEST(DecodeBounds, HowTheDecoderEndedIsSaid)
{
    QTemporaryDir files, temp, runtime;
    const QString slow = files.filePath(QStringLiteral("slow.wmf"));
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::fourThousandRectanglesWmf()));
    const struct {
        const char *name;
        const char *budget;
        bool killed;
        const char *said;
    } cases[] = {
        {"killed from outside", "120000", true, "refused The decoder was stopped (out of memory, or by the system)"},
        {"past its processor time", "1000", false, "refused Picture took too long to decode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess probe;
        startProbe(probe, {QStringLiteral("--budget"), QString::fromLatin1(c.budget), QStringLiteral("1000000000"), slow},
                   temp.path(), runtime.path());
        ASSERT_TRUE(probe.waitForStarted(30000));
        if (c.killed) {
            qint64 child = 0;
            ASSERT_TRUE(testsupport::waitFor([&] { return (child = childOf(probe.processId())) != 0; }, 60000))
                << "no decoding process started; the probe said: " << probe.readAll().toStdString();
            ::kill(pid_t(child), SIGKILL);
        }
        ASSERT_TRUE(probe.waitForFinished(300000));
        EXPECT_EQ(probeSaid(probe).value(0), QString::fromLatin1(c.said));
    }
}

// Eight decodes at once, each with its share of temporary files (a small
// one: none waits for another's), their processes stopped, and every other
// one then killed from outside (as the out-of-memory killer does): each
// killed one ends at once, as no other decode's process holds its socket
// open, and says it was stopped.
TEST(DecodeBounds, ADecodeKilledBesideOthersEndsAtOnce)
{
    constexpr int count = 8;
    QTemporaryDir files, temp, runtime, policy;
    ASSERT_TRUE(writeSmallDiskPolicy(policy.path()));
    const QString slow = files.filePath(QStringLiteral("slow.wmf"));
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::fourThousandRectanglesWmf(1000)));
    // A budget and a backstop of minutes: here only the end of its process
    // ends a decode.
    QStringList args{QStringLiteral("--budget"), QStringLiteral("120000"), QStringLiteral("8000"),
                     QStringLiteral("--backstop"), QStringLiteral("120000")};
    for (int i = 0; i < count; ++i)
        args << slow;
    QProcess probe;
    startProbe(probe, args, temp.path(), runtime.path(), {}, policy.path());
    ASSERT_TRUE(probe.waitForStarted(30000));
    QList<qint64> decoding;
    ASSERT_TRUE(testsupport::waitFor([&] { return (decoding = childrenOf(probe.processId())).size() == count; }, 60000))
        << decoding.size() << " decodes started; the probe said: " << probe.readAll().toStdString();
    for (const qint64 child : decoding)
        ::kill(pid_t(child), SIGSTOP);
    QList<qint64> killed;
    for (int i = 0; i < count; i += 2) {
        ::kill(pid_t(decoding[i]), SIGKILL);
        killed << decoding[i];
    }
    // A decode reaps its process once the process's end of the socket closes.
    const auto reaped = [&] {
        return std::all_of(killed.begin(), killed.end(), [](qint64 pid) { return stateOf(pid) == 0; });
    };
    EXPECT_TRUE(testsupport::waitFor(reaped, 30000)) << "a killed decoding process is still there";

    for (const qint64 child : decoding)
        ::kill(pid_t(child), SIGKILL);
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QStringList lines = probeSaid(probe);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(lines.value(i), QStringLiteral("refused The decoder was stopped (out of memory, or by the system)"));
    EXPECT_EQ(decodeFolders(temp.path()), QStringList());
}

// A picture past a limit that the system's own picture library sets (its
// policy, read at run time) is refused with that limit named, not with the
// library's own words. Past its area limit the library keeps the pixels (8
// bytes each) in temporary files: the picture is refused where they do not
// fit there either.
TEST(DecodeBounds, APicturePastTheSystemLibrarysLimitNamesTheLimit)
{
    initMagick();
    using namespace MagickCore;
    const qint64 width = qint64(GetMagickResourceLimit(WidthResource));
    const qint64 area = qint64(std::min<MagickSizeType>(GetMagickResourceLimit(AreaResource), kMaxPixels));
    const auto beyond = [](qint64 n) { return int((n / 50 + 1) * 50); };
    const int side = beyond(qint64(std::sqrt(double(std::max(area, magickDiskLimit() / 8)))));
    const struct {
        const char *limit;
        bool set; // by the library's policy
        int w, h;
        QString named;
    } cases[] = {
        {"width", width < kMaxSide, beyond(width), 50, QStringLiteral("%1 pixels").arg(width)},
        {"area", area < kMaxPixels && side <= width, side, side,
         QString::number(double(area) / 1e6, 'g', 4) + QStringLiteral(" million pixels")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        if (!c.set) {
            std::cout << "the system's picture library sets no " << c.limit << " limit below ours\n";
            continue;
        }
        QString error;
        EXPECT_TRUE(decodePicture(fixtures::bandedPsd(c.w, c.h, 8), PictureFormat::Psd, &error).isNull());
        std::cout << c.w << " x " << c.h << ": " << error.toStdString() << "\n";
        EXPECT_TRUE(error.startsWith(QStringLiteral("Picture too large for the system's picture library")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
    }
}

// Large pictures decoded through the system's picture library, opened on
// the interface thread (here the test's) while two readers on threads of
// their own decode slow metafiles that want all the temporary files a
// decode may have: each open takes the readers' share from them at once,
// so no reader's decode ends while it runs; and each picture at the sizes
// around the library's limits decodes, or, where the library itself
// refuses it, names the library's limits. (TGA is ours to decode; a PhotoCD
// file holds no picture near these sizes.)
TEST(DecodeBounds, OpensBesideBusyReadersGoFirstAndDecodeWhatTheLibraryReads)
{
    using namespace MagickCore;
    initMagick();
    const qint64 memory = qint64(GetMagickResourceLimit(MemoryResource));
    const bool memoryCapped = memory < (qint64(2048) << 20); // by the library's policy
    const QString pastBoth = QStringLiteral("Picture too large for the system's picture library (its limit: %1 MB of "
                                            "memory and %2 MB of temporary files)")
                                 .arg(memory >> 20)
                                 .arg(magickDiskLimit() >> 20);
    const struct {
        const char *what;
        QByteArray bytes;
        PictureFormat format;
        int w, h;
        bool refused; // by the library: more than its memory and temporary files
    } cases[] = {
        {"PCX of 56 million pixels", fixtures::bandedPcx(8000, 7000), PictureFormat::Pcx, 8000, 7000, false},
        {"PSD of 56 million pixels", fixtures::bandedPsd(8000, 7000, 8), PictureFormat::Psd, 8000, 7000, false},
        {"PSD of 16 bits a channel, 42 million pixels", fixtures::bandedPsd(7000, 6000, 16), PictureFormat::Psd, 7000,
         6000, false},
        {"PCX of 120 million pixels", fixtures::bandedPcx(12000, 10000), PictureFormat::Pcx, 12000, 10000,
         memoryCapped},
    };

    const QByteArray slow = fixtures::fourThousandRectanglesWmf();
    std::atomic<bool> stop{false};
    std::atomic<int> ended{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                decodePicture(slow, PictureFormat::Wmf);
                ++ended;
            }
        });
    const DiskShares &shares = DiskShares::ofDecodes();
    EXPECT_TRUE(testsupport::waitFor([&] { return shares.holding() == 1 && shares.waiting() == 1; }, 60000))
        << "the readers did not both come to the shares";

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = ended;
        QElapsedTimer timer;
        timer.start();
        QString error;
        const QImage picture = decodePicture(c.bytes, c.format, &error);
        std::cout << c.what << ": " << timer.elapsed() << " ms, "
                  << (picture.isNull() ? error.toStdString() : "decoded") << "\n";
        EXPECT_EQ(ended, before) << "the open waited for a reader's decode to end";
        if (c.refused) {
            EXPECT_TRUE(picture.isNull());
            EXPECT_EQ(error.toStdString(), pastBoth.toStdString());
        } else {
            EXPECT_EQ(picture.size(), QSize(c.w, c.h)) << error.toStdString();
        }
    }

    // The readers' decodes are stopped as from outside.
    stop = true;
    std::atomic<int> joined{0};
    std::thread join([&] {
        for (std::thread &t : readers)
            t.join();
        joined = 1;
    });
    while (!joined) {
        for (const qint64 child : childrenOf(::getpid()))
            ::kill(pid_t(child), SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    join.join();
    EXPECT_EQ(ended, 2) << "a reader's decode ended before it was stopped";
}
