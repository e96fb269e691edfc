// The filter editor through a real X server: a percentage typed into the
// Resize dialog's Quick box, mistakes and all, sizes the picture; Apply
// hands the picture back without touching the file the user saved.
#include "tests/journeys/Journey.h"
#include "filters/editor/Cmd_Menu.h"
#include "filters/editor/QuickToolbar.h"
#include "filters/editor/fFilter.h"
#include "filters/editor/fResize.h"
#include "filters/editor/fTexturize.h"
#include "filters/controls/ucCanvas.h"
#include "filters/controls/ucCoolList.h"
#include "platform/gdi/Gdi.h"
#include "platform/paths/ProgramFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>

class EditorJourney : public Journey {
protected:
    // 160 x 120 of gradients with bright specks: every filter shows on it.
    static QImage gradientPicture()
    {
        QImage img(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, (x * 7 + y * 3) % 23 == 0 ? qRgb(240, 250, 250) : qRgb((x + y) % 256, y * 2, x));
        return img;
    }
    // File > "Save as...", the path typed into the dialog, Enter; returns
    // once the file is written. The editor's window is at client.
    void saveAs(const QByteArray &tempBmp, const QRect &client, const QString &path, const QString &shot)
    {
        QPoint title, row;
        layOutEditor(tempBmp, client.size(), [&](fMain &probe) {
            const QRect file = onScreen(probe.Menu_top[0], client.topLeft());
            title = file.center();
            probe.Menu_top_Click(0);
            Cmd_Menu &menu = probe.CmdMenu();
            for (int k = 0; k <= menu.lastRow(); ++k)
                if (menu.caption(k) == QLatin1String("&Save as..."))
                    row = file.topLeft() + QPoint(0, file.height()) + menu.rowRect(k).center();
            menu.hide();
        });
        ASSERT_FALSE(row.isNull()) << "no Save as row";
        const QRect rowArea(row - QPoint(20, 3), QSize(40, 6));
        const QImage before = grab(shot + "-menu-before.png").copy(rowArea);
        click(title);
        ASSERT_TRUE(waitForScreen(shot + "-menu.png", [&](const QImage &s) { return s.copy(rowArea) != before; }))
            << "the File menu did not open";
        click(row);
        const auto saveAsWindows = [this] {
            return tool("xdotool", {"search", "--onlyvisible", "--name", "^Save as$"}).split('\n', Qt::SkipEmptyParts);
        };
        // The dialog lists its folder a while after it shows; until the
        // window has the keyboard, that listing can put the name it starts
        // with (temp.bmp) back over the typed one, and Enter then asks
        // whether to replace temp.bmp. A person who sees that says No and
        // types the name again; one who sees the dialog still there (its
        // completion list took the Enter) types and presses Enter again.
        bool written = false;
        QString typedInto;
        for (int tries = 0; tries < 3 && !written; ++tries) {
            ASSERT_TRUE(testsupport::waitFor([&] { return saveAsWindows().size() == 1; }, kPatience))
                << "no Save as dialog";
            const QString dialog = saveAsWindows().first();
            if (dialog != typedInto) {
                ASSERT_TRUE(pointInto(dialog));
                // Typed once the dialog shows its folder listed: its picture
                // stays the same for most of a second.
                QImage last;
                ASSERT_TRUE(testsupport::waitFor(
                    [&] {
                        if (!last.isNull())
                            QThread::msleep(700);
                        const QImage now = grab(shot + "-dialog.png").copy(clientGeometry(dialog));
                        const bool still = !now.isNull() && now == last;
                        last = now;
                        return still;
                    },
                    kPatience))
                    << "the Save as dialog did not settle";
                type(QFileInfo(path).fileName());
                typedInto = dialog;
            }
            keys({"Return"});
            bool asked = false;
            const bool saved = testsupport::waitFor(
                [&] {
                    const QStringList now = saveAsWindows();
                    asked = now.size() > 1 || (!now.isEmpty() && now.first() != dialog);
                    return asked || QFileInfo(path).size() > 0;
                },
                10000);
            written = saved && QFileInfo(path).size() > 0;
            if (asked && !written) {
                grab(shot + QStringLiteral("-asked-%1.png").arg(tries));
                keys({"Escape"}); // No: back to a new dialog
                ASSERT_TRUE(testsupport::waitFor([&] { return !saveAsWindows().contains(dialog); }, kPatience));
            }
        }
        grab(shot + "-save-as.png");
        ASSERT_TRUE(written) << "Save as wrote no " << path.toStdString();
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return tool("xdotool", {"search", "--onlyvisible", "--name", "^Save as$"}).isEmpty(); }, kPatience));
    }
};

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


// Save As names a file of the user's. Apply in the filter browser and in
// the Texturize dialog, first with "Don't close dialog after apply" ticked,
// then without, never writes it. Ticked, Apply writes nothing; unticked,
// the picture goes back in temp.bmp when the editor ends: at once from the
// browser, through "Return" after Texturize.
TEST_F(EditorJourney, ApplyHandsBackInTempBmpAndLeavesTheUsersFile)
{
    const QImage picture = gradientPicture();
    const QByteArray bmp = testsupport::encoded(picture, "BMP");
    // A striped texture: the first picture of the program folder.
    QImage stripes(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 5) % 2 ? qRgb(230, 230, 230) : qRgb(30, 30, 30));
    const QByteArray texture = testsupport::encoded(stripes, "BMP");
    // Beside temp.bmp, where the dialog opens: only its name is typed. It
    // sorts after the texture, the first picture of the folder.
    const QString mine = folder->file("user.bmp");

    const struct Case {
        const char *title;
        bool texture;     // the Texturize dialog, opened from the toolbar, on a texture chosen first
        bool endsOnApply; // else "Return" ends the editor
    } cases[] = {{"Filter browser", false, true}, {"Texturize", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const QString shot = QStringLiteral("journey-apply-%1").arg(c.texture ? "texturize" : "browser");
        if (c.texture)
            folder->write("stripes.bmp", texture);
        QFile::remove(mine);
        const QRect client = startEditor(bmp);
        ASSERT_FALSE(client.isEmpty()) << "no editor window";
        QPoint opener, returnButton;
        layOutEditor(bmp, client.size(), [&](fMain &probe) {
            // Texturize on the toolbar; Blur, the quick list's third row.
            opener = c.texture ? onScreen(probe.Quick->widgetForAction(probe.Quick->button(QStringLiteral("Texturize"))),
                                          client.topLeft())
                                     .center()
                               : onScreen(probe.Right_Filter->picDC(), client.topLeft()).topLeft() +
                                     probe.Right_Filter->rowRect(2).center();
            returnButton = onScreen(probe.trun_Main, client.topLeft()).center();
        });
        ASSERT_NO_FATAL_FAILURE(saveAs(bmp, client, mine, shot));
        const QByteArray saved = testsupport::fileBytes(mine);

        click(opener);
        const QString dialog = waitForWindow(c.title);
        ASSERT_FALSE(dialog.isEmpty()) << "no " << c.title << " window";
        QRect at;
        ASSERT_TRUE(testsupport::waitFor([&] { return (at = clientGeometry(dialog)).width() > 0; }, kPatience));
        ASSERT_TRUE(pointInto(dialog));
        // The dialog's controls, and the picture that Preview, Apply with
        // "Don't close" ticked and Preview again give.
        QRect textureRow, noClose, preview, apply;
        QImage expected;
        layOutEditor(bmp, client.size(), [&](fMain &host) {
            std::unique_ptr<fTexturize> texturize;
            QPushButton *previewButton, *applyButton, *closeButton;
            QCheckBox *tick;
            if (c.texture) {
                ASSERT_TRUE(testsupport::writeFile(paths::programFolder() + "/stripes.bmp", texture));
                texturize = std::make_unique<fTexturize>(host, &host);
                fTexturize &t = *texturize;
                t.show();
                t.resize(at.size());
                settle();
                t.flTextures->setCurrentRow(0);
                const QRect item = t.flTextures->visualItemRect(t.flTextures->item(0));
                textureRow = QRect(onScreen(t.flTextures->viewport(), at.topLeft()).topLeft() + item.topLeft(),
                                   item.size());
                previewButton = t.cmdPreview, applyButton = t.cmdApply, closeButton = t.cmdClose;
                tick = t.chkNoClose;
            } else {
                fFilter &b = host.FilterBrowser();
                b.Initialize(1);
                b.show();
                settle();
                previewButton = b.cmdPreview, applyButton = b.cmdApply, closeButton = b.cmdClose;
                tick = b.chkNoClose;
            }
            noClose = onScreen(tick, at.topLeft());
            preview = onScreen(previewButton, at.topLeft());
            apply = onScreen(applyButton, at.topLeft());
            tick->setChecked(true);
            previewButton->click();
            applyButton->click();
            previewButton->click();
            expected = gdi::toImage(host.canvas().DIB.hDIB()).convertToFormat(QImage::Format_RGB32);
            closeButton->click();
        });
        const QPoint tickBox = noClose.topLeft() + QPoint(8, noClose.height() / 2);

        if (c.texture)
            click(textureRow.center());
        ASSERT_TRUE(waitForScreen(shot + "-open.png", [&](const QImage &s) { return buttonEnabled(s, preview); }));
        click(tickBox);
        click(preview.center());
        ASSERT_TRUE(waitForScreen(shot + "-preview.png", [&](const QImage &s) { return buttonEnabled(s, apply); }));
        click(apply.center());
        // Applied, and the dialog stays: Preview is offered again, Apply not.
        ASSERT_TRUE(waitForScreen(shot + "-applied-open.png", [&](const QImage &s) {
            return buttonEnabled(s, preview) && !buttonEnabled(s, apply);
        }));
        EXPECT_EQ(testsupport::fileBytes(mine), saved) << "Apply wrote the user's file";
        EXPECT_EQ(folder->read("temp.bmp"), bmp) << "Apply with \"Don't close\" wrote temp.bmp";

        click(tickBox);
        click(preview.center());
        ASSERT_TRUE(waitForScreen(shot + "-preview-2.png", [&](const QImage &s) { return buttonEnabled(s, apply); }));
        click(apply.center());
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                return tool("xdotool", {"search", "--onlyvisible", "--name", "^" + QString(c.title) + "$"}).isEmpty();
            },
            kPatience))
            << "the dialog stays after Apply";
        if (!c.endsOnApply) {
            EXPECT_EQ(testsupport::fileBytes(mine), saved) << "Apply wrote the user's file";
            click(returnButton);
        }
        ASSERT_TRUE(other.waitForFinished(kPatience)) << "the editor did not end";
        EXPECT_EQ(key("WinState"), "1");
        EXPECT_EQ(testsupport::fileBytes(mine), saved) << "the hand-back wrote the user's file";
        const QImage back = QImage(folder->file("temp.bmp")).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(back, expected) << "temp.bmp does not hold the applied picture";
        EXPECT_NE(back, picture);
    }
}
