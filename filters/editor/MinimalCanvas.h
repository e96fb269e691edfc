#pragma once
// Until the editor's canvas control is part of the build, the main window
// holds its picture on this minimal canvas: the public picture DIB, a zoom
// factor and a plain view of the picture.
#include "cDIB.h"

#include <QWidget>

class ucCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ucCanvas(QWidget *parent = nullptr);
    cDIB DIB;
    int Zoom() const { return zoom_; }
    void setZoom(int z) { zoom_ = z < 1 ? 1 : z; }
    void Repaint() { update(); }
    void Resize() { update(); }
    void RemoveCropRectangle() {}

signals:
    void DIBProgress(int p);
    void DIBProgressEnd();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int zoom_ = 1;
};
