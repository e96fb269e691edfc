/*
 * Exercises ucCoolList through its public calls and through mouse and key events sent straight to
 * its widgets. The List fixture builds a shown list with fixed 20-pixel rows inside a host widget,
 * so event y values map to rows by y / 20 (5, 25 and 45 fall in rows 0, 1 and 2). Error checks go
 * through errorOf, which turns a thrown forms::Error into its number so each bad call fits in one
 * EXPECT. The tests cover item bookkeeping, scrolling and layout, keyboard and mouse selection,
 * auto-scroll timing, painted row looks and in-place editing.
 */
#include "filters/controls/ucCoolList.h"

#include "filters/controls/CLongScroll.h"
#include "platform/forms/Error.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QKeyEvent>
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>

namespace {

// Returns the number of the forms::Error that f throws, or 0 when f returns normally; any other
// exception passes on to the test.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const forms::Error &e) {
        return e.number();
    }
    return 0;
}

// A shown list of `rows` visible rows of 20 pixels holding `items` items.
struct List {
    QWidget host;
    // Owned by host through the Qt parent, so the fixture never deletes it.
    ucCoolList *l;
    explicit List(int items = 0, int rows = 5)
    {
        l = new ucCoolList(&host);
        // Automatic row height is turned off before the height is set, which keeps every row at 20
        // pixels for the y / 20 arithmetic the tests rely on.
        l->setItemHeightAuto(false);
        l->setItemHeight(20);
        // The height is rows * 20 plus 2; for the default of 5 rows that is 102, and visibleRows()
        // then reports 5.
        l->setGeometry(0, 0, 160, rows * 20 + 2);
        host.resize(200, 200);
        host.show();
        // Lets the show and the first layout take effect before any items are added.
        QApplication::processEvents();
        for (int i = 0; i < items; ++i)
            l->AddItem(QStringLiteral("item %1").arg(i), 1, 2);
    }
    QStringList texts() const
    {
        QStringList t;
        for (int i = 0; i < l->ListCount(); ++i)
            t << l->ItemText(i);
        return t;
    }
    void mouse(QEvent::Type type, int y, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // Events go to the drawing surface from picDC() rather than to the list itself, so y is in
        // surface coordinates.
        QWidget *s = l->picDC();
        const QPointF p(10, y);
        // Press and release name Left as the button that changed, while a move names none; buttons
        // gives the held state, which is why callers pass Qt::NoButton on release.
        QMouseEvent e(type, p, s->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    }
    void key(Qt::Key k) { keyClick(l, k); }
    static void keyClick(QWidget *w, Qt::Key k)
    {
        // Only Space carries text, because a key event's text is the character the key types.
        const QString text = k == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }
};

// On an empty list, insert, find and remove at 0 all raise 381; bad ListIndex or TopIndex writes
// raise 380 instead, while reading text past the end returns an empty string.
TEST(ucCoolListItems, IndexErrors)
{
    List t;
    EXPECT_EQ(errorOf([&] { t.l->InsertItem(0, "a"); }), 381);
    EXPECT_EQ(errorOf([&] { t.l->FindFirst("a"); }), 381);
    EXPECT_EQ(errorOf([&] { t.l->RemoveItem(0); }), 381);
    t.l->AddItem("a");
    t.l->AddItem("b");
    EXPECT_EQ(errorOf([&] { t.l->ItemIcon(2); }), 381);
    EXPECT_EQ(errorOf([&] { t.l->ItemIcon(-1); }), 381);
    EXPECT_EQ(errorOf([&] { t.l->ModifyItem(2, "x"); }), 381);
    EXPECT_EQ(errorOf([&] { t.l->InsertItem(3, "x"); }), 381);
    EXPECT_EQ(errorOf([&] { t.l->setListIndex(2); }), 380);
    EXPECT_EQ(errorOf([&] { t.l->setListIndex(-2); }), 380);
    EXPECT_EQ(errorOf([&] { t.l->setTopIndex(0); }), 380); // fewer items than rows
    EXPECT_EQ(t.l->ItemText(2), "");
    t.l->setItemSelected(5, true); // ignored
    t.l->InsertItem(2, "c");       // at ListCount: appends
    EXPECT_EQ(t.texts(), QStringList({"a", "b", "c"}));
}

// The current index and its selection travel with the item when rows are inserted or removed ahead
// of it, and the index drops to -1 once the current item itself is removed.
TEST(ucCoolListItems, CurrentItemFollowsInsertAndRemove)
{
    List t(1);
    int changes = 0;
    QObject::connect(t.l, &ucCoolList::ListIndexChange, [&] { ++changes; });
    t.l->setListIndex(0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(t.l->ItemSelected(0));
    t.l->InsertItem(0, "new");
    EXPECT_EQ(t.l->ListIndex(), 1);
    EXPECT_EQ(t.l->ItemText(1), "item 0");
    EXPECT_TRUE(t.l->ItemSelected(1));
    EXPECT_FALSE(t.l->ItemSelected(0));
    EXPECT_EQ(t.l->SelectedCount(), 1);
    t.l->RemoveItem(0); // before the current one
    EXPECT_EQ(t.l->ListIndex(), 0);
    EXPECT_EQ(t.l->ItemText(0), "item 0");
    t.l->RemoveItem(0); // the current one, and the last
    EXPECT_EQ(t.l->ListIndex(), -1);
    EXPECT_EQ(t.l->ListCount(), 0);
    t.l->AddItem("again");
    t.l->setListIndex(0);
    EXPECT_EQ(t.l->ListIndex(), 0);
}

// ModifyItem leaves a field alone when given a null text or an icon of -1, but an empty non-null
// string does replace the text, as the second call shows.
TEST(ucCoolListItems, ModifyFindAndSelectionWrites)
{
    List t;
    for (const char *s : {"Blur", "Soften", "Sharpen", "Unblurred"})
        t.l->AddItem(s, 1, 1);
    t.l->ModifyItem(1, QString(), -1, 3);
    EXPECT_EQ(t.l->ItemText(1), "Soften");
    EXPECT_EQ(t.l->ItemIcon(1), 1);
    EXPECT_EQ(t.l->ItemIconSelected(1), 3);
    t.l->ModifyItem(1, "", 4, -1);
    EXPECT_EQ(t.l->ItemText(1), "");
    EXPECT_EQ(t.l->ItemIcon(1), 4);

    struct F {
        const char *what;
        int start;
        bool startWith;
        int found;
    };
    // Each row gives pattern, start, flag and expected index; a start below 0 still finds item 2,
    // "BLUR" from 1 skips item 0, an empty pattern matches at its start, and a start past the end
    // gives -1.
    const F finds[] = {{"blur", 0, true, 0}, {"blur", 0, false, 3}, {"BLUR", 1, true, -1},
                       {"sharp", -5, true, 2}, {"", 2, true, 2}, {"x", 9, false, -1}};
    for (const F &f : finds)
        EXPECT_EQ(t.l->FindFirst(f.what, f.start, f.startWith), f.found) << f.what << " from " << f.start;

    t.l->setListIndex(2);
    t.l->setItemSelected(2, false); // single mode: ignored
    EXPECT_TRUE(t.l->ItemSelected(2));
    t.l->setItemSelected(0, true); // single mode: becomes current
    EXPECT_EQ(t.l->ListIndex(), 0);
    EXPECT_EQ(t.l->SelectedCount(), 1);
    // Setting ListIndex to -1 also clears the single selection.
    t.l->setListIndex(-1);
    EXPECT_EQ(t.l->SelectedCount(), 0);
}

// Order sorts by character code, so "B" comes before "a"; orderType 1 reverses that order. Either
// way, sorting clears the selection and the current index.
TEST(ucCoolListItems, OrderByCharacterCodes)
{
    struct Case {
        int orderType;
        QStringList sorted;
    };
    for (const Case &c : {Case{0, {"B", "a", "b"}}, Case{1, {"b", "a", "B"}}}) {
        List t;
        for (const char *s : {"b", "B", "a"})
            t.l->AddItem(s);
        t.l->setSelectMode(1);
        t.l->setItemSelected(0, true);
        t.l->setOrderType(c.orderType);
        t.l->Order();
        EXPECT_EQ(t.texts(), c.sorted);
        EXPECT_EQ(t.l->SelectedCount(), 0);
        EXPECT_EQ(t.l->ListIndex(), -1);
    }
    // Forty zero-padded numbers are added in reverse; the padding makes character order equal
    // numeric order, so the sorted texts must come back ascending.
    List big;
    for (int i = 40; i > 0; --i)
        big.l->AddItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    big.l->Order();
    QStringList want;
    for (int i = 1; i <= 40; ++i)
        want << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(big.texts(), want);
}

// Ten items with five visible: the bar shows with range 0 to 5 and the rows
// stop at it; after Clear and one item it is gone again.
TEST(ucCoolListView, ScrollBarOnlyWhenItemsDoNotFit)
{
    List t(10);
    EXPECT_EQ(t.l->visibleRows(), 5);
    ASSERT_TRUE(t.l->sbScroll()->isVisible());
    // Max is the item count minus the visible rows, 10 - 5 = 5, which is also the largest TopIndex
    // accepted.
    EXPECT_EQ(t.l->scroll().Max(), 5);
    // While the bar is shown, rows end exactly where the bar starts, measured in surface
    // coordinates.
    EXPECT_EQ(t.l->rowRect(0).right() + 1, t.l->sbScroll()->x() - t.l->picDC()->x());
    int scrolls = 0;
    QObject::connect(t.l, &ucCoolList::Scroll, [&] { ++scrolls; });
    t.l->setTopIndex(5);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(errorOf([&] { t.l->setTopIndex(6); }), 380);
    // Item 2 lies above the top at 5, so the list scrolls up until it is the first visible row.
    t.l->setListIndex(2); // scrolled into view
    EXPECT_EQ(t.l->TopIndex(), 2);
    t.l->Clear();
    t.l->AddItem("one");
    EXPECT_FALSE(t.l->sbScroll()->isVisible());
    // Without the bar, rows span the full surface width.
    EXPECT_EQ(t.l->rowRect(0).right() + 1, t.l->picDC()->width());
}

// New text margins lay the rows out again, still short of a shown bar.
TEST(ucCoolListView, TextMarginsKeepRowsShortOfTheBar)
{
    List t(10);
    ASSERT_TRUE(t.l->sbScroll()->isVisible());
    // The bar's left edge, in surface coordinates.
    const int barLeft = t.l->sbScroll()->x() - t.l->picDC()->x();
    t.l->setItemOffset(3);
    t.l->setItemTextLeft(6);
    EXPECT_EQ(t.l->rowRect(4).right() + 1, barLeft);
    // Row 4 spans y 80 to 99; an offset of 3 insets it to 83 through 96 and right to barLeft - 4,
    // and the text starts at offset + textLeft = 9.
    EXPECT_EQ(t.l->textRect(4), QRect(QPoint(9, 83), QPoint(barLeft - 3 - 1, 100 - 3 - 1)));
}

// Down at the last item stays put. PageDown and PageUp move by the five visible rows and clamp at
// the ends: 7 + 5 clamps to 9, and 9 - 5 = 4.
TEST(ucCoolListView, KeysMoveTheCurrentItem)
{
    List t(10);
    t.l->setFocus();
    t.l->setListIndex(9);
    t.key(Qt::Key_Down);
    EXPECT_EQ(t.l->ListIndex(), 9);
    t.l->setListIndex(7);
    t.key(Qt::Key_PageDown);
    EXPECT_EQ(t.l->ListIndex(), 9);
    t.key(Qt::Key_PageUp);
    EXPECT_EQ(t.l->ListIndex(), 4);
    t.key(Qt::Key_Home);
    EXPECT_EQ(t.l->ListIndex(), 0);
    t.key(Qt::Key_End);
    EXPECT_EQ(t.l->ListIndex(), 9);
    int clicks = 0, keys = 0;
    QObject::connect(t.l, &ucCoolList::Click, [&] { ++clicks; });
    QObject::connect(t.l, &ucCoolList::KeyDown, [&](int &, int &) { ++keys; });
    t.l->setSelectMode(1);
    // In toggle mode one Space press leaves item 9 unselected and raises Click and KeyDown once
    // each.
    t.key(Qt::Key_Space);
    EXPECT_FALSE(t.l->ItemSelected(9));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keys, 1);
}

// Toggle mode: a press on an unselected row and a drag over three rows
// selects the three; starting on a selected row deselects them.
TEST(ucCoolListMouse, ToggleDragSelectsRows)
{
    List t(10);
    t.l->setSelectMode(1);
    // The press on row 0 and moves to rows 1 and 2 select all three, and the last row touched
    // becomes current.
    t.mouse(QEvent::MouseButtonPress, 5);
    t.mouse(QEvent::MouseMove, 25);
    t.mouse(QEvent::MouseMove, 45);
    t.mouse(QEvent::MouseButtonRelease, 45, Qt::NoButton);
    EXPECT_EQ(t.l->SelectedCount(), 3);
    EXPECT_EQ(t.l->ListIndex(), 2);
    // Row 0 is now selected, so the same drag deselects all three.
    t.mouse(QEvent::MouseButtonPress, 5);
    t.mouse(QEvent::MouseMove, 25);
    t.mouse(QEvent::MouseMove, 45);
    t.mouse(QEvent::MouseButtonRelease, 45, Qt::NoButton);
    EXPECT_EQ(t.l->SelectedCount(), 0);
}

TEST(ucCoolListMouse, HoverSelectionFollowsThePointer)
{
    List t(10);
    t.l->setHoverSelection(true);
    // A move with no button makes the row under the pointer current, that is row y / 20.
    for (int y : {5, 25, 45}) {
        t.mouse(QEvent::MouseMove, y, Qt::NoButton);
        EXPECT_EQ(t.l->ListIndex(), y / 20);
    }
}

// Holding the button beyond an edge steps the current item on one timer
// whose interval follows the distance, floored at 40 ms.
TEST(ucCoolListMouse, AutoScrollIntervalFollowsThePointer)
{
    List t(20);
    t.l->setListIndex(10);
    t.mouse(QEvent::MouseButtonPress, 45);
    // The press lands on the third visible row, wherever setting index 10 scrolled the top to.
    EXPECT_EQ(t.l->ListIndex(), 2 + t.l->TopIndex());
    const int start = t.l->ListIndex();
    t.mouse(QEvent::MouseMove, -5);
    EXPECT_EQ(t.l->ListIndex(), start - 1); // the first step at once
    // Five pixels above the top gives 400 ms; at 30 pixels the distance rule would go below the
    // floor, so the interval is 40 ms.
    EXPECT_EQ(t.l->autoScrollInterval(), 400);
    t.mouse(QEvent::MouseMove, -30);
    EXPECT_EQ(t.l->autoScrollInterval(), 40);
    // Waits up to 20 seconds for the timer to step the current item to 0.
    EXPECT_TRUE(testsupport::waitFor([&] { return t.l->ListIndex() == 0; }, 20000));
    t.mouse(QEvent::MouseButtonRelease, -30, Qt::NoButton);
    // After release the interval reads 0, meaning no auto-scroll timer is running.
    EXPECT_EQ(t.l->autoScrollInterval(), 0);
    t.mouse(QEvent::MouseButtonPress, 5);
    t.mouse(QEvent::MouseMove, 105);
    // The surface is 100 pixels tall, so y 105 is below it: 500 - 20 * 4 = 420 ms.
    EXPECT_EQ(t.l->autoScrollInterval(), 500 - 20 * (105 - 100 - 1));
    t.mouse(QEvent::MouseButtonRelease, 105, Qt::NoButton);
}

// Below the bottom edge the auto-scroll steps down at once; in toggle mode
// each row it steps onto takes the pressed row's new state.
TEST(ucCoolListMouse, AutoScrollStepsDownAndCarriesTheToggle)
{
    List t(20);
    t.l->setSelectMode(1);
    t.mouse(QEvent::MouseButtonPress, 45);
    ASSERT_EQ(t.l->ListIndex(), 2);
    ASSERT_TRUE(t.l->ItemSelected(2));
    // The first step below the edge happens on the move itself, so row 3 is already current and
    // takes the selected state of row 2 without waiting for the timer.
    t.mouse(QEvent::MouseMove, 105);
    EXPECT_EQ(t.l->ListIndex(), 3);
    EXPECT_TRUE(t.l->ItemSelected(3));
    t.mouse(QEvent::MouseButtonRelease, 105, Qt::NoButton);
}

// A list lower than one row still shows one and takes clicks and keys.
TEST(ucCoolListView, ListShorterThanARowWorks)
{
    // With rows set to 0 the list is first built 2 pixels high; the 8-pixel geometry that follows
    // is still shorter than one 20-pixel row.
    List t(3, 0);
    t.l->setGeometry(0, 0, 160, 8);
    EXPECT_EQ(t.l->visibleRows(), 1);
    t.mouse(QEvent::MouseButtonPress, 2);
    t.mouse(QEvent::MouseButtonRelease, 2, Qt::NoButton);
    EXPECT_EQ(t.l->ListIndex(), 0);
    t.l->setFocus();
    t.key(Qt::Key_Down);
    EXPECT_EQ(t.l->ListIndex(), 1);
    // With one visible row, moving Down to item 1 also scrolls the top to 1.
    EXPECT_EQ(t.l->TopIndex(), 1);
}

// Looks: selected rows take their fill; look 6 without a picture fills with
// BackSelected; look 1 ANDs the row with it.
TEST(ucCoolListView, SelectedRowLooks)
{
    List t(3);
    t.l->setFocus(false);
    t.l->setBackNormal(0xFFFFFF);
    // Colours are written as 0xBBGGRR, so BackSelectedG1 below is blue and BackSelectedG2 is
    // green.
    t.l->setBackSelected(0x0000FF); // red
    t.l->setBackSelectedG1(0xFF0000);
    t.l->setBackSelectedG2(0x00FF00);
    t.l->setListIndex(1);
    auto pixel = [&](int x, int y) { return QColor(t.l->surfaceImage().pixel(x, y)); };
    struct Look {
        int style;
        QColor left, right;
    };
    const Look looks[] = {{0, Qt::red, Qt::red}, {1, Qt::red, Qt::red}, {6, Qt::red, Qt::red},
                          {5, Qt::white, Qt::white}, {3, Qt::blue, Qt::green}};
    // For each look this samples row 1 (y 30) at its left and right ends, and checks that row 0 (y
    // 10) stays the BackNormal white; a tolerance of 8 allows for blending.
    for (const Look &k : looks) {
        t.l->setSelectModeStyle(k.style);
        EXPECT_NEAR(pixel(1, 30).blue(), k.left.blue(), 8) << "look " << k.style;
        EXPECT_NEAR(pixel(1, 30).red(), k.left.red(), 8) << "look " << k.style;
        EXPECT_NEAR(pixel(t.l->rowRect(1).right(), 30).green(), k.right.green(), 8) << "look " << k.style;
        EXPECT_EQ(pixel(1, 10), Qt::white) << "look " << k.style;
    }
}

// The two gradient looks run from G1 to G2: look 2 top to bottom, look 3
// left to right.
TEST(ucCoolListView, GradientLooksRunTheirWay)
{
    List t(3);
    t.l->setFocus(false);
    t.l->setBackSelectedG1(0xFF0000); // blue
    t.l->setBackSelectedG2(0x00FF00); // green
    t.l->setListIndex(1);
    // Row 1 spans y 20 to 39; x 1 and rowRect's right edge are its two ends.
    const int left = 1, right = t.l->rowRect(1).right(), top = 20, bottom = 39;
    const struct { int style; QPoint blue, green; } looks[] = {
        {2, {left, top}, {left, bottom}},
        {2, {right, top}, {right, bottom}},
        {3, {left, top}, {right, top}},
        {3, {left, bottom}, {right, bottom}},
    };
    // Each look must be nearly pure G1 at one end and nearly pure G2 at the other, along the
    // direction the look runs.
    for (const auto &k : looks) {
        t.l->setSelectModeStyle(k.style);
        const QColor b = t.l->surfaceImage().pixel(k.blue), g = t.l->surfaceImage().pixel(k.green);
        EXPECT_GT(b.blue(), 230) << "look " << k.style;
        EXPECT_LT(b.green(), 25) << "look " << k.style;
        EXPECT_GT(g.green(), 230) << "look " << k.style;
        EXPECT_LT(g.blue(), 25) << "look " << k.style;
    }
}

TEST(ucCoolListEdit, ReturnKeepsEscapeDrops)
{
    List t(3);
    t.l->setListIndex(1);
    // StartEdit shows the line edit over the current item, with the item's whole text selected.
    t.l->StartEdit();
    ASSERT_TRUE(t.l->txtEdit()->isVisible());
    EXPECT_EQ(t.l->txtEdit()->selectedText(), "item 1");
    t.l->txtEdit()->setText("renamed");
    // Return writes the edited text back and hides the editor; Escape below hides it without
    // writing.
    List::keyClick(t.l->txtEdit(), Qt::Key_Return);
    EXPECT_EQ(t.l->ItemText(1), "renamed");
    EXPECT_FALSE(t.l->txtEdit()->isVisible());
    t.l->StartEdit();
    t.l->txtEdit()->setText("dropped");
    List::keyClick(t.l->txtEdit(), Qt::Key_Escape);
    EXPECT_EQ(t.l->ItemText(1), "renamed");
}

} // namespace
