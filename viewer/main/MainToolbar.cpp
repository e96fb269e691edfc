/*
 * Builds the main window's two cool-bar bands (eighteen styled buttons on band 1; the eight filter
 * buttons, the address box and its open button on band 2), lays them out and turns button clicks
 * into commands. build must run before layoutBands, which does nothing until band 1 exists, and
 * setBandVisible lays the bands out again after each change. ButtonClick dispatches by index to
 * the window, its picture viewer or the menus' handlers, then emits commandRan, gives the focus
 * back to the picture and clears the hourglass. The slide timer and the best-fit flag belong to
 * the form; stepInterval and toggleBestFit change them in place.
 */
#include "viewer/main/MainToolbar.h"
#include "viewer/main/Form1.h"
#include "viewer/main/MainMenus.h"
#include "viewer/main/ToolbarArt.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/Twips.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxPicViewer.h"
#include "platform/shell/ShellOpen.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

// One entry per toolbar button, indexed like Tbmenu; an empty caption makes an icon-only button,
// which layoutBands gives a fixed width.
struct ButtonDesign {
    const char *caption;
    const char *tip;
};

// Captions and tooltips as the toolbar is made.
const ButtonDesign kButtons[18] = {
    {"", "Open (O)"},           {"", "Save"},          {"", "Zoom In (A)"},    {"", "Zoom Out (S)"},
    {"", "Full Size (D)"},      {"", "Next"},          {"", "Previous"},       {"Slide Show", "Slide Show"},
    {"Favorites", "Favorites"}, {"", "Help"},          {"Slowly", "Slowly"},   {"Faster", "Faster"},
    {"", "NetRefresh"},         {"Browser", "Browse Windows"}, {"", "Send as Mail (E)"}, {"", "Fit Image (D)"},
    {"", "Free Online help"},   {"", "Online Tutorials"},
};

// Pixels: each band is 30 high, its buttons 2 less, with 2 between neighbours.
constexpr int kBandHeight = 30, kGap = 2;

} // namespace

MainToolbar::MainToolbar(Form1 &form) : QObject(&form), form_(form) {}

void MainToolbar::styleButton(chameleonButton *b, const QImage &normal, const QImage &over)
{
    // Back, hover back and mask colour all use the bar's grey 0xE0E0E0, and the text is black in
    // both states.
    b->setColorScheme(2);
    b->setBackColor(0xE0E0E0);
    b->setBackOver(0xE0E0E0);
    b->setForeColor(0);
    b->setForeOver(0);
    b->setMaskColor(0xE0E0E0);
    b->setPictureNormal(gdi::StdPicture::fromImage(normal, 24));
    if (!over.isNull())
        b->setPictureOver(gdi::StdPicture::fromImage(over, 24));
}

void MainToolbar::build()
{
    QWidget *cool = form_.CoolBar.widget();
    // The bands are named from 1 (CoolBarBand_1, CoolBarBand_2) while band_ is indexed from 0.
    for (int b = 0; b < 2; ++b) {
        band_[b] = new QWidget(cool);
        band_[b]->setObjectName(QStringLiteral("CoolBarBand_%1").arg(b + 1));
    }
    for (int i = 0; i < 18; ++i) {
        auto *button = new chameleonButton(band_[0]);
        // ButtonClick finds button 7 by this name to place the slide menu, so the names Tbmenu_0
        // to Tbmenu_17 must stay as they are.
        button->setObjectName(QStringLiteral("Tbmenu_%1").arg(i));
        styleButton(button, ToolbarArt::icon(i, false), ToolbarArt::icon(i, true));
        button->setShowFocusRect(false);
        // Button 12 (NetRefresh) alone gets type 8; all the others get type 9.
        button->setButtonType(i == 12 ? 8 : 9);
        button->setCaption(QString::fromLatin1(kButtons[i].caption));
        button->setToolTip(QString::fromLatin1(kButtons[i].tip));
        // i is captured by value, so each button reports its own index.
        connect(button, &chameleonButton::Click, this, [this, i] { ButtonClick(i); });
        Tbmenu << button;
    }
    // The filter toolbar at the left end of band 2, buttons 1 to 8.
    static const char *const kFilterTips[9] = {"",      "Contrast",     "Brightess",
                                               "Scan lines", "Blur", "Emboss",
                                               "Photo Frames", "Hue/Saturation/Lightness", "Crop Image"};
    // Nine slots so that indexes 1 to 8 line up with kFilterTips; slot 0 stays null, and
    // layoutBands skips it.
    form_.Toolbar_Filter.resize(9);
    for (int i = 1; i <= 8; ++i) {
        auto *button = new chameleonButton(band_[1]);
        button->setObjectName(QStringLiteral("Toolbar_Filter_%1").arg(i));
        styleButton(button, ToolbarArt::filterIcon(i, false), ToolbarArt::filterIcon(i, true));
        // Only the last filter button, Crop Image, shows no focus rectangle.
        button->setShowFocusRect(i != 8);
        button->setButtonType(9);
        button->setToolTip(QString::fromLatin1(kFilterTips[i]));
        connect(button, &chameleonButton::Click, this, [this, i] { form_.Toolbar_Filter_Click(i); });
        form_.Toolbar_Filter[i] = button;
    }
    // The address box and its open button move onto band 2; layoutBands gives them their geometry.
    form_.Xiala->setParent(band_[1]);
    form_.goEnter->setParent(band_[1]);
}

void MainToolbar::setBandVisible(int band, bool visible)
{
    // The band number counts from 1; a number out of range, or a call before build, changes
    // nothing.
    if (band >= 1 && band <= 2 && band_[band - 1]) {
        band_[band - 1]->setVisible(visible);
        layoutBands();
    }
}

void MainToolbar::layoutBands()
{
    QWidget *cool = form_.CoolBar.widget();
    // Only band 1 is checked here; build makes both bands together, so band 2 exists too once this
    // passes.
    if (!band_[0] || !cool)
        return;
    const int w = cool->width();
    int y = 0;
    if (!band_[0]->isHidden()) {
        band_[0]->setGeometry(0, y, w, kBandHeight);
        int x = kGap;
        for (chameleonButton *b : Tbmenu) {
            const QString text = b->Caption();
            // Tight enough that all eighteen fit an 800 pixel window.
            const int bw = text.isEmpty() ? 26 : 24 + b->fontMetrics().horizontalAdvance(text) + 6;
            b->setGeometry(x, 1, bw, kBandHeight - 2);
            x += bw + kGap;
        }
        y += kBandHeight;
        // The logo at the right end of the cool bar shows only where it
        // covers none of these buttons.
        if (QWidget *logo = form_.Avi.widget())
            logo->setVisible(x <= logo->x() || !logo->geometry().intersects(band_[0]->geometry()));
    } else if (QWidget *logo = form_.Avi.widget()) {
        // With band 1 hidden the logo is always shown.
        logo->show();
    }
    if (!band_[1]->isHidden()) {
        // Band 2 takes whatever height band 1 leaves; with a 60 pixel cool bar and band 1 shown, y
        // is 30, h is 30 and bh below is min(26, 24) = 24.
        const int h = std::max(0, cool->height() - y);
        band_[1]->setGeometry(0, y, w, h);
        // The filter toolbar at the left, the open button at the right end,
        // the address box between them; both end left of the logo, which
        // lies on the cool bar and takes its own clicks.
        int end = w;
        // The contents stop a gap left of the logo only when the logo is visible and overlaps band
        // 2; otherwise they run to the full width.
        if (const QWidget *logo = form_.Avi.widget(); logo && !logo->isHidden() &&
                                                      logo->geometry().intersects(band_[1]->geometry()))
            end = std::max(0, logo->x() - kGap);
        const int bw = 28, bh = std::max(0, std::min(h - 4, 24));
        int x = 4;
        for (chameleonButton *b : form_.Toolbar_Filter) {
            if (!b)
                continue;
            b->setGeometry(x, 2, bh, bh);
            x += bh + kGap;
        }
        x += 4;
        // Example: with end 800 and bh 24, the eight square filter buttons end at x = 4 + 8 × 26 =
        // 212, plus 4 gives 216; goEnter sits at 768, and Xiala is 800 − 28 − 8 − 216 = 548 wide,
        // centred vertically within bh.
        form_.goEnter->setGeometry(std::max(0, end - bw - 4), 2, bw, bh);
        const int xh = std::min(bh, form_.Xiala->sizeHint().height());
        form_.Xiala->setGeometry(x, 2 + std::max(0, (bh - xh) / 2), std::max(0, end - bw - 8 - x), xh);
    }
}

QString MainToolbar::updaterPath() { return paths::programFolder() + QStringLiteral("/NetRefresh/NetRefresh"); }

void MainToolbar::ButtonClick(int Index)
{
    // Without a picture only the open button works.
    if (Index != 0 && form_.PS1->PictureWidth() == 0) {
        forms::setHourglass(false);
        return;
    }
    // Read before any handler runs, so stepInterval restarts only a show that was already running.
    const bool slideWasOn = form_.tim_nextpic->isActive();
    MainMenus &m = *form_.Menus;
    switch (Index) {
    // Save reuses item 2 of the File menu.
    case 1: m.optFile(2); break;
    case 2: form_.PS1->ZoomIn(); break;
    case 3: form_.PS1->ZoomOut(); break;
    case 4: form_.PS1->ZoomReal(); break;
    case 5: form_.nextpic(); break;
    case 6: form_.prevpic(); break;
    case 7:
        // Below button 7, at the middle of the cool bar less 20 twips.
        if (QMenu *slides = m.menu(QStringLiteral("Cmdslides"))) {
            QWidget *bar = form_.CoolBar.widget();
            QWidget *button = form_.findChild<QWidget *>(QStringLiteral("Tbmenu_7"));
            const int x = button ? button->mapTo(bar->parentWidget(), QPoint(0, 0)).x() : bar->x();
            // The popup sits at button 7's left edge, or at the bar's left edge if the button is
            // not found, and 20 twips above the bar's vertical middle.
            const int y = bar->y() + bar->height() / 2 - forms::twipsToPixelsY(20);
            slides->popup(bar->parentWidget()->mapToGlobal(QPoint(x, y)));
        }
        break;
    // Slowly (10) lengthens the slide interval by one second; Faster (11) shortens it.
    case 10: stepInterval(1000, slideWasOn); break;
    case 11: stepInterval(-1000, slideWasOn); break;
    case 12:
        forms::setHourglass(false);
        // A missing updater is skipped silently.
        if (QFileInfo(updaterPath()).isExecutable())
            QProcess::startDetached(updaterPath(), {}, paths::programFolder());
        break;
    case 13: form_.OCbrowse(); break;
    case 15: toggleBestFit(); break;
    case 9: shell::ShowHelp(); break;
    case 14: form_.Sendmailfrm(); break;
    case 16: MainMenus::openPage(MainMenus::kUpdatePage); break;
    case 17: MainMenus::openPage(MainMenus::kTutorialPage); break;
    case 0:
        form_.ShowOpenDialog();
        break;
    // Favorites opens item 0 of the favourites menu.
    case 8: m.OptFav(0); break;
    default:
        break;
    }
    // Emitted for every index that passes the picture check, unknown ones included.
    emit commandRan(Index);
    form_.focusPicture();
    forms::setHourglass(false);
}

// The interval stays within 1,000 to 65,000 ms; a running show keeps running.
void MainToolbar::stepInterval(int delta, bool wasEnabled)
{
    QTimer *t = form_.tim_nextpic;
    // Example: 1,000 − 1,000 = 0 falls below kMinInterval, so nothing changes and the timer keeps
    // running untouched; 65,000 + 1,000 is refused the same way.
    const int next = t->interval() + delta;
    if (next < kMinInterval || next > kMaxInterval)
        return;
    // Stopping before setting means a restarted show waits a full new interval; a stopped show
    // stays stopped.
    t->stop();
    t->setInterval(next);
    if (wasEnabled)
        t->start();
}

void MainToolbar::toggleBestFit()
{
    const bool on = !form_.Tbmenu15_BestFit;
    // On gives button 15 type 5 and off gives type 11; the View menu's item 3 and the picture
    // menu's item 4 get the same check mark, and the setting is saved as "1" or "0".
    form_.Tbmenu_ButtonType(15, on ? 5 : 11);
    for (QAction *a : {form_.Menus->item(QStringLiteral("optView"), 3), form_.Menus->item(QStringLiteral("CmdRightView"), 4)})
        a->setChecked(on);
    form_.PS1->setBestFitMode(on);
    form_.Tbmenu15_BestFit = on;
    config::WriteConfigValueOrLog(on ? QStringLiteral("1") : QStringLiteral("0"), config::keys::BestFit, lcViewer());
}
