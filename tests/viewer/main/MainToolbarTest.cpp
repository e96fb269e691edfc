/*
 * Google Test cases for the viewer's toolbar and key handling. Most tests first load a 40x30
 * picture, because the commands refuse to run without one. A Trace listens to the commandRan
 * signals of both the toolbar and the menus and keeps one text entry per command in firing order,
 * so a test can compare the exact sequence a click or key produced. The other tests check the
 * slide interval's bounds, the best-fit toggle against its stored value, and the buttons' captions
 * and layout. The last test opens a JPEG at start through the real Form1.
 */
#include "viewer/main/KeyTable.h"
#include "viewer/main/MainMenus.h"
#include "viewer/main/MainToolbar.h"
#include "tests/viewer/main/ViewerMainFixture.h"
#include "controls/chameleonButton.h"
#include "controls/qrxPicViewer.h"

#include <QAction>
#include <QImage>
#include <QTimer>

namespace {

void showPicture(Form1 &f)
{
    // A plain picture is enough to pass the "no picture" gate the commands check.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
}

// Every command the toolbar routine and the menus ran, in order.
struct Trace {
    // Entries read "Tbmenu i" for toolbar commands and "group i" for menu commands, for example
    // "optView 0".
    QStringList ran;
    QObject context; // the connections end with the trace
    explicit Trace(Form1 &f)
    {
        // The lambdas capture this, and context is their receiver, so destroying the Trace cuts
        // both connections.
        QObject::connect(f.Toolbar, &MainToolbar::commandRan, &context,
                         [this](int i) { ran << QStringLiteral("Tbmenu %1").arg(i); });
        QObject::connect(f.Menus, &MainMenus::commandRan, &context,
                         [this](const QString &g, int i) { ran << QStringLiteral("%1 %2").arg(g).arg(i); });
    }
};

} // namespace

TEST_F(ViewerMainTest, SlideIntervalStepsWithinItsBounds)
{
    ProbeForm &f = start();
    showPicture(f);
    // The slide interval starts at 5000 ms.
    ASSERT_EQ(f.tim_nextpic->interval(), 5000);
    // Button 10 adds 1000 ms per press, so three presses give 5000 → 8000, and the timer stays
    // stopped.
    for (int i = 0; i < 3; ++i)
        f.Tbmenu_ButtonClick(10);
    EXPECT_EQ(f.tim_nextpic->interval(), 8000);
    EXPECT_FALSE(f.tim_nextpic->isActive());

    f.tim_nextpic->setInterval(1000);
    f.tim_nextpic->start();
    // At 1000 ms, button 11 leaves the interval unchanged, so 1000 is the floor.
    f.Tbmenu_ButtonClick(11);
    EXPECT_EQ(f.tim_nextpic->interval(), 1000);
    f.tim_nextpic->setInterval(64000);
    // 64000 + 1000 reaches 65000. A further press stays at 65000, the ceiling.
    f.Tbmenu_ButtonClick(10);
    EXPECT_EQ(f.tim_nextpic->interval(), 65000);
    EXPECT_TRUE(f.tim_nextpic->isActive()); // a running show keeps running
    f.Tbmenu_ButtonClick(10);
    EXPECT_EQ(f.tim_nextpic->interval(), 65000);
}

TEST_F(ViewerMainTest, WithoutAPictureOnlyTheOpenButtonRuns)
{
    ProbeForm &f = start();
    Trace t(f);
    // Without a picture, none of buttons 1 to 17 emits a command.
    for (int i = 1; i <= 17; ++i)
        f.Tbmenu_ButtonClick(i);
    EXPECT_TRUE(t.ran.isEmpty());
    f.Tbmenu_ButtonClick(0);
    EXPECT_EQ(t.ran, QStringList({"Tbmenu 0"}));
}

TEST_F(ViewerMainTest, BestFitButtonFollowsTheStoredChoice)
{
    struct Row { const char *stored; bool firstPress; };
    // The first press yields the stored choice ("1" turns best fit on), and the second press flips
    // it. The optView item 3 tick and the BestFit key follow the first press.
    for (const Row &r : {Row{"1", true}, Row{"0", false}}) {
        ProbeForm &f = start({{"BestFit", r.stored}});
        showPicture(f);
        f.Tbmenu_ButtonClick(15);
        EXPECT_EQ(f.PS1->BestFitMode(), r.firstPress) << r.stored;
        EXPECT_EQ(f.Menus->item(QStringLiteral("optView"), 3)->isChecked(), r.firstPress);
        EXPECT_EQ(key("BestFit"), r.firstPress ? "1" : "0");
        f.Tbmenu_ButtonClick(15);
        EXPECT_EQ(f.PS1->BestFitMode(), !r.firstPress);
        form.reset();
    }
}

TEST_F(ViewerMainTest, EachKeyRunsOneCommand)
{
    ProbeForm &f = start();
    showPicture(f);
    // key is the code passed to KeyDown, shift is its modifier value, and ran is the exact command
    // sequence expected.
    struct Row { int key; int shift; QStringList ran; };
    const Row rows[] = {
        {'W', 0, {"optView 0"}},
        {'X', 0, {"optView 1"}},
        {'D', 0, {"Tbmenu 5", "optView 5"}},
        {'A', 0, {"Tbmenu 6", "optView 6"}},
        {'A', 2, {"optColor 0"}},  // Sharpness only, no step back
        {'X', 2, {"optEdit 3"}},   // cut only, no zoom
        {'S', 2, {"optFile 2"}},   // save only, no full size
        {27, 0, {"Tbmenu 13"}},
        {'Q', 4, {}},              // Alt+Q is no row
    };
    for (const Row &r : rows) {
        // A fresh Trace per row means each row sees only the commands of its own key.
        Trace t(f);
        f.Keys->KeyDown(r.key, r.shift);
        EXPECT_EQ(t.ran, r.ran) << r.key << "/" << r.shift;
    }
    // These counters are checked once, after every row has run.
    EXPECT_EQ(f.next, 1);
    EXPECT_EQ(f.prev, 1);
}

TEST_F(ViewerMainTest, ToolbarButtonsAsTheWindowIsBuilt)
{
    ProbeForm &f = start();
    // There are 18 buttons, so indexes 0 to 17 are valid.
    ASSERT_EQ(f.Toolbar->Tbmenu.size(), 18);
    struct Row { int index; const char *caption; const char *tip; int type; };
    // Button 13 shows the browse panes state (a first start folds them: look 8).
    const Row rows[] = {{0, "", "Open (O)", 9}, {7, "Slide Show", "Slide Show", 9}, {12, "", "NetRefresh", 8},
                        {13, "Browser", "Browse Windows", 8}, {15, "", "Fit Image (D)", 9}};
    for (const Row &r : rows) {
        chameleonButton *b = f.Toolbar->Tbmenu[r.index];
        EXPECT_EQ(b->objectName(), QStringLiteral("Tbmenu_%1").arg(r.index));
        EXPECT_EQ(b->Caption(), QString::fromLatin1(r.caption)) << r.index;
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(r.tip)) << r.index;
        EXPECT_EQ(b->ButtonType(), r.type) << r.index;
    }
    // Every button sits inside the window's cool bar, in one row.
    for (chameleonButton *b : f.Toolbar->Tbmenu)
        EXPECT_EQ(b->y(), f.Toolbar->Tbmenu[0]->y());
    Trace t(f);
    // Emitting the button's Click signal directly goes through the same handler a press would, and
    // is traced as "Tbmenu 0".
    emit f.Toolbar->Tbmenu[0]->Click();
    EXPECT_EQ(t.ran, QStringList({"Tbmenu 0"}));
}

TEST_F(ViewerMainTest, AJpegOpenedAtStartSwitchesTheCommandsOn)
{
    const QString pic = folder.root() + QStringLiteral("/start.jpg");
    QImage img(50, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic, "JPEG"));
    // The picture's path is stored under "atob", which is where startup looks for a file to open.
    EXPECT_TRUE(config::WriteConfigValue(pic, QStringLiteral("atob")));
    Form1 f; // the real opening road, not the probe's
    // Show must succeed before SetLoad opens the stored picture.
    ASSERT_TRUE(f.Show());
    f.SetLoad();
    ASSERT_GT(f.PS1->PictureWidth(), 0);
    // After loading, the slide-show button and optFile item 8 are enabled.
    EXPECT_TRUE(f.Toolbar->Tbmenu[7]->isEnabled());
    EXPECT_TRUE(f.Menus->item(QStringLiteral("optFile"), 8)->isEnabled());
}
