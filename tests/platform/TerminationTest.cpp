#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/TestSupport.h"
#include "platform/profile/ConfigFile.h"
#include "platform/profile/ProfileFile.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <vector>
#include <gtest/gtest.h>

using testsupport::ProgramFolder;

// A termination signal ends the program whatever its interface thread does:
// through the normal close when the event loop takes it up, else by the
// watchdog once the loop has not answered (5 s) or the close has not ended
// (10 s more). What the program stops at the signal itself stops at once,
// also while the loop does not answer.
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
        EXPECT_EQ(p.readAllStandardOutput(), "signalled\n") << c.mode;
    }
}

namespace {

// A metafile of 2000 x 2000 that its reader takes a while to draw: a
// polyline of a million points in short steps across it. Small beside the
// slow metafile of the journeys: what follows the draw is quick.
QByteArray slowMetafile()
{
    constexpr int side = 2000, points = 1'000'000;
    std::vector<QPoint> steps(points);
    for (int i = 0; i < points; ++i)
        steps[size_t(i)] = QPoint(2 + (i * 7) % (side - 4), 2 + (i / 283 * 3) % (side - 4));
    const QByteArray line = fixtures::rec(87, {0, 0, side - 1, side - 1, points}, fixtures::points16(steps));
    return fixtures::emf(side, side, {line});
}

// A windowed program of the suite started on a picture.
struct Windowed {
    const char *program;
    // Puts the picture where the start opens it; the arguments.
    std::function<QStringList(const ProgramFolder &, const QString &picture)> setUp;
    // Whether the close wrote the program's settings (none: it has none).
    std::function<bool(const ProgramFolder &)> written;
};

// A windowed program started on a picture and sent SIGTERM once its debug
// log holds `signalOn`: how it ended, and when, in milliseconds from the
// signal, as when its log said the draw had ended; the draw's own time, as
// the log gives it; whether a decode folder was left in its temporary folder.
struct SignalledRun {
    bool ended = false;
    qint64 afterSignal = -1;
    qint64 drawnAfterSignal = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    bool written = false;
    qint64 drawMs = -1;
    bool decodeFolderLeft = false;
    QByteArray log;
};

SignalledRun runAndSignal(const Windowed &program, const QByteArray &picture, const char *signalOn,
                          const QString &name = QStringLiteral("picture.emf"))
{
    ProgramFolder folder;
    const QString path = QStringLiteral("pics/") + name;
    folder.write(path, picture);
    const QStringList args = program.setUp(folder, folder.file(path));
    QProcessEnvironment env = folder.environment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vistrel.platform.debug=true"));
    const QString temp = folder.file(QStringLiteral("temp-folder"));
    QDir().mkpath(temp);
    env.insert(QStringLiteral("TMPDIR"), temp);
    SignalledRun run;
    QElapsedTimer sinceSignal;
    QProcess p;
    p.setProcessEnvironment(env);
    QObject::connect(&p, &QProcess::readyReadStandardError, [&] {
        run.log += p.readAllStandardError();
        if (!sinceSignal.isValid() && run.log.contains(signalOn)) {
            ::kill(pid_t(p.processId()), SIGTERM);
            sinceSignal.start();
        }
        if (sinceSignal.isValid() && run.drawnAfterSignal < 0 && run.log.contains("metafile: drawn"))
            run.drawnAfterSignal = sinceSignal.elapsed();
    });
    QObject::connect(&p, &QProcess::finished, [&] {
        run.ended = true;
        if (sinceSignal.isValid())
            run.afterSignal = sinceSignal.elapsed();
    });
    p.start(testsupport::programPath(QString::fromLatin1(program.program)), args);
    if (!testsupport::waitFor([&] { return run.ended; }, 40000)) {
        p.kill();
        p.waitForFinished(3000);
        return run;
    }
    run.status = p.exitStatus();
    run.code = p.exitCode();
    run.written = !program.written || program.written(folder);
    run.decodeFolderLeft = !QDir(temp).entryList({QStringLiteral("vistrel-decode-*")}, QDir::Dirs | QDir::Hidden).isEmpty();
    static const QRegularExpression drawTime(QStringLiteral("metafile: drawn in (\\d+) ms"));
    const QRegularExpressionMatch drawn = drawTime.match(QString::fromUtf8(run.log));
    run.drawMs = drawn.hasMatch() ? drawn.captured(1).toLongLong() : -1;
    return run;
}

// The windowed programs, each started on a picture as a user would: the
// viewer on the one its settings name, the quick viewer on the one its
// command line names, the editor on temp.bmp, whatever that holds.
const Windowed &viewer()
{
    static const Windowed program{
        "Vistrel",
        [](const ProgramFolder &, const QString &picture) {
            EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
            EXPECT_TRUE(config::WriteConfigValue(picture, QStringLiteral("atob")));
            return QStringList();
        },
        [](const ProgramFolder &) {
            const auto key = [](const char *name) { return config::ReadConfigValue(config::kSection, name); };
            return key("winstate") == "0" && key("thumW") != "ERROR";
        }};
    return program;
}

const Windowed &quickViewer()
{
    static const Windowed program{
        "Tarvo", [](const ProgramFolder &, const QString &picture) { return QStringList{picture}; }, nullptr};
    return program;
}

const Windowed &editor()
{
    static const Windowed program{
        "Filters",
        [](const ProgramFolder &folder, const QString &picture) {
            EXPECT_TRUE(QFile::copy(picture, folder.file(QStringLiteral("temp.bmp"))));
            return QStringList();
        },
        [](const ProgramFolder &folder) {
            return !profile::GetPrivateProfileString("Folders", "MainLastPath", "", 260, folder.file("Tesk.ini"))
                        .isEmpty();
        }};
    return program;
}

} // namespace

// A termination signal while a windowed program's start draws a slow
// metafile: the draw ends, and the program closes through its normal path
// from its outermost event loop: status 0, its settings written, within half
// a second of the draw's end (which the program tells on its debug log)
// beyond what its close takes once the whole draw is done, measured in the
// same run (on a loaded machine, where the draw takes longer and the close
// slows down alike, a quarter of the whole draw's time).
TEST(Termination, WindowedProgramsCloseOnceTheDrawUnderWayIsDone)
{
    const QByteArray metafile = slowMetafile();
    const Windowed &c = viewer();
    const SignalledRun whole = runAndSignal(c, metafile, "metafile: drawn");
    ASSERT_TRUE(whole.ended) << whole.log.toStdString();
    ASSERT_GE(whole.drawMs, 0) << "no metafile was drawn: " << whole.log.toStdString();
    EXPECT_EQ(whole.code, 0) << whole.log.toStdString();
    // The signal once the draw is under way.
    const SignalledRun run = runAndSignal(c, metafile, "metafile: drawing");
    ASSERT_TRUE(run.ended) << run.log.toStdString();
    ASSERT_GE(run.afterSignal, 0) << "no metafile was drawn: " << run.log.toStdString();
    ASSERT_GE(run.drawnAfterSignal, 0) << run.log.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0) << run.log.toStdString();
    const qint64 afterDraw = run.afterSignal - run.drawnAfterSignal;
    EXPECT_LT(afterDraw, whole.afterSignal + std::max<qint64>(500, whole.drawMs / 4))
        << "milliseconds from the draw's end";
    std::cout << c.program << ": the whole draw took " << whole.drawMs << " ms, the close after it "
              << whole.afterSignal << " ms; signalled during the draw, the draw ended " << run.drawnAfterSignal
              << " ms after the signal, the program " << afterDraw << " ms after the draw\n";
    EXPECT_TRUE(run.written) << "the settings were not written";
}

namespace {

// A metafile of 100 x 100 whose polylines of a million scattered points take
// far more processor time than its size allows: its draw goes on until its
// budget runs out (two seconds).
QByteArray budgetLongMetafile()
{
    std::mt19937 random(78);
    std::vector<QPoint> scattered(1'000'000);
    for (QPoint &p : scattered)
        p = QPoint(int(random() % 100), int(random() % 100));
    const QByteArray line = fixtures::rec(87, {0, 0, 99, 99, int32_t(scattered.size())}, fixtures::points16(scattered));
    return fixtures::emf(100, 100, {line, line, line, line});
}

} // namespace

// A termination signal at each stage of a large picture's load, in each
// windowed program: the system picture library's decoding process at work, a
// metafile's drawing at its budget, a large metafile's canvas and the picture
// made of it. The load gives up, and the program ends through its normal
// close: status 0, its settings written, no decode folder left, within a
// second of the signal beyond what its close takes once a small picture's
// load is done, measured before and after in the same run (the larger).
TEST(Termination, EveryProgramGivesUpEachStageOfALoad)
{
    struct Load {
        const char *what;
        QByteArray picture;
        const char *name;
        const char *signalOn;
        // The draw itself gives up: it ends in less than half the time from
        // the signal that the whole draw takes, measured in the same run.
        bool drawGivesUp;
    };
    const Load loads[] = {
        {"a PSD the picture library decodes", fixtures::bandedPsd(8000, 6000, 8), "picture.psd", "decode:", false},
        {"a metafile drawn to its budget", budgetLongMetafile(), "picture.emf", "metafile: drawing", true},
        {"a large metafile's canvas", fixtures::largeRectanglesEmf(200), "picture.emf", "metafile: drawing", true},
        {"the picture made of a large metafile", fixtures::largeRectanglesEmf(3), "picture.emf", "metafile: drawn",
         false},
    };
    const QByteArray small = fixtures::emf(100, 100, {});
    for (const Windowed *program : {&quickViewer(), &editor(), &viewer()}) {
        SCOPED_TRACE(program->program);
        const SignalledRun before = runAndSignal(*program, small, "metafile: drawn");
        std::vector<SignalledRun> runs;
        for (const Load &load : loads)
            runs.push_back(runAndSignal(*program, load.picture, load.signalOn, QString::fromLatin1(load.name)));
        const SignalledRun after = runAndSignal(*program, small, "metafile: drawn");
        for (const SignalledRun *close : {&before, &after})
            ASSERT_GE(close->afterSignal, 0) << close->log.toStdString();
        const qint64 close = std::max(before.afterSignal, after.afterSignal);
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(loads[i].what);
            const SignalledRun &run = runs[i];
            ASSERT_TRUE(run.ended) << run.log.toStdString();
            ASSERT_GE(run.afterSignal, 0) << "never signalled: " << run.log.toStdString();
            EXPECT_EQ(run.status, QProcess::NormalExit);
            EXPECT_EQ(run.code, 0) << run.log.toStdString();
            EXPECT_TRUE(run.written) << "the settings were not written";
            EXPECT_FALSE(run.decodeFolderLeft);
            std::cout << program->program << ", " << loads[i].what << ": ended " << run.afterSignal
                      << " ms after the signal; a close after a small picture's load " << before.afterSignal
                      << " ms before, " << after.afterSignal << " ms after\n";
            EXPECT_LT(run.afterSignal, close + 1000) << "milliseconds from the signal to the end";
            if (loads[i].drawGivesUp) {
                const SignalledRun whole = runAndSignal(*program, loads[i].picture, "metafile: drawn");
                ASSERT_GE(whole.drawMs, 0) << whole.log.toStdString();
                ASSERT_GE(run.drawnAfterSignal, 0) << run.log.toStdString();
                EXPECT_LT(run.drawnAfterSignal, whole.drawMs / 2) << "milliseconds from the signal to the draw's end";
            }
        }
    }
}
