#pragma once
#include <QKeyEvent>
#include <QMouseEvent>

// Mouse buttons, shift states and key codes as the controls' events carry
// them: buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt;
// key codes are the virtual-key numbers (65 'A', 37 left arrow, 107 pad +).
namespace controls {

int vbButton(Qt::MouseButton button);
int vbButtons(Qt::MouseButtons buttons);
int vbShift(Qt::KeyboardModifiers modifiers);
int vbKeyCode(const QKeyEvent *event);

} // namespace controls
