// The quick viewer stepping from a picture onto a file it cannot read,
// through the mouse of a real X server.
#include "tests/journeys/Journey.h"
#include "quickview/Form1.h"
#include "controls/qrxPicViewer.h"

#include <QDir>
#include <QLabel>

namespace {

class TarvoUnreadableJourney : public Journey {
protected:
    QString tarvoId;

    // Where a control of the quick viewer's window lies on the screen: the
    // same window laid out in this process at the real window's size.
    QRect tarvoRect(const std::function<QWidget *(tarvo::Form1 &)> &pick)
    {
        const QRect client = clientGeometry(tarvoId);
        tarvo::Form1 probe;
        probe.show();
        probe.resize(client.size());
        settle();
        return onScreen(pick(probe), client.topLeft());
    }
    QPoint pageButton(int index)
    {
        return tarvoRect([index](tarvo::Form1 &f) -> QWidget * { return f.PageButton[index]; }).center();
    }
    static bool isDark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
};

// a.jpg is red, b.jpg holds no picture. Stepping onto b.jpg takes the red
// picture away and writes the viewer's words for an unreadable picture in
// its place; "Viewer" then hands nothing over; stepping back shows a.jpg.
TEST_F(TarvoUnreadableJourney, StepOntoAFileThatCannotBeRead)
{
    const QString pics = folder->root() + "/pics/";
    QDir().mkpath(pics);
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(pics + "a.jpg"));
    ASSERT_TRUE(testsupport::writeFile(pics + "b.jpg", "not a picture"));
    writeKeys({{"ass", "1"}});
    ASSERT_TRUE(startProgram(other, "Tarvo", {pics + "a.jpg"}, "Tarvo"));
    tarvoId = waitForWindow("Tarvo");
    ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry(tarvoId).width() > 0; }, kPatience));
    const QRect pane = tarvoRect([](tarvo::Form1 &f) -> QWidget * { return f.qrxPicViewer1; });
    const QPoint next = pageButton(0), prev = pageButton(1), toViewer = pageButton(3);
    ASSERT_TRUE(waitForScreen("journey-tarvo-unreadable-start.png",
                              [&](const QImage &s) { return isRed(s.pixelColor(pane.center())); }));

    click(next); // a.jpg, the first of the folder
    // Off the button and back: a pointer already there would not move.
    xdo({"mousemove", "--sync", QString::number(pane.center().x()), QString::number(pane.center().y())});
    click(next); // b.jpg
    QImage seen;
    const bool said = waitForScreen("journey-tarvo-unreadable.png", [&](const QImage &s) {
        seen = s;
        return find(s, pane, isRed).isNull() && !boundsOf(s, pane, isDark).isEmpty();
    });
    ASSERT_TRUE(said) << "red left at " << find(seen, pane, isRed).x() << "," << find(seen, pane, isRed).y()
                      << "; text within " << boundsOf(seen, pane, isDark).width() << "x"
                      << boundsOf(seen, pane, isDark).height();
    // Two lines of text about the middle of the pane.
    const QRect text = boundsOf(seen, pane, isDark);
    EXPECT_LT(std::abs(text.center().y() - pane.center().y()), 40) << text.center().y() << " " << pane.center().y();
    EXPECT_GT(text.height(), 15);
    EXPECT_GT(text.width(), 150);

    // "Viewer", then "<< Prev": once a.jpg is back, the first click has
    // been taken too, and it handed nothing over (a hand-over hides the
    // window).
    click(toViewer);
    click(prev);
    EXPECT_TRUE(waitForScreen("journey-tarvo-unreadable-back.png", [&](const QImage &s) {
        return isRed(s.pixelColor(pane.center())) && boundsOf(s, pane, isDark).isEmpty();
    }));
    EXPECT_EQ(key("atob"), "ERROR");
    EXPECT_TRUE(tool("xdotool", {"search", "--onlyvisible", "--name", "^Vistrel 1.0$"}).trimmed().isEmpty())
        << "the viewer came for a file that could not be read";
}

} // namespace
