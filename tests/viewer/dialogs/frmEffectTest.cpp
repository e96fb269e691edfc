/*
 * Tests the effects dialog frmEffect, which Filter_no opens modally for one effect. Buttonsp[2]
 * previews onto the pane, with each press working on the last preview. Buttonsp[3] restores the
 * original and resets V2. Buttonsp[0] or Escape cancels back to the picture as it was at opening,
 * and Buttonsp[1] keeps the last preview. Effect 9 instead shows a JPEG panel whose CmdOpen saves
 * at quality V4. Because the dialog is modal, each test's checks run inside the responder's
 * modalHook while the dialog is up.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "controls/chameleonButton.h"
#include "viewer/dialogs/frmEffect.h"
#include "platform/gdi/StdPicture.h"
#include "platform/imagecontrol/ImageControl.h"
#include "controls/qrxSlider.h"

#include <QLabel>

namespace {

class EffectTest : public DialogTest {
protected:
    QImage original;
    void SetUp() override
    {
        DialogTest::SetUp();
        original = QImage(48, 32, QImage::Format_RGB32);
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x)
                original.setPixel(x, y, qRgb(x * 5, y * 7, (x * y) % 256));
        host.pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(original)));
    }
    // Converting to RGB32 lets results compare equal to original whatever format the pane returns.
    QImage pane() const { return host.pane->Picture()->toImage().convertToFormat(QImage::Format_RGB32); }
    // Opens effect index; user runs while the dialog is up.
    void run(int16_t index, const std::function<void(frmEffect &)> &user)
    {
        // The hook runs user on the dialog while it is modal; capturing user by reference holds
        // because Filter_no returns before run does.
        responder->modalHook = [&](QDialog &d) { user(static_cast<frmEffect &>(d)); };
        frmEffect &d = dialog<frmEffect>();
        d.Filter_no(index);
        // Clearing the hook keeps later modal dialogs from running this test's code.
        responder->modalHook = nullptr;
    }
    static QImage wind(const QImage &img, int times)
    {
        ImageControl c;
        c.setImage(img);
        for (int i = 0; i < times; ++i)
            c.Wind(10);
        return c.image().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(EffectTest, PreviewsStackAndCancelBringsBackTheOriginal)
{
    QImage afterTwo, afterRestoreAndOne;
    run(1, [&](frmEffect &d) {
        EXPECT_EQ(d.Title->text(), QStringLiteral("Wind Filter"));
        d.V2->setValue(10);
        // ChangeValue[1] mirrors V2's value.
        EXPECT_EQ(d.ChangeValue[1]->text(), QStringLiteral("10"));
        click(d.Buttonsp[2]);
        click(d.Buttonsp[2]);
        afterTwo = pane();
        click(d.Buttonsp[3]); // Restore
        EXPECT_EQ(d.V2->Value(), 0);
        EXPECT_EQ(pane(), original);
        d.V2->setValue(10);
        click(d.Buttonsp[2]);
        afterRestoreAndOne = pane();
        click(d.Buttonsp[0]); // Cancel
    });
    // Two previews equal two winds, because each preview works on the previous result.
    EXPECT_EQ(afterTwo, wind(original, 2));
    EXPECT_NE(afterTwo, original);
    EXPECT_EQ(afterRestoreAndOne, wind(original, 1));
    // Cancel brings back the original even after several previews.
    EXPECT_EQ(pane(), original);
}

TEST_F(EffectTest, ApplyKeepsTheLastPreviewAndEscCancels)
{
    run(1, [&](frmEffect &d) {
        d.V2->setValue(10);
        click(d.Buttonsp[2]);
        click(d.Buttonsp[1]); // Apply
    });
    // Apply leaves the last preview on the pane.
    EXPECT_EQ(pane(), wind(original, 1));
    // The next opening works on the picture shown now; Esc cancels.
    const QImage shown = pane();
    run(1, [&](frmEffect &d) {
        d.V2->setValue(10);
        click(d.Buttonsp[2]);
        key(d.Buttonsp[2], Qt::Key_Escape);
    });
    EXPECT_EQ(pane(), shown);
}

TEST_F(EffectTest, LayoutPerEffect)
{
    struct Case {
        int16_t index;
        const char *title;
        // Whether each of the rows Label1[0] to Label1[2] is shown.
        bool rows[3];
        // V2's maximum and starting value for the effect.
        int v2Max, v2Value;
    } cases[] = {
        {0, "3D Button Filter", {true, true, true}, 100, 0},
        {3, "Swil Filter", {false, true, false}, 300, 0},
        {6, "Ripple Filter", {true, true, true}, 10, 0},
        {7, "Pixel Explosion Filter", {false, true, false}, 20, 1},
        {8, "Shake Filter", {true, true, false}, 20, 0},
    };
    for (const Case &c : cases) {
        run(c.index, [&](frmEffect &d) {
            EXPECT_EQ(d.Title->text(), QString::fromLatin1(c.title));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(!d.Label1[i]->isHidden(), c.rows[i]) << c.title << i;
            EXPECT_EQ(d.V2->Max(), c.v2Max) << c.title;
            EXPECT_EQ(d.V2->Value(), c.v2Value) << c.title;
            EXPECT_EQ(d.ChangeValue[1]->text(), QString::number(c.v2Value)) << c.title;
            // Restore with a minimum of 1 keeps the dialog running.
            click(d.Buttonsp[3]);
            EXPECT_EQ(d.V2->Value(), c.v2Value) << c.title;
        });
        settle();
    }
}

TEST_F(EffectTest, JpegPanelSavesWithItsQualityAndReportsAFailure)
{
    frmEffect &d = dialog<frmEffect>();
    const QString good = folder.file(QStringLiteral("out.jpg"));
    const QString bad = folder.root() + QStringLiteral("/no/such/folder/out.jpg");
    // The failing path is set before run opens effect 9, and it is the path the first save tries.
    d.SaveAsFilename(bad);
    run(9, [&](frmEffect &e) {
        EXPECT_FALSE(e.SaveJPEG->isHidden());
        EXPECT_TRUE(e.Buttonsp[2]->isHidden());
        EXPECT_EQ(e.V4->Value(), 90);
        // The quality label carries a leading space.
        EXPECT_EQ(e.ChangeValue[3]->text(), QStringLiteral(" 90"));
        // A drag let go off the slider still moves the label with it.
        mouseUp(e.V4, Qt::LeftButton, QPointF(2, -40));
        EXPECT_NE(e.V4->Value(), 90);
        EXPECT_EQ(e.ChangeValue[3]->text(), QStringLiteral(" %1").arg(e.V4->Value()));
        click(e.CmdOpen);
        ASSERT_EQ(responder->prompts.size(), 1);
        // A failed save names the path on its first line and keeps the panel open.
        EXPECT_TRUE(responder->prompts[0].startsWith(QStringLiteral("Unable to save ") + bad + u'\n'))
            << responder->prompts[0].toStdString();
        EXPECT_TRUE(e.isLoaded());
        e.SaveAsFilename(good);
        click(e.CmdOpen);
        // A successful save unloads the dialog.
        EXPECT_FALSE(e.isLoaded());
    });
    QImage saved;
    EXPECT_TRUE(saved.load(good));
    // The saved JPEG keeps the picture's size.
    EXPECT_EQ(saved.size(), original.size());
    // Esc in the panel closes it and leaves the pane alone.
    host.pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(wind(original, 1))));
    run(9, [&](frmEffect &e) { key(e.CmdOpen, Qt::Key_Escape); });
    EXPECT_EQ(pane(), wind(original, 1));
}

} // namespace
