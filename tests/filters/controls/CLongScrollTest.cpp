/*
 * Tests CLongScroll, which maps a 32-bit value range onto a QScrollBar client whose range the
 * cases show as 0..32767. Each test builds a Wrapped holder, which attaches the bar, sets Max and
 * then Min, and counts Change signals. The tests cover proportional mapping with halves going to
 * even, reversed ranges, small and large steps driven from the bar, a thumb drag mapped back,
 * clamping when the range changes, and rejection of clients that are not scrollbars.
 */
#include "filters/controls/CLongScroll.h"

#include "platform/forms/Error.h"

#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// bar is declared before s, so on destruction s goes first while the bar it points to still
// exists.
struct Wrapped {
    QScrollBar bar{Qt::Vertical};
    CLongScroll s;
    int changes = 0;
    Wrapped(int32_t min, int32_t max)
    {
        s.setClient(&bar);
        s.setMax(max);
        s.setMin(min);
        // Every Change signal is counted, including those raised by setting the same value again.
        QObject::connect(&s, &CLongScroll::Change, [this] { ++changes; });
    }
};

// Value onto the client: proportional, halves to even, and the thumb at an
// end only for the exact end value.
TEST(CLongScroll, MapsValueOntoTheClient)
{
    struct Case {
        int32_t min, max, value;
        int client;
    };
    // The value 500 in 0..1000 gives 16383.5, which rounds to even as 16384. In the reversed range
    // 1000..0, Min sits at client 0.
    const Case cases[] = {
        {0, 1000, 500, 16384},       {0, 100000, 99999, 32766}, {0, 100000, 100000, 32767},
        {0, 100000, 1, 1},           {0, 100000, 0, 0},         {1000, 0, 1000, 0},
        {1000, 0, 0, 32767},         {-50, 50, 0, 16384},       {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Wrapped w(c.min, c.max);
        w.s.setValue(c.value);
        EXPECT_EQ(w.bar.value(), c.client) << c.min << ".." << c.max << " value " << c.value;
        EXPECT_EQ(w.s.Value(), c.value);
    }
}

TEST(CLongScroll, ClientActionsStepOrJump)
{
    Wrapped w(0, 100000);
    w.s.setSmallChange(7);
    w.s.setLargeChange(250);
    w.s.setValue(50000);
    w.bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.s.Value(), 50007);
    w.bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(w.s.Value(), 49757);
    w.bar.setValue(8191); // a thumb drag: proportional, 24997.7 rounded
    EXPECT_EQ(w.s.Value(), 24998);
    // Reversed range: an arrow down moves towards Max.
    Wrapped r(0, -5);
    r.s.setValue(3);
    // 3 lies outside 0..-5 and is pulled back to Min, 0.
    EXPECT_EQ(r.s.Value(), 0);
    r.s.setSmallChange(1);
    r.bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(r.s.Value(), -1);
}

TEST(CLongScroll, RangeChangesKeepValueInside)
{
    Wrapped w(0, 100);
    w.s.setValue(80);
    w.s.setMax(50);
    EXPECT_EQ(w.s.Value(), 50);
    w.s.setValue(40);
    w.s.setMin(60); // above Max with Value below it: Value goes to Min
    EXPECT_EQ(w.s.Value(), 60);
    w.changes = 0;
    w.s.setValue(55);
    w.s.setValue(55);
    // Setting an unchanged value still raises Change, so two calls count two.
    EXPECT_EQ(w.changes, 2);
}

TEST(CLongScroll, OnlyScrollBarsAreClients)
{
    CLongScroll s;
    QScrollBar bar;
    s.setClient(&bar);
    QLineEdit text;
    try {
        // A QLineEdit is refused with an error whose number, source and description are all
        // checked. The scrollbar attached earlier stays the client.
        s.setClient(&text);
        FAIL() << "no error";
    } catch (const forms::Error &e) {
        EXPECT_EQ(e.number(), int(0x80040201));
        EXPECT_EQ(e.source(), "CLongScroll");
        EXPECT_EQ(e.description(), "Client object must be a scrollbar.");
    }
    EXPECT_EQ(s.Client(), &bar);
    s.setClient(nullptr);
    EXPECT_EQ(s.Client(), nullptr);
}

} // namespace
