/*
 * Tests the colour dialog handler, the colour swatch and the common dialog against a responder.
 * The responder's answer lists are returned by the dialogs in turn, and its request lists record
 * what each dialog was asked to show; an invalid QColor answer acts as a cancel. Colours are kept
 * with red in the low byte, so QColor(10, 20, 30) becomes 0x1E140A.
 */
#include "tests/controls/PaneFixture.h"
#include "controls/AASelectColor.h"
#include "controls/ICDLG_ColorDialogHandler.h"
#include "controls/clsCommonDialog.h"
#include "platform/forms/Error.h"
#include "platform/forms/PropertyBag.h"

#include <QWidget>

namespace {

using testsupport::ScopedResponder;

// Runs fn and returns the number of the forms::Error it throws, storing the error's description
// when asked; returns 0 when nothing is thrown.
int errorOf(const std::function<void()> &fn, QString *description = nullptr)
{
    try {
        fn();
    } catch (const forms::Error &e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

TEST(ColourDialogHandler, InvalidOwnerIsRefusedAndFieldsStay)
{
    ICDLG_ColorDialogHandler h;
    QWidget owner;
    // A real window's id, so Init accepts it as owner.
    const int64_t good = static_cast<int64_t>(owner.winId());
    h.Init(0x123456, "Pick", good, 2);
    EXPECT_EQ(h.HWndOwner(), good);
    // Before any Show, no colour is selected: -1.
    EXPECT_EQ(h.SelectedColour(), -1);

    QString text;
    // An id 0x7FFFFF past a real window's names no window: Init throws, and owner and flags keep
    // their earlier values.
    EXPECT_EQ(errorOf([&] { h.Init(0x10, "Other", good + 0x7FFFFF, 0); }, &text),
              static_cast<int>(0x800442E1));
    EXPECT_EQ(text, "Invalid window handle");
    EXPECT_EQ(h.HWndOwner(), good);
    EXPECT_EQ(h.Flags(), 2);
    // 0 and negative handles are taken.
    h.setHWndOwner(0);
    h.setHWndOwner(-5);
    EXPECT_EQ(h.HWndOwner(), -5);
}

TEST(ColourDialogHandler, ShowReturnsTheChoiceOrMinusOne)
{
    ScopedResponder r;
    ICDLG_ColorDialogHandler h;
    h.Init(0x00FF00, "Select the form's background color", 0, ICDLG_ColorDialogHandler::CC_FULLOPEN);
    // The first Show gets a colour and the second gets a cancel.
    r->colorAnswers = {QColor(10, 20, 30), QColor()};
    EXPECT_TRUE(h.Show());
    // 30 = 0x1E, 20 = 0x14 and 10 = 0x0A.
    EXPECT_EQ(h.SelectedColour(), 0x1E140A);
    EXPECT_FALSE(h.Show());
    EXPECT_EQ(h.SelectedColour(), -1);
    ASSERT_EQ(r->colorRequests.size(), 2u);
    for (const forms::ColorDialogRequest &req : r->colorRequests) {
        EXPECT_EQ(req.initial, QColor(0, 255, 0)); // the same start after a cancel
        EXPECT_EQ(req.title, "Select the form's background color");
        EXPECT_TRUE(req.centre);
        EXPECT_TRUE(req.fullOpen);
        // Custom slot 15 starts out white.
        EXPECT_EQ(req.customColors[15], QColor(Qt::white));
    }
    EXPECT_EQ(h.Flags(), ICDLG_ColorDialogHandler::CC_FULLOPEN); // added bits not kept
}

TEST(ColourDialogHandler, TitleCentringAndCustomColours)
{
    ScopedResponder r;
    ICDLG_ColorDialogHandler h;
    const struct { int32_t initial; const char *title; bool centre; bool hasInitial; const char *shown; bool centred; } cases[] = {
        {-1, "Colour", true, false, "Colour", true},
        {0x0000FF, "", false, true, "", false},  // no hook: system caption and place
        {0x0000FF, "   ", false, true, "", false}, // the hook runs but keeps the caption
        {0, "Mine", false, true, "Mine", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // An initial colour of -1 sends the request with no initial colour.
        h.setInitialColour(c.initial);
        ICDLG_ColorDialogHandler::setDialogTitle(QString::fromLatin1(c.title));
        ICDLG_ColorDialogHandler::setCenterDialog(c.centre);
        r->colorAnswers = {QColor()};
        h.Show();
        const forms::ColorDialogRequest &req = r->colorRequests.back();
        EXPECT_EQ(req.initial.isValid(), c.hasInitial);
        EXPECT_EQ(req.title, QString::fromLatin1(c.shown));
        EXPECT_EQ(req.centre, c.centred);
    }
    // A new handler puts the shared title and centring back.
    ICDLG_ColorDialogHandler fresh;
    EXPECT_EQ(ICDLG_ColorDialogHandler::DialogTitle(), "Colour");
    EXPECT_TRUE(ICDLG_ColorDialogHandler::CenterDialog());

    // Custom colours the user set survive the next Show of the same handler.
    r->colorDialogHook = [](forms::ColorDialogRequest &req) { req.customColors[3] = QColor(1, 2, 3); };
    fresh.Show();
    r->colorDialogHook = nullptr;
    fresh.Show();
    EXPECT_EQ(r->colorRequests.back().customColors[3], QColor(1, 2, 3));
    // QColor(1, 2, 3) stored with red low is 0x030201.
    EXPECT_EQ(fresh.CustomColours()[3], 0x030201u);
}

TEST(ColourSwatch, ClickTakesTheChosenColourAndAlwaysRaisesChanged)
{
    ScopedResponder r;
    QWidget host;
    auto *swatch = new AASelectColor(&host);
    host.show();
    int changed = 0;
    QObject::connect(swatch, &AASelectColor::Changed, [&] { ++changed; });
    // A new swatch starts white.
    EXPECT_EQ(swatch->color(), 0xFFFFFFu);
    swatch->setColor(0x00FF00); // code raises nothing
    EXPECT_EQ(changed, 0);

    auto click = [&] {
        sendMouse(swatch, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(swatch, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    };
    r->colorAnswers = {QColor(Qt::red), QColor()};
    click();
    // Red stored with red low is 0xFF.
    EXPECT_EQ(swatch->color(), 0xFFu);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(r->colorRequests.back().title, "Select Color");
    // The dialog opens on the swatch's current colour.
    EXPECT_EQ(r->colorRequests.back().initial, QColor(0, 255, 0));
    click(); // cancelled
    EXPECT_EQ(swatch->color(), 0xFFu);
    // A cancel keeps the colour but still raises Changed.
    EXPECT_EQ(changed, 2);

    swatch->resize(80, 30);
    // picColor fills the whole swatch.
    EXPECT_EQ(swatch->picColor->geometry(), QRect(0, 0, 80, 30));

    forms::PropertyBag bag;
    swatch->WriteProperties(bag);
    AASelectColor copy;
    copy.ReadProperties(bag);
    // The colour survives a write to a property bag and a read from it.
    EXPECT_EQ(copy.color(), 0xFFu);
}

TEST(CommonDialog, FilterListsReachTheFileDialogInItsForm)
{
    // Each description is paired with the patterns after it, semicolons become spaces and pairs
    // are joined by ";;". A description with no patterns is dropped, and an empty filter stays
    // empty.
    const struct { const char *pipe; const char *qt; } cases[] = {
        {"Pictures|*.bmp;*.jpg|All files|*.*", "Pictures (*.bmp *.jpg);;All files (*.*)"},
        {"Bitmap (*.bmp)|*.bmp", "Bitmap (*.bmp) (*.bmp)"},
        {"Text|*.txt|Dangling", "Text (*.txt)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(forms::qtFileFilter(QString::fromLatin1(c.pipe)), QString::fromLatin1(c.qt)) << c.pipe;
}

TEST(CommonDialog, OpenSaveAndColourWithAndWithoutCancelError)
{
    ScopedResponder r;
    clsCommonDialog cd;
    cd.setFilter("Pictures|*.bmp;*.png|All|*.*");
    cd.setFilterIndex(2);
    cd.setDialogTitle("Open a picture");
    cd.setInitDir("/tmp");
    r->openAnswers = {QStringList{"/tmp/a b/pic.png"}};
    cd.ShowOpen();
    // APIReturn is 1 when a file was chosen.
    EXPECT_EQ(cd.APIReturn(), 1);
    EXPECT_EQ(cd.FileName(), "/tmp/a b/pic.png");
    // FileTitle is the name without its folder, spaces kept.
    EXPECT_EQ(cd.FileTitle(), "pic.png");
    EXPECT_EQ(r->prompts.back(), "Open a picture");

    // Cancels: quiet without CancelError, errors with it.
    cd.ShowOpen();
    EXPECT_EQ(cd.APIReturn(), 0);
    // A cancel keeps the last FileName.
    EXPECT_EQ(cd.FileName(), "/tmp/a b/pic.png");
    cd.setCancelError(true);
    // With CancelError set, cancelled open and save dialogs both throw 2001.
    EXPECT_EQ(errorOf([&] { cd.ShowOpen(); }), 2001);
    EXPECT_EQ(errorOf([&] { cd.ShowSave(); }), 2001);

    cd.setCancelError(false);
    cd.setColor(0x123456);
    cd.ShowColor();
    // Action is 3 after ShowColor.
    EXPECT_EQ(cd.Action(), 3);
    EXPECT_EQ(cd.APIReturn(), 0);
    // A cancel without CancelError leaves the colour as it was.
    EXPECT_EQ(cd.color(), 0x123456u);
    EXPECT_FALSE(r->colorRequests.back().initial.isValid()); // no CC_RGBINIT given
    cd.setCancelError(true);
    QString text;
    // A cancelled colour dialog throws a number of its own, with the description "Cancel Pressed".
    EXPECT_EQ(errorOf([&] { cd.ShowColor(); }, &text), static_cast<int>(0x8004037E));
    EXPECT_EQ(text, "Cancel Pressed");
    r->colorAnswers = {QColor(10, 20, 30)};
    cd.setFlags(1);
    cd.ShowColor();
    EXPECT_EQ(cd.color(), 0x1E140Au);
    // With flag 1, the dialog opens on the stored colour: 0x123456 is red 0x56, green 0x34 and
    // blue 0x12.
    EXPECT_EQ(r->colorRequests.back().initial, QColor(0x56, 0x34, 0x12));

    r->saveAnswers = {"/tmp/out"};
    cd.setDefaultExt("png");
    cd.ShowSave();
    // DefaultExt is added to a chosen name that has no extension.
    EXPECT_EQ(cd.FileName(), "/tmp/out.png");
}

} // namespace
