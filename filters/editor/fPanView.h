#pragma once
#include <QRect>
#include <QWidget>

#include "platform/pointer/PointerConfinement.h"

class QAction;
class QMenuBar;
class EditorHost;

// The pan view: the whole main picture as a thumbnail with the part the
// canvas shows outlined in yellow; dragging the outline scrolls the canvas.
class fPanView : public QWidget {
    Q_OBJECT
public:
    explicit fPanView(EditorHost &main, QWidget *parent = nullptr);
    ~fPanView() override;

    // Fits the thumbnail again and repaints.
    void Repaint();
    // Writes the window's place to the settings file.
    void Unload();

    QRect thumbnailRect() const { return thumb_; }
    // The outline as x1, y1, x2, y2 (window pixels).
    QRect outlineRect() const { return QRect(QPoint(x1_, y1_), QPoint(x2_, y2_)); }
    // The area the thumbnail is drawn into (below the menu bar).
    QRect innerRect() const;

    QMenuBar *menuBar() const { return menuBar_; }
    QAction *mnuZoomIn = nullptr, *mnuZoomOut = nullptr, *mnuRealSize = nullptr;

    // The mouse in window pixels, as the events give it.
    void pressAt(QPoint p);
    void moveTo(QPoint p, Qt::MouseButtons buttons);
    // Frees the pointer a press in the outline held: on release, Escape,
    // the window losing the focus, hiding or ending.
    void releasePointer();
    // Where the pointer is held while a press in the outline lasts: the
    // thumbnail's place in the inner area; empty when it is not held.
    QRect pointerArea() const { return held_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void layoutThumb();
    void computeOutline();

    EditorHost &main_;
    QMenuBar *menuBar_ = nullptr;
    QRect thumb_;
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    QPoint last_;
    bool dragging_ = false;
    // Points outside are taken as the nearest inside where the display
    // cannot hold the pointer itself.
    QRect held_;
    PointerConfinement confinement_;
    bool loaded_ = true;
};
