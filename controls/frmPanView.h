#pragma once
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "platform/forms/OuterGeometry.h"
#include "platform/gdi/Gdi.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class qrxSlider;
class clsAlpha;

// The pan window: a small floating window showing the whole picture with the
// visible area marked. It keeps its drawing in a surface of its own between
// repaints; the picture pane draws into it and moves the marker.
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
    // X and Y in window pixels; global is the pointer's screen point.
    void MouseDown(short Button, short Shift, double X, double Y, QPoint global);
    void MouseMove(short Button, short Shift, double X, double Y, QPoint global);
    void MouseUp(short Button, short Shift);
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

private:
    void load();
    void unload();
    void ensureSurface();

    forms::OuterGeometry *outer_; // the window's own child
    std::unique_ptr<clsAlpha> alpha_;
    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP surface_ = nullptr;
    gdi::HBITMAP oldBitmap_ = nullptr;
    bool pressed_ = false;
    bool afterDblClick_ = false;
    bool unloaded_ = false;
};
