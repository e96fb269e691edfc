#include "tests/controls/PaneFixture.h"
#include "controls/ControlArt.h"
#include "platform/forms/Error.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/SystemColors.h"
#include "controls/frmValueTip.h"
#include "controls/qrxSlider.h"

#include <QLabel>

namespace {

int errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const forms::Error &e) {
        return e.number();
    }
    return 0;
}

// A horizontal slider 0..10, 116 pixels long with a 16 x 16 thumb (a
// 100-pixel track), shown offscreen, with every event logged.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 100);
        s = new qrxSlider(&host);
        s->setOrientation(0);
        s->setSliderIcon(ControlArt::sliderThumb());
        s->setGeometry(40, 50, 116, 16);
        host.show();
        logAll(s);
    }
    void TearDown() override { frmValueTip::unload(); }

    void logAll(qrxSlider *w)
    {
        QObject::connect(w, &qrxSlider::Click, [this] { events << "Click"; });
        QObject::connect(w, &qrxSlider::ArrivedFirst, [this] { events << "ArrivedFirst"; });
        QObject::connect(w, &qrxSlider::ArrivedLast, [this] { events << "ArrivedLast"; });
        QObject::connect(w, &qrxSlider::ValueChanged, [this] { events << "ValueChanged"; });
        QObject::connect(w, &qrxSlider::MouseDown, [this](short) { events << "MouseDown"; });
        QObject::connect(w, &qrxSlider::MouseUp, [this](short) { events << "MouseUp"; });
    }
    void press(QPoint p) { sendMouse(s, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void move(QPoint p) { sendMouse(s, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint p) { sendMouse(s, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

    QWidget host;
    qrxSlider *s = nullptr;
    QStringList events;
};

TEST_F(SliderTest, DraggedThumbSnapsToWholeValues)
{
    const struct { int left; int value; int snapped; } cases[] = {
        {15, 2, 20}, // 1.5 rounds to 2
        {25, 2, 20}, // 2.5 rounds to even
        {35, 4, 40}, // 3.5 rounds to even
        {-30, 0, 0}, // held at the start
        {400, 10, 100}, // held at the end
    };
    press({8, 8}); // grabbed in the middle of the thumb
    EXPECT_EQ(events, QStringList{"MouseDown"});
    EXPECT_TRUE(s->dragging());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        move({c.left + 8, 8});
        EXPECT_EQ(s->Value(), c.value);
        EXPECT_DOUBLE_EQ(s->thumbRect().left(), c.snapped);
    }
    events.clear();
    release({400, 8}); // outside: no Click
    EXPECT_EQ(events, QStringList{"MouseUp"});
    EXPECT_FALSE(s->dragging());
}

TEST_F(SliderTest, TipShowsTheValueAboveTheThumbUntilRelease)
{
    press({8, 8});
    move({15 + 8, 8});
    frmValueTip *tip = frmValueTip::current();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->lblTip->text(), "2");
    const QPoint origin = s->mapToGlobal(QPoint(0, 0));
    const int w = tip->lblTip->width(), h = tip->lblTip->height();
    EXPECT_EQ(tip->geometry(),
              QRect(forms::roundEven(origin.x() + 20 + (16 - w - 4) / 2.0), origin.y() + 0 - h - 5, w + 4, h + 3));
    EXPECT_FALSE(tip->isActiveWindow());
    events.clear();
    release({20, 8});
    EXPECT_EQ(events, (QStringList{"Click", "MouseUp"}));
    EXPECT_EQ(frmValueTip::current(), nullptr);
}

TEST_F(SliderTest, PressOnTheRailJumpsBeforeMouseDown)
{
    press({60, 8}); // thumb centre to 60: left 52 -> 5.2 -> 5
    EXPECT_EQ(s->Value(), 5);
    EXPECT_DOUBLE_EQ(s->thumbRect().left(), 50);
    EXPECT_EQ(events, (QStringList{"ValueChanged", "MouseDown"}));
    move({2, 8}); // keeps following until release
    EXPECT_EQ(s->Value(), 0);
    EXPECT_EQ(events.mid(2), (QStringList{"ValueChanged", "ArrivedFirst"}));
}

TEST_F(SliderTest, NoTipWhenSwitchedOffAndNoMoveWhenDisabled)
{
    s->setShowValueTip(false);
    press({60, 8});
    move({90, 8});
    EXPECT_EQ(frmValueTip::current(), nullptr);
    release({90, 8});
    EXPECT_EQ(s->Value(), 8);

    events.clear();
    s->setEnabled(false);
    press({8, 8});
    move({100, 8});
    release({8, 8});
    EXPECT_EQ(events, QStringList{"Click"});
    EXPECT_EQ(s->Value(), 8);
}

TEST_F(SliderTest, AssignmentsRaiseEventsInOrderAndRejectBadValues)
{
    s->setMax(100);
    s->setValue(50);
    EXPECT_DOUBLE_EQ(s->thumbRect().left(), 50);
    events.clear();
    s->setValue(50); // the same value: nothing
    EXPECT_TRUE(events.isEmpty());
    s->setMin(20);
    EXPECT_EQ(s->Value(), 20);
    EXPECT_EQ(events, (QStringList{"ValueChanged", "ArrivedFirst"}));
    events.clear();
    s->setValue(100);
    EXPECT_EQ(events, (QStringList{"ValueChanged", "ArrivedLast"}));
    s->setMax(30); // the value is not clamped
    EXPECT_EQ(s->Value(), 100);

    const struct { const char *what; std::function<void()> fn; } bad[] = {
        {"Min at Max", [&] { s->setMin(30); }},
        {"Max at Min", [&] { s->setMax(20); }},
        {"Value below", [&] { s->setValue(19); }},
        {"Value above", [&] { s->setValue(31); }},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.what);
        events.clear();
        EXPECT_EQ(errorOf(b.fn), 380);
        EXPECT_EQ(s->Min(), 20);
        EXPECT_EQ(s->Max(), 30);
        EXPECT_EQ(s->Value(), 100);
        EXPECT_TRUE(events.isEmpty());
    }
}

// Each change of range puts the thumb where the value stands in the new
// range, also when the value itself stays, and is drawn there; a press on
// the thumb then keeps the value. The ranges follow one another as a
// filter's parameter rows set them: Min, then Max, then the value.
TEST_F(SliderTest, ThumbFollowsEveryChangeOfRange)
{
    s->setBackColor(0xE0E0E0);
    const QColor back = forms::toQColor(0xE0E0E0);
    const struct { int min, max, value; double left; } ranges[] = {
        {0, 255, 0, 0},     {-100, 100, 0, 50}, {0, 200, 0, 0},  {0, 200, 50, 25},
        {-50, 50, 50, 100}, {0, 100, 50, 50},   {0, 255, 0, 0},  {1, 100, 1, 0},
    };
    for (const auto &r : ranges) {
        SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << " at " << r.value);
        if (r.min >= s->Max())
            s->setMax(r.max);
        s->setMin(r.min);
        s->setMax(r.max);
        s->setValue(r.value);
        EXPECT_DOUBLE_EQ(s->thumbRect().left(), r.left);
        const int middle = int(r.left) + 8;
        EXPECT_NE(s->surface().pixelColor(middle, 8), back) << "no thumb drawn at " << middle;
        press({middle, 8});
        release({middle, 8});
        EXPECT_EQ(s->Value(), r.value);
    }
    // A value outside a narrowed range stands at the end of the track.
    s->setMax(100);
    s->setValue(100);
    s->setMax(30);
    EXPECT_DOUBLE_EQ(s->thumbRect().left(), 100);
}

TEST_F(SliderTest, VerticalSliderHasMinAtTheBottom)
{
    s->setOrientation(1);
    s->setGeometry(40, 0, 16, 116);
    EXPECT_DOUBLE_EQ(s->thumbRect().top(), 100);
    s->setValue(10);
    EXPECT_DOUBLE_EQ(s->thumbRect().top(), 0);
    press({8, 8});
    move({8, 8 + 75}); // top 75 -> 2.5 -> 2, top snaps to 80
    EXPECT_EQ(s->Value(), 2);
    EXPECT_DOUBLE_EQ(s->thumbRect().top(), 80);
}

// A stored empty range or a track no longer than the thumb: the thumb stays
// where it is and the value is Min.
TEST_F(SliderTest, EmptyRangeOrTrackNeverDividesByZero)
{
    forms::PropertyBag bag;
    bag.WriteProperty("Orientation", 0);
    bag.WriteProperty("Min", 5);
    bag.WriteProperty("Max", 5);
    bag.WriteProperty("Value", 5);
    s->ReadProperties(bag);
    press({60, 8});
    move({90, 8});
    release({90, 8});
    EXPECT_EQ(s->Value(), 5);

    s->InitProperties();
    s->setOrientation(0);
    s->resize(16, 16);
    s->setValue(3);
    press({8, 8});
    move({12, 8});
    EXPECT_EQ(s->Value(), 0);
    EXPECT_DOUBLE_EQ(s->thumbRect().left(), 0);
}

TEST_F(SliderTest, RailStylesAndRailPicture)
{
    s->setBackColor(0xE0E0E0);
    // The rail runs from 2 pixels before the thumb's centre at one end to 2
    // past it at the other, 4 pixels thick.
    EXPECT_EQ(s->railRect(), QRect(QPoint(6, 6), QPoint(109, 9)));
    s->setValue(10); // thumb at the far end, rail start uncovered
    const QColor back = forms::toQColor(0xE0E0E0);
    const struct { int style; bool edge; } styles[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}};
    for (const auto &c : styles) {
        SCOPED_TRACE(c.style);
        s->setRailStyle(c.style);
        EXPECT_EQ(s->surface().pixelColor(6, 6) != back, c.edge);
    }
    // 99 without a picture draws no rail and keeps the edge sizing.
    s->setRailStyle(99);
    EXPECT_EQ(s->size(), QSize(116, 16));
    EXPECT_EQ(s->surface().pixelColor(6, 6), back);

    QImage rail(100, 20, QImage::Format_RGB32);
    rail.fill(Qt::red);
    s->setRailPicture(rail);
    EXPECT_EQ(s->size(), QSize(104, 20));
    EXPECT_DOUBLE_EQ(s->thumbRect().top(), 2); // centred across the thicker rail
    EXPECT_EQ(s->surface().pixelColor(2, 0), QColor(Qt::red));
}

TEST_F(SliderTest, StoredPropertiesRoundTrip)
{
    s->setBackColor(0xE0E0E0);
    s->setRailStyle(2);
    s->setMax(255);
    s->setMin(50);
    s->setValue(90);
    s->setShowValueTip(false);
    forms::PropertyBag bag;
    s->WriteProperties(bag);
    EXPECT_FALSE(bag.contains("Enabled")); // defaults are left out
    EXPECT_TRUE(bag.contains("SliderIcon"));

    qrxSlider copy(&host);
    logAll(&copy);
    copy.resize(116, 16);
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Orientation(), 0);
    EXPECT_EQ(copy.RailStyle(), 2);
    EXPECT_EQ(copy.Min(), 50);
    EXPECT_EQ(copy.Max(), 255);
    EXPECT_EQ(copy.Value(), 90);
    EXPECT_FALSE(copy.ShowValueTip());
    EXPECT_EQ(copy.SliderIcon().size(), QSize(16, 16));
    events.clear();
    copy.setValue(90);
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
