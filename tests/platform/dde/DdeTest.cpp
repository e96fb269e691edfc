/*
 * Tests the local-socket command channel in dde. A Source listens under a name built from an
 * application and a topic, and execute sends it a command text and returns Accepted, Refused,
 * TimedOut or NoSource. The client runs on a worker thread through executeAsync while the test
 * thread pumps the event loop the source needs. LinkExecute handlers record each command and set
 * *cancel to accept or refuse it. The tests cover name matching, time-outs against slow or busy
 * handlers, abandoned executes, oversized commands, one source per name, and the socket folder's
 * ownership and permissions.
 */
#include "platform/dde/Dde.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLocalSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <csignal>
#include <thread>
#include <vector>
#include <unistd.h>

using dde::ExecResult;
using testsupport::ProgramFolder;
using testsupport::waitFor;

namespace {

// Runs a client execute on its own thread while this thread keeps the event
// loop going for the source.
ExecResult executeAsync(const QString &app, const QString &topic, const QString &cmd, int timeoutMs)
{
    // done is atomic because the worker writes it while waitFor polls it here; result is read only
    // after join, which orders the worker's write before this thread's read.
    std::atomic<bool> done{false};
    ExecResult result = ExecResult::NoSource;
    std::thread t([&] {
        result = dde::execute(app, topic, cmd, timeoutMs);
        done = true;
    });
    // The wait allows 5 s more than the client's own time-out, so the client can end through its
    // own time-out before this wait gives up.
    waitFor([&] { return done.load(); }, timeoutMs + 5000);
    t.join();
    return result;
}

// Lets the events waiting now run, deferred deletes too.
void settle()
{
    // Five rounds, so that events or deletes posted by an earlier round also get their turn before
    // the caller checks.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Executes "busy" on src, whose handler (which records every command in
// got) meanwhile has 30 clients execute "left 0" ... "left 29" one after
// another and give up before it can answer.
void busyWhileThirtyLeave(dde::Source &src, QStringList &got)
{
    // The handler itself runs the thirty nested executes, so they happen while the source is still
    // inside busy and cannot answer them; each gives up after 50 ms and must report TimedOut.
    QObject::connect(&src, &dde::Source::LinkExecute, [&got](const QString &cmd, bool *cancel) {
        got << cmd;
        *cancel = false;
        if (cmd != QStringLiteral("busy"))
            return;
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(dde::execute(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("left %1").arg(i), 50),
                      ExecResult::TimedOut);
    });
    // 60 s keeps the busy client waiting while its handler spends about 30 x 50 ms on the nested
    // clients.
    EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("busy"), 60000),
              ExecResult::Accepted);
}

} // namespace

TEST(Dde, ExecuteReachesTheSourceAndCarriesItsAnswer)
{
    // Each case gives the command, whether the handler accepts it, and the result the client must
    // see; the empty command and the non-ASCII path check that the text arrives unchanged.
    struct Case {
        QString cmd;
        bool accept;
        ExecResult expected;
    } cases[] = {
        {QStringLiteral("/home/u/Pictures/a b.jpg"), true, ExecResult::Accepted},
        {QStringLiteral("/tmp/\u00e9t\u00e9/\u56fe.png"), true, ExecResult::Accepted},
        {QString(), true, ExecResult::Accepted},
        {QStringLiteral("/nowhere/x.jpg"), false, ExecResult::Refused},
    };
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    for (const Case &c : cases) {
        QStringList got;
        // A fresh connection per case, dropped at the end of the loop, so exactly one handler
        // answers each command and got must hold the sent text exactly once.
        auto conn = QObject::connect(&src, &dde::Source::LinkExecute, [&](const QString &cmd, bool *cancel) {
            got << cmd;
            *cancel = !c.accept;
        });
        EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), c.cmd, 3000), c.expected) << c.cmd.toStdString();
        EXPECT_EQ(got, QStringList{c.cmd});
        QObject::disconnect(conn);
    }
}

TEST(Dde, TopicAndApplicationIgnoreCaseButNotEachOther)
{
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    QObject::connect(&src, &dde::Source::LinkExecute, [](const QString &, bool *cancel) { *cancel = false; });
    // Both names in a different case still reach the source.
    EXPECT_EQ(executeAsync(QStringLiteral("ZQ1"), QStringLiteral("formdde"), QStringLiteral("x"), 3000), ExecResult::Accepted);
    // A different application under the right topic finds nothing.
    EXPECT_EQ(executeAsync(QStringLiteral("Zq2"), QStringLiteral("FormDDE"), QStringLiteral("x"), 3000), ExecResult::NoSource);
    // The right application with a different topic also finds nothing; the two names are matched
    // together, not either one alone.
    EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("pDDE"), QStringLiteral("x"), 3000), ExecResult::NoSource);
}

TEST(Dde, UnhandledExecuteIsRefused)
{
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    // No LinkExecute handler is connected here, and the client must get Refused rather than
    // Accepted.
    EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("x"), 3000), ExecResult::Refused);
}

TEST(Dde, NoSourceIsToldApartFromATimeOut)
{
    ProgramFolder folder;
    // Nothing listens under this name: the client must report NoSource, not wait out its 3000 ms
    // and report TimedOut.
    EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("x"), 3000), ExecResult::NoSource);
    // isRunning agrees that nothing serves this name.
    EXPECT_FALSE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE")));
}

// The source answers only once the client is back: the client's own time-out
// ended its wait, and the source still got the command.
TEST(Dde, SlowSourceTimesOutButStillGetsTheCommand)
{
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    // answer carries the client's result to the handler, which blocks until the client has
    // returned, so the source answers only after the client's 1 s time-out.
    std::promise<ExecResult> answer;
    const std::shared_future<ExecResult> answered = answer.get_future().share();
    QString got;
    bool clientWasBack = false, handled = false;
    QObject::connect(&src, &dde::Source::LinkExecute, [&](const QString &cmd, bool *cancel) {
        got = cmd;
        // The bound only stops a hang of a client that waits for the source.
        clientWasBack = answered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        *cancel = false;
        handled = true;
    });
    std::thread client([&] {
        answer.set_value(dde::execute(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("late"), 1000));
    });
    // The handler runs on this thread during this wait, which is why a plain bool is enough for
    // handled.
    waitFor([&] { return handled; }, 30000);
    client.join();
    // The client timed out, yet the handler saw the command and found the client already back.
    EXPECT_EQ(answered.get(), ExecResult::TimedOut);
    EXPECT_TRUE(clientWasBack);
    EXPECT_EQ(got, QStringLiteral("late"));
}

// Clients that gave up one after another while the source was busy with
// another execute: only the newest of them is carried out, once.
TEST(Dde, LateExecuteOfTheNewestClientIsCarriedOutOnce)
{
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    QStringList got;
    ASSERT_NO_FATAL_FAILURE(busyWhileThirtyLeave(src, got));
    // Waits for a second command after busy, then settles so any further late command would show
    // as well; exactly busy and left 29 must remain.
    EXPECT_TRUE(waitFor([&] { return got.size() >= 2; }, 20000));
    settle();
    EXPECT_EQ(got, (QStringList{QStringLiteral("busy"), QStringLiteral("left 29")}));
}

// A flood of abandoned executes costs one run at most before the next
// client gets its answer.
TEST(Dde, AbandonedExecutesDoNotHoldUpTheNextClient)
{
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    QStringList got;
    ASSERT_NO_FATAL_FAILURE(busyWhileThirtyLeave(src, got));
    // The next client must still be answered within 3 s although thirty abandoned commands arrived
    // during busy.
    EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("next"), 3000),
              ExecResult::Accepted);
    ASSERT_GE(got.size(), 2);
    EXPECT_EQ(got.first(), QStringLiteral("busy"));
    EXPECT_EQ(got.last(), QStringLiteral("next"));
    // Between busy and next, at most the newest abandoned command, left 29, may have run; any
    // older one would mean abandoned work was carried out.
    const QStringList between = got.mid(1, got.size() - 2);
    EXPECT_TRUE(between.isEmpty() || between == QStringList{QStringLiteral("left 29")}) << between.join(u',').toStdString();
}

// The handler waits on the user (a nested event loop, as a message box
// runs) while its client gives up and its connection goes: the source
// survives it and answers the next client.
TEST(Dde, HandlerThatWaitsOutItsClientLeavesTheSourceWorking)
{
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    std::atomic<bool> clientBack{false};
    QStringList got;
    QObject::connect(&src, &dde::Source::LinkExecute, [&](const QString &cmd, bool *cancel) {
        got << cmd;
        if (cmd == QStringLiteral("box")) {
            // The nested wait lasts until the client has timed out; settle then lets the client's
            // closed connection be handled and deleted while this handler is still on the stack.
            waitFor([&] { return clientBack.load(); }, 20000);
            settle();
        }
        *cancel = false;
    });
    ExecResult first = ExecResult::NoSource;
    std::thread client([&] {
        first = dde::execute(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("box"), 300);
        clientBack = true;
    });
    // Both the client's return and the handler's record of box are needed before checking.
    waitFor([&] { return clientBack.load() && got.size() == 1; }, 30000);
    client.join();
    EXPECT_EQ(first, ExecResult::TimedOut);
    EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("next"), 3000),
              ExecResult::Accepted);
    // The source must carry out next after the handler outlived its connection, and box must
    // appear only once.
    EXPECT_EQ(got, (QStringList{QStringLiteral("box"), QStringLiteral("next")}));
}

TEST(Dde, OversizedCommandIsRefusedUnheard)
{
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    int calls = 0;
    QObject::connect(&src, &dde::Source::LinkExecute, [&](const QString &, bool *cancel) {
        ++calls;
        *cancel = false;
    });
    // Just over the limit, and far over it: refused, never timed out.
    for (int size : {dde::Source::kMaxCommand + 1, 16 * 1024 * 1024}) {
        const QString big(size, QLatin1Char('a'));
        EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), big, 3000), ExecResult::Refused) << size;
    }
    // The handler never ran, so the size check comes before LinkExecute.
    EXPECT_EQ(calls, 0);
    // A peer that announces an oversized text is answered "refused" by the
    // source itself, before it sends the text.
    QLocalSocket raw;
    raw.connectToServer(dde::serverName(QStringLiteral("Zq1"), QStringLiteral("FormDDE")));
    ASSERT_TRUE(raw.waitForConnected(3000));
    // The raw peer writes the frame head by hand: the four bytes DDX1, then a 32-bit big-endian
    // length one over kMaxCommand, and no text after it.
    QByteArray head("DDX1");
    char len[4];
    qToBigEndian<quint32>(quint32(dde::Source::kMaxCommand + 1), len);
    raw.write(head.append(len, 4));
    // Polls the raw socket in 10 ms steps until the source's one-byte reply arrives.
    waitFor([&] {
        raw.waitForReadyRead(10);
        return raw.bytesAvailable() >= 1;
    });
    // R is the refusal byte the source sends for the announced length.
    EXPECT_EQ(raw.read(1), QByteArray("R"));
    EXPECT_EQ(calls, 0);
}

TEST(Dde, OneSourcePerTopicAndProgramFolder)
{
    ProgramFolder folder;
    dde::Source first(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(first.listen());
    EXPECT_TRUE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE")));
    // These names differ from the first source's only in case, so they map to the same name and
    // listen fails while first serves; once first closes, second can listen.
    dde::Source second(QStringLiteral("zq1"), QStringLiteral("FORMDDE"));
    EXPECT_FALSE(second.listen());
    // Another application and topic get a name of their own.
    dde::Source otherTopic(QStringLiteral("Zq2"), QStringLiteral("pDDE"));
    EXPECT_TRUE(otherTopic.listen());
    first.close();
    EXPECT_FALSE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE")));
    EXPECT_TRUE(second.listen());
}

TEST(Dde, ProgramFoldersNeverMeet)
{
    QString nameA, nameB;
    {
        ProgramFolder a;
        nameA = dde::serverName(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
        dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
        ASSERT_TRUE(src.listen());
        // A second ProgramFolder gives a different server name, so the first source is invisible
        // from it and a new source for the same names can listen.
        ProgramFolder b; // a second folder while the first source still serves
        nameB = dde::serverName(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
        EXPECT_FALSE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE")));
        dde::Source other(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
        EXPECT_TRUE(other.listen());
    }
    // The two folders' server names for the same application and topic must differ.
    EXPECT_NE(nameA, nameB);
}

TEST(Dde, SocketIsForThisUserOnly)
{
    ProgramFolder folder;
    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    struct stat st {};
    // The socket file must belong to the effective user and grant nothing to group or others.
    ASSERT_EQ(::stat(QFile::encodeName(dde::serverName(QStringLiteral("Zq1"), QStringLiteral("FormDDE"))).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(Dde, SocketLeftByADeadProcessIsReplaced)
{
    ProgramFolder folder;
    const QByteArray path = QFile::encodeName(dde::serverName(QStringLiteral("Zq1"), QStringLiteral("FormDDE")));
    // Bind and close without removing: the file stays, nobody listens.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.constData(), path.size());
    // Binding creates the socket file, and closing the descriptor leaves that file in place, so
    // listen meets a stale file that nobody serves.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));

    dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
    ASSERT_TRUE(src.listen());
    QObject::connect(&src, &dde::Source::LinkExecute, [](const QString &, bool *cancel) { *cancel = false; });
    // An accepted command shows that the new source now owns the name.
    EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("x"), 3000), ExecResult::Accepted);
}

// The sockets' folder: XDG_RUNTIME_DIR, else this user's folder under the
// temporary folder, else one under the cache folder; a folder is used only
// when it is a real folder (no link) of this user's with mode 0700.
TEST(Dde, SocketFolderIsThisUsersOwn)
{
    ProgramFolder folder;
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    // All three candidate folders lie in one temporary directory and are named to the code through
    // XDG_RUNTIME_DIR, TMPDIR and XDG_CACHE_HOME.
    const QString runtime = place.path() + "/runtime", tmp = place.path() + "/tmp", cache = place.path() + "/cache";
    const QString own = tmp + QStringLiteral("/vistrel-%1").arg(::geteuid());
    const QString ownCache = cache + QStringLiteral("/vistrel-%1").arg(::geteuid());
    // Only root can give own to another user; elsewhere the chown is skipped, own stays this
    // user's and is expected to be used.
    const bool root = ::geteuid() == 0;
    // Each case sets the runtime folder's mode, prepares own, and names the folder expected: the
    // runtime folder only at 0700, else own under tmp, else own under cache when own is open to
    // others, a link or another user's.
    struct Case {
        const char *what;
        int runtimeMode; // -1: no XDG_RUNTIME_DIR
        std::function<void()> prepare;
        QString expected;
    } cases[] = {
        {"private runtime folder", 0700, [] {}, runtime},
        {"runtime folder open to others", 0777, [] {}, own},
        {"own folder made", -1, [] {}, own},
        {"own folder kept", -1, [&] { QDir().mkpath(own); ::chmod(QFile::encodeName(own).constData(), 0700); }, own},
        {"own folder open to others", -1,
         [&] { QDir().mkpath(own); ::chmod(QFile::encodeName(own).constData(), 0755); }, ownCache},
        {"own folder a link", -1,
         [&] {
             QDir().mkpath(place.path() + "/elsewhere");
             ::chmod(QFile::encodeName(place.path() + "/elsewhere").constData(), 0700);
             // own becomes a link to a private folder of this user's; it is still refused, so the
             // cache folder must be chosen.
             QFile::link(place.path() + "/elsewhere", own);
         },
         ownCache},
        {"own folder of another user", -1,
         [&] {
             QDir().mkpath(own);
             ::chmod(QFile::encodeName(own).constData(), 0700);
             if (root)
                 EXPECT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
         },
         root ? ownCache : own},
    };
    // The old values are restored after the loop; a null value there means the variable was unset
    // and is unset again.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR"),
                     oldCache = qgetenv("XDG_CACHE_HOME");
    for (const Case &c : cases) {
        // Each case starts with all three folders removed, so what an earlier case prepared cannot
        // decide a later one.
        for (const QString &d : {runtime, tmp, cache})
            QDir(d).removeRecursively();
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        if (c.runtimeMode < 0) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            QDir().mkpath(runtime);
            ::chmod(QFile::encodeName(runtime).constData(), c.runtimeMode);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
        c.prepare();
        // socketFolder must pick the expected folder and isPrivateFolder must accept it; then a
        // source must actually listen there.
        EXPECT_EQ(dde::socketFolder(), c.expected) << c.what;
        EXPECT_TRUE(dde::isPrivateFolder(c.expected)) << c.what;
        // The source serves from there.
        const QString name = dde::serverName(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
        EXPECT_EQ(QFileInfo(name).path(), c.expected) << c.what;
        dde::Source src(QStringLiteral("Zq1"), QStringLiteral("FormDDE"));
        EXPECT_TRUE(src.listen()) << c.what;
        EXPECT_TRUE(QFileInfo::exists(name)) << c.what;
        EXPECT_TRUE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"))) << c.what;
    }
    for (const auto &[var, old] : {std::pair{"XDG_RUNTIME_DIR", oldRuntime}, {"TMPDIR", oldTmp}, {"XDG_CACHE_HOME", oldCache}}) {
        if (old.isNull())
            qunsetenv(var);
        else
            qputenv(var, old);
    }
}

// Another user cannot place a socket in this user's folder; one that is
// somehow at the name anyway (bound there before its process changed user)
// hears nothing.
TEST(Dde, SourceOfAnotherUserIsNotTalkedTo)
{
    // Only root can switch the forked child to another user after it binds.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to start a process as another user";
    ProgramFolder folder;
    const QByteArray path = QFile::encodeName(dde::serverName(QStringLiteral("Zq1"), QStringLiteral("FormDDE")));
    QFile::remove(QFile::decodeName(path));
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.constData(), path.size());

    // A process takes the name, becomes another user, then listens and
    // accepts everything.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child binds the name first, then drops to group and user 65534, listens, signals
    // readiness through the pipe and answers each connection with one byte.
    if (pid == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            ::_exit(1);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 8) != 0)
            ::_exit(1);
        const char one = 1;
        [[maybe_unused]] ssize_t w = ::write(ready[1], &one, 1);
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                ::_exit(0);
            const char ack = 'A';
            [[maybe_unused]] ssize_t n = ::write(c, &ack, 1);
            ::close(c);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    // If the child exits before writing, read returns 0 instead of 1: the parent closed its write
    // end and the child's closes on exit, so up is false.
    const bool up = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);

    if (up) {
        // The file is at the right name, yet the listener runs as another user: isRunning must
        // deny it, and execute must report NoSource rather than deliver the path.
        EXPECT_FALSE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE")));
        EXPECT_EQ(executeAsync(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), QStringLiteral("/private/a.jpg"), 3000),
                  ExecResult::NoSource);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The child loops on accept, so it was killed and reaped above before its file is removed
    // here.
    QFile::remove(QFile::decodeName(path));
    // Checked last so that the child is killed and the file removed even when the child failed to
    // start.
    ASSERT_TRUE(up) << "the other user's source did not start";
}
