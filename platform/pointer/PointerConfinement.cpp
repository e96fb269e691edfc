/*
 * Keeps the X11 pointer inside a rectangle by mapping an input-only child window over it and
 * grabbing the pointer with that child as its confine-to window. release ungrabs and destroys the
 * child. Without an X11 display, confine returns false and holds nothing. Each confine releases
 * first, so one object holds at most one child window.
 */
#include "platform/pointer/PointerConfinement.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {
Display *x11Display()
{
    // Null without a QGuiApplication or off X11; confine and release then have nothing to do.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
} // namespace

bool PointerConfinement::confine(QWidget &window, const QRect &area)
{
    release();
    Display *display = x11Display();
    if (!display || area.isEmpty() || !window.isVisible())
        return false;
    const qreal ratio = window.devicePixelRatioF();
    // The area's corners are scaled and rounded separately: (10,10)-(19,19) at ratio 1.5 becomes
    // (15,15)-(29,29), a native rectangle 15 pixels wide.
    const QRect native(QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
                       QPoint(qRound(area.right() * ratio), qRound(area.bottom() * ratio)));
    const Window parent = static_cast<Window>(window.window()->winId());
    const QPoint at = window.mapTo(window.window(), QPoint(0, 0)) * ratio + native.topLeft();
    XSetWindowAttributes attributes{};
    const Window child = XCreateWindow(display, parent, at.x(), at.y(), static_cast<unsigned>(native.width()),
                                       static_cast<unsigned>(native.height()), 0, 0, InputOnly, CopyFromParent, 0,
                                       &attributes);
    XMapWindow(display, child);
    // The press that starts a drag holds an implicit grab of the input
    // extension, which a core grab cannot replace: it is let go first.
    int pointer = 0;
    if (XIGetClientPointer(display, None, &pointer))
        XIUngrabDevice(display, pointer, CurrentTime);
    // Events keep going to the window itself; only the pointer is held.
    const int grabbed = XGrabPointer(display, parent, False,
                                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                         LeaveWindowMask,
                                     GrabModeAsync, GrabModeAsync, child, None, CurrentTime);
    // On a refused grab the child is destroyed, so nothing stays mapped and held() stays false.
    if (grabbed != GrabSuccess) {
        XDestroyWindow(display, child);
        XFlush(display);
        return false;
    }
    XFlush(display);
    confineWindow_ = child;
    return true;
}

void PointerConfinement::release()
{
    if (!confineWindow_)
        return;
    if (Display *display = x11Display()) {
        XUngrabPointer(display, CurrentTime);
        XDestroyWindow(display, static_cast<Window>(confineWindow_));
        XFlush(display);
    }
    confineWindow_ = 0;
}
