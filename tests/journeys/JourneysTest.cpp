// A new user's first steps with the viewer, each through the keyboard and
// the mouse of a real X server.
#include "tests/journeys/Journey.h"
#include "controls/chameleonButton.h"
#include "controls/qrxPicViewer.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>

namespace {

// A red picture big enough to fill the middle of the pane.
QString redPicture(const testsupport::ProgramFolder &folder, const QString &name)
{
    const QString path = folder.root() + "/pics/" + name;
    QDir().mkpath(folder.root() + "/pics");
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(Qt::red);
    EXPECT_TRUE(img.save(path));
    return path;
}

} // namespace

class ViewerJourney : public Journey {
protected:
    QString picture;

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped())
            return;
        picture = redPicture(*folder, "red.jpg");
        writeKeys({{"ass", "1"}});
        ASSERT_TRUE(startViewer());
        // The window manager frames it and the first layout settles.
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, 20000));
    }
    QPoint paneMiddle() { return screenPoint([](Form1 &f) -> QWidget * { return f.PS1; }); }
    // Clicks into the address box and types a path over what it holds.
    void typeAddress(const QString &path)
    {
        click(screenPoint([](Form1 &f) -> QWidget * { return f.Xiala; }, {0.3, 0.5}));
        keys({"ctrl+a"});
        type(path);
    }
    bool pictureShown(const QString &shot)
    {
        const QPoint middle = paneMiddle();
        return waitForScreen(shot, [&](const QImage &s) { return isRed(s.pixelColor(middle)); });
    }
};

TEST_F(ViewerJourney, TypeAPathAndPressEnter)
{
    typeAddress(picture);
    keys({"Return"});
    EXPECT_TRUE(pictureShown("journey-address-enter.png"));
}

TEST_F(ViewerJourney, TypeAPathAndClickTheGoArrow)
{
    typeAddress(picture);
    click(screenPoint([](Form1 &f) -> QWidget * { return f.goEnter; }));
    EXPECT_TRUE(pictureShown("journey-go-arrow.png"));
}

// A double click on the picture runs the browse toggle, which the settings
// remember at once.
TEST_F(ViewerJourney, DoubleClickThePicture)
{
    typeAddress(picture);
    keys({"Return"});
    ASSERT_TRUE(pictureShown("journey-double-click-before.png"));
    const QString before = key("ObcBrowse");
    click(paneMiddle(), 2);
    EXPECT_TRUE(testsupport::waitFor([&] { return key("ObcBrowse") != before; }, 10000));
    grab("journey-double-click.png");
}

// Choosing /proc leaves the window answering: the single-instance ping is
// answered within a second, and the next typed path still opens.
TEST_F(ViewerJourney, ChoosingProcLeavesTheWindowAnswering)
{
    typeAddress("/proc/");
    keys({"Return"});
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 1000)) << "ping " << i;
        EXPECT_LT(t.elapsed(), 1500);
        testsupport::waitFor([] { return false; }, 300);
    }
    typeAddress(picture);
    keys({"Return"});
    EXPECT_TRUE(pictureShown("journey-proc.png"));
    // SIGTERM still ends it, and the settings are written.
    ::kill(static_cast<pid_t>(viewer.processId()), SIGTERM);
    EXPECT_TRUE(viewer.waitForFinished(10000));
    EXPECT_NE(key("mewidth"), "ERROR");
}
