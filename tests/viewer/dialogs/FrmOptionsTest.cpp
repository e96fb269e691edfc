/*
 * Exercises the thumbnail options dialog. It holds six colour swatches stored under thumcolor(0)
 * to thumcolor(5), and a width and height stored under thumtw and thumth. CmdButton[2] writes the
 * defaults and leaves the dialog loaded. CmdButton[0] checks the sizes, writes everything and
 * unloads on success. Each refused size and each failed write is reported through one prompt. A
 * swatch shows the stored key where one exists, and otherwise the colour the viewer's strip or
 * pane shows now.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/FrmOptions.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "controls/chameleonButton.h"
#include "controls/qrxPicViewer.h"
#include "platform/forms/SystemColors.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

QString setting(const QString &k)
{
    return config::ReadConfigValue(config::kSection, k);
}

TEST_F(DialogTest, OptionsDefaultWritesTheDefaultValues)
{
    FrmOptions &d = dialog<FrmOptions>();
    // Missing keys take the defaults, silently.
    EXPECT_TRUE(responder->prompts.isEmpty());
    // With no keys stored, swatch 3 starts at 4227327 and the other five at 16777215.
    EXPECT_EQ(d.swatchColour(3), 4227327u);
    EXPECT_EQ(d.Wi->text(), QStringLiteral("5"));
    click(d.CmdButton[2]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(setting(config::keys::thumcolor(i)), i == 3 ? QStringLiteral("4227327") : QStringLiteral("16777215"));
    EXPECT_EQ(setting(config::keys::thumtw), QStringLiteral("5"));
    EXPECT_EQ(setting(config::keys::thumth), QStringLiteral("5"));
    EXPECT_TRUE(d.isLoaded());
}

TEST_F(DialogTest, OptionsApplyChecksTheSizes)
{
    struct Case {
        const char *w, *h;
        bool saved;
    } cases[] = {{"201", "5", false}, {"5", "-5", false}, {"x", "5", false}, {"200", "200", true}, {"7.5", "0", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        EXPECT_TRUE(config::RemoveConfigValue(config::keys::thumtw));
        responder->prompts.clear();
        FrmOptions &d = dialog<FrmOptions>();
        d.Wi->setText(QString::fromLatin1(c.w));
        d.He->setText(QString::fromLatin1(c.h));
        click(d.CmdButton[0]);
        // A removed key reads back as text starting with E, so any other start means the width was
        // written.
        EXPECT_EQ(!setting(config::keys::thumtw).startsWith(u'E'), c.saved);
        EXPECT_EQ(responder->prompts.size(), c.saved ? 0 : 1);
        EXPECT_EQ(d.isLoaded(), !c.saved);
        if (c.saved)
            EXPECT_EQ(setting(config::keys::thumtw), QString::fromLatin1(c.w));
        // Unloading on each pass makes the next case open the dialog afresh.
        d.Unload();
    }
}

TEST_F(DialogTest, OptionsColoursComeFromTheColourDialogAndGoToTheKeys)
{
    // The window background.
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("-2147483643"), config::keys::thumcolor(0)));
    FrmOptions &d = dialog<FrmOptions>();
    // The stored text is read as a signed 32-bit value: -2147483643 + 2^32 = 0x80000005.
    EXPECT_EQ(d.swatchColour(0), 0x80000005u);
    responder->colorAnswers = {QColor(0x12, 0x34, 0x56), QColor()};
    click(d.Colors[1]);
    click(d.Colors[2]); // cancelled
    // Red sits in the low byte, so QColor(0x12, 0x34, 0x56) becomes 0x563412; the cancelled pick
    // leaves swatch 2 at its default.
    EXPECT_EQ(d.swatchColour(1), 0x563412u);
    EXPECT_EQ(d.swatchColour(2), 16777215u);
    click(d.CmdButton[0]);
    // An untouched swatch is written back unchanged, signed as it was read.
    EXPECT_EQ(setting(config::keys::thumcolor(0)), QStringLiteral("-2147483643"));
    EXPECT_EQ(setting(config::keys::thumcolor(1)), QString::number(0x563412));
    EXPECT_FALSE(d.isLoaded());
}

// Options that cannot be written are not lost in silence: the user is told,
// and why.
TEST_F(DialogTest, OptionsThatCannotBeWrittenAreToldOf)
{
    ASSERT_TRUE(QDir().mkdir(folder.file("config.ini"))); // a folder in its place: no write reaches it
    const QString told = QStringLiteral("The options could not be saved: the settings file ") +
                         folder.file("config.ini") + QStringLiteral(" is not a regular file.");
    FrmOptions &d = dialog<FrmOptions>();
    click(d.CmdButton[2]); // the defaults
    // Even the defaults button reports the failure, naming the file and the reason, and it keeps
    // the dialog loaded.
    EXPECT_EQ(responder->prompts, QStringList{told});
    EXPECT_TRUE(d.isLoaded());
    click(d.CmdButton[0]);
    EXPECT_EQ(responder->prompts, QStringList({told, told}));
    // Apply reports the same text again and still unloads.
    EXPECT_FALSE(d.isLoaded());
}


// A main window whose strip and pane show their own colours.
class StripHost : public FakeHost {
public:
    ThumbNailList strip;
    ThumbNailList *stripList() override { return &strip; }
};

// The swatches show the colours the viewer shows now where no key holds
// one, and the stored colour where one does; each box is painted in it.
TEST_F(DialogTest, OptionsSwatchesShowTheCurrentColours)
{
    StripHost shown;
    // The dialog takes its current colours from this host; the fixture's own host is put back at
    // the end so later tests use it.
    setDialogHost(&shown);
    shown.strip.setThumbPage_FrameColor(0x102030);
    shown.strip.setThumbNailColor(0x405060);
    shown.strip.setThumbNailBorderColor(0x708090);
    shown.strip.setThumbNailSelectColor(0x00FF00);
    shown.strip.setThumbPageColor(0xA0B0C0);
    shown.pane->setBackColor(0x000080); // dark red
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("255"), config::keys::thumcolor(2))); // red

    FrmOptions &d = dialog<FrmOptions>();
    // Swatch 2 comes from the stored key 255, which reads as 0x0000FF; swatch 5 is the pane's back
    // colour; the other four come from the strip.
    const uint32_t expected[6] = {0x102030, 0x405060, 0x0000FF, 0x00FF00, 0xA0B0C0, 0x000080};
    const QImage shot = d.grab().toImage();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.swatchColour(i), expected[i]);
        QLabel *box = d.Thum_backcolor[i];
        // The grabbed image is sampled at each box's centre, mapped into dialog coordinates.
        const QColor painted = shot.pixelColor(box->mapTo(&d, box->rect().center()));
        EXPECT_EQ(painted, forms::toQColor(expected[i])) << painted.name().toStdString();
    }
    EXPECT_TRUE(responder->prompts.isEmpty());
    d.Unload();
    setDialogHost(&host);
}

} // namespace
