/*
 * Declares an owner-drawn list widget that stores its items in items_ and per-index selection
 * flags in selected_. It draws its rows into an image that a child surface shows, edits text in
 * place through a line edit, and scrolls with a scroll bar. Setters and item calls change the
 * stored items or settings. layoutControl and layoutRows work out the row height, the visible rows
 * and the row and text rectangles, and drawRow and repaintAll paint into the image. Mouse input on
 * the surface reaches the private surface handlers through the friend surface class, and a timer
 * drives auto-scroll. Events reach the host as signals whose arguments are passed by reference.
 */
#pragma once
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

// These are forward declarations only. Every use of these types below is a pointer or a reference,
// so the header needs none of their definitions.
class CLongScroll;
class ImageList;
class QElapsedTimer;
class QLineEdit;
class QScrollBar;
class QTimer;
class ucCoolListSurface;
namespace forms {
class PropertyBag;
}

// The owner-drawn list: items of a text and two icon numbers (normal and
// selected look) drawn by the control itself, single or toggle selection,
// seven looks of selected rows, in-place editing, sorting, searching and a
// vertical scroll bar shown only when the items do not fit.
class ucCoolList : public QWidget {
    Q_OBJECT
public:
    explicit ucCoolList(QWidget *parent = nullptr);
    ~ucCoolList() override;

    // The host's image list (numbers from 1); null for none.
    void SetImageList(const ImageList *ImageListControl);
    // The icon numbers are stored as given in the new Item. Both default to 0 when only the text
    // is passed.
    void AddItem(const QString &Text, int16_t Icon = 0, int16_t IconSelected = 0);
    void InsertItem(int32_t Index, const QString &Text, int16_t Icon = 0, int16_t IconSelected = 0);
    // A null Text (or "0") keeps the text; an icon below 0 keeps that icon.
    void ModifyItem(int32_t Index, const QString &Text, int16_t Icon = -1, int16_t IconSelected = -1);
    void RemoveItem(int32_t Index);
    int32_t FindFirst(const QString &FindString, int32_t StartIndex = 0, bool StartWith = false) const;
    void Clear();
    void Order();
    void StartEdit();
    void EndEdit(bool Modify);

    int32_t Alignment() const { return alignment_; }
    void setAlignment(int32_t v);
    int16_t Appearance() const { return appearance_; }
    void setAppearance(int16_t v);
    uint32_t BackNormal() const { return backNormal_; }
    void setBackNormal(uint32_t v);
    uint32_t BackSelected() const { return backSelected_; }
    void setBackSelected(uint32_t v);
    uint32_t BackSelectedG1() const { return backSelectedG1_; }
    void setBackSelectedG1(uint32_t v);
    uint32_t BackSelectedG2() const { return backSelectedG2_; }
    void setBackSelectedG2(uint32_t v);
    int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int16_t v);
    uint32_t BoxBorder() const { return boxBorder_; }
    void setBoxBorder(uint32_t v);
    int32_t BoxOffset() const { return boxOffset_; }
    void setBoxOffset(int32_t v);
    int32_t BoxRadius() const { return boxRadius_; }
    void setBoxRadius(int32_t v);
    // Enabled reads the widget's own enabled state, so no field holds a copy. setEnabled hides
    // QWidget::setEnabled only for calls made through a ucCoolList, not through a QWidget pointer.
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool v);
    bool Focus() const { return focus_; }
    // Declaring setFocus(bool) hides every QWidget::setFocus overload. The using-declaration that
    // follows brings them back, so both the property form and the plain Qt form stay callable.
    void setFocus(bool v);
    using QWidget::setFocus;
    QFont Font() const { return font(); }
    void setFont(const QFont &f);
    uint32_t FontNormal() const { return fontNormal_; }
    void setFontNormal(uint32_t v);
    uint32_t FontSelected() const { return fontSelected_; }
    void setFontSelected(uint32_t v);
    bool HoverSelection() const { return hoverSelection_; }
    void setHoverSelection(bool v);
    int32_t ItemHeight() const { return itemHeight_; }
    void setItemHeight(int32_t v);
    bool ItemHeightAuto() const { return itemHeightAuto_; }
    void setItemHeightAuto(bool v);
    int32_t ItemOffset() const { return itemOffset_; }
    void setItemOffset(int32_t v);
    int32_t ItemTextLeft() const { return itemTextLeft_; }
    void setItemTextLeft(int32_t v);
    // The count is the item vector's size narrowed to 32 bits.
    int32_t ListCount() const { return int32_t(items_.size()); }
    int32_t ListIndex() const { return listIndex_; }
    void setListIndex(int32_t v);
    int16_t MousePointer() const { return mousePointer_; }
    void setMousePointer(int16_t v);
    int32_t OrderType() const { return orderType_; }
    // Unlike the other setters, this one is defined inline and only stores the value, with nothing
    // redrawn or reordered by the call itself.
    void setOrderType(int32_t v) { orderType_ = v; }
    int32_t SelectedCount() const;
    QPixmap SelectionPicture() const { return selectionPicture_; }
    void setSelectionPicture(const QPixmap &p);
    int32_t SelectMode() const { return selectMode_; }
    void setSelectMode(int32_t v);
    int32_t SelectModeStyle() const { return selectModeStyle_; }
    void setSelectModeStyle(int32_t v);
    int32_t TopIndex() const;
    void setTopIndex(int32_t v);
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    QString ItemText(int32_t Index) const;
    void setItemText(int32_t Index, const QString &Data);
    int16_t ItemIcon(int32_t Index) const;
    void setItemIcon(int32_t Index, int16_t Data);
    int16_t ItemIconSelected(int32_t Index) const;
    void setItemIconSelected(int32_t Index, int16_t Data);
    bool ItemSelected(int32_t Index) const;
    void setItemSelected(int32_t Index, bool Data);

    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

    // Layout, as the control and tests see it.
    int rowHeight() const { return rowHeight_; }
    int visibleRows() const { return visibleRows_; }
    // Both rectangle accessors use at(), which throws std::out_of_range for any r beyond the
    // laid-out rows. A negative r also throws, because it converts to a huge size_t.
    QRect rowRect(int r) const { return rowRects_.at(size_t(r)); }
    QRect textRect(int r) const { return textRects_.at(size_t(r)); }
    QScrollBar *sbScroll() const { return sbScroll_; }
    QWidget *picDC() const;
    QLineEdit *txtEdit() const { return txtEdit_; }
    // This dereferences m_olSB, which starts null, so it may only be called once that pointer is
    // set.
    CLongScroll &scroll() const { return *m_olSB; }
    // The drawn rows as they stand.
    const QImage &surfaceImage() const { return image_; }
    // The control width at which every item's text fits its row on one line,
    // with room for the scroll bar whether it shows or not.
    int widthForItems() const;
    // The auto-scroll's step interval in ms while it runs, else 0.
    int autoScrollInterval() const;

signals:
    void Click();
    void DblClick();
    void KeyDown(int &KeyCode, int &Shift);
    void KeyPress(int &KeyAscii);
    void KeyUp(int &KeyCode, int &Shift);
    void ListIndexChange();
    void MouseDown(int &Button, int &Shift, float &X, float &Y);
    void MouseMove(int &Button, int &Shift, float &X, float &Y);
    void MouseUp(int &Button, int &Shift, float &X, float &Y);
    void Scroll();
    void TopIndexChange();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The surface widget needs the private mouse handlers and the layout fields, which friendship
    // opens to it.
    friend class ucCoolListSurface;
    // One list entry: its text plus the icon numbers for the normal and the selected look.
    struct Item {
        QString text;
        int16_t icon = 0, iconSelected = 0;
    };

    void checkItemIndex(int32_t Index) const;
    void layoutControl();
    void layoutRows();
    void adjustRightEdges(int barWidth);
    void updateScrollBar();
    void repaintAll();
    void drawRow(int32_t i);
    void drawFocus(int32_t i);
    void redrawItem(int32_t Index);
    void clearSurface();
    void scrollChanged();
    void translateColors();
    // Takes a y in surface coordinates as the mouse handlers receive them, a double, rather than a
    // row number.
    int32_t rowAt(double y) const;

    // picDC's mouse.
    void surfacePress(int button, int shift, double x, double y);
    void surfaceMove(int buttons, int shift, double x, double y);
    void surfaceRelease(int button, int shift, double x, double y);
    void autoScrollStep();
    void stopAutoScroll();

    std::vector<Item> items_;
    // Selection flags addressed by item index. std::vector<bool> packs them as bits, so no
    // reference to a single flag can be held.
    std::vector<bool> selected_;
    // listIndex_ and prevIndex_ start at -1, before any item exists. lastTop_ starts at the first
    // row.
    int32_t listIndex_ = -1, prevIndex_ = -1, lastTop_ = 0;
    bool ensureVisible_ = true;
    bool dragValue_ = false;
    // This starts at -1.
    float selY_ = -1;
    int pointerY_ = 0;
    // Flags for a held mouse button, the control having focus and a pending relayout.
    bool buttonHeld_ = false, hasFocus_ = false, relayout_ = false;
    const ImageList *imageList_ = nullptr;

    int32_t alignment_ = 0;
    int16_t appearance_ = 1, borderStyle_ = 1;
    // Colour settings are kept exactly as set and written back as set. translateColors is declared
    // to fill the resolved QColor fields below from them.
    uint32_t backNormal_ = 0x80000005, backSelected_ = 0x8000000D, backSelectedG1_ = 0x8000000D,
             backSelectedG2_ = 0x80000005, boxBorder_ = 0x8000000E, fontNormal_ = 0x80000008,
             fontSelected_ = 0x8000000E;
    int32_t boxOffset_ = 1, boxRadius_ = 0;
    // With itemHeightAuto_ on, itemHeight_ stays 0 until set.
    bool focus_ = true, hoverSelection_ = false, itemHeightAuto_ = true, wordWrap_ = true;
    int32_t itemHeight_ = 0, itemOffset_ = 0, itemTextLeft_ = 2;
    int16_t mousePointer_ = 0;
    int32_t orderType_ = 0, selectMode_ = 0, selectModeStyle_ = 0;
    QPixmap selectionPicture_;
    // Colours resolved.
    QColor cBackNormal_, cBackSelected_, cG1_, cG2_, cBoxBorder_, cFontNormal_, cFontSelected_;

    // rowHeight_ is 16 and no rows are visible until layout runs. rowRects_ and textRects_ are
    // empty until then, so rowRect and textRect throw before the first layout.
    int rowHeight_ = 16, visibleRows_ = 0, innerWidth_ = 0;
    std::vector<QRect> rowRects_, textRects_;
    // The image that surfaceImage returns and that the drawing methods paint into.
    QImage image_;

    // Child widgets and helpers all start null. The accessors above hand them out as stored.
    ucCoolListSurface *picDC_ = nullptr;
    QScrollBar *sbScroll_ = nullptr;
    QLineEdit *txtEdit_ = nullptr;
    CLongScroll *m_olSB = nullptr;
    // Auto-scroll: one timer whose interval follows the pointer.
    QTimer *autoTimer_ = nullptr;
    // The direction of the running auto-scroll.
    int autoDir_ = 0;
    // Starts at -1.
    qint64 lastStepMs_ = -1;
    QElapsedTimer *clock_ = nullptr;
};
