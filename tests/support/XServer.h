#pragma once
// An X server (Xvfb) with the twm window manager placing windows where they
// ask to be, for tests that need a real display (and xwininfo to see it).
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryFile>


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
        // The server picks a free display and prints its number once it
        // accepts clients. What the server and the window manager say
        // besides goes nowhere: a pipe nobody reads would stop them once
        // full.
        xvfb_.setStandardErrorFile(QProcess::nullDevice());
        xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(5000)) {
            why_ = QStringLiteral("Xvfb did not start");
            return false;
        }
        QByteArray number;
        testsupport::waitFor(
            [&] {
                xvfb_.waitForReadyRead(100);
                number += xvfb_.readAllStandardOutput();
                return number.contains('\n') || xvfb_.state() != QProcess::Running;
            },
            10000);
        if (!number.contains('\n') || xvfb_.state() != QProcess::Running) {
            why_ = QStringLiteral("Xvfb gave no display");
            return false;
        }
        display_ = QStringLiteral(":%1").arg(number.trimmed().toInt());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        wm_.setProcessEnvironment(env);
        wm_.setStandardOutputFile(QProcess::nullDevice());
        wm_.setStandardErrorFile(QProcess::nullDevice());
        wm_.start("twm", {"-f", rc_.fileName()});
        // twm makes its own windows once it has taken the screen over.
        auto managed = [&] {
            const QString root = runOnDisplay(display_, "xwininfo", {"-root", "-children"});
            return root.contains("child") && !root.contains(" 0 children.");
        };
        if (!wm_.waitForStarted(5000) || !testsupport::waitFor(managed, 30000)) {
            why_ = QStringLiteral("twm did not take ") + display_;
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
    QTemporaryFile rc_;
    QString display_, why_;
    bool ready_ = false;
};

} // namespace testsupport
