#pragma once
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "controls/PicViewerHost.h"
#include "controls/frmPanView.h"
#include "platform/gdi/StdPicture.h"

class QScrollBar;
class QFrame;
class cDIB32;
class qrxPicViewerSurface;
class frmPanView;
namespace forms {
class PropertyBag;
}

// A picture object is assigned to the pane by reference.
using StdPicturePtr = std::shared_ptr<gdi::StdPicture>;

// The zoomable picture pane: shows one picture enlarged by a whole factor
// from 1 to 15 or fitted into the pane, with its own scroll bars, dragging
// with the left button and an optional floating pan window. All lengths are
// pixels; positions are in screen pixels of the zoomed picture.
class qrxPicViewer : public QWidget {
    Q_OBJECT

public:
    explicit qrxPicViewer(QWidget *parent = nullptr);
    ~qrxPicViewer() override;

    // Properties.
    int Appearance() const { return appearance_; }
    void setAppearance(int value);
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t value);
    short BarsWidth() const { return barsWidth_; }
    void setBarsWidth(short value);
    bool BestFitMode() const { return bestFitMode_; }
    void setBestFitMode(bool value);
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int value);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value) { QWidget::setEnabled(value); }
    bool MouseScrolling() const { return mouseScrolling_; }
    void setMouseScrolling(bool value);
    // The picture object last assigned (not a copy of the pixels).
    StdPicturePtr Picture() const { return iSrc_; }
    void setPicture(StdPicturePtr picture);
    int PictureWidth() const;
    int PictureHeight() const;
    bool PictureExists() const { return pictureAssigned_; }
    int ScrollBars() const { return scrollBars_; }
    void setScrollBars(int value);
    short ZoomFactor() const;
    void setZoomFactor(short value);
    // True for the quick viewer's copy of the pane: a picture that cannot be
    // copied in clears the pane without a message. False (the viewer's) shows
    // the error's description in a message box.
    bool QuickViewerForm() const { return quickViewerForm_; }
    void setQuickViewerForm(bool value) { quickViewerForm_ = value; }

    // Methods.
    // Hides the view; the pixels stay, and the next layout shows them.
    void Clear();
    // Clears the view until the next picture: no layout shows the pixels
    // meanwhile. They stay, and the picture's size with them.
    void ClearUntilNextPicture();
    void Go(int Direction);
    void Scroll(int Direction, short Pixels);
    void ScrollLoop(int Direction, short Pixels);
    void ZoomIn();
    void ZoomOut();
    void ZoomReal();
    void Refresh();
    bool PanViewVisible() const { return !panView_.isNull(); }
    void PanViewShow(int x, int y, int rxWidth, int rxHeight, bool rxTopMost);
    void PanViewHide();
    void PanViewRefresh();
    short CenterX() const;
    short CenterY() const;
    void CenterXY(short newX, short newY);
    short CurrentTop() const;
    short CurrentLeft() const;
    short CurrentWidth() const;
    short CurrentHeight() const;

    // The stored design properties.
    void InitProperties();
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

    // The pan window while one is open.
    frmPanView *panView() const { return panView_.data(); }
    // The visible-area marker of the pan window, in pan-window pixels.
    QRect panMarker() const { return panView_ ? panView_->Marker() : QRect(); }

signals:
    void Click();
    void ClickBack();
    void DblClick();
    void KeyDown(short KeyCode, short Shift);
    void KeyPress(short KeyAscii);
    void KeyUp(short KeyCode, short Shift);
    void MouseDown(short Button, short Shift, short x, short y);
    void MouseMove(short Button, short Shift, short x, short y);
    void MouseUp(short Button, short Shift, short x, short y);
    void ScrollChanged();
    void Zoom();
    void PanViewClick();
    void PanViewDblClick();
    void PanViewKeyDown(short KeyCode, short Shift);
    void PanViewKeyUp(short KeyCode, short Shift);
    void PanViewMouseDown(short Button, short Shift);
    void PanViewMouseUp(short Button, short Shift);
    void PanViewClosed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class qrxPicViewerSurface;

    bool picturePresent() const;
    int border() const;
    int innerWidth() const;
    int innerHeight() const;
    int zoom() const { return zoomTable_[zoomIndex_]; }
    void layoutPane();
    void zoomFailed(int z);
    bool copyPicture(const gdi::StdPicture &picture);
    void applyPointer();
    void hookHostWindow();
    void barChanged(bool horizontal, int value);
    // Draws the picture into the surface's device context.
    void paintSurface();
    void setPositions(int h, int v);

    // Surface events.
    void surfaceMouseDown(QMouseEvent *event);
    void surfaceMouseMove(QMouseEvent *event);
    void surfaceMouseUp(QMouseEvent *event);
    void surfaceDblClick();
    void surfaceKeyDown(QKeyEvent *event);
    void surfaceKeyUp(QKeyEvent *event);
    short pictureX(double X) const;
    short pictureY(double Y) const;

    // Pan window.
    void drawThumbnail();
    void placeMarker();
    PanViewport panViewport() const;
    void panDragged(int left, int top);
    void panUnloaded();

    qrxPicViewerSurface *iDst;
    QScrollBar *hSB;
    QScrollBar *vSB;
    QFrame *shp;

    StdPicturePtr iSrc_;
    std::unique_ptr<cDIB32> dib_;
    int zoomTable_[15];
    int zoomIndex_ = 0;
    short barsWidth_ = 15;
    bool mouseScrolling_ = true;
    int scrollBars_ = 0;
    bool bestFitMode_ = false;
    int appearance_ = 1;
    uint32_t backColor_ = 0x8000000F;
    int borderStyle_ = 0;
    bool pictureAssigned_ = false;
    bool clearedUntilNext_ = false; // no layout shows the pixels
    bool suppress_ = false;
    bool refocus_ = false; // the surface had the keys when a layout hid it
    float lastH_ = 0, lastV_ = 0;
    float prevMaxH_ = 0, prevMaxV_ = 0;
    bool quickViewerForm_ = false;
    // What the surface holds, so an unchanged view is not stretched again.
    struct Painted {
        const void *surface;
        int sw, sh, z, hPos, hMax, vPos, vMax;
        uint32_t back;
        bool operator==(const Painted &) const = default;
    };
    std::optional<Painted> painted_;
    bool zoomFailureShown_ = false;

    // Surface pointer: custom (grab or release picture) or the default.
    bool customPointer_ = false;
    bool grabPicture_ = false;

    // Dragging the picture.
    bool dragging_ = false;
    QPoint dragNow_, dragBefore_;
    bool backPressed_ = false;

    // Pan window.
    QPointer<frmPanView> panView_;

    QPointer<QWidget> hostWindow_;
};
