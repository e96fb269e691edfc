// The slide show's commands say what they do next: after a show stopped by
// a step, Tools' first item offers a start and starts one.
#include "tests/journeys/Journey.h"
#include "controls/qrxPicViewer.h"

#include <functional>
#include <optional>
#include <utility>

class SlideShowJourney : public Journey {
protected:
    QString pics;
    QPoint pane;
    QRect slideButton;
    const std::vector<std::pair<QString, QColor>> slides = {
        {"a-red.png", Qt::red}, {"b-green.png", Qt::green}, {"c-blue.png", Qt::blue}};

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        pics = folder->root() + "/pics";
        for (const auto &[name, colour] : slides)
            colourPicture(pics + "/" + name, colour);
        writeKeys({{"ass", "1"}, {"atob", pics + "/" + slides[0].first}});
        ASSERT_TRUE(startViewer());
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
        // Off the middle: the menus that drop down from the menu bar lie
        // nowhere near, so no item of theirs is lit by the pointer.
        pane = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; }, {0.85, 0.6});
        slideButton = screenRect([](Form1 &f) { return f.findChild<QWidget *>("Tbmenu_7"); });
    }
    // The slide the pane shows, by its colour.
    std::optional<int> slideIn(const QImage &shot) const
    {
        for (size_t i = 0; i < slides.size(); ++i)
            if (colourDistance(shot.pixelColor(pane), slides[i].second) < 30)
                return int(i);
        return std::nullopt;
    }
    // The pointer over the picture: twm gives the window the keyboard.
    void restOnPane() const { restAt(pane); }
    // The viewer's windows shown besides its main window: a menu dropped down.
    QStringList popups() const
    {
        QStringList ids = tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(viewer.processId())})
                              .split('\n', Qt::SkipEmptyParts);
        ids.removeAll(windowId);
        return ids;
    }
    // How a part of the screen looks once it has been drawn and holds still
    // (two grabs alike) while pred holds of it.
    QImage settled(const QString &shot, const QRect &part, const std::function<bool(const QImage &)> &pred)
    {
        QImage last, now;
        if (waitForScreen(shot, [&](const QImage &s) {
                last = std::exchange(now, s.copy(part));
                return now == last && pred(now);
            }))
            return now;
        return {};
    }
    // Opens Tools with its key, the first item lit: how the menu looks.
    QImage openTools(const QString &shot)
    {
        restOnPane();
        keys({"alt+t"});
        QStringList shown;
        if (!testsupport::waitFor([&] { return (shown = popups()).size() == 1; }, kPatience)) {
            ADD_FAILURE() << "the Tools menu did not come; the viewer shows " << shown.size() << " other windows";
            return {};
        }
        return settled(shot, clientGeometry(shown.first()), [](const QImage &) { return true; });
    }
    // Chooses the lit item of the menu open.
    void choose() const
    {
        keys({"Return"});
        EXPECT_TRUE(testsupport::waitFor([&] { return popups().isEmpty(); }, kPatience)) << "the menu stays";
    }
    // The slide button's picture once it is other than before.
    QImage slideButtonOtherThan(const QString &shot, const QImage &before)
    {
        return settled(shot, slideButton, [&](const QImage &now) { return now != before; });
    }
    bool slideButtonShows(const QString &shot, const QImage &picture) const
    {
        return waitForScreen(shot, [&](const QImage &s) { return s.copy(slideButton) == picture; });
    }
};

// Tools > Start slide show, and the item offers a stop; chosen, it stops the
// show and offers a start. A show started again and stopped by "d": the
// item offers a start as after its own stop, the slide button shows what it
// showed then, and choosing the item starts a show that steps on.
TEST_F(SlideShowJourney, AfterDStopsTheShowToolsFirstItemOffersAndMakesAStart)
{
    ASSERT_TRUE(waitForScreen("journey-slides-start.png", [&](const QImage &s) { return slideIn(s) == 0; }));
    const QImage design = settled("journey-slides-button.png", slideButton, [](const QImage &) { return true; });
    const QImage offersDesign = openTools("journey-slides-tools-design.png");
    choose();
    const QImage running = slideButtonOtherThan("journey-slides-button-running.png", design);
    ASSERT_FALSE(running.isNull()) << "the first start did not change the slide button";
    const QImage offersStop = openTools("journey-slides-tools-running.png");
    EXPECT_TRUE(offersStop != offersDesign) << "the item reads as before the show";
    choose();
    const QImage stopped = slideButtonOtherThan("journey-slides-button-stopped.png", running);
    ASSERT_FALSE(stopped.isNull()) << "the item's stop did not change the slide button";
    const QImage offersStart = openTools("journey-slides-tools-stopped.png");
    EXPECT_TRUE(offersStart != offersStop) << "the item offers a stop after it stopped the show";
    choose();
    ASSERT_TRUE(slideButtonShows("journey-slides-button-again.png", running)) << "the item did not start a show again";

    restOnPane();
    keys({"d"});
    ASSERT_TRUE(slideButtonShows("journey-slides-button-d.png", stopped)) << "d did not stop the show";
    const std::optional<int> atStop = slideIn(grab("journey-slides-d.png"));
    ASSERT_TRUE(atStop) << "the pane shows no slide after d";
    EXPECT_TRUE(openTools("journey-slides-tools-after-d.png") == offersStart)
        << "after d the item does not read as after its own stop";
    choose();
    EXPECT_TRUE(slideButtonShows("journey-slides-button-after-d.png", running))
        << "the item chosen after d started no show";
    EXPECT_TRUE(waitForScreen("journey-slides-steps.png",
                              [&](const QImage &s) {
                                  const std::optional<int> at = slideIn(s);
                                  return at && at != atStop;
                              }))
        << "the show started after d does not step on";
}
