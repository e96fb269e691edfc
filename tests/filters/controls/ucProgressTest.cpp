/*
 * Tests how ucProgress turns its value and maximum into a painted width, when it repaints, its
 * border styles, its system-colour fore colour and its stored properties. ShownBar sizes a shown
 * bar so that its inner area is exactly the requested width by 10 pixels, whatever the frame
 * width, and counts paint events only from after the first show. filledColumns scans the middle
 * row of a grabbed image and counts the pixels that equal the fore colour.
 */
#include "filters/controls/ucProgress.h"

#include "platform/forms/SystemColors.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// Counts paint events of a widget.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A shown bar whose inner area is width × 10 pixels.
struct ShownBar {
    ucProgress bar;
    PaintCounter paints;
    // The border is set first because frameWidth depends on it; the filter is installed after
    // processEvents so the first paint is not counted.
    explicit ShownBar(int innerWidth, int border = 0)
    {
        bar.setBorderStyle(border);
        const int frame = bar.frameWidth();
        bar.resize(innerWidth + 2 * frame, 10 + 2 * frame);
        bar.show();
        QApplication::processEvents();
        bar.installEventFilter(&paints);
    }
};

int filledColumns(ucProgress &bar)
{
    const QImage img = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inner = bar.contentsRect();
    const QRgb fore = forms::toQColor(bar.ForeColor()).rgb();
    int n = 0;
    for (int x = inner.left(); x <= inner.right(); ++x)
        if (img.pixel(x, inner.top() + inner.height() / 2) == fore)
            ++n;
    return n;
}

} // namespace

TEST(ucProgress, HalfOfTwoHundredPixelsPaintsExactlyOneHundredColumns)
{
    ShownBar s(200, 2);
    s.bar.setForeColor(0x0000FF);
    s.bar.setBackColor(0x00FF00);
    s.bar.setMax(100);
    s.bar.setValue(50);
    // The width is value * innerWidth / max in integer arithmetic: 50 * 200 / 100 = 100.
    EXPECT_EQ(s.bar.barWidth(), 100);
    EXPECT_EQ(filledColumns(s.bar), 100);
    // The columns start at the left edge.
    const QImage img = s.bar.grab().toImage();
    const QRect inner = s.bar.contentsRect();
    // In 0xBBGGRR order, the fore colour 0x0000FF is red and the back colour 0x00FF00 is green.
    EXPECT_EQ(QColor(img.pixel(inner.left(), inner.top() + 2)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(inner.left() + 100, inner.top() + 2)), QColor(0, 255, 0));
}

TEST(ucProgress, RepaintsOnlyWhenTheBarWidthChanges)
{
    ShownBar s(200);
    s.bar.setValue(50);
    EXPECT_EQ(s.paints.count, 1);
    s.bar.setValue(50);
    EXPECT_EQ(s.paints.count, 1);

    ShownBar t(300);
    t.bar.setMax(1000);
    for (int v = 1; v <= 3; ++v) {
        t.bar.setValue(v);
        // Each width works out to 0 (3 * 300 / 1000 = 0), so no repaint follows.
        EXPECT_EQ(t.bar.barWidth(), 0);
    }
    EXPECT_EQ(t.paints.count, 0);
    t.bar.setValue(4); // 1200 \ 1000 = 1
    EXPECT_EQ(t.bar.barWidth(), 1);
    EXPECT_EQ(t.paints.count, 1);
}

TEST(ucProgress, MaximumNeverBelowOneAndValueNotClamped)
{
    // Each case pairs a requested maximum with the stored one; any value below 1 is stored as 1.
    struct Case { int max, stored; } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {250, 250}};
    for (const Case &c : cases) {
        ucProgress bar;
        bar.setMax(c.max);
        EXPECT_EQ(bar.Max(), c.stored) << c.max;
    }
    ShownBar s(100);
    s.bar.setValue(150);
    // Values outside 0 to Max are kept as they are, so barWidth can go past the inner width or
    // below zero; a negative width paints no columns.
    EXPECT_EQ(s.bar.barWidth(), 150);
    s.bar.setValue(-20);
    EXPECT_EQ(s.bar.barWidth(), -20);
    EXPECT_EQ(filledColumns(s.bar), 0);
}

TEST(ucProgress, BorderStyles)
{
    ucProgress bar;
    EXPECT_EQ(bar.BorderStyle(), 2);
    EXPECT_EQ(bar.frameWidth(), 2);
    bar.setBorderStyle(1);
    EXPECT_EQ(bar.frameWidth(), 1);
    bar.setBorderStyle(0);
    EXPECT_EQ(bar.frameWidth(), 0);
    // An unknown style changes no border but recomputes and repaints.
    bar.setBorderStyle(1);
    bar.resize(52, 12);
    bar.show();
    QApplication::processEvents();
    PaintCounter paints;
    bar.installEventFilter(&paints);
    bar.setBorderStyle(5);
    EXPECT_EQ(bar.BorderStyle(), 5);
    EXPECT_EQ(bar.frameWidth(), 1);
    EXPECT_EQ(paints.count, 1);
}

TEST(ucProgress, SystemColourPaintsInTheCurrentHighlight)
{
    QPalette pal = QApplication::palette();
    const QPalette saved = pal;
    // Only the active Highlight colour changes, and the saved palette is restored after the bar is
    // destroyed so later tests see the original.
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 120, 30));
    QApplication::setPalette(pal);
    {
        ShownBar s(40, 0);
        // A fore colour set to the system highlight value is drawn in whatever the palette's
        // highlight is at that moment.
        s.bar.setForeColor(forms::vbHighlight);
        s.bar.setValue(100);
        const QImage img = s.bar.grab().toImage();
        EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(10, 120, 30));
    }
    QApplication::setPalette(saved);
}

TEST(ucProgress, StoredPropertiesRoundTrip)
{
    forms::PropertyBag bag;
    ucProgress a;
    a.setBorderStyle(1);
    a.setForeColor(0x123456);
    a.setMax(640);
    a.WriteProperties(bag);
    // The written bag holds only the values that differ from their defaults.
    EXPECT_FALSE(bag.contains("BackColor")); // defaults are left out
    ucProgress b;
    b.ReadProperties(bag);
    EXPECT_EQ(b.BorderStyle(), 1);
    EXPECT_EQ(b.ForeColor(), 0x123456u);
    // BackColor was never written, so it reads back as its default 0x8000000F.
    EXPECT_EQ(b.BackColor(), 0x8000000Fu);
    EXPECT_EQ(b.Max(), 640);
    EXPECT_EQ(b.frameWidth(), 1);
}
