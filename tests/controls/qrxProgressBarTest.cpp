/*
 * Tests qrxProgressBar by reading its drawn surface, its caption text and the signals it emits.
 * The fixture builds a 300 x 20 bar with range 0..200 inside a shown host widget, using a blue
 * empty-bar picture and a green full-bar picture. Fill positions can then be found from pixel
 * colours. Each signal appends its name to events, so tests can compare the order of emission. The
 * C locale is set for the test and restored afterwards.
 */
#include "tests/controls/PaneFixture.h"
#include "controls/ControlArt.h"
#include "platform/forms/Error.h"
#include "platform/forms/PropertyBag.h"
#include "controls/qrxProgressBar.h"

#include <QLocale>

namespace {

// Fills an RGB32 image with one colour, so the fixture's blue and green pictures let a test tell
// filled columns from empty ones.
QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A 300 x 20 bar 0..200: blue empty bar, green full bar.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The C locale fixes the decimal point for the caption cases; TearDown restores the system
        // locale, also after CaptionFormats switches to German.
        QLocale::setDefault(QLocale::c());
        bar = new qrxProgressBar(&host);
        bar->setBarPictureBack(solid(300, 20, Qt::blue));
        bar->setBarPicture(solid(300, 20, Qt::green));
        // With range 0..200 on a 300-pixel bar, each unit covers 1.5 pixels.
        bar->setMax(200);
        host.resize(400, 100);
        host.show();
        QObject::connect(bar, &qrxProgressBar::ValueChanged, [this] { events << "ValueChanged"; });
        QObject::connect(bar, &qrxProgressBar::ArrivedFirst, [this] { events << "ArrivedFirst"; });
        QObject::connect(bar, &qrxProgressBar::ArrivedLast, [this] { events << "ArrivedLast"; });
        QObject::connect(bar, &qrxProgressBar::Click, [this] { events << "Click"; });
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton b)
    {
        // Press and move report the button as held, while a release reports none held, which is
        // what ends a left drag.
        sendMouse(bar, type, p, b, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b));
    }
    // The first column of row 0 that shows the empty bar, or the width.
    int fillEnd() const
    {
        const QImage &img = bar->surface();
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, 0) == QColor(Qt::blue))
                return x;
        return img.width();
    }

    QWidget host;
    qrxProgressBar *bar = nullptr;
    QStringList events;
};

TEST_F(ProgressTest, FillsUpToTheValueOverTheEmptyBar)
{
    EXPECT_EQ(bar->size(), QSize(300, 20)); // the background's size
    bar->setValue(50);
    // 50 of 200 over 300 pixels is 50 * 300 / 200 = 75 green columns, 0 to 74.
    EXPECT_EQ(fillEnd(), 75);
    EXPECT_EQ(bar->surface().pixelColor(74, 19), QColor(Qt::green));
    EXPECT_EQ(bar->surface().pixelColor(75, 19), QColor(Qt::blue));

    bar->setOrientation(1); // from the bottom: rows 15 to 19
    // Refresh redraws the surface so the new orientation shows in the pixels read next; 50 / 200
    // of 20 rows is 5 rows.
    bar->Refresh();
    EXPECT_EQ(bar->surface().pixelColor(150, 14), QColor(Qt::blue));
    EXPECT_EQ(bar->surface().pixelColor(150, 15), QColor(Qt::green));
}

TEST_F(ProgressTest, CaptionFormats)
{
    // Formats 2 to 4 divide Value by Max - Min, so 100 / (150 - 50) gives 100%. Formats 5 to 7
    // subtract Min first, so 50 / 100 gives 50%. Format 1 shows the raw value, and 0 and 8 give an
    // empty caption.
    const struct { int min, max, value, format; const char *caption; } cases[] = {
        {0, 200, 50, 1, "50"},      {0, 200, 50, 2, "25%"},   {0, 200, 50, 3, "25.0%"},
        {0, 200, 50, 4, "25.00%"},  {0, 200, 50, 0, ""},      {0, 200, 50, 8, ""},
        {50, 150, 100, 2, "100%"},  {50, 150, 100, 5, "50%"}, {50, 150, 100, 7, "50.00%"},
        {0, 3, 1, 6, "33.3%"},      {0, 1000, 1000, 1, "1000"}, {0, 100000, 100000, 2, "100%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        // Min first drops to -1000 so that the new Max may lie below the previous case's Min
        // without raising the range error; Min and Value then follow inside the new range.
        bar->setMin(-1000);
        bar->setMax(c.max);
        bar->setMin(c.min);
        bar->setValue(c.value);
        bar->setCaptionFormat(c.format);
        EXPECT_EQ(bar->captionText(), QString::fromLatin1(c.caption));
    }
    bar->setCaptionCustom("busy");
    bar->setCaptionFormat(99);
    EXPECT_EQ(bar->captionText(), "busy");
    // Under German the decimal separator is a comma: 1 in 0..3 at format 6 gives 33,3%.
    QLocale::setDefault(QLocale(QLocale::German));
    bar->setValue(1);
    bar->setMax(3);
    bar->setCaptionFormat(6);
    EXPECT_EQ(bar->captionText(), "33,3%");
}

TEST_F(ProgressTest, ValueEventsAndRangeErrors)
{
    // Reaching Max raises ValueChanged before ArrivedLast; assigning the same value again raises
    // nothing.
    bar->setValue(200);
    EXPECT_EQ(events, (QStringList{"ValueChanged", "ArrivedLast"}));
    events.clear();
    bar->setValue(200);
    EXPECT_TRUE(events.isEmpty());
    // Raising Min moves the value to the new Min, here 200 down to 20, which is then the first
    // value.
    bar->setMin(20);
    EXPECT_EQ(events, (QStringList{"ValueChanged", "ArrivedFirst"}));
    // A value above Max, a Min equal to Max and a Max equal to Min each throw forms::Error 380;
    // the checks after the loop show Min, Max and Value unchanged.
    for (auto fn : std::initializer_list<std::function<void()>>{
             [&] { bar->setValue(201); }, [&] { bar->setMin(200); }, [&] { bar->setMax(20); }}) {
        try {
            fn();
            ADD_FAILURE() << "no error";
        } catch (const forms::Error &e) {
            EXPECT_EQ(e.number(), 380);
        }
    }
    EXPECT_EQ(bar->Min(), 20);
    EXPECT_EQ(bar->Max(), 200);
    EXPECT_EQ(bar->Value(), 20);
}

TEST_F(ProgressTest, LeftDragsAndRightStepsTowardThePointer)
{
    // A left press at x 150 gives 150 * 200 / 300 = 100; moves past either end are held at 200 and
    // 0.
    mouse(QEvent::MouseButtonPress, {150, 10}, Qt::LeftButton);
    EXPECT_EQ(bar->Value(), 100);
    mouse(QEvent::MouseMove, {900, 10}, Qt::LeftButton);
    EXPECT_EQ(bar->Value(), 200);
    mouse(QEvent::MouseMove, {-50, 10}, Qt::LeftButton);
    EXPECT_EQ(bar->Value(), 0);
    mouse(QEvent::MouseButtonRelease, {-50, 10}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {150, 10}, Qt::NoButton); // no longer dragging
    EXPECT_EQ(bar->Value(), 0);

    bar->setValue(10);
    // Right presses at x 6 (value 4) step down one each and stop there.
    const int expected[] = {9, 8, 7, 6, 5, 4, 4};
    for (int v : expected) {
        mouse(QEvent::MouseButtonPress, {6, 10}, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, {6, 10}, Qt::RightButton);
        EXPECT_EQ(bar->Value(), v);
    }
}

// A stored empty range fills nothing and takes pointer positions as Min.
TEST_F(ProgressTest, EmptyStoredRangeNeverDividesByZero)
{
    forms::PropertyBag bag;
    bag.WriteProperty("Min", 7);
    bag.WriteProperty("Max", 7);
    bag.WriteProperty("Value", 7);
    bag.WriteProperty("CaptionFormat", 5);
    bag.WriteProperty("BarPicture", solid(300, 20, Qt::green));
    bag.WriteProperty("BarPictureBack", solid(300, 20, Qt::blue));
    // The stored pictures are applied as well, so the first column of row 0 is already blue.
    bar->ReadProperties(bag);
    EXPECT_EQ(fillEnd(), 0);
    EXPECT_EQ(bar->captionText(), "");
    mouse(QEvent::MouseButtonPress, {150, 10}, Qt::LeftButton);
    EXPECT_EQ(bar->Value(), 7);
}

TEST_F(ProgressTest, BuiltInBarAndStoredPropertiesAfterLoad)
{
    // Without pictures a bar takes 180 x 19 and draws ControlArt::progressBack as its empty bar.
    qrxProgressBar plain(&host);
    EXPECT_EQ(plain.size(), QSize(180, 19));
    EXPECT_EQ(plain.surface().pixelColor(90, 10), ControlArt::progressBack().pixelColor(90, 10));

    forms::PropertyBag bag;
    bar->setValue(30);
    bar->setCaptionFormat(1);
    // Min is still 0 here and is left out of the bag; Value, CaptionFormat and the pictures are
    // written, which gives the copy its 300 x 20 size.
    bar->WriteProperties(bag);
    EXPECT_FALSE(bag.contains("Min"));
    qrxProgressBar copy(&host);
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.size(), QSize(300, 20));
    EXPECT_EQ(copy.Value(), 30);
    EXPECT_EQ(copy.captionText(), "30");
    // Loading leaves the last notified value at Min, so 30 is news.
    int changed = 0;
    QObject::connect(&copy, &qrxProgressBar::ValueChanged, [&] { ++changed; });
    copy.setValue(30);
    EXPECT_EQ(changed, 1);
}

} // namespace
