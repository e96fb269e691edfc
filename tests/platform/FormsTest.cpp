#include "tests/support/TestSupport.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace forms;

TEST(Forms, ErrorCarriesNumberSourceDescription)
{
    try {
        raiseInvalidProperty("qrxSlider");
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 380);
        EXPECT_EQ(e.source(), "qrxSlider");
        EXPECT_EQ(e.description(), "Invalid property value");
    }
    EXPECT_THROW(raiseBadIndex("x"), Error);
}

TEST(Forms, TwipsAt96Dpi)
{
    EXPECT_EQ(twipsPerPixelX(), 1440 / 96);
    EXPECT_EQ(pixelsToTwipsX(10), 150);
    EXPECT_EQ(twipsToPixelsX(157), 10);
    EXPECT_EQ(twipsToPixelsY(22.5 * 15), 22);
}

TEST(Forms, PropertyBagSkipsDefaultsAndMarksChanges)
{
    PropertyBag bag;
    bag.WriteProperty("Max", 10, 10);
    EXPECT_FALSE(bag.contains("Max"));
    EXPECT_EQ(bag.ReadProperty("Max", 10).toInt(), 10);
    bag.WriteProperty("Max", 20, 10);
    EXPECT_EQ(bag.ReadProperty("Max", 10).toInt(), 20);
    EXPECT_FALSE(bag.anyChanged());
    bag.PropertyChanged("Max");
    EXPECT_TRUE(bag.isChanged("Max"));
}

TEST(Forms, SystemColours)
{
    EXPECT_FALSE(isSystemColor(0xFFFFFF));
    EXPECT_EQ(translateColor(0x123456), 0x123456u);
    EXPECT_TRUE(isSystemColor(vbButtonFace));
    const QColor c = toQColor(RGB(1, 2, 3));
    EXPECT_EQ(c, QColor(1, 2, 3));
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x030201u);
    EXPECT_EQ(translateColor(vbButtonFace), fromQColor(QApplication::palette().color(QPalette::Button)));
}

TEST(Forms, ReentryGuard)
{
    bool busy = false;
    {
        ReentryGuard outer(busy);
        EXPECT_FALSE(outer.alreadyRunning());
        ReentryGuard inner(busy);
        EXPECT_TRUE(inner.alreadyRunning());
    }
    EXPECT_FALSE(busy);
    EXPECT_EQ(timerInterval(1), 16);
    EXPECT_EQ(timerInterval(5000), 5000);
}

TEST(Forms, ScriptedResponderAnswersMessageBoxes)
{
    testsupport::ScopedResponder r;
    r->msgBoxAnswers.push_back(vbNo);
    EXPECT_EQ(MsgBox("Replace?", vbYesNo), vbNo);
    EXPECT_EQ(MsgBox("Again?", vbYesNo), vbYes);
    EXPECT_EQ(r->prompts, QStringList({"Replace?", "Again?"}));
}
