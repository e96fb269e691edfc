#pragma once
// An X server (Xvfb) with the twm window manager placing windows where they
// ask to be, for tests that need a real display.
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>


namespace testsupport {

class XServer {
public:
    XServer()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("twm").isEmpty())
            return;
        // The server picks a free display and prints its number once it
        // accepts clients.
        xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(5000))
            return;
        QByteArray number;
        testsupport::waitFor(
            [&] {
                xvfb_.waitForReadyRead(100);
                number += xvfb_.readAllStandardOutput();
                return number.contains('\n') || xvfb_.state() != QProcess::Running;
            },
            10000);
        if (!number.contains('\n') || xvfb_.state() != QProcess::Running)
            return;
        display_ = QStringLiteral(":%1").arg(number.trimmed().toInt());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        wm_.setProcessEnvironment(env);
        // Place windows where they ask to be, never interactively.
        rc_.open();
        rc_.write("RandomPlacement\nUsePPosition \"on\"\n");
        rc_.flush();
        wm_.start("twm", {"-f", rc_.fileName()});
        ready_ = wm_.waitForStarted(5000);
        testsupport::waitFor([] { return false; }, 500);
    }
    ~XServer()
    {
        // Ended politely, the server takes its lock file away.
        for (QProcess *p : {&wm_, &xvfb_}) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }
    bool ready() const { return ready_; }
    QString display() const { return display_; }

private:
    QProcess xvfb_, wm_;
    QTemporaryFile rc_;
    QString display_;
    bool ready_ = false;
};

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

} // namespace testsupport
