/*
 * Shows a list of text items with optional icons, drawing each row into an off-screen image that a
 * child surface paints, with a vertical scroll bar, single or multiple selection, hover and drag
 * selection, edge autoscroll and in-place editing. `items_` and `selected_` are parallel vectors
 * kept at equal length by every add, insert, remove and clear. The scroll wrapper's value is the
 * top row, so every drawing step maps an item index to a row slot by subtracting `TopIndex()`.
 * `setListIndex` is the hub: mouse, keys, autoscroll and item edits all move the current item
 * through it. `layoutControl` must run before drawing, since it sets the row height, the row
 * count, the image size and the row rectangles.
 */
#include "filters/controls/ucCoolList.h"

#include "filters/controls/CLongScroll.h"
#include "filters/controls/ImageList.h"

#include "platform/forms/Error.h"
#include "platform/forms/InputCodes.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/SystemColors.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// Name passed to the error raisers, so a reported error names this control.
const QString kSource = QStringLiteral("ucCoolList");

// Turns Qt's mouse buttons into the integer code that the mouse signals carry, through
// `input::buttonsCode`.
int vbButtons(Qt::MouseButtons b)
{
    return input::buttonsCode(b);
}

// Turns Qt's modifiers into the integer shift code that the mouse and key signals carry.
int vbShift(Qt::KeyboardModifiers m)
{
    return input::shiftCode(m);
}

// Alignment 0 left, 1 centred, 2 right.
Qt::Alignment horizontalAlignment(int32_t alignment)
{
    // Any value other than 1 or 2 falls back to left alignment.
    return alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
}
} // namespace

// The drawing surface: shows the rows drawn into the control's image and
// hands the mouse to the control.
class ucCoolListSurface : public QWidget {
public:
    // The surface is a child of the control, so its mouse coordinates are in surface pixels, which
    // `rowAt` divides by the row height.
    explicit ucCoolListSurface(ucCoolList *owner) : QWidget(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("picDC"));
        // Tracking sends moves with no button held, which hover selection needs.
        setMouseTracking(true);
        // The image is created at the surface's size, so painting it covers every pixel and no
        // background erase is wanted.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, owner_->image_);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Qualified call: the control's own `setFocus(bool)` only switches the focus-rectangle
        // property and would not give keyboard focus.
        owner_->QWidget::setFocus(Qt::MouseFocusReason);
        owner_->surfacePress(vbButtons(e->button()), vbShift(e->modifiers()), e->position().x(), e->position().y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        owner_->surfaceMove(vbButtons(e->buttons()), vbShift(e->modifiers()), e->position().x(), e->position().y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // `surfaceRelease` runs first, so `MouseUp` always comes before `Click`.
        owner_->surfaceRelease(vbButtons(e->button()), vbShift(e->modifiers()), e->position().x(),
                               e->position().y());
        // A click needs a left release inside the surface and a current item; a release after
        // dragging off the surface gives no `Click`.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && owner_->listIndex_ >= 0)
            emit owner_->Click();
    }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        // A double click with no current item raises nothing.
        if (owner_->listIndex_ >= 0)
            emit owner_->DblClick();
    }

private:
    ucCoolList *owner_;
};

ucCoolList::ucCoolList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ucCoolList"));
    setFocusPolicy(Qt::StrongFocus);
    // Creation order matters: the connections below reach these children, and `layoutControl` at
    // the end positions the surface and the bar.
    picDC_ = new ucCoolListSurface(this);
    sbScroll_ = new QScrollBar(Qt::Vertical, this);
    sbScroll_->setObjectName(QStringLiteral("sbScroll"));
    sbScroll_->setFocusPolicy(Qt::NoFocus);
    sbScroll_->hide();
    txtEdit_ = new QLineEdit(this);
    txtEdit_->setObjectName(QStringLiteral("txtEdit"));
    txtEdit_->hide();
    // The filter routes the editor's Return, Enter, Escape and focus loss to `EndEdit`.
    txtEdit_->installEventFilter(this);
    m_olSB = new CLongScroll(this);
    m_olSB->setClient(sbScroll_);
    // A maximum of 0 means nothing to scroll until `updateScrollBar` sets the real range.
    m_olSB->setMax(0);
    connect(m_olSB, &CLongScroll::Change, this, [this] { scrollChanged(); });
    autoTimer_ = new QTimer(this);
    connect(autoTimer_, &QTimer::timeout, this, [this] { autoScrollStep(); });
    // Measures time between autoscroll steps. It has no Qt parent, so the destructor deletes it.
    clock_ = new QElapsedTimer;
    clock_->start();
    // Colours are translated before the first layout because `layoutControl` fills the image with
    // the normal back colour.
    translateColors();
    layoutControl();
}

ucCoolList::~ucCoolList()
{
    // The child widgets and the timer have this control as parent and go with it; only the clock
    // needs deleting.
    delete clock_;
}

QWidget *ucCoolList::picDC() const
{
    return picDC_;
}

// ---- colours, fonts, properties ---------------------------------------

void ucCoolList::translateColors()
{
    // Drawing reads only these cached `QColor` values, so every colour setter must call this after
    // storing a new code.
    cBackNormal_ = forms::toQColor(backNormal_);
    cBackSelected_ = forms::toQColor(backSelected_);
    cG1_ = forms::toQColor(backSelectedG1_);
    cG2_ = forms::toQColor(backSelectedG2_);
    cBoxBorder_ = forms::toQColor(boxBorder_);
    cFontNormal_ = forms::toQColor(fontNormal_);
    cFontSelected_ = forms::toQColor(fontSelected_);
}

// Each colour setter stores the code, refreshes the cached colours and redraws the visible rows.
#define COLOR_SETTER(Name, field)                                                                                    \
    void ucCoolList::set##Name(uint32_t v)                                                                           \
    {                                                                                                                \
        field = v;                                                                                                   \
        translateColors();                                                                                           \
        repaintAll();                                                                                                \
    }
COLOR_SETTER(BackSelected, backSelected_)
COLOR_SETTER(BackSelectedG1, backSelectedG1_)
COLOR_SETTER(BackSelectedG2, backSelectedG2_)
COLOR_SETTER(BoxBorder, boxBorder_)
COLOR_SETTER(FontNormal, fontNormal_)
COLOR_SETTER(FontSelected, fontSelected_)
#undef COLOR_SETTER

void ucCoolList::setBackNormal(uint32_t v)
{
    backNormal_ = v;
    translateColors();
    // The whole image is wiped first because `repaintAll` draws only rows holding items; empty
    // space below the last item would keep the old colour.
    clearSurface();
    repaintAll();
}

void ucCoolList::setAlignment(int32_t v)
{
    alignment_ = v;
    repaintAll();
}

void ucCoolList::setAppearance(int16_t v)
{
    appearance_ = v;
    layoutControl();
}

void ucCoolList::setBorderStyle(int16_t v)
{
    borderStyle_ = v;
    layoutControl();
}

void ucCoolList::setBoxOffset(int32_t v)
{
    // Offsets above half the current row height are ignored but the rows still repaint. With a
    // 16-pixel row, 8 is taken and 9 is not.
    if (v <= rowHeight_ / 2)
        boxOffset_ = v;
    repaintAll();
}

void ucCoolList::setBoxRadius(int32_t v)
{
    boxRadius_ = v;
    repaintAll();
}

void ucCoolList::setEnabled(bool v)
{
    QWidget::setEnabled(v);
    sbScroll_->setEnabled(v);
}

void ucCoolList::setFocus(bool v)
{
    // Turning the property on draws the dotted rectangle on the current row; turning it off
    // redraws that row plain, which removes the rectangle.
    focus_ = v;
    if (v)
        drawFocus(listIndex_);
    else
        drawRow(listIndex_);
}

void ucCoolList::setFont(const QFont &f)
{
    QWidget::setFont(f);
    txtEdit_->setFont(f);
    // The row height follows the font's text height, so the row count and rectangles are rebuilt.
    layoutControl();
    repaintAll();
}

void ucCoolList::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // A font change that arrives from outside `setFont`, such as from the parent, also rebuilds
    // the layout.
    if (e->type() == QEvent::FontChange)
        layoutControl();
}

void ucCoolList::setHoverSelection(bool v)
{
    hoverSelection_ = v;
    drawRow(listIndex_);
    drawFocus(listIndex_);
}

void ucCoolList::setItemHeight(int32_t v)
{
    itemHeight_ = v;
    layoutControl();
    repaintAll();
}

void ucCoolList::setItemHeightAuto(bool v)
{
    itemHeightAuto_ = v;
    layoutControl();
    repaintAll();
}

void ucCoolList::setItemOffset(int32_t v)
{
    // The offset may be up to a full row height; larger values are ignored, yet the rectangles are
    // rebuilt all the same.
    if (v <= rowHeight_)
        itemOffset_ = v;
    layoutRows();
    repaintAll();
}

void ucCoolList::setItemTextLeft(int32_t v)
{
    itemTextLeft_ = v;
    layoutRows();
    repaintAll();
}

void ucCoolList::setMousePointer(int16_t v)
{
    mousePointer_ = v;
    // 0 gives an arrow, 11 a wait cursor, 2 a cross, and any other value a pointing hand. Only the
    // surface gets the cursor.
    picDC_->setCursor(v == 0 ? Qt::ArrowCursor : v == 11 ? Qt::WaitCursor : v == 2 ? Qt::CrossCursor : Qt::PointingHandCursor);
}

void ucCoolList::setSelectionPicture(const QPixmap &p)
{
    selectionPicture_ = p;
    repaintAll();
}

void ucCoolList::setSelectMode(int32_t v)
{
    selectMode_ = v;
    // Going to single selection leaves only the current item selected. With no current item the
    // existing flags stay as they are.
    if (v == 0 && listIndex_ >= 0) {
        std::fill(selected_.begin(), selected_.end(), false);
        selected_[size_t(listIndex_)] = true;
        drawRow(listIndex_);
    }
    updateScrollBar();
    repaintAll();
}

void ucCoolList::setSelectModeStyle(int32_t v)
{
    selectModeStyle_ = v;
    repaintAll();
}

void ucCoolList::setWordWrap(bool v)
{
    wordWrap_ = v;
    repaintAll();
}

void ucCoolList::ReadProperties(const forms::PropertyBag &bag)
{
    // Each reader returns the stored value or the given default when the bag has none.
    auto num = [&](const char *k, int def) { return bag.ReadProperty(QString::fromLatin1(k), def).toInt(); };
    auto col = [&](const char *k, uint32_t def) { return bag.ReadProperty(QString::fromLatin1(k), def).toUInt(); };
    auto flag = [&](const char *k, bool def) { return bag.ReadProperty(QString::fromLatin1(k), def).toBool(); };
    appearance_ = int16_t(num("Appearance", 1));
    borderStyle_ = int16_t(num("BorderStyle", 1));
    QWidget::setEnabled(flag("Enabled", true));
    const QVariant f = bag.ReadProperty(QStringLiteral("Font"));
    if (f.isValid()) {
        QFont font;
        if (font.fromString(f.toString()))
            QWidget::setFont(font);
    }
    // These colour defaults match the ones `WriteProperties` passes, so an unchanged colour reads
    // back as written.
    fontNormal_ = col("FontNormal", 0x80000008);
    fontSelected_ = col("FontSelected", 0x8000000E);
    backNormal_ = col("BackNormal", 0x80000005);
    backSelected_ = col("BackSelected", 0x8000000D);
    backSelectedG1_ = col("BackSelectedG1", 0x8000000D);
    backSelectedG2_ = col("BackSelectedG2", 0x80000005);
    boxBorder_ = col("BoxBorder", 0x8000000E);
    boxOffset_ = num("BoxOffset", 1);
    boxRadius_ = num("BoxRadius", 0);
    alignment_ = num("Alignment", 0);
    focus_ = flag("Focus", true);
    hoverSelection_ = flag("HoverSelection", false);
    wordWrap_ = flag("WordWrap", true);
    itemOffset_ = num("ItemOffset", 0);
    itemHeightAuto_ = flag("ItemHeightAuto", true);
    itemTextLeft_ = num("ItemTextLeft", 2);
    orderType_ = num("OrderType", 0);
    selectionPicture_ = bag.ReadProperty(QStringLiteral("SelectionPicture")).value<QPixmap>();
    selectMode_ = num("SelectMode", 0);
    selectModeStyle_ = num("SelectModeStyle", 0);
    mousePointer_ = int16_t(num("MousePointer", 0));
    // Measured after the font above is applied, so a stored font decides the minimum item height.
    const int textHeight = QFontMetrics(font()).height();
    // The stored height is never allowed below the text height. A stored 10 with a 15-pixel font
    // gives 15, and the default 0 gives the text height.
    itemHeight_ = std::max(bag.ReadProperty(QStringLiteral("ItemHeight"), 0).toString().toInt(), textHeight);
    // A loaded list has no current item; colours are translated before `layoutControl` fills the
    // image.
    listIndex_ = -1;
    translateColors();
    layoutControl();
}

void ucCoolList::WriteProperties(forms::PropertyBag &bag) const
{
    // Every value is written with the same default `ReadProperties` uses for that key.
    auto put = [&](const char *k, const QVariant &v, const QVariant &def) {
        bag.WriteProperty(QString::fromLatin1(k), v, def);
    };
    put("Appearance", appearance_, 1);
    put("BorderStyle", borderStyle_, 1);
    put("Enabled", isEnabled(), true);
    put("Font", font().toString(), QVariant());
    put("FontNormal", fontNormal_, 0x80000008u);
    put("FontSelected", fontSelected_, 0x8000000Eu);
    put("BackNormal", backNormal_, 0x80000005u);
    put("BackSelected", backSelected_, 0x8000000Du);
    put("BackSelectedG1", backSelectedG1_, 0x8000000Du);
    put("BackSelectedG2", backSelectedG2_, 0x80000005u);
    put("BoxBorder", boxBorder_, 0x8000000Eu);
    put("BoxOffset", boxOffset_, 1);
    put("BoxRadius", boxRadius_, 0);
    put("Alignment", alignment_, 0);
    put("Focus", focus_, true);
    put("HoverSelection", hoverSelection_, false);
    put("WordWrap", wordWrap_, true);
    put("ItemHeight", itemHeight_, 0);
    put("ItemHeightAuto", itemHeightAuto_, true);
    put("ItemOffset", itemOffset_, 0);
    put("ItemTextLeft", itemTextLeft_, 2);
    put("OrderType", orderType_, 0);
    // A null picture is written as an empty variant, so reading it back yields a null pixmap
    // again.
    put("SelectionPicture", selectionPicture_.isNull() ? QVariant() : QVariant(selectionPicture_), QVariant());
    put("SelectMode", selectMode_, 0);
    put("SelectModeStyle", selectModeStyle_, 0);
    put("MousePointer", mousePointer_, 0);
}

// ---- items --------------------------------------------------------------

void ucCoolList::checkItemIndex(int32_t Index) const
{
    // Used by setters and getters that must not touch an item outside 0 to count minus 1; an empty
    // list always fails.
    if (items_.empty() || Index < 0 || Index >= ListCount())
        forms::raiseBadIndex(kSource);
}

void ucCoolList::redrawItem(int32_t Index)
{
    // The focus rectangle is drawn again because `drawRow` repaints the row over it.
    drawRow(Index);
    drawFocus(Index);
}

void ucCoolList::SetImageList(const ImageList *ImageListControl)
{
    imageList_ = ImageListControl;
    repaintAll();
}

void ucCoolList::AddItem(const QString &Text, int16_t Icon, int16_t IconSelected)
{
    // `selected_` grows with `items_`, keeping the two vectors index-aligned.
    items_.push_back({Text, Icon, IconSelected});
    selected_.push_back(false);
    updateScrollBar();
    // The new row is drawn here only while the list fits; `drawRow` skips it anyway when it lies
    // outside the view.
    if (ListCount() <= visibleRows_)
        drawRow(ListCount() - 1);
}

void ucCoolList::InsertItem(int32_t Index, const QString &Text, int16_t Icon, int16_t IconSelected)
{
    // An empty list is refused, so the first item must come from `AddItem`. `Index` may equal the
    // count, which appends.
    if (items_.empty() || Index < 0 || Index > ListCount())
        forms::raiseBadIndex(kSource);
    items_.insert(items_.begin() + Index, Item{Text, Icon, IconSelected});
    selected_.insert(selected_.begin() + Index, false);
    updateScrollBar();
    // Example: current item 3 and an insert at 1 make that item index 4. Clearing `listIndex_` and
    // `prevIndex_` first stops `setListIndex` from clearing the selection flag at old index 3,
    // which now belongs to another item. Turning off `ensureVisible_` keeps the view from
    // scrolling; `setListIndex` turns it back on.
    if (listIndex_ >= 0 && Index <= listIndex_) {
        ensureVisible_ = false;
        // The same item stays current, one place further on.
        const int32_t keep = listIndex_ + 1;
        listIndex_ = -1; // its old row holds another item now
        prevIndex_ = -1;
        setListIndex(keep);
    }
    repaintAll();
}

void ucCoolList::ModifyItem(int32_t Index, const QString &Text, int16_t Icon, int16_t IconSelected)
{
    checkItemIndex(Index);
    Item &it = items_[size_t(Index)];
    // A null text or the text "0" leaves the text unchanged, so "0" can only be set through
    // `setItemText`. A negative icon index leaves that icon unchanged.
    if (!Text.isNull() && Text != QLatin1String("0"))
        it.text = Text;
    if (Icon >= 0)
        it.icon = Icon;
    if (IconSelected >= 0)
        it.iconSelected = IconSelected;
    redrawItem(Index);
}

void ucCoolList::RemoveItem(int32_t Index)
{
    checkItemIndex(Index);
    items_.erase(items_.begin() + Index);
    selected_.erase(selected_.begin() + Index);
    updateScrollBar();
    // Removing the current item leaves none. Clearing `prevIndex_` first keeps `setListIndex` from
    // redrawing or deselecting the index that now holds the next item.
    if (Index == listIndex_) {
        listIndex_ = -1; // its row is gone: nothing to clear there
        prevIndex_ = -1;
        setListIndex(-1);
    } else if (Index < listIndex_) {
        listIndex_ -= 1;
        prevIndex_ = listIndex_;
        emit ListIndexChange();
    }
    // Once the list is shorter than the view, the image is wiped so the vacated bottom row does
    // not keep the removed text; `repaintAll` then redraws the rest.
    if (ListCount() < visibleRows_)
        clearSurface();
    repaintAll();
}

int32_t ucCoolList::FindFirst(const QString &FindString, int32_t StartIndex, bool StartWith) const
{
    // Searching an empty list reports a bad index instead of returning -1.
    if (items_.empty())
        forms::raiseBadIndex(kSource);
    // The match ignores case, since both sides are lower-cased.
    const QString what = FindString.toLower();
    for (int32_t i = std::max(StartIndex, 0); i < ListCount(); ++i) {
        const QString text = items_[size_t(i)].text.toLower();
        // In contains mode, `indexOf` starts at position 1, so a match at the very start is not
        // found: with "apple", "pl" is found at 2 and "ap" is not. A negative start index counts
        // as 0.
        if (StartWith ? text.startsWith(what) : text.indexOf(what, 1) >= 1)
            return i;
    }
    return -1;
}

void ucCoolList::Clear()
{
    // The editor is closed without saving. `layoutControl` rebuilds the rectangles at full width
    // now that the bar is hidden.
    EndEdit(false);
    sbScroll_->hide();
    m_olSB->setMax(0);
    items_.clear();
    selected_.clear();
    listIndex_ = -1;
    prevIndex_ = -1;
    layoutControl();
    clearSurface();
}

void ucCoolList::Order()
{
    // Lists of 0 or 1 items are left untouched, selection included.
    const int32_t n = ListCount();
    if (n < 2)
        return;
    const bool descending = orderType_ == 1;
    // Returns true when `a` must move after `b`. The compare is case-sensitive and ordinal, so
    // ascending order puts "Zeta" before "alpha". Descending also returns true for equal texts.
    auto before = [&](const Item &a, const Item &b) {
        // Binary comparison of the texts: a comes after b.
        const int c = QString::compare(a.text, b.text, Qt::CaseSensitive);
        return descending ? c <= 0 : c > 0;
    };
    // Shell sort with gaps 1, 4, 13, 40 and onward. The gap first grows past `n`: for n = 10 it
    // stops at 13, and the passes then use gaps 4 and 1.
    int32_t h = 0;
    while (h <= n)
        h = 3 * h + 1;
    do {
        h /= 3;
        for (int32_t i = h; i < n && h > 0; ++i) {
            Item tmp = items_[size_t(i)];
            int32_t j = i;
            while (j >= h && before(items_[size_t(j - h)], tmp)) {
                items_[size_t(j)] = items_[size_t(j - h)];
                j -= h;
            }
            items_[size_t(j)] = tmp;
        }
    } while (h > 1);
    // `selected_` is not reordered with the items, so every flag is cleared and the current item
    // is dropped, with no change signal. The view returns to the top.
    listIndex_ = -1;
    prevIndex_ = -1;
    m_olSB->setValue(0);
    std::fill(selected_.begin(), selected_.end(), false);
    repaintAll();
}

int32_t ucCoolList::SelectedCount() const
{
    return int32_t(std::count(selected_.begin(), selected_.end(), true));
}

QString ucCoolList::ItemText(int32_t Index) const
{
    // Unlike the other getters, a bad index yields an empty string and raises nothing.
    if (items_.empty() || Index < 0 || Index >= ListCount())
        return {};
    return items_[size_t(Index)].text;
}

void ucCoolList::setItemText(int32_t Index, const QString &Data)
{
    checkItemIndex(Index);
    items_[size_t(Index)].text = Data;
    redrawItem(Index);
}

int16_t ucCoolList::ItemIcon(int32_t Index) const
{
    checkItemIndex(Index);
    return items_[size_t(Index)].icon;
}

void ucCoolList::setItemIcon(int32_t Index, int16_t Data)
{
    checkItemIndex(Index);
    items_[size_t(Index)].icon = Data;
    redrawItem(Index);
}

int16_t ucCoolList::ItemIconSelected(int32_t Index) const
{
    checkItemIndex(Index);
    return items_[size_t(Index)].iconSelected;
}

void ucCoolList::setItemIconSelected(int32_t Index, int16_t Data)
{
    checkItemIndex(Index);
    items_[size_t(Index)].iconSelected = Data;
    redrawItem(Index);
}

bool ucCoolList::ItemSelected(int32_t Index) const
{
    checkItemIndex(Index);
    return selected_[size_t(Index)];
}

void ucCoolList::setItemSelected(int32_t Index, bool Data)
{
    // Out-of-range indices are ignored silently.
    if (items_.empty() || Index < 0 || Index >= ListCount())
        return;
    // In single selection, selecting makes the item current, which also deselects the previous
    // one. Deselecting is refused there, so exactly the current item stays selected. In multiple
    // selection only the flag changes.
    if (Data) {
        if (selectMode_ == 0)
            setListIndex(Index);
    } else if (selectMode_ == 0) {
        return;
    }
    selected_[size_t(Index)] = Data;
    drawRow(Index);
    // The focus rectangle is restored on the current row after `drawRow` painted over it.
    if (Index == listIndex_)
        drawFocus(Index);
}

// ---- current item and top row -------------------------------------------

void ucCoolList::setListIndex(int32_t v)
{
    // The valid range is -1, meaning none, up to the count minus 1.
    if (v < -1 || v > ListCount() - 1)
        forms::raiseInvalidProperty(kSource);
    // Moving to another item closes the editor without saving its text.
    if (txtEdit_->isVisible())
        EndEdit(false);
    if (v < 0 || items_.empty()) {
        listIndex_ = -1;
        // A `selY_` of -1 makes the next hover or drag move select again, whatever row it is over.
        selY_ = -1;
    } else {
        listIndex_ = v;
    }
    if (selectMode_ == 0) {
        // The bound check matters because `prevIndex_` can outlive removed items.
        if (prevIndex_ >= 0 && prevIndex_ < ListCount())
            selected_[size_t(prevIndex_)] = false;
        if (listIndex_ >= 0)
            selected_[size_t(listIndex_)] = true;
    }
    // The previous row is redrawn plain, which also removes its XOR focus rectangle. The rectangle
    // is drawn last, over the freshly drawn current row.
    drawRow(prevIndex_);
    prevIndex_ = listIndex_;
    drawRow(listIndex_);
    drawFocus(listIndex_);
    // The view scrolls as little as possible. Example: top 5 with 4 rows visible (5 to 8): index
    // 10 sets the top to 7, showing 7 to 10, and index 2 sets it to 2. A false flag skips
    // scrolling once and is reset here.
    if (ensureVisible_) {
        if (listIndex_ >= 0 && visibleRows_ > 0) {
            const int32_t top = TopIndex();
            if (listIndex_ < top)
                m_olSB->setValue(listIndex_);
            else if (listIndex_ > top + visibleRows_ - 1)
                m_olSB->setValue(listIndex_ - visibleRows_ + 1);
        }
    } else {
        ensureVisible_ = true;
    }
    emit ListIndexChange();
}

int32_t ucCoolList::TopIndex() const
{
    return m_olSB->Value();
}

void ucCoolList::setTopIndex(int32_t v)
{
    // Only valid when the list fills the view. With 20 items and 8 rows, the top may be 0 to 12.
    if (ListCount() < visibleRows_ || v < 0 || v > ListCount() - visibleRows_)
        forms::raiseInvalidProperty(kSource);
    m_olSB->setValue(v);
    emit TopIndexChange();
}

void ucCoolList::scrollChanged()
{
    // Repeated notifications for an unchanged top, such as the value re-set in `updateScrollBar`,
    // are dropped.
    if (m_olSB->Value() == lastTop_)
        return;
    lastTop_ = m_olSB->Value();
    // The stored press position referred to a row that has now moved, and the editor's row has
    // moved too, so both are dropped.
    selY_ = -1;
    if (txtEdit_->isVisible())
        EndEdit(false);
    repaintAll();
    emit Scroll();
    emit TopIndexChange();
}

// ---- layout and drawing ---------------------------------------------------

void ucCoolList::resizeEvent(QResizeEvent *)
{
    layoutControl();
    repaintAll();
}

void ucCoolList::layoutControl()
{
    const int textHeight = QFontMetrics(font()).height();
    // In auto mode the row is as tall as the text; otherwise the item height, but never below the
    // text height.
    rowHeight_ = itemHeightAuto_ ? textHeight : std::max(itemHeight_, textHeight);
    const int border = borderStyle_ == 1 ? 1 : 0;
    const QRect inner = rect().adjusted(border, border, -border, -border);
    innerWidth_ = std::max(inner.width(), 0);
    // A control shorter than one row still shows one.
    visibleRows_ = std::max(1, inner.height() / std::max(rowHeight_, 1));
    // Blocks `repaintAll`, which `updateScrollBar` may call, while the image and rectangles are
    // being rebuilt.
    relayout_ = true;
    const int h = visibleRows_ * rowHeight_;
    picDC_->setGeometry(inner.x(), inner.y(), innerWidth_, h);
    // The new image starts blank. Its sizes never go below 1, so a collapsed control still has a
    // valid image.
    image_ = QImage(std::max(innerWidth_, 1), std::max(h, 1), QImage::Format_RGB32);
    image_.fill(cBackNormal_);
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bar sits over the surface's right edge. It is hidden first so `layoutRows` sees
    // full-width rows and `updateScrollBar` takes its show path, narrowing them again when the
    // list overflows.
    sbScroll_->setGeometry(inner.x() + innerWidth_ - barWidth, inner.y(), barWidth, h);
    sbScroll_->hide();
    layoutRows();
    updateScrollBar();
    relayout_ = false;
    update();
}

// Returns the control width that fits the widest item text without clipping.
int ucCoolList::widthForItems() const
{
    QFont f = font();
    // Bold is measured only when the selected-row look is 5, since that look draws the text bold.
    f.setBold(selectModeStyle_ == 5); // the selected row's look
    const QFontMetrics m(f);
    int text = 0;
    for (const Item &it : items_)
        text = std::max(text, m.horizontalAdvance(it.text));
    const int border = borderStyle_ == 1 ? 1 : 0;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Example: widest text 120, text left 2, offset 3, bar 16 and a border give 120 + 2 + 6 + 16 +
    // 2 = 146.
    return text + itemTextLeft_ + 2 * itemOffset_ + bar + 2 * border;
}

// The row and text rectangles, short of the scroll bar where it shows.
void ucCoolList::layoutRows()
{
    // One row rectangle and one text rectangle per visible row slot, not per item.
    rowRects_.assign(size_t(visibleRows_), QRect());
    textRects_.assign(size_t(visibleRows_), QRect());
    const int h = rowHeight_, w = innerWidth_;
    for (int r = 0; r < visibleRows_; ++r) {
        // Rectangles as left, top, right, bottom with right and bottom exclusive.
        rowRects_[size_t(r)] = QRect(QPoint(0, r * h), QPoint(w - 1, (r + 1) * h - 1));
        // Example: row 2 with a height of 16, width 200, text left 2 and offset 3 spans
        // (0,32)-(199,47), and its text spans (5,35)-(196,44).
        textRects_[size_t(r)] = QRect(QPoint(itemTextLeft_ + itemOffset_, r * h + itemOffset_),
                                      QPoint(w - itemOffset_ - 1, (r + 1) * h - itemOffset_ - 1));
    }
    // `isVisibleTo` asks whether the bar would show, so it works before the control itself is
    // shown.
    if (sbScroll_->isVisibleTo(this))
        adjustRightEdges(sbScroll_->width());
}

// Moves the right edges so `b` pixels stay clear for the bar; `b` = 0 restores the full width.
void ucCoolList::adjustRightEdges(int b)
{
    for (int r = 0; r < visibleRows_; ++r) {
        rowRects_[size_t(r)].setRight(innerWidth_ - b - 1);
        textRects_[size_t(r)].setRight(innerWidth_ - itemOffset_ - b - 1);
    }
}

void ucCoolList::updateScrollBar()
{
    // Once the list fits, the bar goes and the rows regain full width.
    if (ListCount() <= visibleRows_) {
        sbScroll_->hide();
        adjustRightEdges(0);
    } else if (sbScroll_->isHidden()) {
        // When the bar first appears, a page is one view of rows, and all rows are redrawn because
        // their text area just got narrower.
        sbScroll_->show();
        sbScroll_->raise();
        m_olSB->setLargeChange(visibleRows_);
        adjustRightEdges(sbScroll_->width());
        repaintAll();
    }
    // Example: 25 items in 8 rows give a maximum top row of 17. When the list fits this is 0 or
    // negative, with the bar hidden.
    m_olSB->setMax(ListCount() - visibleRows_);
    m_olSB->setValue(m_olSB->Value());
}

void ucCoolList::clearSurface()
{
    image_.fill(cBackNormal_);
    picDC_->update();
}

void ucCoolList::repaintAll()
{
    // Nothing is drawn for an empty list or during layout. Rows below the last item are not
    // cleared here; `clearSurface` does that.
    if (items_.empty() || relayout_)
        return;
    const int32_t top = TopIndex();
    for (int32_t i = top; i < top + visibleRows_; ++i)
        drawRow(i);
    drawFocus(listIndex_);
}

void ucCoolList::drawRow(int32_t i)
{
    const int32_t top = TopIndex();
    // Indices outside the view or the list, -1 included, are skipped, so callers pass the current
    // or previous index without checking it.
    if (i < top || i > top + visibleRows_ - 1 || i > ListCount() - 1 || i < 0)
        return;
    const int r = i - top;
    const QRect R = rowRects_[size_t(r)], T = textRects_[size_t(r)];
    const Item &it = items_[size_t(i)];
    const bool sel = selected_[size_t(i)];
    QPainter p(&image_);
    QFont f = font();
    f.setBold(false);
    QColor text = cFontNormal_;
    if (!sel) {
        p.fillRect(R, cBackNormal_);
    } else {
        text = cFontSelected_;
        // Selected-row looks: 0 solid, 1 colour mask, 2 and 3 gradients, 4 rounded box, 5 bold
        // text, 6 picture; any other value draws like an unselected row.
        switch (selectModeStyle_) {
        case 0: p.fillRect(R, cBackSelected_); break;
        case 2: // G1 to G2, top to bottom
        case 3: { // left to right
            QLinearGradient g(R.topLeft(), selectModeStyle_ == 2 ? R.bottomLeft() : R.topRight());
            g.setColorAt(0, cG1_);
            g.setColorAt(1, cG2_);
            p.fillRect(R, g);
            break;
        }
        case 4: {
            p.fillRect(R, cBackNormal_);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(cBoxBorder_, 1));
            p.setBrush(cBackSelected_);
            const QRect box = R.adjusted(boxOffset_, boxOffset_, -boxOffset_, -boxOffset_);
            // The stored radius is halved: 8 gives 4-pixel corners.
            p.drawRoundedRect(box, boxRadius_ / 2.0, boxRadius_ / 2.0);
            p.setBrush(Qt::NoBrush);
            break;
        }
        case 5:
            p.fillRect(R, cBackNormal_);
            f.setBold(true);
            break;
        case 6:
            if (!selectionPicture_.isNull())
                p.drawPixmap(QRect(0, R.top(), R.right() + 1, rowHeight_), selectionPicture_);
            else
                p.fillRect(R, cBackSelected_);
            break;
        default: p.fillRect(R, cBackNormal_); break; // look 1, and looks out of range
        }
    }
    if (imageList_) {
        // When wrapping, the icon sits at the row top plus the offset; otherwise it is centred: a
        // 20-pixel row with a 16-pixel icon puts it 2 pixels down.
        const int y = wordWrap_ ? R.top() + itemOffset_ : R.top() + (rowHeight_ - imageList_->ImageHeight()) / 2;
        imageList_->Draw(p, sel ? it.iconSelected : it.icon, itemOffset_, y);
    }
    // Look 1 first fills the row with the normal colour, then masks it together with the icon. A
    // white pixel under a (0x33,0x66,0x99) selected colour becomes 0x336699, black stays black,
    // and alpha is forced opaque.
    if (sel && selectModeStyle_ == 1) {
        // Destination AND the selected colour.
        const QRgb mask = cBackSelected_.rgb() | 0xFF000000u;
        const QRect clip = R.intersected(image_.rect());
        for (int y = clip.top(); y <= clip.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image_.scanLine(y));
            for (int x = clip.left(); x <= clip.right(); ++x)
                line[x] &= mask;
        }
    }
    p.setFont(f);
    p.setPen(text);
    // Only wrapped text honours the alignment. Single-line text is always left-aligned and
    // vertically centred.
    if (wordWrap_) {
        p.drawText(T, int(horizontalAlignment(alignment_) | Qt::AlignTop) | Qt::TextWordWrap, it.text);
    } else {
        p.drawText(T, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, it.text);
    }
    p.end();
    // Only this row's area of the surface is scheduled for repaint.
    picDC_->update(R);
}

void ucCoolList::drawFocus(int32_t i)
{
    const int32_t top = TopIndex();
    // Drawn only when the property is on and the control really has focus.
    if (!focus_ || !hasFocus_ || i < top || i > top + visibleRows_ - 1 || i < 0 || i > ListCount() - 1)
        return;
    const QRect R = rowRects_[size_t(i - top)];
    QPainter p(&image_);
    // XOR drawing means a second call on an undisturbed row erases the rectangle, which is why
    // callers redraw the row before drawing it again.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(R.adjusted(0, 0, -1, -1));
    p.end();
    picDC_->update(R);
}

// ---- mouse ------------------------------------------------------------------

int32_t ucCoolList::rowAt(double y) const
{
    // Example: with 16-pixel rows, y 40.3 gives row 2. Integer division truncates, so y -5 still
    // gives row 0.
    return forms::roundEven(y) / std::max(rowHeight_, 1);
}

void ucCoolList::surfacePress(int button, int shift, double x, double y)
{
    // Button code 2 leaves the selection alone but still raises `MouseDown`.
    if (button != 2) {
        const int32_t row = rowAt(y) + TopIndex();
        if (row >= 0 && row < ListCount()) {
            if (selectMode_ == 0) {
                selected_[size_t(row)] = true;
            } else {
                // In multiple selection the press toggles the row and stores the new state, which
                // a drag or autoscroll then applies to every row it passes.
                selected_[size_t(row)] = !selected_[size_t(row)];
                dragValue_ = selected_[size_t(row)];
            }
            // Records the press position so moves within the same row do not select again.
            selY_ = float(y);
            setListIndex(row);
        }
    }
    buttonHeld_ = true;
    // Copies are passed because the signal takes references; values a handler writes into them are
    // not read back.
    int b = button, s = shift;
    float fx = float(x), fy = float(y);
    emit MouseDown(b, s, fx, fy);
}

void ucCoolList::surfaceMove(int buttons, int shift, double x, double y)
{
    pointerY_ = forms::roundEven(y);
    const int inner = picDC_->height();
    // While a button is held outside the surface, the list autoscrolls toward that side.
    if (buttonHeld_ && buttons && (y < 0 || y > inner - 1)) {
        // Beyond an edge: step toward it, the sooner the further out.
        autoDir_ = y < 0 ? -1 : 1;
        // The step interval is 500 ms less 20 ms per pixel beyond the edge, at least 40 ms: 10
        // pixels above gives 300 ms, and 25 or more gives 40 ms. Below the edge the distance is
        // measured from `inner + 1`.
        const int interval = y < 0 ? std::max(500 - 20 * forms::roundEven(-y), 40)
                                   : std::max(forms::roundEven(500 - 20 * (y - inner - 1)), 40);
        autoTimer_->setInterval(interval);
        // A move steps at once if no step has run yet or a whole interval has passed, so moving
        // the mouse never steps faster than the timer would.
        if (lastStepMs_ < 0 || clock_->elapsed() - lastStepMs_ > interval)
            autoScrollStep();
        if (!autoTimer_->isActive())
            autoTimer_->start();
    } else {
        stopAutoScroll();
        if (y >= 0 && y <= inner) {
            const int32_t rowNow = rowAt(y), rowSel = rowAt(selY_);
            // A row is chosen only when the pointer is over a different row than the last one
            // chosen, and only with hover selection on or a button held.
            if ((selY_ < 0 || rowNow != rowSel) && (hoverSelection_ || buttons)) {
                const int32_t row = rowNow + TopIndex();
                if (row >= 0 && row < ListCount()) {
                    // In multiple selection the row takes the drag state; after a release that
                    // state is true, so hovering selects.
                    selected_[size_t(row)] = selectMode_ == 0 ? true : dragValue_;
                    selY_ = float(y);
                    setListIndex(row);
                }
            }
        }
    }
    int b = buttons, s = shift;
    float fx = float(x), fy = float(y);
    emit MouseMove(b, s, fx, fy);
}

void ucCoolList::surfaceRelease(int button, int shift, double x, double y)
{
    buttonHeld_ = false;
    stopAutoScroll();
    // Resetting the drag state makes later hover moves in multiple selection select rows rather
    // than clear them.
    dragValue_ = true;
    int b = button, s = shift;
    float fx = float(x), fy = float(y);
    emit MouseUp(b, s, fx, fy);
}

void ucCoolList::autoScrollStep()
{
    // A timer tick after the button is released stops the autoscroll.
    if (!buttonHeld_) {
        stopAutoScroll();
        return;
    }
    lastStepMs_ = clock_->elapsed();
    const int32_t next = listIndex_ + autoDir_;
    // At either end of the list nothing changes, but the timer keeps running until the pointer
    // returns or the button is released.
    if (autoDir_ != 0 && next >= 0 && next < ListCount()) {
        if (selectMode_ == 1)
            selected_[size_t(next)] = dragValue_;
        setListIndex(next);
    }
}

void ucCoolList::stopAutoScroll()
{
    autoTimer_->stop();
    autoDir_ = 0;
    lastStepMs_ = -1;
}

int ucCoolList::autoScrollInterval() const
{
    // Reports 0 whenever autoscroll is not running.
    return autoTimer_->isActive() ? autoTimer_->interval() : 0;
}

// ---- keys, focus, editing --------------------------------------------------

void ucCoolList::keyPressEvent(QKeyEvent *e)
{
    int key = input::keyCode(e);
    int shift = vbShift(e->modifiers());
    // Navigation needs a current item: codes 38 and 40 step by one row, 33 and 34 by a page
    // clamped to the ends, 36 and 35 jump to the first and last, and 32 toggles the item in
    // multiple selection and raises `Click`.
    if (!items_.empty() && listIndex_ >= 0) {
        const int32_t last = ListCount() - 1;
        switch (key) {
        case 38: if (listIndex_ > 0) setListIndex(listIndex_ - 1); break;
        case 40: if (listIndex_ < last) setListIndex(listIndex_ + 1); break;
        case 34: setListIndex(std::min(listIndex_ + visibleRows_, last)); break;
        case 33: setListIndex(std::max(listIndex_ - visibleRows_, 0)); break;
        case 36: setListIndex(0); break;
        case 35: setListIndex(last); break;
        case 32:
            if (selectMode_ == 1) {
                selected_[size_t(listIndex_)] = !selected_[size_t(listIndex_)];
                drawRow(listIndex_);
                drawFocus(listIndex_);
            }
            emit Click();
            break;
        default: break;
        }
    }
    // `KeyDown` is raised for every key after navigation, and `KeyPress` only for keys that
    // produce text.
    emit KeyDown(key, shift);
    if (!e->text().isEmpty()) {
        int ascii = input::keyAscii(e);
        emit KeyPress(ascii);
    }
}

void ucCoolList::keyReleaseEvent(QKeyEvent *e)
{
    int key = input::keyCode(e);
    int shift = vbShift(e->modifiers());
    emit KeyUp(key, shift);
}

void ucCoolList::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // Focus returning from the editor finds the flag still set; drawing again here would XOR the
    // rectangle away.
    if (hasFocus_)
        return;
    hasFocus_ = true;
    drawFocus(listIndex_);
}

void ucCoolList::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    if (txtEdit_->hasFocus())
        return; // the editor has it
    hasFocus_ = false;
    drawRow(listIndex_);
}

void ucCoolList::StartEdit()
{
    if (listIndex_ < 0)
        return;
    // Look 5 draws selected rows on the normal background, so the editor takes the normal colours
    // then.
    const bool sel = selected_[size_t(listIndex_)] && selectModeStyle_ != 5;
    QPalette pal = txtEdit_->palette();
    pal.setColor(QPalette::Base, sel ? cBackSelected_ : cBackNormal_);
    pal.setColor(QPalette::Text, sel ? cFontSelected_ : cFontNormal_);
    txtEdit_->setPalette(pal);
    txtEdit_->setFont(font());
    const int r = listIndex_ - TopIndex();
    const int left = itemTextLeft_ + itemOffset_ + picDC_->x();
    // Every text rectangle shares one right edge, so the first gives the editor's width.
    const int width = textRects_.empty() ? 0 : textRects_[0].right() + 1 - itemTextLeft_ - 2 * itemOffset_;
    if (wordWrap_) {
        txtEdit_->setAlignment(horizontalAlignment(alignment_));
        txtEdit_->setGeometry(left, r * rowHeight_ + itemOffset_ + picDC_->y(), width, rowHeight_ - 2 * itemOffset_);
    } else {
        const int th = QFontMetrics(font()).height();
        txtEdit_->setAlignment(Qt::AlignLeft);
        // Example: a 20-pixel row with 15-pixel text on slot 2 puts the editor 42 pixels below the
        // surface top, 19 pixels tall.
        txtEdit_->setGeometry(left, (rowHeight_ - th) / 2 + r * rowHeight_ + picDC_->y(), width,
                              th + 4);
    }
    // The whole text starts selected, so typing replaces it.
    txtEdit_->setText(items_[size_t(listIndex_)].text);
    txtEdit_->selectAll();
    txtEdit_->show();
    txtEdit_->raise();
    txtEdit_->setFocus();
}

void ucCoolList::EndEdit(bool Modify)
{
    if (!txtEdit_->isVisible())
        return;
    // Only a confirmed edit stores the text; the list raises no signal for it.
    if (Modify && listIndex_ >= 0) {
        items_[size_t(listIndex_)].text = txtEdit_->text();
        drawRow(listIndex_);
    }
    txtEdit_->hide();
    // Focus goes back to the list only if it had focus before the edit, so keys reach it again.
    if (hasFocus_)
        QWidget::setFocus(Qt::OtherFocusReason);
    drawFocus(listIndex_);
}

bool ucCoolList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtEdit_) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Return or Enter saves and Escape cancels; both keys are consumed so the editor does
            // not act on them.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                EndEdit(true);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                EndEdit(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && txtEdit_->isVisible()) {
            // Losing focus cancels the edit, and the event still reaches the editor.
            EndEdit(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}
