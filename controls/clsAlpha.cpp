/*
 * Maps an on/off switch and a 0–255 opacity onto Qt window opacity; switching off restores full
 * opacity and repaints.
 */
#include "controls/clsAlpha.h"

#include <QWidget>

void clsAlpha::SetAlpha(QWidget *window, bool on, uint8_t opacity)
{
    if (!window)
        return;
    if (!on) {
        window->setWindowOpacity(1.0);
        window->update();
        return;
    }
    window->setWindowOpacity(opacity / 255.0);
}

void clsAlpha::RemoveAlpha(QWidget *window)
{
    SetAlpha(window, false, 255);
}
