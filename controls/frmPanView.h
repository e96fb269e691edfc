#pragma once
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/forms/OuterGeometry.h"
#include "platform/gdi/Gdi.h"
#include "platform/pointer/PointerConfinement.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class qrxSlider;
class clsAlpha;
class cDIB32;

// What the picture pane shows, as the pan window maps it. Positions and
// sizes are pixels of the zoomed picture.
struct PanViewport {
    bool picture = false; // a picture is shown
    int pictureWidth = 0, pictureHeight = 0;
    int zoom = 1;
    int left = 0, top = 0; // the scroll positions
    int maxLeft = 0, maxTop = 0;
    int width = 0, height = 0; // the visible part
    bool bestFit = false;
};

// The pan window: a small floating window showing the whole picture with the
// visible area marked. It keeps its drawing in a surface of its own between
// repaints. Dragging the marker scrolls the pane, which the window asks for
// its view whenever it places or moves the marker.
class frmPanView : public QWidget {
    Q_OBJECT

public:
    explicit frmPanView(QWidget *parent = nullptr);
    ~frmPanView() override;

    // The window's device context, a surface of the client size.
    gdi::HDC hDC();
    // Clears the drawing to the window's back colour.
    void Cls();
    // Opens the first of the dropped files in the main window.
    void DropFiles(const QStringList &files);
    // The outer place and size asked for, kept until the frame is known.
    forms::OuterGeometry &outerGeometry() { return *outer_; }

    // Where the window reads the pane's view; dropped when the window unloads.
    void setViewport(std::function<PanViewport()> source) { viewport_ = std::move(source); }
    // Draws the whole picture fitted into the window, then the marker.
    void DrawThumbnail(cDIB32 &picture);
    // Puts the marker over the part of the picture the pane shows.
    void PlaceMarker();
    // No picture: no marker, and the window cleared.
    void ClearMarker();
    // The marker, in window pixels.
    QRect Marker() const { return QRect(QPoint(mkLeft_, mkTop_), QPoint(mkRight_ - 1, mkBottom_ - 1)); }

    QFrame *ClipRct;
    QWidget *Alpah;
    qrxSlider *V4;
    QLabel *Label1;
    QMenu *cmdMenu;
    QAction *optOptions;
    QAction *optLine;
    QAction *optClose;

signals:
    void Resize();
    void Click();
    void DblClick();
    void KeyDown(short KeyCode, short Shift);
    void KeyUp(short KeyCode, short Shift);
    void MouseDown(short Button, short Shift);
    void MouseUp(short Button, short Shift);
    // The marker was dragged: the pane's scroll positions that show its part.
    void Dragged(int left, int top);
    void Unload();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void load();
    void unload();
    void ensureSurface();
    PanViewport viewport() const { return viewport_ ? viewport_() : PanViewport(); }
    bool onMarker(QPoint at) const;
    // The thumbnail's place in the window and its scale to the picture.
    void thumbGeometry(const PanViewport &view, int &offX, int &offY, double &sx, double &sy) const;
    // Dragging the marker: from a press on it to the left button's release,
    // Escape, the window losing the focus, hiding or ending.
    void beginDrag(QPoint at, QPoint global);
    void dragTo(QPoint global);
    void endDrag();

    forms::OuterGeometry *outer_; // the window's own child
    std::unique_ptr<clsAlpha> alpha_;
    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP surface_ = nullptr;
    gdi::HBITMAP oldBitmap_ = nullptr;
    bool pressed_ = false;
    bool afterDblClick_ = false;
    bool unloaded_ = false;

    std::function<PanViewport()> viewport_;
    short thumbW_ = 0, thumbH_ = 0;
    int mkLeft_ = 0, mkTop_ = 0, mkRight_ = 0, mkBottom_ = 0;
    bool dragging_ = false;
    QPoint dragFrom_;
    // The pointer's screen points the drag follows; beyond them the marker
    // would leave the thumbnail. The pointer is held there where the display
    // can, and its points are taken as the nearest inside where it cannot.
    QRect dragConfine_;
    PointerConfinement confinement_;
};
