#pragma once
#include <cstdint>

class QWidget;

// Switches a window between opaque and translucent.
class clsAlpha {
public:
    // With on True the window shows at opacity/255; with False it is opaque.
    void SetAlpha(QWidget *window, bool on, uint8_t opacity);
    // The same as SetAlpha(window, false, 255).
    void RemoveAlpha(QWidget *window);
};
