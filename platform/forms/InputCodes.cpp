/*
 * Translates Qt mouse buttons, modifier flags and key events into the small integer codes the
 * controls' events carry: bit masks for buttons and shift state, virtual-key numbers for keys, and
 * the typed character.
 */
#include "platform/forms/InputCodes.h"

#include <QKeyEvent>

namespace input {

short buttonCode(Qt::MouseButton button)
{
    // Only one button's bit is returned; any other button, such as back or forward, gives 0.
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

short buttonsCode(Qt::MouseButtons buttons)
{
    // Bits combine: left and middle held together give 1 | 4 = 5.
    short b = 0;
    if (buttons & Qt::LeftButton)
        b |= 1;
    if (buttons & Qt::RightButton)
        b |= 2;
    if (buttons & Qt::MiddleButton)
        b |= 4;
    return b;
}

short shiftCode(Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Alt gives 2 | 4 = 6; other modifiers such as Meta add nothing.
    short s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::ControlModifier)
        s |= 2;
    if (modifiers & Qt::AltModifier)
        s |= 4;
    return s;
}

short keyCode(const QKeyEvent *event)
{
    const int k = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Keypad digits are tested first so they get their own codes: keypad 3 gives 0x60 + 3 = 99,
    // while the main-row 3 falls to the next test and gives 51.
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<short>(0x60 + (k - Qt::Key_0));
    // Qt's values for A to Z and 0 to 9 are their ASCII codes, which are also the virtual-key
    // numbers, so they pass through unchanged.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return static_cast<short>(k);
    // Qt's F1 to F24 values are contiguous: F1 gives 0x70 = 112 and F5 gives 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return static_cast<short>(0x70 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // The keypad flag separates keypad operators from main-row keys; a main-row asterisk has no
    // code and gives 0.
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    // Off the keypad, Plus shares 187 with Equal.
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    // Any key not listed has no code and gives 0.
    default: return 0;
    }
}

short keyAscii(const QKeyEvent *event)
{
    const QString t = event->text();
    if (t.isEmpty())
        return 0;
    // Only the first UTF-16 unit counts; units of 0x8000 and above would turn negative as a short,
    // so they give 0.
    const char16_t c = t.at(0).unicode();
    return c < 0x8000 ? static_cast<short>(c) : 0;
}

} // namespace input
