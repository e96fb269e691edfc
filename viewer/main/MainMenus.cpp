/*
 * Builds the main window's menu bar and popup menus from one flat table and keeps every QMenu and
 * QAction in lookup maps under a name formed from group and index. Each click is sent on as a
 * (group, index) pair: item triggers and submenu openings emit clicked, which is connected to run.
 * run picks a handler from two hash tables, then tries a chain of fallbacks, and emits commandRan
 * afterwards. The handlers drive Form1 and its parts (the picture pane PS1, Output, Edits,
 * Toolbar, the image box) and open dialogs. Check marks are set by the handlers themselves, and
 * some toggles store their state with config writes.
 */
#include "viewer/main/MainMenus.h"
#include "viewer/main/Form1.h"
#include "viewer/main/MainToolbar.h"
#include "viewer/main/Startup.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/forms/FileListBox.h"
#include "viewer/main/SlideShowPlayer.h"
#include "viewer/main/OutputCommands.h"
#include "viewer/main/EditCommands.h"
#include "viewer/dialogs/frmWebRelease.h"

#include "viewer/dialogs/Acquire.h"
#include "viewer/dialogs/FavortiesModi.h"
#include "viewer/dialogs/Favorties.h"
#include "viewer/dialogs/Form4.h"
#include "viewer/dialogs/FrmBord.h"
#include "viewer/dialogs/frmEffect.h"
#include "viewer/dialogs/Form5rf.h"
#include "viewer/dialogs/FrmFind.h"
#include "viewer/dialogs/FrmOptions.h"
#include "viewer/dialogs/FrmSwitch.h"
#include "viewer/main/FavouriteMenus.h"
#include "viewer/main/ImageBox.h"
#include "viewer/dialogs/Movefile.h"
#include "viewer/dialogs/frmRotate.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/ResumeNext.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxPicViewer.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ShellOpen.h"

#include <QAction>
#include <QLineEdit>
#include <QSet>
#include <QUrl>
#include <cmath>
#include <QMenu>
#include <QMenuBar>

namespace {

using Item = MainMenus::Item;
// These are shorthands for the table's flags. P also hides the menu, and C includes Markable so
// that a pre-checked item can show its mark.
constexpr uint8_t H = MainMenus::Hidden, D = MainMenus::Disabled, M = MainMenus::Markable,
                  C = MainMenus::Checked | MainMenus::Markable, S = MainMenus::Submenu, P = MainMenus::Popup | MainMenus::Hidden;

// The menu tree as the window is built: members of a submenu follow the
// item that opens it. Captions keep their trailing blanks.
const QVector<Item> kItems = {
    {0, "mnuFile", -1, "&File", "", 0},
    {1, "CmdExhtml", -1, "&Create HTML Album...", "", H},
    {1, "CmdHtmlsetup", -1, "&Album Setup...", "", H},
    {1, "CmdNf", -1, "-", "", H},
    {1, "optFile", 0, "&Open             ", "Ctrl+O", 0},
    {1, "optFile", 1, "&Save", "Ctrl+U", H},
    {1, "optFile", 2, "Save a&s...", "Ctrl+S", 0},
    {1, "optFile", 3, "-", "", 0},
    {1, "optFile", 4, "&Send as E-mail", "", 0},
    {1, "optFile", 5, "&Acquire...", "Ctrl+Q", 0},
    {1, "optFile", 6, "&Print...", "Ctrl+P", 0},
    {1, "optFile", 7, "-", "", 0},
    {1, "optFile", 8, "P&roperties", "", 0},
    {1, "optFile", 9, "-", "", 0},
    {1, "optFile", 10, "Capture", "", S},
    {2, "optScreen", 0, "Screen Capture...", "", 0},
    {2, "optScreen", 1, "Screen Current Window...", "F12", 0},
    {1, "optFile", 11, "-", "", 0},
    {1, "optFile", 12, "Open in Editor...", "", S},
    {2, "Dip", 0, "Add Editors", "", 0},
    {2, "Dip", 1, "Configure Editors", "", 0},
    {2, "Dip", 2, "-", "", H},
    {2, "Dip", 3, "Editor", "", H},
    {2, "Dip_S", 0, "", "", H},
    {1, "optFile", 13, "-", "", 0},
    {1, "optFile", 14, "E&xit", "", 0},

    {0, "mnuEdit", -1, "&Edit", "", 0},
    {1, "optEdit", 0, "Undo", "Ctrl+Z", 0},
    {1, "optEdit", 1, "Redo", "Ctrl+Y", 0},
    {1, "optEdit", 2, "-", "", 0},
    {1, "optEdit", 3, "C&ut Images", "Ctrl+X", 0},
    {1, "optEdit", 4, "Copy &Images", "Ctrl+C", 0},
    {1, "optEdit", 5, "&Paste", "Ctrl+V", 0},
    {1, "optEdit", 6, "&Delete", "", 0},
    {1, "optEdit", 7, "-", "", 0},
    {1, "optEdit", 8, "Copy To...", "", 0},
    {1, "optEdit", 9, "Move To...", "", 0},
    {1, "optEdit", 10, "-", "", 0},
    {1, "optEdit", 11, "&Rename", "Ctrl+R", 0},
    {1, "optEdit", 12, "-", "", 0},
    {1, "optEdit", 13, "Internet Search Engine...", "", 0},
    {1, "optEdit", 14, "-", "", 0},
    {1, "optEdit", 15, "Photo &Frames", "", 0},
    {1, "optEdit", 16, "Designer", "", H},
    {1, "optEdit", 17, "-", "", H},
    {1, "optEdit", 18, "Preferences...", "", H},

    {0, "mnuView", -1, "&View", "", 0},
    {1, "optView", 0, "Zoom In           ", "", 0},
    {1, "optView", 1, "Zoom Out", "", 0},
    {1, "optView", 2, "Full Size", "", 0},
    {1, "optView", 3, "Fit Image", "", M},
    {1, "optView", 4, "-", "", 0},
    {1, "optView", 5, "Next", "", 0},
    {1, "optView", 6, "Previous", "", 0},
    {1, "optView", 7, "-", "", 0},
    {1, "optView", 8, "Slowly", "", D},
    {1, "optView", 9, "Faster", "", D},
    {1, "optView", 10, "-", "", 0},
    {1, "optView", 11, "Assistant Preview", "F2", M},
    {1, "optView", 12, "Automatic", "", M},
    {1, "optView", 13, "Pan", "", M},
    {1, "optView", 14, "-", "", 0},
    {1, "optView", 15, "Zoom Tool", "", H},
    {1, "optView", 16, "Hot Track", "Ctrl+H", M},

    {0, "mnuImage", -1, "&Image", "", 0},
    {1, "optColor", 0, "Sh&arpness...", "Ctrl+A", 0},
    {1, "optColor", 1, "-", "", 0},
    {1, "optColor", 2, "Hue/Saturation/Lightness...", "", 0},
    {1, "optColor", 3, "Red/Green/Blue...", "", 0},
    {1, "optColor", 4, "-", "", 0},
    {1, "optColor", 5, "&Brightess...", "Ctrl+B", 0},
    {1, "optColor", 6, "Co&ntrast...", "Ctrl+N", 0},
    {1, "optColor", 7, "-", "", 0},
    {1, "optColor", 8, "Color Depth", "", S},
    {2, "optColorsub", 0, "Black and White...", "", 0},
    {2, "optColorsub", 1, "16 Gray...", "", 0},
    {2, "optColorsub", 2, "256 Gray...", "", 0},
    {2, "optColorsub", 3, "-", "", 0},
    {2, "optColorsub", 4, "16 Colors", "", 0},
    {2, "optColorsub", 5, "256 Colors", "", 0},
    {2, "optColorsub", 6, "Hicolor", "", 0},
    {2, "optColorsub", 7, "Truecolor", "", 0},
    {1, "optImage", 0, "Rotate Canvas...", "", S},
    {2, "Cmdrotate", 0, "180", "", 0},
    {2, "Cmdrotate", 1, "90 CW", "", 0},
    {2, "Cmdrotate", 2, "90 CCW", "", 0},
    {2, "Cmdrotate", 3, "Arbitrary", "", 0},
    {1, "optImage", 1, "Flip &Vertical", "", 0},
    {1, "optImage", 2, "Flip &Horizontal", "", 0},
    {1, "optImage", 3, "Mirror V&ertical", "", 0},
    {1, "optImage", 4, "Mirror H&orizontal", "", 0},
    {1, "optImage", 5, "-", "", 0},
    {1, "optImage", 6, "&Scale...", "", 0},

    {0, "mnuFilter", -1, "Fi&lters", "", 0},
    {1, "optFilter", 0, "Blur                  ", "", S},
    {2, "optBlur", -1, "Blur...", "", 0},
    {1, "optFilter", 1, "Edge Detect", "", S},
    {2, "optEdgeDetect", -1, "Edge Detect...", "", 0},
    {1, "optFilter", 2, "Color", "", S},
    {2, "optSpeia", -1, "Speia...               ", "", 0},
    {2, "optNegative", -1, "Negative...", "", 0},
    {2, "optSolarize", -1, "Solarize...", "", 0},
    {1, "optFilter", 3, "-", "", 0},
    {1, "optFilter", 4, "Noise", "", S},
    {2, "optNoise", -1, "Noise...", "", 0},
    {2, "optRemoveNoise", -1, "Remove Noise...", "Ctrl+E", 0},
    {1, "optFilter", 5, "Artistic", "", S},
    {2, "optEmboss", -1, "Emboss...", "", 0},
    {2, "optEmbossColor", -1, "Erode...", "", 0},
    {2, "optCrosshatch", -1, "Scan Line", "", 0},
    {2, "optPencilDrawing", -1, "Pencil Drawing", "", 0},
    {2, "optOilPaint", -1, "Oil Paint", "", H},
    {2, "optPosterize", -1, "Mosaic...", "", 0},
    {2, "optPixel", -1, "Pixel Explosion", "", 0},
    {2, "optWinds", -1, "Wind", "", 0},
    {2, "optRipple", -1, "Ripple", "", 0},
    {2, "optSharke", -1, "Sharke", "", 0},
    {2, "optMap", -1, "Topographic Map", "", 0},
    {1, "optFilter", 6, "Distort", "", S},
    {2, "optPixelate", -1, "Pixelate", "", H},
    {2, "optBathroom", -1, "Bathroom Window                ", "", H},
    {2, "optSwirl", -1, "Swirl", "", 0},
    {2, "optSpray", -1, "Spray", "", 0},
    {1, "optFilter", 7, "-", "", 0},
    {1, "optFilter", 8, "Button Style", "", S},
    {2, "optButtonStyle", -1, "Button Style", "", 0},
    {1, "optFilter", 9, "Mask Ellipse", "", S | H},
    {2, "optMaskEllipse", -1, "Mask Ellipse", "", 0},

    {0, "mnuTools", -1, "&Tools", "", 0},
    {1, "optTools", 0, "Start slide show...", "", 0},
    {1, "optTools", 1, "Slide show filters...", "", M},
    {1, "optTools", 2, "-", "", 0},
    {1, "optTools", 3, "Browse                ESC", "", C},
    {1, "optTools", 4, "Main Toolbar", "", C},
    {1, "optTools", 5, "Recently Used Bar", "", C},
    {1, "optTools", 6, "-", "", H},
    {1, "optTools", 7, "&Image Box...", "", M},
    {1, "optTools", 8, "-", "", 0},
    {1, "optTools", 9, "Set &Wallpaper", "", S},
    {2, "CmdWall", 0, "Center", "", 0},
    {2, "CmdWall", 1, "Titled", "", 0},
    {2, "CmdWall", 2, "Stretch", "", 0},
    {1, "optTools", 10, "Languages", "", S},
    {2, "CmdLanguages", 0, "Engilish", "", M},
    {2, "CmdLanguages", 1, "Chinese", "", M},
    {1, "optTools", 11, "File Associations...", "", 0},
    {1, "optTools", 12, "-", "", 0},
    {1, "optTools", 13, "Options", "", 0},

    {0, "CmdRm", -1, "RightMenu", "", P},
    {1, "CmdRight", 0, "Next Image", "", 0},
    {1, "CmdRight", 1, "Previous Image", "", 0},
    {1, "CmdRight", 2, "-", "", 0},
    {1, "CmdRight", 3, "Send as E-mail", "", 0},
    {1, "CmdRight", 4, "-", "", 0},
    {1, "CmdRight", 5, "File", "", S},
    {2, "CmdRightmdi", 0, "Save as...", "", 0},
    {2, "CmdRightmdi", 1, "-", "", 0},
    {2, "CmdRightmdi", 2, "Aquire...", "", 0},
    {2, "CmdRightmdi", 3, "Print...", "", 0},
    {1, "CmdRight", 6, "View", "", S},
    {2, "CmdRightView", 1, "Zoom Out", "", 0},
    {2, "CmdRightView", 2, "Zoom In", "", 0},
    {2, "CmdRightView", 3, "Full Size", "", 0},
    {2, "CmdRightView", 4, "Fit Image", "", M},
    {2, "CmdRightView", 5, "-", "", 0},
    {2, "CmdRightView", 6, "Automatic", "", M},
    {2, "CmdRightView", 7, "Pan", "", M},
    {2, "CmdRightView", 8, "Zoom Tool", "", H},
    {1, "CmdRight", 7, "Edit", "", S},
    {2, "CmdRightEdit", 0, "Copy To", "", 0},
    {2, "CmdRightEdit", 1, "Move To", "", 0},
    {2, "CmdRightEdit", 2, "Delete Files", "", 0},
    {2, "CmdRightEdit", 3, "-", "", 0},
    {2, "CmdRightEdit", 4, "Copy Files", "", 0},
    {2, "CmdRightEdit", 5, "Paste Files", "", 0},
    {2, "CmdRightEdit", 6, "-", "", 0},
    {2, "CmdRightEdit", 7, "Rename Files", "", 0},
    {1, "CmdRight", 8, "Wallpaper", "", S},
    {2, "CmdWall2", 0, "Centered", "", 0},
    {2, "CmdWall2", 1, "Titled", "", 0},
    {2, "CmdWall2", 2, "Stretch", "", 0},
    {1, "CmdRight", 9, "-", "", 0},
    {1, "CmdRight", 10, "Assistant Preview", "", M},
    {1, "CmdRight", 11, "-", "", 0},
    {1, "CmdRight", 12, "Add to Favorties...", "", 0},
    {1, "CmdRight", 13, "Add to Image Box...", "", 0},
    {1, "CmdRight", 14, "-", "", 0},
    {1, "CmdRight", 15, "Properties", "", 0},

    {0, "cmd_Bmenu", -1, "Thum_Bottommenu", "", P},
    {1, "optBottomMenu", 0, "Refresh", "", 0},
    {1, "optBottomMenu", 1, "Image Box", "", M},
    {1, "optBottomMenu", 2, "Options", "", 0},

    {0, "cmdThumR", -1, "ThumRmenu", "", P},
    {1, "optBasket", 0, "Add to Image Box...", "", 0},
    {1, "optBasket", 1, "Delete...", "", 0},

    {0, "Cmdslides", -1, "SlideMenu", "", P},
    {1, "Cmdslide", 0, "Start slide show", "", 0},
    {1, "Cmdslide", 1, "Slide show filters", "", M},

    {0, "CmdFav", -1, "Fa&vorites", "", 0},
    {1, "OptFav", 0, "Add to Favorites           ", "", 0},
    {1, "OptFav", 1, "Modify Favorites", "", 0},
    {1, "mnuFav", 0, "", "", H},

    {0, "OptHelp", -1, "&Help", "", 0},
    {1, "CmdUsinghelp", -1, "Using Help", "", 0},
    {1, "CmdTwo", -1, "-", "", 0},
    {1, "CmdOnlineUpdate", -1, "Free Online Update(Internet)", "", 0},
    {1, "CmdEnterReg", -1, "Online Tutorials(Internet)", "", 0},
    {1, "CmdFour", -1, "-", "", 0},
    {1, "CmdScenter", -1, "Support Center(Internet)", "", 0},
    {1, "OptHB", -1, "", "", S | H},
    {2, "CmdHide", -1, "Hide Browser", "", 0},
};

// Forms the lookup name: an index below zero gives the group itself, otherwise the group, an
// underscore and the index. For example, {"optFile", 6} becomes "optFile_6" and {"CmdHide", -1}
// stays "CmdHide".
QString key(const QString &group, int index)
{
    return index < 0 ? group : group + u'_' + QString::number(index);
}

} // namespace

// Exposes the same static table that the constructor builds from.
const QVector<Item> &MainMenus::items() { return kItems; }

MainMenus::MainMenus(Form1 &form, QMenuBar *bar) : QObject(bar), form_(form)
{
    QWidget *owner = &form;
    // menus[1] holds the current top-level menu and menus[2] the last submenu opened. Depth-1 rows
    // go into the former and depth-2 rows into the latter, so the table order alone defines the
    // nesting. menus[0] is never read, because depth 0 is handled separately.
    QMenu *menus[3] = {};
    for (const Item &it : kItems) {
        const QString group = QString::fromLatin1(it.group);
        const QString name = key(group, it.index);
        const QString caption = QString::fromUtf8(it.caption);
        // Top-level rows become QMenus. Those flagged Popup stay off the bar and are reached only
        // through menu().
        if (it.depth == 0) {
            auto *m = new QMenu(caption, owner);
            m->setObjectName(name);
            menus_.insert(name, m);
            if (!(it.flags & Popup))
                bar->addMenu(m);
            menus[1] = m;
            continue;
        }
        QMenu *parent = menus[it.depth];
        QAction *a = nullptr;
        if (it.flags & Submenu) {
            auto *sub = new QMenu(caption, parent);
            sub->setObjectName(name);
            menus_.insert(name, sub);
            a = parent->addMenu(sub);
            menus[2] = sub;
            // Opening a submenu raises its item's click.
            connect(sub, &QMenu::aboutToShow, this, [this, group, i = it.index] { emit clicked(group, i); });
        } else {
            // A caption of "-" becomes a separator with empty text and gets no trigger connection.
            a = new QAction(caption == u"-" ? QString() : caption, parent);
            a->setObjectName(name);
            parent->addAction(a);
            if (caption == u"-")
                a->setSeparator(true);
            else
                connect(a, &QAction::triggered, this, [this, a, group, i = it.index] {
                    // The handler sets the marks itself: undo Qt's own toggle.
                    if (a->isCheckable())
                        a->setChecked(!a->isChecked());
                    emit clicked(group, i);
                });
        }
        // The action is also added to the window so that its shortcut works while its menu is
        // closed; WindowShortcut limits the shortcut to this window.
        if (*it.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
            owner->addAction(a);
        }
        // The flags are applied to every action, submenu entries and separators included. Hidden
        // items stay reachable through item().
        a->setCheckable(it.flags & Markable);
        a->setChecked(it.flags & Checked);
        a->setEnabled(!(it.flags & Disabled));
        a->setVisible(!(it.flags & Hidden));
        actions_.insert(name, a);
    }
    // Every emitted click, submenu openings included, ends in run.
    connect(this, &MainMenus::clicked, this, &MainMenus::run);
}

// Returns null for an unknown group or index.
QAction *MainMenus::item(const QString &group, int index) const { return actions_.value(key(group, index)); }

QVector<QAction *> MainMenus::group(const QString &name) const
{
    QVector<QAction *> v;
    for (const Item &it : kItems) {
        if (it.index < 0 || QLatin1StringView(it.group) != name)
            continue;
        // The result is indexed by item index and sized to the largest index seen, with gaps left
        // null. For example, CmdRightView has no index 0, so v[0] is null and v.size() is 9. Rows
        // with index -1 are skipped.
        if (v.size() <= it.index)
            v.resize(it.index + 1);
        v[it.index] = item(name, it.index);
    }
    return v;
}

QMenu *MainMenus::menu(const QString &name) const { return menus_.value(name); }

// ---- Handlers ------------------------------------------------------------------

const char *const MainMenus::kUpdatePage = "https://www.example.org/vistrel/update";
const char *const MainMenus::kTutorialPage = "https://www.example.org/vistrel/tutorials";
const char *const MainMenus::kSupportPage = "https://www.example.org/vistrel/support";
const char *const MainMenus::kHomePage = "https://www.example.org/vistrel/";

namespace {

void check(QAction *a, bool on)
{
    if (a)
        a->setChecked(on);
}

bool checked(QAction *a) { return a && a->isChecked(); }

// Errors in a trapped handler end the command; nothing is shown.
template <class F> void trapped(F &&f, const forms::CodePlace &at = forms::CodePlace::here())
{
    // ResumeNext receives lcViewer and the caller's place. Once it returns, the hourglass is
    // turned off, so handlers that set it need not clear it on each path.
    forms::ResumeNext<forms::Error>{lcViewer}(f, at);
    forms::setHourglass(false);
}

} // namespace

// The address is read as Latin-1 and opened through the shell.
void MainMenus::openPage(const char *address) { shell::ShellOpen(QUrl(QString::fromLatin1(address))); }

void MainMenus::run(const QString &g, int i)
{
    static const QHash<QString, void (MainMenus::*)(int)> indexed = {
        {"optFile", &MainMenus::optFile},           {"optEdit", &MainMenus::optEdit},
        {"optView", &MainMenus::optView},           {"optTools", &MainMenus::optTools},
        {"OptFav", &MainMenus::OptFav},             {"CmdLanguages", &MainMenus::CmdLanguages},
        {"CmdRight", &MainMenus::CmdRight},         {"CmdRightmdi", &MainMenus::CmdRightmdi},
        {"CmdRightView", &MainMenus::CmdRightView}, {"CmdRightEdit", &MainMenus::CmdRightEdit},
        {"optBottomMenu", &MainMenus::optBottomMenu}, {"Dip", &MainMenus::Dip},
        {"optBasket", &MainMenus::optBasket},       {"mnuFav", &MainMenus::mnuFav},
        {"Dip_S", &MainMenus::Dip_S},
    };
    static const QHash<QString, void (MainMenus::*)()> single = {
        {"CmdUsinghelp", &MainMenus::CmdUsinghelp}, {"CmdOnlineUpdate", &MainMenus::CmdOnlineUpdate},
        {"CmdEnterReg", &MainMenus::CmdEnterReg},   {"CmdScenter", &MainMenus::CmdScenter},
    };
    // The lookup order matters: indexed groups come first, then the groups without an index, then
    // the named fallbacks. Edits->run is tried before optScreen and the wallpaper groups and
    // returns true when it handled g, so a group that Edits claims never reaches the later tests.
    if (auto h = indexed.value(g))
        (this->*h)(i);
    else if (auto s = single.value(g))
        (this->*s)();
    else if (g == u"CmdHide")
        form_.OCbrowse();
    else if (g == u"Cmdslide")
        form_.Cmdslide_Click(i);
    else if (form_.Edits->run(g, i)) {
    } else if (g == u"optScreen")
        form_.Output->optScreen(i);
    else if (g == u"CmdWall" || g == u"CmdWall2")
        form_.Output->CmdWall(i);
    // This is emitted for every call, even when no branch matched the group.
    emit commandRan(g, i);
}

void MainMenus::optFile(int Index)
{
    // The hourglass is set before the trapped body, and trapped clears it again.
    forms::setHourglass(true);
    trapped([&] {
        switch (Index) {
        case 14: // Exit
            form_.PanViewHide();
            form_.close();
            break;
        case 0:
            form_.ShowOpenDialog();
            break;
        case 4:
            form_.Sendmailfrm();
            break;
        case 5:
            dialog<Acquire>().ShowModal(&form_);
            break;
        case 2:
            form_.Output->SaveGIF();
            break;
        case 6:
            form_.Output->PrintCurrentPicture();
            break;
        case 8:
            // It is cleared early so the cursor is normal while the properties view is up.
            forms::setHourglass(false);
            form_.Output->Propers(form_.addressText());
            break;
        default:
            break;
        }
    });
    // The keys go to the picture again once a dialog closes.
    form_.focusPicture();
}

void MainMenus::optEdit(int Index)
{
    // Without a picture only the web search works.
    if (Index != 13 && form_.PS1->PictureWidth() == 0) {
        forms::setHourglass(false);
        return;
    }
    forms::setHourglass(true);
    trapped([&] {
        switch (Index) {
        case 0:
            form_.zendoPicopen_SelectionDone();
            form_.UndoPicture();
            break;
        case 1:
            form_.zendoPicopen_SelectionDone();
            form_.RedoPicture();
            break;
        case 5:
            form_.Pasteebox();
            break;
        case 8:
        case 9:
            showMovefile(Index == 9, true);
            break;
        case 11:
            dialog<Form5rf>().ShowModal(&form_);
            break;
        case 13:
            dialog<FrmFind>().ShowModal(&form_);
            break;
        case 6:
            form_.ShellDeleteFiles(form_.addressText());
            break;
        case 15:
            // The frames dialog stores the after-picture when it applies.
            form_.zendoPicopen_SelectionDone();
            form_.SaveUndoPicture();
            form_.StopSlideAll();
            dialog<FrmBord>().ShowModeless(&form_);
            break;
        // Undo is saved before the pane is cleared and redo after it, so undo brings back the
        // picture and redo the empty pane.
        case 3: // cut
            form_.SaveUndoPicture();
            form_.CopyPictureToClipboard();
            form_.PS1->Clear();
            form_.SaveRedoPicture();
            break;
        case 4:
            form_.CopyPictureToClipboard();
            break;
        default:
            break;
        }
    });
    // The keys go to the picture again once a dialog closes.
    form_.focusPicture();
}

void MainMenus::optView(int Index)
{
    forms::setHourglass(true);
    // Unlike optFile, the body is not trapped, so an error propagates to the caller;
    // KeyTable::KeyDown catches it and shows its description.
    form_.zendoPicopen_SelectionDone();
    switch (Index) {
    case 0: form_.PS1->ZoomIn(); break;
    case 1: form_.PS1->ZoomOut(); break;
    case 2: form_.PS1->ZoomReal(); break;
    // Fit Image, Next, Previous and the two speed items go through toolbar button numbers: 3 gives
    // 15, 5 gives 5, 6 gives 6, 8 gives 10 and 9 gives 11.
    case 3: form_.Tbmenu_ButtonClick(15); break;
    case 5: form_.Tbmenu_ButtonClick(5); break;
    case 6: form_.Tbmenu_ButtonClick(6); break;
    case 8: form_.Tbmenu_ButtonClick(10); break;
    case 9: form_.Tbmenu_ButtonClick(11); break;
    case 11: Smallfrm(); break;
    case 12: Scrollshow(); break;
    case 13: Dragpic(); break;
    case 16: ToggleHotTrack(); break;
    default: break;
    }
    form_.focusPicture();
    forms::setHourglass(false);
}

void MainMenus::Smallfrm()
{
    using namespace config;
    namespace k = config::keys;
    // A key that is no 16-bit whole number gives the pan window's default.
    auto whole = [](const QString &key, int fallback) {
        bool ok = false;
        const double v = forms::parseNumber(ReadConfigValue(kSection, key), &ok);
        // Rounding is half to even, so "2.5" gives 2 and "3.5" gives 4. A value outside the 16-bit
        // range, such as 40000, or one that fails to parse gives the fallback.
        return ok && std::isfinite(v) && v >= -32768 && v <= 32767 ? int(forms::roundEven(v)) : fallback;
    };
    QAction *view = item(QStringLiteral("optView"), 11), *popup = item(QStringLiteral("CmdRight"), 10);
    // The optView 11 mark decides the direction, and the popup's CmdRight 10 mark is kept in step
    // with it.
    if (!checked(view)) {
        form_.PS1->PanViewShow(whole(k::panleft, 0), whole(k::panright, 0), whole(k::panwidth, 3000),
                               whole(k::panheight, 2500), true);
        form_.PS1->PanViewRefresh();
        check(view, true);
        check(popup, true);
        // The stored value is "0" while the pan view is shown and "1" once it is hidden.
        WriteConfigValueOrLog(QStringLiteral("0"), k::Panview, lcViewer());
    } else {
        form_.PS1->PanViewHide();
        check(view, false);
        check(popup, false);
        WriteConfigValueOrLog(QStringLiteral("1"), k::Panview, lcViewer());
    }
}

void MainMenus::Scrollshow()
{
    QAction *view = item(QStringLiteral("optView"), 12), *popup = item(QStringLiteral("CmdRightView"), 6);
    const bool on = !checked(view);
    // The scroll bars get 0 when the mark turns on and 1 when it turns off, and the same digit is
    // stored under Scrollshow.
    form_.PS1->setScrollBars(on ? 0 : 1);
    check(view, on);
    check(popup, on);
    config::WriteConfigValueOrLog(on ? QStringLiteral("0") : QStringLiteral("1"), config::keys::Scrollshow, lcViewer());
}

void MainMenus::Dragpic()
{
    QAction *view = item(QStringLiteral("optView"), 13), *popup = item(QStringLiteral("CmdRightView"), 7);
    const bool on = !checked(view);
    // Unlike Scrollshow, this setting is not stored.
    form_.PS1->setMouseScrolling(on);
    check(view, on);
    check(popup, on);
}

void MainMenus::ToggleHotTrack()
{
    QAction *a = item(QStringLiteral("optView"), 16);
    // Only the mark flips; nothing else changes here.
    check(a, !checked(a));
}

void MainMenus::optTools(int Index)
{
    trapped([&] {
        switch (Index) {
        case 0:
            // Returning from the lambda only leaves the trapped body. With no picture, the slide
            // show is neither started nor stopped.
            if (form_.PS1->PictureWidth() == 0)
                return;
            // The show sets the item's caption as it starts or stops.
            if (form_.Slides->SlideShowOn)
                form_.stop_slideshow();
            else
                form_.start_slideshow(false);
            break;
        case 3:
            form_.OCbrowse();
            break;
        case 4:
        case 5: {
            // At least one band stays visible.
            QAction *mine = item(QStringLiteral("optTools"), Index);
            // The band number is Index - 3, so item 4 is band 1 and item 5 is band 2. For example,
            // hiding Main Toolbar while Recently Used Bar is unmarked marks item 5 and shows band
            // 2.
            QAction *other = item(QStringLiteral("optTools"), Index == 4 ? 5 : 4);
            if (checked(mine)) {
                check(mine, false);
                setBandVisible(Index - 3, false);
                if (!checked(other)) {
                    check(other, true);
                    setBandVisible(Index == 4 ? 2 : 1, true);
                }
            } else {
                check(mine, true);
                setBandVisible(Index - 3, true);
            }
            break;
        }
        case 11:
            dialog<frmWebRelease>().ShowModal(&form_);
            break;
        case 13:
            dialog<FrmOptions>().ShowModal();
            break;
        case 7:
            form_.imageBox().SwitchStrip();
            break;
        case 1:
            form_.Cmdslide_Click(1);
            break;
        default:
            break;
        }
    });
}

void MainMenus::setBandVisible(int band, bool on) { form_.Toolbar->setBandVisible(band, on); }

void MainMenus::ToolbarBandToggle(int Index)
{
    // Band buttons 0 to 2 map onto Tools items 3 to 5, so 0 runs Browse; other values do nothing.
    if (Index >= 0 && Index <= 2)
        optTools(Index + 3);
}

void MainMenus::CmdLanguages(int Index)
{
    // The chosen item carries the mark; the language applies at the next start.
    if (Index != 0 && Index != 1)
        return;
    check(item(QStringLiteral("CmdLanguages"), Index), true);
    check(item(QStringLiteral("CmdLanguages"), 1 - Index), false);
}

void MainMenus::OptFav(int Index)
{
    if (Index == 0) {
        Favorties &d = dialog<Favorties>();
        // The name box is enabled before the dialog is shown; CmdRight 12 also clears its text
        // first.
        d.Newname->setEnabled(true);
        d.ShowModal();
    } else if (Index == 1) {
        // EditorsMode is false here and true in Dip before the same FavortiesModi dialog opens.
        EditorsMode = false;
        dialog<FavortiesModi>().ShowModal();
    }
}

void MainMenus::Dip(int Index)
{
    if (Index == 0) {
        forms::setHourglass(true);
        dialog<FrmSwitch>().ShowModal();
    } else if (Index == 1) {
        EditorsMode = true;
        dialog<FavortiesModi>().ShowModal();
    }
}

int MainMenus::effectIndex(const QString &group)
{
    static const QHash<QString, int> effects = {{"optButtonStyle", 0}, {"optWinds", 1}, {"optMap", 2},
                                                {"optSwirl", 3},       {"optSolarize", 5}, {"optRipple", 6},
                                                {"optPixel", 7},       {"optSharke", 8}};
    // Maps a filter group to its effect number. No group here maps to 4, and unknown groups give
    // -1.
    return effects.value(group, -1);
}

void MainMenus::showMovefile(bool move, bool caption)
{
    // MoveFileMode is set before the dialog is shown. The title changes only when caption is true:
    // the Edit menu passes true and the image popup passes false.
    MoveFileMode = move;
    Movefile &d = dialog<Movefile>();
    if (caption)
        d.setWindowTitle(move ? QStringLiteral("Move to...") : QStringLiteral("Copy to..."));
    d.ShowModal();
}

void MainMenus::CmdUsinghelp() { shell::ShowHelp(); }
// Each of these items opens one of the fixed pages above: CmdEnterReg opens the tutorial page and
// CmdScenter the support page.
void MainMenus::CmdOnlineUpdate() { openPage(kUpdatePage); }
void MainMenus::CmdEnterReg() { openPage(kTutorialPage); }
void MainMenus::CmdScenter() { openPage(kSupportPage); }

void MainMenus::CmdRight(int Index)
{
    switch (Index) {
    // Next and previous use the same toolbar numbers as View 5 and 6.
    case 0: form_.Tbmenu_ButtonClick(5); break;
    case 1: form_.Tbmenu_ButtonClick(6); break;
    case 10:
        forms::setHourglass(true);
        Smallfrm();
        forms::setHourglass(false);
        break;
    case 3:
        forms::setHourglass(true);
        form_.Sendmailfrm();
        forms::setHourglass(false);
        break;
    case 12: {
        forms::setHourglass(true);
        Favorties &d = dialog<Favorties>();
        d.Newname->setText(QString());
        d.Newname->setEnabled(true);
        d.ShowModal();
        forms::setHourglass(false);
        break;
    }
    case 15:
        forms::setHourglass(true);
        form_.Output->Propers(form_.addressText());
        forms::setHourglass(false);
        break;
    case 13:
        // Adds the file named in the address box to the basket.
        form_.imageBox().AddToBasket(form_.addressText());
        break;
    default:
        break;
    }
}

void MainMenus::CmdRightmdi(int Index)
{
    forms::setHourglass(true);
    // Index 1 is a separator. The hourglass is cleared on every path.
    if (Index == 0)
        form_.Output->SaveGIF();
    else if (Index == 2)
        dialog<Acquire>().ShowModal(&form_);
    else if (Index == 3)
        form_.Output->PrintCurrentPicture();
    forms::setHourglass(false);
}

void MainMenus::CmdRightView(int Index)
{
    switch (Index) {
    // Index 1 zooms out and 2 zooms in, the reverse of optView 0 and 1, which matches this menu's
    // captions.
    case 1: form_.PS1->ZoomOut(); break;
    case 2: form_.PS1->ZoomIn(); break;
    case 3: form_.PS1->ZoomReal(); break;
    case 4: form_.Tbmenu_ButtonClick(15); break;
    case 6: {
        // As View > Automatic, but nothing is stored.
        QAction *view = item(QStringLiteral("optView"), 12);
        const bool on = !checked(view);
        form_.PS1->setScrollBars(on ? 0 : 1);
        check(view, on);
        check(item(QStringLiteral("CmdRightView"), 6), on);
        break;
    }
    case 7: Dragpic(); break;
    default: break;
    }
}

void MainMenus::CmdRightEdit(int Index)
{
    switch (Index) {
    case 5:
        form_.Pasteebox();
        break;
    case 0:
    case 1:
        forms::setHourglass(true);
        // Index 0 copies and 1 moves; the dialog title is left unchanged.
        showMovefile(Index == 1, false);
        break;
    case 7:
        forms::setHourglass(true);
        dialog<Form5rf>().ShowModal();
        break;
    case 2:
        form_.ShellDeleteFiles(form_.addressText());
        break;
    case 4:
        form_.CopyPictureToClipboard();
        forms::setHourglass(true);
        break;
    default:
        break;
    }
}

void MainMenus::optBottomMenu(int Index)
{
    if (Index == 0)
        form_.imageBox().Refresh();
    else if (Index == 1)
        optTools(7);
    else if (Index == 2)
        dialog<FrmOptions>().ShowModal();
}

void MainMenus::Form_Activate()
{
    // Only the first activation does the work; later activations return at once.
    if (!FirstActivation)
        return;
    FirstActivation = false;
    int16_t count = 0;
    // Np receives the folder list's path, or an empty string when File1 is null, and count by
    // reference.
    form_.Np(form_.File1 ? form_.File1->Path() : QString(), count); // the folder list's folder
    form_.W_switchMenu(2);
    forms::setHourglass(false);
}

void MainMenus::Form_GotFocus()
{
    // Paste is enabled only while the clipboard holds an image; the check runs on each focus gain.
    if (QAction *paste = item(QStringLiteral("optEdit"), 5))
        paste->setEnabled(clipboard::hasImage());
}

void MainMenus::optBasket(int Index)
{
    // An error ends the command with its description.
    try {
        // Unlike the trapped handlers, a failure here is shown to the user.
        form_.imageBox().optBasket(Index);
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
    forms::setHourglass(false);
}

void MainMenus::mnuFav(int Index) { form_.FavMenus->mnuFav(Index); }
void MainMenus::Dip_S(int Index) { form_.FavMenus->Dip_S(Index); }

void MainMenus::ShowNotReady()
{
    forms::MsgBox(QStringLiteral("Not ready yet"));
    // The value 300 is written under the current user's key; a failure is only logged, together
    // with the store's path.
    if (!registry::SetValue(registry::HKEY_CURRENT_USER, QStringLiteral("Software\\Vistrel\\Print"),
                            QStringLiteral("Resolution"), registry::Value{registry::REG_SZ, QStringLiteral("300")}))
        qCWarning(lcViewer).noquote() << "the print resolution could not be noted in" << registry::storePath();
}
