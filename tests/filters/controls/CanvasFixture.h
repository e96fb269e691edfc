/*
 * Builds a shown window holding a ucCanvas that serves the brush, plus size and pressure sliders
 * named sbSize and sbPressure. Synthetic mouse events are sent straight to the canvas's drawing
 * surface. Tests fill the canvas picture with picture(), then read back either the surface as
 * displayed (shown) or the stored picture bitmap (pixel).
 */
#pragma once
#include "filters/controls/ucCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QWidget>

// A host window with one canvas, and mouse helpers in view pixels.
struct CanvasHost {
    QWidget window;
    ucCanvas *canvas;
    QSlider *sbSize;
    QSlider *sbPressure;

    CanvasHost(int w, int h)
    {
        // The window is 40 pixels larger than the canvas each way. The sliders are children of the
        // window, not of the canvas.
        window.resize(w + 40, h + 40);
        canvas = new ucCanvas(&window);
        canvas->setServesBrush(true);
        canvas->setGeometry(0, 0, w, h);
        sbSize = new QSlider(&window);
        sbSize->setObjectName("sbSize");
        sbSize->setRange(1, 100);
        sbSize->setValue(25);
        sbPressure = new QSlider(&window);
        sbPressure->setObjectName("sbPressure");
        sbPressure->setRange(0, 100);
        sbPressure->setValue(50);
        window.show();
        // Handles the pending show events before any test reads geometry.
        QApplication::processEvents();
    }

    // A picture of the given size whose pixel (x, y) is colourAt(x, y).
    template <class F>
    void picture(int w, int h, F colourAt)
    {
        // Creating the bitmap anew replaces any earlier picture. Each pixel is then set one at a
        // time through the bitmap's device context.
        canvas->DIB.Create(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                gdi::SetPixel(canvas->DIB.hDIBDC(), x, y, colourAt(x, y));
    }

    QWidget *surface() const { return canvas->surface(); }

    static void send(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void press(QPointF p, Qt::MouseButton b = Qt::LeftButton) { send(surface(), QEvent::MouseButtonPress, p, b, b); }
    void drag(QPointF p, Qt::MouseButtons held = Qt::LeftButton)
    {
        // A move carries no button of its own, only the buttons held. A release carries its button
        // with none still held.
        send(surface(), QEvent::MouseMove, p, Qt::NoButton, held);
    }
    void release(QPointF p, Qt::MouseButton b = Qt::LeftButton)
    {
        send(surface(), QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    // The surface's pixel as 0x00BBGGRR.
    gdi::COLORREF shown(int x, int y) const { return gdi::GetPixel(canvas->surfaceDC(), x, y); }
    // Reads the stored picture, not the surface, so a brush stroke still in progress does not show
    // here.
    gdi::COLORREF pixel(int x, int y) const { return gdi::GetPixel(canvas->DIB.hDIBDC(), x, y); }
};
