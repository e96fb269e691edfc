// A user asks for help: the Help menu, F1 and the toolbar's help button each
// hand the desktop the help page the build made; without the page a box
// says so. The desktop's opener is a stand-in first on PATH that writes
// down what it was asked to open.
#include "tests/journeys/Journey.h"
#include "controls/qrxPicViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

class HelpJourney : public Journey {
protected:
    QString opened;  // the stand-in opener's record, a line a request
    QByteArray path; // PATH before the stand-in went first

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString bin = folder->root() + "/bin";
        opened = folder->root() + "/opened.txt";
        ASSERT_TRUE(testsupport::writeFile(bin + "/xdg-open",
                                           "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + opened.toUtf8() + "'\n"));
        QFile(bin + "/xdg-open").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        // A picture is shown from the start, so that the toolbar's buttons
        // work.
        writeKeys({{"ass", "1"}, {"atob", colourPicture(folder->root() + "/pics/red.png", Qt::red)}});
    }
    void TearDown() override
    {
        Journey::TearDown();
        if (!path.isEmpty())
            qputenv("PATH", path);
    }

    // Starts the viewer; true once its picture is shown.
    bool startWithPicture(const QString &shot)
    {
        if (!startViewer() || !testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience))
            return false;
        const QPoint middle = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; });
        return waitForScreen(shot, [&](const QImage &s) { return isRed(s.pixelColor(middle)); });
    }
    // Rests the pointer on the picture: twm gives the window the keyboard.
    void pointAtPicture() { restAt(screenPoint([](Form1 &f) -> QWidget * { return f.PS1; })); }
    QStringList requests() const
    {
        if (!QFileInfo::exists(opened))
            return {};
        return QString::fromUtf8(testsupport::fileBytes(opened)).split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits for the opener's next request; what it was asked to open.
    QString nextRequest(qsizetype before) const
    {
        testsupport::waitFor([&] { return requests().size() > before; }, kPatience);
        const QStringList r = requests();
        return r.size() > before ? r.last() : QStringLiteral("(nothing after %1 requests)").arg(before);
    }
};

TEST_F(HelpJourney, MenuF1AndToolbarOpenTheHelpPage)
{
    ASSERT_TRUE(startWithPicture("journey-help-start.png"));
    pointAtPicture();
    const QString page = QFileInfo(testsupport::programPath("Help/index.html")).canonicalFilePath();
    ASSERT_FALSE(page.isEmpty()) << "the build made no help page";

    const struct {
        const char *entry;
        std::function<void()> ask;
    } entries[] = {
        {"Help > Using Help", [&] { keys({"alt+h", "Return"}); }},
        {"F1", [&] { keys({"F1"}); }},
        {"toolbar", [&] { click(screenPoint([](Form1 &f) { return f.findChild<QWidget *>("Tbmenu_9"); })); }},
    };
    qsizetype count = 0;
    for (const auto &e : entries) {
        SCOPED_TRACE(e.entry);
        e.ask();
        const QString request = nextRequest(count);
        ++count;
        const QUrl url(request);
        EXPECT_TRUE(url.isLocalFile()) << request.toStdString();
        EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalFilePath(), page) << request.toStdString();
        pointAtPicture();
    }
    grab("journey-help-opened.png");
    EXPECT_EQ(requests().size(), 3);
}

// A program folder holding its own shipped files but no help page: F1 tells
// the user, and nothing is opened.
TEST_F(HelpJourney, MissingPageIsTold)
{
    QDir().mkpath(folder->file("Lang"));
    ASSERT_TRUE(startWithPicture("journey-help-missing-start.png"));
    pointAtPicture();
    keys({"F1"});
    const QString box = waitForWindow("Help");
    grab("journey-help-missing.png");
    ASSERT_FALSE(box.isEmpty()) << "no box came";
    ASSERT_TRUE(pointInto(box));
    keys({"Return"});
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return tool("xdotool", {"search", "--onlyvisible", "--name", "^Help$"}).trimmed().isEmpty(); }, kPatience))
        << "the box stays";
    EXPECT_EQ(requests(), QStringList());
}
