/*
 * Checks that Bevel's four one-pixel strips line its edges at every size and take the colours of
 * its style.
 */
#include "controls/Bevel.h"

#include <QPalette>
#include <gtest/gtest.h>

namespace {

// A strip's colour is the Window role of its palette.
QRgb colourOf(const QWidget *w)
{
    return w->palette().color(QPalette::Window).rgb();
}

} // namespace

TEST(Bevel, StripsFollowTheSizeAndKeepTheirStyle)
{
    QWidget host;
    host.resize(200, 100);
    Bevel &b = *new Bevel(&host);
    host.show();
    b.resize(100, 40);
    EXPECT_EQ(b.Picture1->geometry(), QRect(0, 0, 1, 40));
    EXPECT_EQ(b.Picture2->geometry(), QRect(0, 0, 100, 1));
    // The right and bottom strips sit one pixel inside the size: 100 − 1 = 99 and 40 − 1 = 39.
    EXPECT_EQ(b.Picture3->geometry(), QRect(99, 0, 1, 40));
    EXPECT_EQ(b.Picture4->geometry(), QRect(0, 39, 100, 1));
    EXPECT_EQ(colourOf(b.Picture1), qRgb(128, 128, 128)); // sunken at first
    EXPECT_EQ(colourOf(b.Picture4), qRgb(255, 255, 255));

    b.setBevelSytle(2);
    b.setBevelSytle(1); // no such style: nothing changes
    b.resize(30, 10);
    // Style 2 turns the left and top strips white and the right strip grey; the following resize
    // keeps these colours.
    EXPECT_EQ(colourOf(b.Picture1), qRgb(255, 255, 255));
    EXPECT_EQ(colourOf(b.Picture2), qRgb(255, 255, 255));
    EXPECT_EQ(colourOf(b.Picture3), qRgb(128, 128, 128));
    EXPECT_EQ(b.Picture3->geometry(), QRect(29, 0, 1, 10));

    b.setBevelSytle(0);
    EXPECT_EQ(colourOf(b.Picture2), qRgb(128, 128, 128));
    b.resize(0, 0); // smaller than a strip: nothing fails
    // At size 0 the strips get zero length instead of failing.
    EXPECT_EQ(b.Picture1->geometry(), QRect(0, 0, 1, 0));
}
