#pragma once
#include <Qt>

class QKeyEvent;

// Mouse buttons, shift states and key codes as the controls' events carry
// them: buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt;
// key codes are the virtual-key numbers (65 'A', 37 left arrow, 112 F1).
namespace input {

short buttonCode(Qt::MouseButton button);
short buttonsCode(Qt::MouseButtons buttons);
short shiftCode(Qt::KeyboardModifiers modifiers);
short keyCode(const QKeyEvent *event);
// The character a key press types, 0 when it types none.
short keyAscii(const QKeyEvent *event);

} // namespace input
