#pragma once
// An X server (Xvfb) with the twm window manager placing windows where they
// ask to be, for tests that need a real display (and xwininfo to see it).
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <csignal>
#include <memory>
#include <gtest/gtest.h>


namespace testsupport {

// Runs a program on a display to its end and returns what it printed.
inline QString runOnDisplay(const QString &display, const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A window's place on the screen and size, inside its border, as xwininfo
// tells them (0 where it tells nothing), and the border's width.
struct WindowInfo {
    QRect rect;
    int border = 0;
};
inline WindowInfo windowInfo(const QString &display, const QString &id)
{
    const QString info = runOnDisplay(display, "xwininfo", {"-id", id});
    auto number = [&](QLatin1StringView label) {
        const qsizetype at = info.indexOf(label);
        return at < 0 ? 0 : info.mid(at + label.size()).section('\n', 0, 0).trimmed().toInt();
    };
    return {QRect(number(QLatin1StringView("Absolute upper-left X:")), number(QLatin1StringView("Absolute upper-left Y:")),
                  number(QLatin1StringView("Width:")), number(QLatin1StringView("Height:"))),
            number(QLatin1StringView("Border width:"))};
}

class XServer {
public:
    XServer()
    {
        for (const char *tool : {"Xvfb", "twm", "xwininfo"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                why_ = QStringLiteral("needs %1").arg(QLatin1StringView(tool));
                return;
            }
        // Place windows where they ask to be, never interactively.
        rc_.open();
        rc_.write("RandomPlacement\nUsePPosition \"on\"\n");
        rc_.flush();
        // A busy machine may lose a start now and then: a few tries.
        for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
            stop();
            ready_ = start();
            if (!ready_)
                qWarning("test X server, try %d: %s", attempt + 1, qPrintable(why_));
        }
    }
    ~XServer() { stop(); }
    bool ready() const { return ready_; }
    // Why the server is not ready.
    QString why() const { return why_; }
    QString display() const { return display_; }

private:
    bool start()
    {
        // A display of its own: a server started with a number takes that
        // display's lock file and ends at once where another server holds
        // it (one left to pick a free number itself takes no lock, and
        // servers starting side by side can end up on one display). The
        // numbers tried start at one of this process's own. What the server
        // and the window manager say besides goes nowhere: a pipe nobody
        // reads would stop them once full.
        static int next = 100 + static_cast<int>(QCoreApplication::applicationPid() % 800);
        bool up = false;
        for (int tries = 0; tries < 40 && !up; ++tries) {
            const int number = next;
            next = next >= 999 ? 100 : next + 1;
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            display_ = QStringLiteral(":%1").arg(number);
            xvfb_.setStandardOutputFile(QProcess::nullDevice());
            xvfb_.setStandardErrorFile(QProcess::nullDevice());
            xvfb_.start("Xvfb", {display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
            if (!xvfb_.waitForStarted(5000)) {
                why_ = QStringLiteral("Xvfb did not start");
                return false;
            }
            // Up once a client gets an answer from it; ended where the
            // display was taken. It does not reset when that client leaves:
            // a reset refuses the window manager coming next.
            testsupport::waitFor(
                [&] {
                    if (xvfb_.state() != QProcess::Running)
                        return true;
                    QProcess probe;
                    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                    env.insert("DISPLAY", display_);
                    probe.setProcessEnvironment(env);
                    probe.setStandardOutputFile(QProcess::nullDevice());
                    probe.setStandardErrorFile(QProcess::nullDevice());
                    probe.start("xwininfo", {"-root"});
                    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
                           probe.exitCode() == 0 && (up = xvfb_.state() == QProcess::Running);
                },
                20000);
            if (!up)
                stop();
        }
        if (!up) {
            why_ = QStringLiteral("Xvfb gave no display");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        wm_.setProcessEnvironment(env);
        wm_.setStandardOutputFile(QProcess::nullDevice());
        // Its complaints go to a file, read only when it gives up.
        if (!wmLog_.isOpen())
            wmLog_.open();
        wm_.setStandardErrorFile(wmLog_.fileName());
        wm_.start("twm", {"-f", rc_.fileName()});
        // twm makes its own windows once it has taken the screen over; one
        // that ended is not waited for.
        auto managed = [&] {
            if (wm_.state() == QProcess::NotRunning)
                return true;
            const QString root = runOnDisplay(display_, "xwininfo", {"-root", "-children"});
            return root.contains("child") && !root.contains(" 0 children.");
        };
        if (!wm_.waitForStarted(5000) || !testsupport::waitFor(managed, 30000) || wm_.state() == QProcess::NotRunning) {
            wmLog_.seek(0);
            const QStringList said = QString::fromLocal8Bit(wmLog_.readAll()).split('\n', Qt::SkipEmptyParts);
            QStringList complaints;
            for (const QString &line : said)
                if (!line.contains("warning")) // its font warnings
                    complaints << line;
            why_ = QStringLiteral("twm did not take %1 (%2)").arg(display_, complaints.join("; "));
            return false;
        }
        return true;
    }
    void stop()
    {
        // Ended politely, the server takes its lock file away.
        for (QProcess *p : {&wm_, &xvfb_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    QProcess xvfb_, wm_;
    QTemporaryFile rc_, wmLog_;
    QString display_, why_;
    bool ready_ = false;
};

// Whether a window of the process that is a dialog (a message box) is shown.
inline bool dialogShown(const QString &display, qint64 pid)
{
    const QStringList ids = runOnDisplay(display, "xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
                                .split('\n', Qt::SkipEmptyParts);
    return std::any_of(ids.begin(), ids.end(), [&](const QString &id) {
        return runOnDisplay(display, "xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).contains("_NET_WM_WINDOW_TYPE_DIALOG");
    });
}

// An X server to show a program's messages on; null when there is none.
inline std::unique_ptr<XServer> messageDisplay()
{
    for (const char *tool : {"xdotool", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return nullptr;
    auto x = std::make_unique<XServer>();
    return x->ready() ? std::move(x) : nullptr;
}

// Starts program on the display, waits for its message box and ends it as a
// logout would (SIGTERM); its exit code, or -1 when it did not get that far.
inline int endWhileAMessageIsUp(const XServer &x, const ProgramFolder &f, const QString &program,
                                const QStringList &args = {})
{
    QProcessEnvironment env = f.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    const bool shown = waitFor([&] { return dialogShown(x.display(), p.processId()); }, 20000);
    EXPECT_TRUE(shown) << "no message came up";
    EXPECT_TRUE(catchesSigterm(p.processId()));
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || !shown)
        return -1;
    return p.exitCode();
}

} // namespace testsupport
