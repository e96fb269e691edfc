#include "viewer/main/CommandStates.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/main/Startup.h"
#include "viewer/main/MainMenus.h"
#include "viewer/main/KeyTable.h"
#include "viewer/main/MainToolbar.h"
#include "viewer/main/SlideShowPlayer.h"
#include "tests/viewer/main/ViewerMainFixture.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Numbers.h"
#include "controls/qrxPicViewer.h"
#include "controls/qrxSlider.h"
#include "platform/forms/Events.h"
#include "tests/platform/codecs/CodecFixtures.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

void showPicture(Form1 &f, int w = 1200, int h = 900)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
}

QScrollBar *bar(Form1 &f, const char *name) { return f.PS1->findChild<QScrollBar *>(QLatin1String(name)); }

// The pane's positions as (horizontal, vertical).
QPoint positions(Form1 &f) { return {bar(f, "hSB")->value(), bar(f, "vSB")->value()}; }

chameleonButton *slideButton(Form1 &f, int i) { return f.Slides->Toolbar_Slide.value(i); }

} // namespace

// One tick of each mode from a known place, with a step of 10 pixels.
TEST_F(ViewerMainTest, EachAutoPanModeMovesThePaneOneStepPerTick)
{
    ProbeForm &f = start();
    showPicture(f);
    f.Slides->SlideShowTimer->setValue(10);
    const int mh = bar(f, "hSB")->maximum(), mv = bar(f, "vSB")->maximum();
    ASSERT_GT(mh, 40);
    ASSERT_GT(mv, 40);
    const int ch = forms::roundEven(mh / 2.0), cv = forms::roundEven(mv / 2.0);
    struct Case {
        int mode;
        int from;       // Go anchor before the tick
        QPoint after;   // positions after one tick
        int modeAfter;
    } cases[] = {
        {0, 4, {ch, cv - 10}, 0},
        {1, 4, {ch, cv + 10}, 1},
        {2, 4, {ch - 10, cv}, 2},
        {3, 4, {ch + 10, cv}, 3},
        {0, 0, {ch, 0}, 0},             // at the edge a one-way mode stays
        {4, 2, {mh, cv}, 4},            // looping left past 0 comes round at the far end
        {5, 3, {0, cv}, 5},
        {6, 0, {ch, mv}, 6},
        {7, 1, {ch, 0}, 7},
        {10, 4, {ch, cv - 10}, 10},     // repeating modes keep their mode inside the picture
        {10, 0, {ch, 0}, 12},           // and turn at the edge
        {12, 1, {ch, mv}, 10},
        {11, 3, {mh, cv}, 13},
        {13, 2, {0, cv}, 11},
        {15, 7, {0, mv}, 16},
        {16, 8, {mh, mv}, 17},
        {17, 6, {mh, 0}, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        f.Toolbar_Slide_Click(9);
        f.PS1->Go(c.from);
        if (slideButton(f, c.mode)) {
            f.Toolbar_Slide_Click(c.mode);
            EXPECT_TRUE(slideButton(f, 9)->Enabled());
        } else {
            f.Slides->AutoPanMode = static_cast<int16_t>(c.mode);
            f.Timer1_Timer();
        }
        EXPECT_EQ(positions(f), c.after);
        EXPECT_EQ(f.Slides->AutoPanMode, c.modeAfter);
        EXPECT_TRUE(f.Timer1->isActive());
    }
    f.Toolbar_Slide_Click(9);
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.Slides->AutoPanMode, 9);
    EXPECT_FALSE(slideButton(f, 9)->Enabled());
    EXPECT_TRUE(f.AutoPanStop);
}

// Mode 10 climbs to the top, turns into 12, runs down to the bottom edge and
// turns back into 10 there, one step per tick of the timer.
TEST_F(ViewerMainTest, RepeatingModeTurnsAtTheBottomEdge)
{
    ProbeForm &f = start();
    showPicture(f, 600, 700);
    f.Slides->SlideShowTimer->setValue(100);
    EXPECT_EQ(f.Timer1->interval(), 100);
    const int mv = bar(f, "vSB")->maximum();
    ASSERT_GT(mv, 200);
    f.PS1->Go(4);
    const int start = bar(f, "vSB")->value();

    f.Toolbar_Slide_Click(10); // the click runs the first tick and returns
    EXPECT_EQ(bar(f, "vSB")->value(), start - 100);
    QStringList seen;
    int ticks = 0;
    QObject context;
    QObject::connect(f.Timer1, &QTimer::timeout, &context, [&] {
        ++ticks;
        seen << QStringLiteral("%1@%2").arg(f.Slides->AutoPanMode).arg(bar(f, "vSB")->value());
    });
    QElapsedTimer clock;
    clock.start();
    while (f.Slides->AutoPanMode != 10 || bar(f, "vSB")->value() != mv) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_LT(clock.elapsed(), 60000) << seen.join(' ').toStdString();
    }
    // Up to 0 in 100-pixel steps, turned at the top, down to the maximum.
    EXPECT_EQ(f.Slides->AutoPanMode, 10);
    EXPECT_TRUE(seen.contains(QStringLiteral("12@0"))) << seen.join(' ').toStdString();
    EXPECT_EQ(ticks, (start - 100 + 99) / 100 + (mv + 99) / 100) << seen.join(' ').toStdString();
    f.StopSlideAll();
    EXPECT_FALSE(f.Timer1->isActive());
}

TEST_F(ViewerMainTest, ModeFourteenCirclesFromTheBottomLeft)
{
    ProbeForm &f = start();
    showPicture(f);
    f.Slides->SlideShowTimer->setValue(100);
    f.PS1->Go(4);
    f.Toolbar_Slide_Click(14); // starts at the bottom left: already at the left edge
    EXPECT_EQ(f.Slides->AutoPanMode, 15);
    EXPECT_EQ(positions(f), QPoint(0, bar(f, "vSB")->maximum()));
    QList<int> modes;
    for (int i = 0; i < 60 && modes.size() < 4; ++i) {
        const int before = f.Slides->AutoPanMode;
        f.Timer1_Timer();
        if (f.Slides->AutoPanMode != before)
            modes << f.Slides->AutoPanMode;
    }
    EXPECT_EQ(modes, QList<int>({16, 17, 14, 15}));
    f.Toolbar_Slide_Click(9);
}

TEST_F(ViewerMainTest, AutoPanWithoutAPictureOrWithoutAModeStops)
{
    ProbeForm &f = start();
    f.Toolbar_Slide_Click(2);
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.Slides->AutoPanMode, 9);

    showPicture(f);
    for (int mode : {8, 9, 18, -1}) {
        f.Toolbar_Slide_Click(1);
        int16_t m = static_cast<int16_t>(mode);
        f.SlideShow(m);
        EXPECT_EQ(m, 9) << mode;
        EXPECT_FALSE(f.Timer1->isActive()) << mode;
    }
}

TEST_F(ViewerMainTest, SlidePanelCarriesTheAutoPanButtonsAndTheSpeedSlider)
{
    ProbeForm &f = start();
    EXPECT_EQ(f.Slides->Toolbar_Slide.size(), 15);
    int buttons = 0;
    for (chameleonButton *b : f.Slides->Toolbar_Slide)
        buttons += b != nullptr;
    EXPECT_EQ(buttons, 14);
    EXPECT_EQ(slideButton(f, 8), nullptr);
    EXPECT_EQ(slideButton(f, 0)->toolTip(), QStringLiteral("From bottom to top"));
    EXPECT_EQ(slideButton(f, 14)->toolTip(), QStringLiteral("Repeating(from bottom to top)"));
    EXPECT_FALSE(slideButton(f, 9)->Enabled());
    EXPECT_EQ(f.Slides->SlideShowTimer->Min(), 1);
    EXPECT_EQ(f.Slides->SlideShowTimer->Max(), 100);
    EXPECT_EQ(f.Slides->SlideShowTimer->Value(), 1);

    // "Slide show filters" shows and hides the panel and ticks both items.
    QWidget *box = f.SlideShowBox.widget();
    ASSERT_FALSE(box->isVisible());
    f.Menus->item(QStringLiteral("optTools"), 1)->setEnabled(true);
    f.Menus->item(QStringLiteral("optTools"), 1)->trigger();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(f.optTools[1]->isChecked());
    EXPECT_TRUE(f.Cmdslide[1]->isChecked());
    EXPECT_EQ(box->pos(), f.PS1->pos() + QPoint(2, 2));
    f.Menus->item(QStringLiteral("Cmdslide"), 1)->trigger();
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(f.optTools[1]->isChecked());
    EXPECT_FALSE(f.Cmdslide[1]->isChecked());
}

// Off before anything is open, on after; the Image menu's row names no item
// and the rows after it are still switched.
TEST_F(ViewerMainTest, CommandStatesFollowAnOpenFile)
{
    ProbeForm &f = start();
    struct Item {
        const char *group;
        int index;
    } items[] = {{"CmdRight", 0},  {"CmdRight", 1}, {"CmdRight", 12}, {"CmdRight", 15}, {"optEdit", 0},
                 {"optEdit", 5},   {"optEdit", 4},  {"optEdit", 8},   {"optFile", 8},   {"optTools", 0},
                 {"optTools", 1},  {"OptFav", 0}};
    auto expectAll = [&](bool on) {
        for (const Item &i : items)
            EXPECT_EQ(f.Menus->item(QLatin1String(i.group), i.index)->isEnabled(), on) << i.group << i.index;
        for (int b : {5, 6, 7, 8, 10, 11})
            EXPECT_EQ(f.Toolbar->Tbmenu[b]->Enabled(), on) << "Tbmenu " << b;
    };
    expectAll(false);
    EXPECT_TRUE(f.Toolbar->Tbmenu[0]->Enabled()); // open stays on
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString file = folder.root() + QStringLiteral("/one.png");
    ASSERT_TRUE(img.save(file));
    f.fileOpen(0, file);
    ASSERT_EQ(f.PS1->PictureWidth(), 8);
    expectAll(true);
    f.UpdateCommandStates(false);
    expectAll(false);
}

namespace {

// A real main window over a folder of three pictures 10, 20 and 30 pixels
// wide, the first one open.
class SlideShowRunTest : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    std::unique_ptr<Form1> form;
    QString dir;

    void SetUp() override
    {
        EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
        dir = folder.root() + QStringLiteral("/three");
        QDir().mkpath(dir);
        for (int w : {10, 20, 30}) {
            QImage img(w, 10, QImage::Format_RGB32);
            img.fill(Qt::red);
            ASSERT_TRUE(img.save(QStringLiteral("%1/p%2.png").arg(dir).arg(w)));
        }
        form = std::make_unique<Form1>();
        ASSERT_TRUE(form->Show());
        form->SetLoad();
        form->setFile1Path(dir);
        form->Xiala->setEditText(dir + QStringLiteral("/p10.png"));
        form->OpenAddressPath();
        ASSERT_EQ(shown(), 10);
    }
    void TearDown() override { form.reset(); }
    int shown() const { return form->PS1->PictureWidth(); }
    // One tick of the slide timer: the picture then shown.
    int tick()
    {
        form->Slides->tim_nextpic_Timer();
        return shown();
    }
};

} // namespace

// The first tick shows the picture the start chose; the show wraps after the
// last file and a file gone from the list re-opens the address.
TEST_F(SlideShowRunTest, ShowStepsThroughTheFolderEveryTick)
{
    Form1 &f = *form;
    for (int i = 0; i < 4; ++i)
        f.Tbmenu_ButtonClick(11);
    EXPECT_EQ(f.tim_nextpic->interval(), 1000);
    f.Cmdslide_Click(0);
    EXPECT_TRUE(f.Slides->SlideShowOn);
    EXPECT_TRUE(f.tim_nextpic->isActive());
    EXPECT_TRUE(f.optView[9]->isEnabled()); // "Faster"
    EXPECT_EQ(shown(), 10);
    EXPECT_EQ(f.Xiala->currentText(), dir + QStringLiteral("/p10.png"));

    QList<int> seen;
    for (int i = 0; i < 7; ++i)
        seen << tick();
    EXPECT_EQ(seen, QList<int>({10, 20, 30, 10, 20, 30, 10}));
    // The slide shown is named; the next one is chosen for the next tick.
    EXPECT_EQ(CurrentFilePath, dir + QStringLiteral("/p10.png"));
    EXPECT_EQ(f.Xiala->currentText(), dir + QStringLiteral("/p10.png"));
    EXPECT_EQ(f.Slides->nextSlide(), dir + QStringLiteral("/p20.png"));

    // The real timer steps too.
    QElapsedTimer clock;
    clock.start();
    while (shown() != 20 && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(shown(), 20);
    EXPECT_GE(clock.elapsed(), 500);

    f.Cmdslide_Click(0);
    EXPECT_FALSE(f.Slides->SlideShowOn);
    EXPECT_FALSE(f.tim_nextpic->isActive());
    EXPECT_FALSE(f.optView[9]->isEnabled());
    EXPECT_EQ(f.Slides->SlideIndex, 0);
}

TEST_F(SlideShowRunTest, MinimizedWindowShowsNoNextSlide)
{
    Form1 &f = *form;
    f.start_slideshow(false);
    EXPECT_EQ(tick(), 10);
    f.showMinimized();
    ASSERT_TRUE(f.isMinimized());
    EXPECT_EQ(tick(), 10);
    EXPECT_EQ(tick(), 10);
    EXPECT_EQ(f.Slides->SlideIndex, 1);
    f.showNormal();
    EXPECT_EQ(tick(), 20);
    EXPECT_EQ(tick(), 30);
}

// At the end of a folder that lost files the show keeps the address until the
// position wraps.
TEST_F(SlideShowRunTest, PositionPastTheListReopensTheAddress)
{
    Form1 &f = *form;
    f.start_slideshow(false);
    f.Slides->SlideIndex = 5;
    f.display_pic(false);
    EXPECT_EQ(shown(), 10);
    EXPECT_EQ(f.Xiala->currentText(), dir + QStringLiteral("/p10.png"));
    f.SlideNext();
    EXPECT_EQ(f.Slides->SlideIndex, 0);
    f.SlidePrevp();
    EXPECT_EQ(f.Slides->SlideIndex, 2);
}

// Stepping and the editing commands end both shows.
TEST_F(SlideShowRunTest, StopSlideAllEndsTheShowAndAutoPan)
{
    Form1 &f = *form;
    QImage big(2000, 2000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(big)));
    f.Cmdslide_Click(0);
    f.Toolbar_Slide_Click(1);
    ASSERT_TRUE(f.Timer1->isActive());
    ASSERT_TRUE(f.tim_nextpic->isActive());
    f.StopSlideAll();
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_FALSE(f.tim_nextpic->isActive());
    EXPECT_FALSE(f.Slides->SlideShowOn);
    EXPECT_EQ(f.Slides->AutoPanMode, 9);

    f.start_slideshow(false);
    f.nextpic();
    EXPECT_FALSE(f.tim_nextpic->isActive());
}

TEST_F(SlideShowRunTest, SlideButtonShowsWhetherAShowRuns)
{
    Form1 &f = *form;
    // The icons the build draws into the program folder.
    for (const char *name : {"SlideShow.ico", "SlideShow-Stop.ico"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_BIN_DIR "/") + QLatin1String(name), folder.file(QLatin1String(name))));
    chameleonButton *b = f.Toolbar->Tbmenu[7];
    const QImage design = b->PictureNormal().toImage();
    f.start_slideshow(false);
    const QImage running = b->PictureNormal().toImage();
    f.stop_slideshow();
    const QImage stopped = b->PictureNormal().toImage();
    EXPECT_NE(running, design);
    EXPECT_NE(stopped, running);
    EXPECT_EQ(running, QImage(folder.file(QStringLiteral("SlideShow.ico"))).convertToFormat(running.format()));
}

// Wherever a show stops, Tools' first item and the slide menu's offer a start
// and the slide button shows its play mark; choosing the item then starts
// a show, whose items offer a stop.
TEST_F(SlideShowRunTest, EveryStopLeavesTheItemsOfferingAStart)
{
    Form1 &f = *form;
    for (const char *name : {"SlideShow.ico", "SlideShow-Stop.ico"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_BIN_DIR "/") + QLatin1String(name), folder.file(QLatin1String(name))));
    const auto picture = [](const QImage &img) { return img.convertToFormat(QImage::Format_RGB32); };
    const QImage running = picture(QImage(folder.file(QStringLiteral("SlideShow.ico"))));
    const QImage stopped = picture(QImage(folder.file(QStringLiteral("SlideShow-Stop.ico"))));
    ASSERT_NE(running, stopped);
    f.tim_nextpic->setInterval(3600 * 1000); // no slide comes between the steps
    QAction *tools = f.optTools[0], *slideMenu = f.Cmdslide[0];
    // With no show running, a stop leaves the items in the design's words.
    dialogHost()->StopSlideAll();
    EXPECT_EQ(tools->text().toStdString(), "Start slide show...");
    const auto offers = [&](const char *caption, const QImage &mark) {
        EXPECT_EQ(tools->text().toStdString(), caption);
        EXPECT_EQ(slideMenu->text().toStdString(), caption);
        EXPECT_EQ(picture(f.Toolbar->Tbmenu[7]->PictureNormal().toImage()), mark);
    };
    const struct {
        const char *what;
        std::function<void()> stop;
    } stops[] = {
        {"Tools' item", [&] { tools->trigger(); }},
        {"the slide menu's item", [&] { slideMenu->trigger(); }},
        {"d", [&] { f.Keys->KeyDown(Qt::Key_D, 0); }},
        {"a", [&] { f.Keys->KeyDown(Qt::Key_A, 0); }},
        {"an edit's StopSlideAll", [&] { dialogHost()->StopSlideAll(); }},
        {"a hand-over", [&] { EXPECT_FALSE(f.LinkExecute(dir + QStringLiteral("/p20.png"))); }},
    };
    for (const auto &s : stops) {
        SCOPED_TRACE(s.what);
        tools->trigger();
        ASSERT_TRUE(f.tim_nextpic->isActive()) << "the item did not start a show";
        offers("Stop slide show", running);
        s.stop();
        EXPECT_FALSE(f.tim_nextpic->isActive());
        offers("Start slide show", stopped);
    }
}

// Every road that opens a file switches the commands on, the address box too.
TEST_F(SlideShowRunTest, OpeningFromTheAddressBoxSwitchesTheCommandsOn)
{
    EXPECT_TRUE(form->Toolbar->Tbmenu[5]->Enabled());
    EXPECT_TRUE(form->Toolbar->Tbmenu[7]->Enabled());
    EXPECT_TRUE(form->Menus->item(QStringLiteral("CmdRight"), 0)->isEnabled());
    EXPECT_TRUE(form->Menus->item(QStringLiteral("optTools"), 0)->isEnabled());
}

// The dialogs stop both shows through the window they belong to.
TEST_F(SlideShowRunTest, DialogsReachStopSlideAll)
{
    form->Cmdslide_Click(0);
    ASSERT_TRUE(form->tim_nextpic->isActive());
    ASSERT_EQ(dialogHost(), form.get());
    dialogHost()->StopSlideAll();
    EXPECT_FALSE(form->tim_nextpic->isActive());
    EXPECT_FALSE(form->Slides->SlideShowOn);
}

// What arrives while a nested loop runs (a box, a picture loading) waits for
// it: a tick steps once it has returned; a hand-over is answered at once as
// its run would answer, and of several only the last is carried out. It ends
// the show, and its picture stays shown.
TEST_F(SlideShowRunTest, TicksAndHandOversInsideANestedLoopComeAfterIt)
{
    Form1 &f = *form;
    f.tim_nextpic->setInterval(3600 * 1000); // the test ticks
    f.Cmdslide_Click(0);
    const QString p30 = dir + QStringLiteral("/p30.png");
    {
        forms::NestedLoop box;
        f.Slides->tim_nextpic_Timer();
        EXPECT_FALSE(f.LinkExecuteWhenOutermost(dir + QStringLiteral("/p20.png")));
        EXPECT_TRUE(f.LinkExecuteWhenOutermost(QString()));
        EXPECT_TRUE(f.LinkExecuteWhenOutermost(folder.root() + QStringLiteral("/gone/p.png")));
        EXPECT_FALSE(f.LinkExecuteWhenOutermost(p30));
        QApplication::processEvents();
        EXPECT_EQ(shown(), 10);
        EXPECT_TRUE(f.tim_nextpic->isActive());
    }
    EXPECT_TRUE(testsupport::waitFor([&] { return shown() == 30; }));
    EXPECT_EQ(f.Xiala->currentText(), p30);
    EXPECT_EQ(f.StateBar[1]->text(), p30);
    EXPECT_FALSE(f.tim_nextpic->isActive());
    EXPECT_FALSE(f.Slides->SlideShowOn);
    EXPECT_EQ(tick(), 30);
}

// A slide that takes a while to load: the ticks meanwhile are no steps, and
// the next slide comes a whole interval after it has loaded. The address box
// names the slide shown while the next one loads.
TEST_F(SlideShowRunTest, TheNextSlideComesAnIntervalAfterASlowOneHasLoaded)
{
    Form1 &f = *form;
    const QString slow = dir + QStringLiteral("/p15.emf");
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::oneColourSlowEmf(0x00FF00FF)));
    f.setFile1Path(Form1::emptyTempFolder());
    f.setFile1Path(dir);
    f.tim_nextpic->setInterval(1000);
    // What the address box names beside the width of the picture shown,
    // also while a slide loads.
    QStringList named;
    QTimer watch;
    watch.setInterval(20);
    const auto look = [&] {
        const QString now = QStringLiteral("%1 %2").arg(QFileInfo(f.Xiala->currentText()).fileName()).arg(shown());
        if (named.isEmpty() || named.last() != now)
            named << now;
    };
    QObject::connect(&watch, &QTimer::timeout, look);
    watch.start();
    f.Cmdslide_Click(0);
    QElapsedTimer sinceSlow;
    ASSERT_TRUE(testsupport::waitFor([&] { return shown() == 4000; }, 60000));
    sinceSlow.start();
    ASSERT_TRUE(testsupport::waitFor([&] { return shown() != 4000; }, 60000));
    EXPECT_GE(sinceSlow.elapsed(), 500) << "the next slide came before an interval had passed";
    EXPECT_EQ(shown(), 20) << "a slide was skipped";
    f.Cmdslide_Click(0);
    look();
    // A busy machine may let one more slide come before the show stops.
    EXPECT_EQ(named.mid(0, 3).join(", ").toStdString(), "p10.png 10, p15.emf 4000, p20.png 20");
}
