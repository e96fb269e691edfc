// Stepping with the keys and the toolbar goes on from the picture shown: after
// one opened through the address box, and after the shown one was deleted.
#include "tests/journeys/Journey.h"
#include "controls/qrxPicViewer.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace {

bool isYellow(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60; }
bool isCyan(QColor c) { return c.green() > 200 && c.blue() > 200 && c.red() < 60; }

} // namespace

class SteppingJourney : public Journey {
protected:
    QString pics;

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // One colour a picture, in the order of their names.
        pics = folder->root() + "/pics";
        const std::pair<const char *, QColor> colours[] = {
            {"a", Qt::blue}, {"b", Qt::red}, {"c", Qt::green}, {"d", Qt::yellow}, {"e", Qt::cyan}};
        for (const auto &[name, colour] : colours)
            colourPicture(pic(name), colour);
        writeKeys({{"ass", "1"}, {"atob", pic("a")}});
        ASSERT_TRUE(startViewer());
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    }
    QString pic(const char *name) const { return pics + "/" + name + ".png"; }
    QPoint paneMiddle() { return screenPoint([](Form1 &f) -> QWidget * { return f.PS1; }); }
    bool shows(const QString &shot, const std::function<bool(QColor)> &colour)
    {
        const QPoint middle = paneMiddle();
        return waitForScreen(shot, [&](const QImage &s) { return colour(s.pixelColor(middle)); });
    }
    // The pointer over the picture: twm gives the window the keyboard.
    void restOnPane() { restAt(paneMiddle()); }
    // Edit > Delete, confirmed: the picture of that colour leaves the pane.
    void deleteShown(const QString &file, const std::function<bool(QColor)> &colour, const QString &shot)
    {
        restOnPane();
        ASSERT_NO_FATAL_FAILURE(deleteWithEditMenu());
        ASSERT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(file); }, kPatience));
        const QPoint middle = paneMiddle();
        ASSERT_TRUE(waitForScreen(shot, [&](const QImage &s) { return !colour(s.pixelColor(middle)); }))
            << "the deleted picture is still shown";
    }
};

// b opened through the address box, "d" opens c; c deleted, "d" opens d; d
// deleted, the toolbar's next opens e.
TEST_F(SteppingJourney, StepsGoOnFromTheShownPictureAndFromADeletedOne)
{
    ASSERT_TRUE(shows("journey-stepping-start.png", isBlue));
    click(screenPoint([](Form1 &f) -> QWidget * { return f.Xiala; }, {0.3, 0.5}));
    ASSERT_TRUE(waitForKeyboard(windowId)) << "the viewer never had the keyboard";
    keys({"ctrl+a"});
    type(pic("b"));
    keys({"Return"});
    ASSERT_TRUE(shows("journey-stepping-address.png", isRed));
    // To the picture, as a user goes there from the address box.
    click(paneMiddle());
    keys({"d"});
    ASSERT_TRUE(shows("journey-stepping-next.png", isGreen)) << "d did not open the file after the shown one";

    ASSERT_NO_FATAL_FAILURE(deleteShown(pic("c"), isGreen, "journey-stepping-deleted.png"));
    restOnPane();
    keys({"d"});
    ASSERT_TRUE(shows("journey-stepping-after-delete.png", isYellow))
        << "d did not open the file after the deleted one";

    ASSERT_NO_FATAL_FAILURE(deleteShown(pic("d"), isYellow, "journey-stepping-deleted-again.png"));
    click(screenPoint([](Form1 &f) { return f.findChild<QWidget *>("Tbmenu_5"); }));
    EXPECT_TRUE(shows("journey-stepping-toolbar.png", isCyan))
        << "the toolbar's next did not open the file after the deleted one";
}
