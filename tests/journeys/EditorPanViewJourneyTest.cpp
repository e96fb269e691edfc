// The editor's pan view through a real X server: it stays where the user put
// it, at the size the user gave it, however the editor's window is resized,
// and comes back there at the next start.
#include "tests/journeys/Journey.h"
#include "filters/editor/QuickToolbar.h"
#include "filters/editor/fMain.h"

#include "platform/forms/Twips.h"

#include <QAction>

namespace {

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

class EditorPanViewJourney : public Journey {
protected:
    // Opens the pan view with the toolbar's last button; its window id.
    QString openPanView(const QRect &client)
    {
        QPoint button;
        layOutEditor(bmp, client.size(), [&](fMain &probe) {
            QWidget *w = probe.Quick->widgetForAction(probe.findChild<QAction *>("PanView"));
            if (w)
                button = onScreen(w, client.topLeft()).center();
        });
        if (button.isNull())
            return {};
        // The button is the toolbar's last.
        if (!findLastToolbarButton("journey-editor-panview-start.png", client, button))
            return {};
        click(button);
        return waitForWindow("Pan view");
    }
    // Waits until the editor's canvas shows the red picture as the window
    // laid out at its new size does: the layout has followed the resize.
    bool canvasFollows(const QString &editor, QSize size, const QString &shot)
    {
        QRect client;
        if (!testsupport::waitFor([&] { return (client = clientGeometry(editor)).size() == size; }, kPatience))
            return false;
        QRect canvas;
        layOutEditor(bmp, client.size(), [&](fMain &probe) { canvas = onScreen(&probe.canvas(), client.topLeft()); });
        const int wide = std::min(canvas.width(), 640);
        return waitForScreen(shot, [&](const QImage &s) { return boundsOf(s, canvas, isRed).width() == wide; });
    }
    std::string tesk(const char *key) const
    {
        return profile::GetPrivateProfileString("Forms", key, "ERROR", 255, folder->file("Tesk.ini")).toStdString();
    }
    static std::string twips(int v) { return std::to_string(v); }

    QByteArray bmp;
};

TEST_F(EditorPanViewJourney, KeepsThePlaceAndSizeTheUserGaveIt)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::red);
    bmp = testsupport::encoded(picture, "BMP");
    const QRect client = startEditor(bmp);
    ASSERT_FALSE(client.isEmpty()) << "no editor window";
    const QString editor = waitForWindow("Filters");
    const QString pan = openPanView(client);
    ASSERT_FALSE(pan.isEmpty()) << "no pan view";

    // Its first place: 400, 1650 twips on the screen, 2400 x 1500 twips.
    const QRect first(forms::twipsToPixelsX(400), forms::twipsToPixelsY(1650), forms::twipsToPixelsX(2400),
                      forms::twipsToPixelsY(1500));
    QRect at;
    testsupport::waitFor([&] { return (at = clientGeometry(pan)) == first; }, kPatience);
    EXPECT_EQ(text(at), text(first));

    // The user moves it below the editor and makes it larger.
    xdo({"windowmove", pan, "1020", "840"});
    xdo({"windowsize", pan, "240", "170"});
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            at = clientGeometry(pan);
            return at.size() == QSize(240, 170) && at.x() > 900 && at.y() > 800;
        },
        20000))
        << "moved to " << text(at);
    const QRect moved = at;

    // The editor's window grows and shrinks; the pan view stays.
    for (const QSize size : {QSize(1000, 780), QSize(720, 560)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        xdo({"windowsize", editor, QString::number(size.width()), QString::number(size.height())});
        ASSERT_TRUE(canvasFollows(editor, size,
                                  QStringLiteral("journey-editor-panview-%1.png").arg(size.width())))
            << "the editor's layout did not follow its new size";
        EXPECT_EQ(text(clientGeometry(pan)), text(moved));
    }

    // The editor ends through its close path: the place is stored, and the
    // next start's pan view comes up there.
    ::kill(static_cast<pid_t>(other.processId()), SIGTERM);
    ASSERT_TRUE(other.waitForFinished(20000)) << "the editor did not end";
    EXPECT_EQ(tesk("PanViewLeft"), twips(forms::pixelsToTwipsX(moved.x())));
    EXPECT_EQ(tesk("PanViewTop"), twips(forms::pixelsToTwipsY(moved.y())));
    EXPECT_EQ(tesk("PanViewWidth"), twips(forms::pixelsToTwipsX(moved.width())));
    EXPECT_EQ(tesk("PanViewHeight"), twips(forms::pixelsToTwipsY(moved.height())));
    const QRect again = startEditor(bmp);
    ASSERT_FALSE(again.isEmpty()) << "no editor window at the second start";
    const QString pan2 = openPanView(again);
    ASSERT_FALSE(pan2.isEmpty()) << "no pan view at the second start";
    testsupport::waitFor([&] { return (at = clientGeometry(pan2)) == moved; }, kPatience);
    EXPECT_EQ(text(at), text(moved));
    grab("journey-editor-panview-again.png");
}
