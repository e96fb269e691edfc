/*
 * Forwards the picture DIB's progress signals as the canvas's own, and paints the DIB scaled by
 * the zoom over a dark background.
 */
#include "MinimalCanvas.h"

#include <QPainter>

ucCanvas::ucCanvas(QWidget *parent) : QWidget(parent)
{
    connect(&DIB, &cDIB::Progress, this, &ucCanvas::DIBProgress);
    connect(&DIB, &cDIB::ProgressEnd, this, &ucCanvas::DIBProgressEnd);
}

void ucCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (DIB.hDIB())
        p.drawImage(QRect(0, 0, DIB.Width() * zoom_, DIB.Height() * zoom_), gdi::toImage(DIB.hDIB()));
}
