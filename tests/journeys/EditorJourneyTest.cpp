// The filter editor through a real X server: a percentage typed into the
// Resize dialog's Quick box, mistakes and all, sizes the picture.
#include "tests/journeys/Journey.h"
#include "filters/editor/QuickToolbar.h"
#include "filters/editor/fResize.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

class EditorJourney : public Journey {};

// The toolbar's Resize button opens the dialog; a click into the Quick box
// takes the "100%" it shows, so "5x9", Backspace and "0" leave 50 (the
// letter is dropped). OK halves the picture on the screen, and Save writes
// it back half size.
TEST_F(EditorJourney, ResizeToHalfThroughTheQuickBox)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray bmp = testsupport::encoded(picture, "BMP");
    const QRect client = startEditor(bmp);
    ASSERT_FALSE(client.isEmpty()) << "no editor window";
    QPoint resizeButton, saveButton;
    QRect canvas;
    layOutEditor(bmp, client.size(), [&](fMain &probe) {
        auto button = [&](const char *key) {
            return onScreen(probe.Quick->widgetForAction(probe.Quick->button(QString::fromLatin1(key))),
                            client.topLeft())
                .center();
        };
        resizeButton = button("Resize");
        saveButton = button("Save");
        canvas = onScreen(&probe.canvas(), client.topLeft());
    });
    // The picture is larger than the canvas at first: red fills it.
    ASSERT_TRUE(waitForScreen("journey-resize-start.png",
                              [&](const QImage &s) { return boundsOf(s, canvas, isRed) == canvas; }));

    click(resizeButton);
    const QString dialog = waitForWindow("Resize");
    ASSERT_FALSE(dialog.isEmpty()) << "no Resize dialog";
    QRect at;
    ASSERT_TRUE(testsupport::waitFor([&] { return (at = clientGeometry(dialog)).width() > 0; }, kPatience));
    QRect quickBox;
    QPoint ok;
    layOutEditor(bmp, client.size(), [&](fMain &host) {
        fResize probe(host, &host);
        probe.Activate();
        probe.show();
        probe.resize(at.size());
        settle();
        quickBox = onScreen(probe.cbQuick, at.topLeft());
        ok = onScreen(probe.cmdOK, at.topLeft()).center();
    });
    grab("journey-resize-dialog.png");
    // Into the box's text, left of its arrow.
    click(quickBox.topLeft() + QPoint(quickBox.width() / 4, quickBox.height() / 2));
    type("5x9");
    keys({"BackSpace"});
    type("0");
    grab("journey-resize-typed.png");
    click(ok);

    const QSize half(320, 240);
    QRect shown;
    EXPECT_TRUE(waitForScreen("journey-resize-done.png", [&](const QImage &s) {
        shown = boundsOf(s, canvas, isRed);
        return shown.size() == half;
    })) << "the picture shows " << shown.width() << "x" << shown.height();
    click(saveButton);
    QImage saved;
    EXPECT_TRUE(testsupport::waitFor([&] { return (saved = QImage(folder->file("temp.bmp"))).size() == half; }, kPatience))
        << "temp.bmp is " << saved.width() << "x" << saved.height();
    EXPECT_TRUE(isRed(saved.pixelColor(half.width() / 2, half.height() / 2)));
}
