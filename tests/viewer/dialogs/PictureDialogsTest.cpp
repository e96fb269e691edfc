/*
 * Tests the resize dialog Form4 and the rotate dialog frmRotate against the viewer pane. When
 * proportions are kept, Form4 fills in the other side from the size at opening. It refuses sizes
 * it cannot make, stores the width under saclew, and sets the global ResizeCancelled on cancel.
 * frmRotate turns the pane's picture by the typed angle and fills the uncovered corners with the
 * picked colour. The fixture shows a solid image in the pane and resets ResizeCancelled after each
 * test, so one cancel does not carry over.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/Form4.h"
#include "controls/chameleonButton.h"
#include "viewer/dialogs/frmRotate.h"
#include "platform/gdi/StdPicture.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

namespace {

class PictureDialogTest : public DialogTest {
protected:
    void show(int w, int h, QColor c = Qt::gray)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        host.pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
    }
    Form4 &openResize()
    {
        // The globals take the pane's size before Form4 is created; the fill-in results below are
        // computed from that size.
        ResizeWidth = host.pane->PictureWidth();
        ResizeHeight = host.pane->PictureHeight();
        return dialog<Form4>();
    }
    void TearDown() override
    {
        ResizeCancelled = false;
        DialogTest::TearDown();
    }
};

TEST_F(PictureDialogTest, ResizeFillsInTheOtherSideAndStretchesThePicture)
{
    show(1024, 768);
    Form4 &d = openResize();
    EXPECT_EQ(d.txtWidth->text(), QStringLiteral("1024"));
    EXPECT_EQ(d.txtHeight->text(), QStringLiteral("768"));
    d.txtWidth->setText(QStringLiteral("512"));
    // 768 * 512 / 1024 = 384.
    EXPECT_EQ(d.txtHeight->text(), QStringLiteral("384"));
    key(d.txtWidth, Qt::Key_D, Qt::ControlModifier); // OK
    EXPECT_EQ(host.pane->PictureWidth(), 512);
    EXPECT_EQ(host.pane->PictureHeight(), 384);
    // A solid grey picture stays grey when stretched.
    EXPECT_EQ(host.pane->Picture()->toImage().pixel(100, 100), QColor(Qt::gray).rgb());
    EXPECT_FALSE(ResizeCancelled);
    EXPECT_EQ(config::ReadConfigValue(config::kSection, config::keys::saclew), QStringLiteral("512"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Images/Temp.bmp"))));
    // The resize leaves no .bmp file behind in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(PictureDialogTest, ResizeFillInUsesTheSizeAtOpening)
{
    struct Case {
        int w, h;
        bool widthTyped;
        const char *typed, *other;
    } cases[] = {
        {333, 200, false, "100", "166"},    // 166.5 to even
        {1000, 500, true, "12.5", "6"},     // 6.25
        {10, 1000, true, "400", nullptr},   // 40000 is no 16-bit number: unchanged
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        show(c.w, c.h);
        Form4 &d = openResize();
        QLineEdit *typed = c.widthTyped ? d.txtWidth : d.txtHeight, *other = c.widthTyped ? d.txtHeight : d.txtWidth;
        const QString before = other->text();
        typed->setText(QString::fromLatin1(c.typed));
        // Case one: 333 * 100 / 200 = 166.5, rounded to 166. Case two: 500 * 12.5 / 1000 = 6.25,
        // shown as 6. Case three: 1000 * 400 / 10 = 40000, so the box keeps what it held.
        EXPECT_EQ(other->text(), c.other ? QString::fromLatin1(c.other) : before);
        d.Unload();
        // Removing the stored sizes makes the next case start from its own picture.
        EXPECT_TRUE(config::RemoveConfigValue(config::keys::saclew));
        EXPECT_TRUE(config::RemoveConfigValue(config::keys::sacleh));
        settle();
    }
}

TEST_F(PictureDialogTest, ResizeStartsFromTheStoredSize)
{
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral(" 800"), config::keys::saclew));
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral(" 600"), config::keys::sacleh));
    show(1000, 500);
    Form4 &d = openResize();
    EXPECT_EQ(d.txtHeight->text(), QStringLiteral(" 600"));
    // The height keeps the stored text, and the width is refilled from it by the picture's ratio:
    // 1000 * 600 / 500 = 1200, so the stored 800 never shows.
    EXPECT_EQ(d.txtWidth->text(), QStringLiteral("1200"));
}

TEST_F(PictureDialogTest, ResizeRefusesSizesItCannotMakeAndKeepsThePicture)
{
    show(40, 30);
    for (const char *w : {"0", "-5", "abc", "9999"}) {
        SCOPED_TRACE(w);
        responder->prompts.clear();
        Form4 &d = openResize();
        // With proportions off, each box keeps exactly what is typed into it.
        d.chkKeepProportions->setChecked(false);
        d.txtWidth->setText(QString::fromLatin1(w));
        d.txtHeight->setText(QStringLiteral("9999"));
        click(d.cmdOK);
        // A zero, negative, non-numeric or oversized width each draws one prompt, keeps the dialog
        // loaded and leaves the 40-pixel picture.
        EXPECT_EQ(responder->prompts.size(), 1);
        EXPECT_TRUE(d.isLoaded());
        EXPECT_EQ(host.pane->PictureWidth(), 40);
        d.Unload();
        settle();
    }
    // An empty box does nothing at all; Cancel says so.
    Form4 &d = openResize();
    // Whitespace alone counts as an empty box.
    d.txtWidth->setText(QStringLiteral("  "));
    responder->prompts.clear();
    click(d.cmdOK);
    EXPECT_TRUE(responder->prompts.isEmpty());
    EXPECT_TRUE(d.isLoaded());
    mouseUp(d.cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(ResizeCancelled);
    EXPECT_EQ(host.pane->PictureWidth(), 40);
}

TEST_F(PictureDialogTest, RotateTurnsThePaneAndFillsTheCorners)
{
    struct Case {
        const char *angle;
        QColor fill;
        int w, h;
    } cases[] = {{"90", Qt::white, 100, 200}, {"45", Qt::red, 212, 212}, {" 450 ", Qt::white, 100, 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        show(200, 100, Qt::blue);
        frmRotate &d = dialog<frmRotate>();
        responder->colorAnswers = {c.fill};
        click(d.btnColor);
        d.edAngle->setText(QString::fromLatin1(c.angle));
        click(d.btnOK);
        // A 200 by 100 picture turned 90 degrees becomes 100 by 200, and " 450 " acts the same; at
        // 45 degrees each side is about 200 * 0.707 + 100 * 0.707 = 212.
        EXPECT_EQ(host.pane->PictureWidth(), c.w);
        EXPECT_EQ(host.pane->PictureHeight(), c.h);
        // Only at 45 degrees is the top-left pixel an uncovered corner in the fill colour; at
        // right angles it stays blue.
        EXPECT_EQ(QColor(host.pane->Picture()->toImage().pixel(0, 0)), c.fill == Qt::red ? c.fill : QColor(Qt::blue));
        settle();
        // OK releases the dialog once events have settled.
        EXPECT_EQ(dialogIfCreated<frmRotate>(), nullptr);
    }
}

TEST_F(PictureDialogTest, RotateCancelAndBadAnglesKeepThePicture)
{
    show(200, 100, Qt::blue);
    const QImage before = host.pane->Picture()->toImage();
    frmRotate &d = dialog<frmRotate>();
    // A cancelled colour dialog brings back the dialog's previous colour.
    responder->colorAnswers = {Qt::red, QColor()};
    click(d.btnColor);
    click(d.btnColor);
    // Red shows as 0x0000FF because the swatch keeps red in the low byte.
    EXPECT_EQ(d.swatchColour(), 0x0000FFu);
    // An empty angle, a non-number and one too large to use each get one prompt and keep the
    // dialog open.
    for (const char *angle : {"", "abc", "1e300"}) {
        responder->prompts.clear();
        d.edAngle->setText(QString::fromLatin1(angle));
        click(d.btnOK);
        EXPECT_EQ(responder->prompts.size(), 1) << angle;
        EXPECT_TRUE(d.isLoaded());
    }
    click(d.btnCancel);
    // Cancel leaves the picture identical to how it was before.
    EXPECT_EQ(host.pane->Picture()->toImage(), before);
}

} // namespace
