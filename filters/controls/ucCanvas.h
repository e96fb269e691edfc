#pragma once
#include "engine/cDIB.h"
#include "engine/cDIB32.h"
#include "filters/controls/cFrame.h"
#include "platform/gdi/Gdi.h"

#include <QVariant>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class ucCanvasSurface;

// The editor's canvas. It owns the picture `DIB` that every command reads and
// changes, shows it zoomed by whole factors or fitted, scrolls it by
// dragging, draws a crop frame, reports picked points and, in brush mode,
// hands the mouse to the brush tool. Mouse events carry picture pixels.
class ucCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ucCanvas(QWidget *parent = nullptr);
    ~ucCanvas() override;

    cDIB DIB;

    void Repaint();
    void Resize();
    void GetScrollInfo(int &lHMax, int &lVMax, int &lHPos, int &lVPos) const;
    void SetScrollInfo(int lHPos, int lVPos);
    void GetVisibleRect(int &x1, int &y1, int &x2, int &y2) const;
    void RemoveCropRectangle();
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t nData);
    QVariant GetPic() const { return QVariant(); }
    int Zoom() const { return zoom_; }
    void setZoom(int Factor);
    int WorkMode() const { return workMode_; }
    void setWorkMode(int Mode);
    bool FitMode() const { return fitMode_; }
    void setFitMode(bool Enable);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool Enable) { QWidget::setEnabled(Enable); }
    // Whether the brush mode reaches this canvas. Only the main window's
    // view takes it; previews (the filter browser's before picture, the
    // texture and save previews) keep showing their picture and their own
    // work mode while a brush is chosen. Off at creation.
    bool ServesBrush() const { return servesBrush_; }
    void setServesBrush(bool Enable);

    // The crop menu's commands: 0 Crop, 1 Copy, 3 Remove frame, 4 Cancel.
    void mnuCrop_Click(int Index);

    // Parts a host or a test reaches by name as well.
    QWidget *surface() const;
    gdi::HDC surfaceDC() const;
    cFrame &frame() { return frame_; }
    QMenu *cropMenu() const { return mnuCropTop_; }
    float ScaleFactor() const { return frame_.ScaleFactor(); }
    int ViewToImageX(double x) const;
    int ViewToImageY(double y) const;

signals:
    void DIBProgress(int p);
    void DIBProgressEnd();
    void MouseDown(int &Button, int &Shift, int &X, int &Y);
    void MouseMove(int &Button, int &Shift, int &X, int &Y);
    void MouseUp(int &Button, int &Shift, int &X, int &Y);
    void KeyDown(int &KeyCode, int &Shift);
    void Scroll();
    void ViewChanged();
    void Cropped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class ucCanvasSurface;

    void layoutView();
    void paintBackground();
    void paintRoutine();
    void updateCursor();
    void setSurfaceCursor(int which);
    void placeSurface(int x, int y, int w, int h);

    // Events of the drawing surface, in view pixels.
    void surfacePress(int button, int shift, double x, double y);
    void surfaceMove(int buttons, int shift, double x, double y);
    void surfaceRelease(int button, int shift, double x, double y);
    void surfaceDoubleClick();
    void surfaceKey(int keyCode, int shift);
    void endDrag();

    // Brush mode as it reaches this canvas.
    bool brushOn() const;
    // The brush's working buffer follows the picture while brush mode is on.
    void syncBrush(bool reload);
    void brushMove(int buttons, double x, double y);
    void commitStroke();
    int brushSize() const;
    int brushPressure() const;
    void showBrushOptions();

    void eraseRubberBand();
    void drawFocusRect(const gdi::RECT &r);

    cDIB32 DIB32;
    cDIB32 DIB32Copy;
    cFrame frame_;

    ucCanvasSurface *iCanvas_ = nullptr;
    QCheckBox *chkOverlay_ = nullptr;
    QCheckBox *chkContinuous_ = nullptr;
    QMenu *mnuCropTop_ = nullptr;
    std::array<QAction *, 5> mnuCrop_{};

    uint32_t backColor_ = 0x8000000F;
    int zoom_ = 1;
    int workMode_ = 0;
    bool fitMode_ = false;
    bool servesBrush_ = false;
    int hPos_ = 0, hMax_ = 0, vPos_ = 0, vMax_ = 0;
    bool held_ = false;
    int pressX_ = 0, pressY_ = 0;
    gdi::RECT rubber_{-1, -1, -1, -1};
    float prevHPos_ = 0, prevVPos_ = 0, prevHMax_ = 0, prevVMax_ = 0;
    int lastBrushX_ = -25, lastBrushY_ = -25;
    bool firstBrushMove_ = false;
    // Brush buffers loaded from the picture, and a stroke awaiting its release.
    bool brushLoaded_ = false;
    bool strokeActive_ = false;
    // A press outside the drawing surface: the control forwards the drag.
    bool forwarding_ = false;
};
