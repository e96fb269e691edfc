#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

// A termination signal ends the program whatever its interface thread does:
// through the normal close when the event loop takes it up, else by the
// watchdog once the loop has not answered (5 s) or the close has not ended
// (10 s more).
TEST(Termination, SignalEndsTheProgramWhateverItsInterfaceThreadDoes)
{
    struct Case {
        const char *mode;
        QProcess::ExitStatus status;
        int code; // exit code, or the signal that ended it
        // When it ends, from the signal on: the watchdog's waits are its
        // lower bound; a busy machine may add to them, never take away.
        int afterMs, withinMs;
    };
    const Case cases[] = {
        {"idle", QProcess::NormalExit, 0, 0, 5000},
        {"busy", QProcess::CrashExit, SIGTERM, 5000, 20000},
        {"stuck-close", QProcess::CrashExit, SIGTERM, 10000, 30000},
    };
    // All at once: the slow cases wait side by side.
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const Case &c : cases) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(TERMINATION_PROBE, {c.mode});
    }
    for (size_t i = 0; i < procs.size(); ++i) {
        ASSERT_TRUE(procs[i]->waitForReadyRead(10000)) << cases[i].mode;
        ASSERT_EQ(procs[i]->readAllStandardOutput(), "ready\n") << cases[i].mode;
    }
    QElapsedTimer t;
    t.start();
    for (auto &p : procs)
        ::kill(pid_t(p->processId()), SIGTERM);
    for (size_t i = 0; i < procs.size(); ++i) {
        const Case &c = cases[i];
        QProcess &p = *procs[i];
        const bool ended = p.waitForFinished(40000);
        if (!ended)
            p.kill();
        ASSERT_TRUE(ended) << c.mode;
        EXPECT_GE(t.elapsed(), c.afterMs) << c.mode;
        EXPECT_LT(t.elapsed(), c.withinMs) << c.mode;
        EXPECT_EQ(p.exitStatus(), c.status) << c.mode;
        EXPECT_EQ(p.exitCode(), c.code) << c.mode;
    }
}
