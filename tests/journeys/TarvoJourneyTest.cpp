// The quick viewer opened on a file, stepped to the next one, and handing it
// to the viewer, through the mouse of a real X server.
#include "tests/journeys/Journey.h"
#include "quickview/Form1.h"
#include "controls/qrxPicViewer.h"

#include <QDir>
#include <QLabel>

namespace {

QString colourPicture(const QString &path, Qt::GlobalColor colour)
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(colour);
    EXPECT_TRUE(img.save(path));
    return path;
}

} // namespace

class TarvoJourney : public Journey {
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
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QWidget *w = pick(probe);
        return {client.topLeft() + w->mapTo(&probe, QPoint(0, 0)), w->size()};
    }
    QPoint pageButton(int index)
    {
        return tarvoRect([index](tarvo::Form1 &f) -> QWidget * { return f.PageButton[index]; }).center();
    }
    bool shows(const QPoint &at, const QString &shot, const std::function<bool(QColor)> &colour)
    {
        return waitForScreen(shot, [&](const QImage &s) { return colour(s.pixelColor(at)); });
    }
};

// Tarvo FILE shows the file; Next steps through the folder from its position,
// which starts before the first file; the Viewer button hands the shown path
// to the viewer, which opens it.
TEST_F(TarvoJourney, OpenAFileStepToTheNextAndHandItToTheViewer)
{
    const QString pics = folder->root() + "/pics/";
    QDir().mkpath(pics);
    const QString first = colourPicture(pics + "a.jpg", Qt::green);
    const QString second = colourPicture(pics + "b.jpg", Qt::red);
    writeKeys({{"ass", "1"}});
    ASSERT_TRUE(startProgram(other, "Tarvo", {second}, "Tarvo"));
    tarvoId = waitForWindow("Tarvo");
    ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry(tarvoId).width() > 0; }, kPatience));
    const QPoint middle = tarvoRect([](tarvo::Form1 &f) -> QWidget * { return f.qrxPicViewer1; }).center();
    const QPoint next = pageButton(0), toViewer = pageButton(3);
    ASSERT_TRUE(shows(middle, "journey-tarvo.png", isRed));

    click(next);
    ASSERT_TRUE(shows(middle, "journey-tarvo-next.png", isGreen));

    click(toViewer);
    ASSERT_TRUE(attachViewer()) << "no viewer came";
    EXPECT_EQ(key("atob"), first);
    const QPoint pane = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; });
    EXPECT_TRUE(shows(pane, "journey-tarvo-viewer.png", isGreen));
}
