/*
 * Checks how toolkit key events, mouse buttons and modifier flags become the program's numeric
 * input codes, each case paired with its expected number.
 */
#include "platform/forms/InputCodes.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

TEST(InputCodes, KeyCodes)
{
    // The keypad flag changes the code of the same key: 5 gives 53 plainly but 101 from the
    // keypad, Plus gives 187 or 107, and an unknown key gives 0.
    const struct { int key; Qt::KeyboardModifiers mods; short code; } cases[] = {
        {Qt::Key_A, Qt::NoModifier, 65},        {Qt::Key_5, Qt::NoModifier, 53},
        {Qt::Key_5, Qt::KeypadModifier, 101},   {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Plus, Qt::NoModifier, 187},    {Qt::Key_F1, Qt::NoModifier, 112},
        {Qt::Key_Left, Qt::NoModifier, 37},     {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_Escape, Qt::NoModifier, 27},   {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (auto c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(input::keyCode(&e), c.code) << c.key;
    }
}

TEST(InputCodes, ButtonsAndShift)
{
    EXPECT_EQ(input::buttonCode(Qt::LeftButton), 1);
    EXPECT_EQ(input::buttonCode(Qt::RightButton), 2);
    EXPECT_EQ(input::buttonCode(Qt::MiddleButton), 4);
    // Buttons pressed together combine their single codes: left 1 with right 2 gives 3.
    EXPECT_EQ(input::buttonsCode(Qt::LeftButton | Qt::RightButton), 3);
    EXPECT_EQ(input::shiftCode(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(input::shiftCode(Qt::ControlModifier), 2);
}
