/*
 * Checks the pan window that the picture pane opens: the thumbnail it draws, the marker that
 * follows the pane's scroll position, and marker drags that scroll the pane. It also covers the
 * opacity and language read from the settings, the place and opacity stored on close, and the
 * mouse, key, menu and drop events the window passes on. TestHost acts as the main window's side,
 * recording opened files, Smallfrm calls and the language item, and PanViewTest installs it around
 * the shared pane fixture. Most tests set the zoom and the picture first and then open the window
 * at a fixed inner size, so thumbnail and marker positions come out as exact pixels.
 */
#include "tests/controls/PaneFixture.h"
#include "controls/qrxSlider.h"
#include "platform/forms/Twips.h"
#include "platform/profile/ConfigFile.h"

#include <QAction>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QUrl>

namespace {

// The main window's side of the pan window.
struct TestHost : PicViewerHost {
    // Each fileOpen call adds one "index name" entry, so a test can compare the whole list of
    // opened files at once.
    QStringList opened;
    // Counts Smallfrm calls; the pan window's Close menu item is expected to raise it exactly
    // once.
    int smallfrm = 0;
    // Stays -1 until applyPanViewLanguage is called, so a test can tell a reported item 0 from no
    // call at all.
    int languageItem = -1;
    // Returned as the main window, so tests can check the window state the pan window leaves it in
    // after a click or a drop.
    QWidget main;
    void fileOpen(int Index, const QString &FileName) override
    {
        opened << QStringLiteral("%1 %2").arg(Index).arg(FileName);
    }
    void Smallfrm() override { ++smallfrm; }
    QWidget *mainWindow() override { return &main; }
    void applyPanViewLanguage(frmPanView &, int item) override { languageItem = item; }
};

// COLORREF values keep red in the low byte, so kRed is what GetPixel returns for a picture filled
// with qRgb(255, 0, 0); kWhite is what the tests expect around the thumbnail.
constexpr gdi::COLORREF kWhite = 0xFFFFFF;
constexpr gdi::COLORREF kRed = 0x0000FF;

} // namespace

// Runs every pan-window test on the shared pane fixture with TestHost installed as the picture
// viewer's host.
class PanViewTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        // The host is set after the base fixture has built the pane, and TearDown clears it only
        // after the base has torn the pane down, so the host is in place for the whole life of the
        // pane and its pan window.
        setPicViewerHost(&host);
    }
    void TearDown() override
    {
        PaneTest::TearDown();
        setPicViewerHost(nullptr);
    }
    // Opens the pan window at 200 x 150 inside.
    frmPanView *open()
    {
        // Zero position and size leave the window's place and size alone (see
        // ShowWithZerosNeitherMovesNorResizes); false shows it without the stays-on-top flag.
        pane->PanViewShow(0, 0, 0, 0, false);
        frmPanView *w = pane->panView();
        // The 200 x 150 client area is the box the thumbnail is fitted into; the edge checks below
        // use 199 and 149 as its last column and row.
        w->resize(200, 150);
        return w;
    }

    TestHost host;
};

// A picture size and the rectangle, in pan-window pixels, that its thumbnail must fill.
struct ThumbCase {
    int w, h;
    QRect thumb;
};

TEST_F(PanViewTest, ThumbnailFitsTheWindowWithoutEnlarging)
{
    // The scale is the smaller of 200 / w and 150 / h, capped at 1, and the thumbnail is centred:
    // 2000 x 1000 scales by 0.1 to 200 x 100 at top (150 - 100) / 2 = 25; 100 x 50 keeps its size
    // at (50, 50); 150 x 600 scales by 0.25 and sits at (200 - 38) / 2 = 81.
    const ThumbCase cases[] = {
        {2000, 1000, QRect(0, 25, 200, 100)},
        {100, 50, QRect(50, 50, 100, 50)},
        {400, 300, QRect(0, 0, 200, 150)},
        {150, 600, QRect(81, 0, 38, 150)}, // 37.5 rounds to the even 38
    };
    frmPanView *w = open();
    for (const ThumbCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.w).arg(c.h).toStdString());
        // Setting a new picture on the open pane redraws the thumbnail, so one window serves every
        // case.
        pane->setPicture(solidPicture(c.w, c.h, qRgb(255, 0, 0)));
        gdi::HDC dc = w->hDC();
        const QRect t = c.thumb;
        // Both corners must be red and, on each side that does not touch the window edge, the
        // pixel just outside must be white, which pins the rectangle to the exact pixel.
        EXPECT_EQ(gdi::GetPixel(dc, t.left(), t.top()), kRed);
        EXPECT_EQ(gdi::GetPixel(dc, t.right(), t.bottom()), kRed);
        if (t.top() > 0)
            EXPECT_EQ(gdi::GetPixel(dc, t.left(), t.top() - 1), kWhite);
        if (t.left() > 0)
            EXPECT_EQ(gdi::GetPixel(dc, t.left() - 1, t.top()), kWhite);
        if (t.bottom() < 149)
            EXPECT_EQ(gdi::GetPixel(dc, t.right(), t.bottom() + 1), kWhite);
        if (t.right() < 199)
            EXPECT_EQ(gdi::GetPixel(dc, t.right() + 1, t.bottom()), kWhite);
    }
}

TEST_F(PanViewTest, MarkerShowsTheVisiblePart)
{
    // At zoom 2 the 400 x 300 picture is 800 x 600, larger than the pane, so both bars show and
    // the marker is in use.
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300)); // positions 108, 108; surface 585 x 385
    frmPanView *w = open();
    EXPECT_TRUE(pane->PanViewVisible());
    EXPECT_FALSE(w->ClipRct->isHidden());
    // Thumbnail 200 x 150, half the picture's size.
    EXPECT_EQ(w->ClipRct->geometry(), QRect(27, 27, 146, 96));
    // The thumbnail is a quarter of the zoomed picture, so the marker is 585 x 0.25 = 146.25, cut
    // to 146, wide, 96 high, and starts at 108 x 0.25 = 27; Go(5) moves the view to the top-left
    // and Go(8) to the bottom-right, where 215 x 0.25 = 53.75 rounds to 54.
    pane->Go(5);
    EXPECT_EQ(w->ClipRct->geometry(), QRect(0, 0, 146, 96));
    pane->Go(8);
    EXPECT_EQ(w->ClipRct->geometry(), QRect(54, 54, 146, 96));
}

TEST_F(PanViewTest, DraggingTheMarkerMovesTheView)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    frmPanView *w = open();
    events.clear();
    // The press at (50, 50) falls inside the marker at (27, 27, 146, 96); the cursor changes only
    // once the pointer moves.
    sendMouse(w, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    // Far past the right edge: the marker stops at the thumbnail's edge and
    // the view at its maximum.
    sendMouse(w, QEvent::MouseMove, {550, 50}, Qt::NoButton, Qt::LeftButton);
    // The horizontal value reaches its 215 maximum while the vertical value stays at 108 because
    // the pointer's y did not change; the marker is held at 200 - 146 = 54.
    EXPECT_EQ(hSB->value(), 215);
    EXPECT_EQ(vSB->value(), 108);
    EXPECT_EQ(w->ClipRct->geometry(), QRect(54, 27, 146, 96));
    EXPECT_NE(w->cursor().shape(), Qt::ArrowCursor);
    // Back 10 from the stop point: the marker moves 10.
    sendMouse(w, QEvent::MouseMove, {67, 50}, Qt::NoButton, Qt::LeftButton);
    // The drag is measured from where the marker stopped, not from the pointer's overshoot: the
    // stopped marker matches pointer x 50 + (54 - 27) = 77, so x 67 moves it to 44.
    EXPECT_EQ(hSB->value(), 176); // (54 - 10) / 0.5 x 2
    // Far past the top-left, both values clamp to 0 and the marker to the thumbnail's corner.
    sendMouse(w, QEvent::MouseMove, {-500, -500}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(hSB->value(), 0);
    EXPECT_EQ(vSB->value(), 0);
    EXPECT_EQ(w->ClipRct->geometry(), QRect(0, 0, 146, 96));
    sendMouse(w, QEvent::MouseButtonRelease, {-500, -500}, Qt::LeftButton, Qt::NoButton);
    // After the release the marker stays.
    sendMouse(w, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(hSB->value(), 0);
    // Only the press and release appear among the PanView events; this drag adds no PanViewClick,
    // while a press and release without a pan (see ReleasingButtonsMenuAndMainWindow) does.
    EXPECT_EQ(events.filter("PanView"), (QStringList{"PanViewMouseDown 1 0", "PanViewMouseUp 1 0"}));
    // A press outside the marker starts no pan.
    sendMouse(w, QEvent::MouseButtonPress, {190, 140}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, {150, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(hSB->value(), 0);
    sendMouse(w, QEvent::MouseButtonRelease, {150, 100}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(PanViewTest, BestFitShowsNoMarkerAndStartsNoPan)
{
    // In best-fit mode there is nothing to pan: the marker stays hidden, and neither hovering nor
    // a press-and-drag changes the cursor or the bar.
    pane->setBestFitMode(true);
    pane->setPicture(gradientPicture(400, 300));
    frmPanView *w = open();
    EXPECT_TRUE(w->ClipRct->isHidden());
    sendMouse(w, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    sendMouse(w, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(hSB->value(), 0);
}

TEST_F(PanViewTest, AlphaSettingIsClampedAndNeverAnError)
{
    // Each stored text and the value it must give: a missing, unreadable or too large setting
    // gives 255, anything under 50 is raised to 50, and "60.5" gives 60.
    const struct { const char *stored; int value; } cases[] = {
        {nullptr, 255}, {"128", 128}, {"20", 50}, {"-3", 50}, {"999", 255}, {"abc", 255}, {"", 255}, {"60.5", 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        if (c.stored)
            EXPECT_TRUE(config::WriteConfigValue(QString::fromLatin1(c.stored), config::keys::alpha));
        else
            EXPECT_TRUE(config::RemoveConfigValue(config::keys::alpha));
        // The window is shown and hidden again for each case, so the setting is read each time it
        // opens.
        pane->PanViewShow(0, 0, 0, 0, false);
        frmPanView *w = pane->panView();
        EXPECT_EQ(w->V4->Value(), c.value);
        // Opacity follows the slider as value / 255, so 128 gives about 0.502 and 50 about 0.196.
        EXPECT_DOUBLE_EQ(w->windowOpacity(), c.value / 255.0);
        EXPECT_TRUE(w->acceptDrops());
        pane->PanViewHide();
        EXPECT_FALSE(pane->PanViewVisible());
    }
    // No case, whether out of range or unreadable, may raise a prompt.
    EXPECT_TRUE(responder->prompts.isEmpty());
}

TEST_F(PanViewTest, ClosingStoresPlaceAndOpacityAndTellsThePane)
{
    pane->setPicture(gradientPicture(40, 30));
    // 1500 and 3000 are twips for left and top, converted to pixels for the window position.
    pane->PanViewShow(1500, 3000, 0, 0, false);
    frmPanView *w = pane->panView();
    EXPECT_EQ(w->pos(), QPoint(forms::twipsToPixelsX(1500), forms::twipsToPixelsY(3000)));
    // Moving the slider changes the opacity at once, not only on close.
    w->V4->setValue(200);
    EXPECT_DOUBLE_EQ(w->windowOpacity(), 200 / 255.0);
    // Width and height are stored from the frame geometry taken before the close, converted to
    // twips.
    const QRect frame = w->frameGeometry();
    events.clear();
    w->close();
    // Closing raises PanViewClosed and nothing else, and the pane then reports the pan window as
    // not visible.
    EXPECT_EQ(events, QStringList{"PanViewClosed"});
    EXPECT_FALSE(pane->PanViewVisible());
    auto read = [](const QString &key) { return config::ReadConfigValue(config::kSection, key); };
    EXPECT_EQ(read("panleft"), "1500");
    // The top position is stored under the key "panright".
    EXPECT_EQ(read("panright"), "3000");
    EXPECT_EQ(read("panwidth"), QString::number(forms::pixelsToTwipsX(frame.width())));
    EXPECT_EQ(read("panheight"), QString::number(forms::pixelsToTwipsY(frame.height())));
    EXPECT_EQ(read("alpha"), "200");

    // Hiding from the pane closes the same way.
    pane->PanViewShow(0, 0, 0, 0, false);
    pane->panView()->V4->setValue(90);
    // PanViewHide goes through the same close path, so the event count reaches 2 and the new alpha
    // is stored.
    pane->PanViewHide();
    EXPECT_EQ(events.count("PanViewClosed"), 2);
    EXPECT_EQ(read("alpha"), "90");
}

TEST_F(PanViewTest, ShowWithZerosNeitherMovesNorResizes)
{
    pane->setPicture(gradientPicture(40, 30));
    frmPanView *w = open();
    // Moving the window first proves that a later show with zero left and top keeps a place the
    // window was not opened at.
    w->move(123, 45);
    const QRect before = w->geometry();
    const QPoint place = w->pos();
    // Showing an already open pan window reuses the same window; true sets the stays-on-top flag
    // without changing the geometry.
    pane->PanViewShow(0, 0, 0, 0, true);
    EXPECT_EQ(pane->panView(), w);
    EXPECT_EQ(w->geometry(), before);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->isVisible());
    // Non-zero width and height resize the frame to 4500 x 3000 twips in pixels, and false clears
    // the stays-on-top flag, while the zero left and top keep the position.
    pane->PanViewShow(0, 0, 4500, 3000, false);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->frameGeometry().size(), QSize(forms::twipsToPixelsX(4500), forms::twipsToPixelsY(3000)));
    EXPECT_EQ(w->pos(), place);
}

TEST_F(PanViewTest, ReleasingButtonsMenuAndMainWindow)
{
    pane->setPicture(gradientPicture(40, 30));
    frmPanView *w = open();
    events.clear();
    // A right-button release opens the command menu; the events record button 2 for right and 1
    // for left, with 0 for no Shift, Ctrl or Alt.
    sendMouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    sendMouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(w->cmdMenu->isVisible());
    w->cmdMenu->close();

    // A left click while the main window is minimised brings it back maximised.
    host.main.showMinimized();
    sendMouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(host.main.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(host.main.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(events, (QStringList{"PanViewMouseDown 2 0", "PanViewMouseUp 2 0", "PanViewClick",
                                   "PanViewMouseDown 1 0", "PanViewMouseUp 1 0", "PanViewClick"}));

    events.clear();
    // A double click raises only PanViewDblClick; Escape reports key code 27 and 1 for Shift in
    // both its down and up events.
    sendMouse(w, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::ShiftModifier);
    QApplication::sendEvent(w, &up);
    EXPECT_EQ(events, (QStringList{"PanViewDblClick", "PanViewKeyDown 27 1", "PanViewKeyUp 27 1"}));
}

TEST_F(PanViewTest, MenuItems)
{
    pane->setPicture(gradientPicture(40, 30));
    frmPanView *w = open();
    // optOptions toggles both the Alpah panel's visibility and its own check mark.
    EXPECT_EQ(w->windowTitle(), "Assistant Preview");
    EXPECT_TRUE(w->Alpah->isHidden());
    w->optOptions->trigger();
    EXPECT_FALSE(w->Alpah->isHidden());
    EXPECT_TRUE(w->optOptions->isChecked());
    w->optOptions->trigger();
    EXPECT_TRUE(w->Alpah->isHidden());
    w->optOptions->trigger();
    // Any button going down in the window folds the options away.
    sendMouse(w, QEvent::MouseButtonPress, {150, 140}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, {150, 140}, Qt::LeftButton, Qt::NoButton);
    // Because clicks on the panel itself keep it open (see the next test), this press reaches the
    // window, folds the options and unchecks optOptions.
    EXPECT_TRUE(w->Alpah->isHidden());
    EXPECT_FALSE(w->optOptions->isChecked());
    // "Close..." is the main window's pan-window command.
    w->optClose->trigger();
    EXPECT_EQ(host.smallfrm, 1);
}

// The options panel takes its own clicks: they neither fold it away nor
// reach the window's mouse handling underneath (the marker lies there).
TEST_F(PanViewTest, ClicksOnTheOptionsPanelStayThere)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    pane->Go(5); // the marker under the panel, from 0, 0
    frmPanView *w = open();
    // Opening the options puts the panel over the marker, so a drag here would pan the view if the
    // panel's clicks reached the window.
    w->optOptions->trigger();
    struct Case {
        const char *name;
        QWidget *target;
        QPoint at;
    } cases[] = {{"label", w->Label1, {5, 5}}, {"panel", w->Alpah, {2, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // Each target gets a full press, a drag by (40, 20) and a release; afterwards the panel is
        // still open, both bars are still at 0 and no PanView event has been raised.
        sendMouse(c.target, QEvent::MouseButtonPress, c.at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(c.target, QEvent::MouseMove, c.at + QPoint(40, 20), Qt::NoButton, Qt::LeftButton);
        sendMouse(c.target, QEvent::MouseButtonRelease, c.at + QPoint(40, 20), Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(w->Alpah->isHidden());
        EXPECT_TRUE(w->optOptions->isChecked());
        EXPECT_EQ(hSB->value(), 0);
        EXPECT_EQ(vSB->value(), 0);
        EXPECT_EQ(events.filter("PanView"), QStringList());
    }
}

// A held key repeats its key down; it goes up once, when it is let go.
TEST_F(PanViewTest, HeldKeyGoesUpOnce)
{
    pane->setPicture(gradientPicture(40, 30));
    frmPanView *w = open();
    struct Case {
        QWidget *target;
        QStringList expected;
    } cases[] = {
        {iDst, {"KeyDown 37 0", "KeyDown 37 0", "KeyDown 37 0", "KeyUp 37 0"}},
        {w, {"PanViewKeyDown 37 0", "PanViewKeyDown 37 0", "PanViewKeyDown 37 0", "PanViewKeyUp 37 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        events.clear();
        // Sends one Left-arrow event of the given type, flagged as auto-repeat or not; 37 is the
        // code reported for that key.
        auto key = [&](QEvent::Type type, bool repeat) {
            QKeyEvent e(type, Qt::Key_Left, Qt::NoModifier, QString(), repeat);
            QApplication::sendEvent(c.target, &e);
        };
        key(QEvent::KeyPress, false);
        // Two repeat pairs stand for a held key: each repeat press counts as a key down and each
        // repeat release is dropped, for the pane's iDst and the pan window alike.
        for (int i = 0; i < 2; ++i) {
            key(QEvent::KeyRelease, true);
            key(QEvent::KeyPress, true);
        }
        key(QEvent::KeyRelease, false);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(PanViewTest, DroppedFileGoesToTheMainWindow)
{
    frmPanView *w = open();
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent enterText(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // QWidget::event is protected; calling it through QObject, where it is public, runs the
    // window's own handler directly.
    static_cast<QObject *>(w)->event(&enterText);
    // Text without file URLs is refused at drag enter, and dropping it opens nothing.
    EXPECT_FALSE(enterText.isAccepted());
    QDropEvent ignored(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject *>(w)->event(&ignored);
    EXPECT_TRUE(host.opened.isEmpty());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/pictures/a b.jpg"), QUrl::fromLocalFile("/pictures/c.png")});
    // A drag offering copy or move is accepted as a copy.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject *>(w)->event(&enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject *>(w)->event(&drop);
    // Only the first dropped file is opened, with index 1, and the main window is brought back
    // maximised.
    EXPECT_EQ(host.opened, QStringList{"1 /pictures/a b.jpg"});
    EXPECT_TRUE(host.main.windowState() & Qt::WindowMaximized);
}

TEST_F(PanViewTest, LanguageItemFromTheSettings)
{
    // A missing or non-numeric language setting gives item 0; "1" gives 1.
    const struct { const char *lang; int item; } cases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"x", 0}};
    for (const auto &c : cases) {
        if (c.lang)
            EXPECT_TRUE(config::WriteConfigValue(QString::fromLatin1(c.lang), config::keys::lang));
        else
            EXPECT_TRUE(config::RemoveConfigValue(config::keys::lang));
        // The item is handed to the host each time the pan window is shown.
        pane->PanViewShow(0, 0, 0, 0, false);
        EXPECT_EQ(host.languageItem, c.item) << (c.lang ? c.lang : "(missing)");
        pane->PanViewHide();
    }
}

TEST_F(PanViewTest, ClearEmptiesTheMarker)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    frmPanView *w = open();
    // Clear hides the marker and empties panMarker but leaves the thumbnail drawn, so the centre
    // pixel is not white.
    pane->Clear();
    EXPECT_TRUE(w->ClipRct->isHidden());
    EXPECT_TRUE(pane->panMarker().isEmpty());
    EXPECT_NE(gdi::GetPixel(w->hDC(), 100, 75), kWhite);
    // A new picture draws the thumbnail again.
    pane->setPicture(solidPicture(40, 30, qRgb(255, 0, 0)));
    EXPECT_EQ(gdi::GetPixel(w->hDC(), 100, 75), kRed);
}

TEST_F(PanViewTest, PaneGoingClosesItsPanWindow)
{
    pane->setPicture(gradientPicture(40, 30));
    // QPointer becomes null when the window is deleted, so it can still be checked after the pane
    // is gone.
    QPointer<frmPanView> w = open();
    const int width = w->frameGeometry().width();
    pane.reset();
    // Pending deferred deletions are processed before the check; the width is still stored as on a
    // normal close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(config::ReadConfigValue(config::kSection, "panwidth"), QString::number(forms::pixelsToTwipsX(width)));
}

TEST_F(PanViewTest, HostWindowResizeLaysOutAndBringsThePanWindowBack)
{
    // A pane placed in its own top-level window, not the fixture's, so the test can resize that
    // window.
    QWidget hostWindow;
    hostWindow.resize(700, 500);
    auto *inner = new qrxPicViewer(&hostWindow);
    inner->setGeometry(0, 0, 600, 400);
    hostWindow.show();
    inner->setPicture(gradientPicture(40, 30));
    inner->PanViewShow(0, 0, 0, 0, false);
    frmPanView *w = inner->panView();
    // The pan window is hidden by hand; resizing the host lays the pane out again, raising Zoom,
    // and the pan window is shown again with the stays-on-top flag.
    w->hide();
    int zooms = 0;
    QObject::connect(inner, &qrxPicViewer::Zoom, [&zooms] { ++zooms; });
    hostWindow.resize(800, 600);
    EXPECT_GE(zooms, 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
}
