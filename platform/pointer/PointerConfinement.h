#pragma once
#include <QRect>

class QWidget;

// Holds the mouse pointer inside a rectangle of a window while a drag lasts.
// On X11 the display server does it: a pointer grab confined to an input-only
// child window of exactly that rectangle. Elsewhere (Wayland, offscreen)
// nothing holds the pointer and the caller keeps its own points inside.
class PointerConfinement {
public:
    PointerConfinement() = default;
    ~PointerConfinement() { release(); }
    PointerConfinement(const PointerConfinement &) = delete;
    PointerConfinement &operator=(const PointerConfinement &) = delete;

    // Confines the pointer to area, in window's pixels (right and bottom
    // included); a confinement already held is released first. True when
    // the display server holds the pointer.
    bool confine(QWidget &window, const QRect &area);
    // Frees the pointer; nothing when it is not held.
    void release();
    bool held() const { return confineWindow_ != 0; }

private:
    unsigned long confineWindow_ = 0; // the X window the pointer is kept in
};
