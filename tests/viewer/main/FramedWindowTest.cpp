// The viewer under a real X server with a window manager that frames its
// windows: the stored outer position and size come back unchanged.
#include "TestSupport.h"
#include "dde/Dde.h"
#include "profile/ConfigFile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

class XServer {
public:
    XServer()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("twm").isEmpty())
            return;
        // A display number of our own, from the process id.
        display_ = QStringLiteral(":%1").arg(200 + ::getpid() % 500);
        xvfb_.start("Xvfb", {display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(5000))
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        wm_.setProcessEnvironment(env);
        testsupport::waitFor([] { return false; }, 500); // let the server come up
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
        for (QProcess *p : {&wm_, &xvfb_}) {
            p->kill();
            p->waitForFinished(3000);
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

QString key(const QString &k)
{
    return config::ReadConfigValue(config::kSection, k);
}

} // namespace

TEST(FramedWindow, StoredGeometryComesBackUnchanged)
{
    XServer x;
    if (!x.ready())
        GTEST_SKIP() << "needs Xvfb and twm";
    testsupport::ProgramFolder folder;
    const QMap<QString, QString> stored{{"ass", "1"},         {"winstate", "0"}, {"meleft", "1500"},
                                        {"metop", "1500"},    {"mewidth", "9000"}, {"meheight", "7500"}};
    for (auto it = stored.begin(); it != stored.end(); ++it)
        config::WriteConfigValue(it.value(), it.key());
    QProcessEnvironment env = folder.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    for (int run = 0; run < 2; ++run) {
        QProcess viewer;
        viewer.setProcessEnvironment(env);
        viewer.start(testsupport::programPath("Vistrel"), {});
        ASSERT_TRUE(viewer.waitForStarted(10000));
        ASSERT_TRUE(testsupport::waitFor(
            [] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200); }, 20000));
        // Give the window manager time to frame the window.
        testsupport::waitFor([] { return false; }, 4000);
        ::kill(static_cast<pid_t>(viewer.processId()), SIGTERM);
        ASSERT_TRUE(viewer.waitForFinished(20000));
        for (const char *k : {"meleft", "metop", "mewidth", "meheight"})
            EXPECT_EQ(key(k), stored[k]) << k << " after run " << run;
    }
}
