#include "viewer/main/Form1.h"
#include "viewer/main/FileOpener.h"
#include "viewer/main/FolderFileList.h"
#include "controls/ICDLG_FileOpenSaveHandler.h"
#include "viewer/main/OpenDialog.h"
#include "viewer/main/UndoStore.h"
#include "viewer/main/EditCommands.h"
#include "viewer/main/FilterHandOver.h"
#include "controls/LanguageTable.h"
#include "viewer/main/KeyTable.h"
#include "viewer/main/MainMenus.h"
#include "viewer/main/MainToolbar.h"
#include "viewer/main/CommandStates.h"
#include "viewer/main/SlideShowPlayer.h"
#include "viewer/main/OutputCommands.h"
#include "viewer/main/FavouriteMenus.h"
#include "viewer/main/ImageBox.h"
#include "viewer/main/FolderTree.h"
#include "viewer/main/Startup.h"
#include "viewer/dialogs/ViewerDialog.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "viewer/main/WheelHook.h"
#include "controls/chameleonButton.h"
#include "viewer/dialogs/frmMailSender.h"
#include "viewer/dialogs/frmWebRelease.h"
#include "controls/qrxPicViewer.h"
#include "platform/database/FileDb.h"
#include "platform/dde/Dde.h"
#include "platform/forms/LaterBoxes.h"
#include "platform/forms/Error.h"
#include "platform/forms/OuterGeometry.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "platform/forms/FileListBox.h"
#include "platform/forms/InputCodes.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Twips.h"
#include "platform/database/FileDb.h"
#include "platform/imagecontrol/ImageControl.h"
#include "platform/media/FlashPlayer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "platform/shell/FileOps.h"
#include "platform/shell/PathText.h"
#include "platform/shell/ShellOpen.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

namespace k = config::keys;

// The open button's arrow on the mask colour; brighter under the cursor.
gdi::StdPicture goIcon(bool over)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(over ? QColor(0x20, 0xB0, 0x30) : QColor(0x18, 0x80, 0x28));
    const QPoint arrow[] = {{2, 6}, {8, 6}, {8, 2}, {14, 8}, {8, 14}, {8, 10}, {2, 10}};
    p.drawPolygon(arrow, 7);
    p.end();
    return gdi::StdPicture::fromImage(img, 24);
}

// Runs one statement; the system's errors are ignored and the next one runs.
constexpr forms::ResumeNext<std::exception> step{lcViewer};

QString read(const QString &key)
{
    return config::ReadConfigValue(config::kSection, key);
}

void write(const QString &key, const QString &value)
{
    config::WriteConfigValueOrLog(value, key, lcViewer());
}

void write(const QString &key, double value)
{
    config::WriteConfigValueOrLog(forms::numberText(value), key, lcViewer());
}

// A stored flag read as a number: 0 or no number is off.
bool flagOn(const QString &key)
{
    bool ok = false;
    const double v = forms::parseNumber(read(key), &ok);
    return ok && v != 0;
}

// A stored whole number (rounded half to even) within [lo, hi]; raises when
// the text is no number or out of range.
int readWhole(const QString &key, double lo, double hi)
{
    bool ok = false;
    const double v = forms::parseNumber(read(key), &ok);
    if (!ok)
        throw forms::Error(forms::errTypeMismatch, QStringLiteral("Form1"), QStringLiteral("Type mismatch"));
    const double r = std::nearbyint(v);
    if (r < lo || r > hi)
        forms::raiseOverflow(QStringLiteral("Form1"));
    return static_cast<int>(r);
}

// The text before the last separator: the folder of a path.
QString folderOfPath(const QString &path)
{
    const int i = path.lastIndexOf(u'/');
    return i < 0 ? QString() : (i == 0 ? QStringLiteral("/") : path.left(i));
}

QWidget *box(QWidget *parent, const char *name, const QColor &colour = QColor())
{
    auto *w = new QFrame(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (colour.isValid()) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
    }
    return w;
}

} // namespace

Form1::Form1(QWidget *parent) : QMainWindow(parent), outer_(new forms::OuterGeometry(*this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vistrel 1.0"));
    File1 = std::make_unique<forms::FileListBox>();
    File1->setPattern(FolderFileList::kPattern);
    File1->PathChange = [this] { File1_PathChange(); };
    opener_ = std::make_unique<FileOpener>(*this);
    undo_ = std::make_unique<UndoStore>();
    handOver_ = std::make_unique<FilterHandOver>(*this);
    fileList_ = std::make_unique<FolderFileList>(*this);
    buildControls();
    openDialog_ = std::make_unique<OpenDialog>(*this);
    oFileDlg = new ICDLG_FileOpenSaveHandler(this);
    connect(oFileDlg, &ICDLG_FileOpenSaveHandler::PreviewItemChanged, this,
            [this](const QString &name, const QString &title) { oFileDlg_PreviewItemChanged(name, title); });
    connect(PS1, &qrxPicViewer::Zoom, this, [this] { PS1_Zoom(); });
    setPicViewerHost(this);
    setDialogHost(this);
    DdeSource = new dde::Source(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), this);
    connect(DdeSource, &dde::Source::LinkExecute, this, [this](const QString &cmd, bool *cancel) {
        *cancel = LinkExecuteWhenOutermost(cmd);
    });
}

Form1::~Form1()
{
    if (picViewerHost() == this)
        setPicViewerHost(nullptr);
    if (dialogHost() == this)
        setDialogHost(nullptr);
    RemoveWheelHook(*this);
    delete FavMenus;
    FavMenus = nullptr;
    imageBox_.reset();
    // The controls go while this window can still hear their events.
    delete client;
    client = nullptr;
}

// Design-time controls; the layout places them.
void Form1::buildControls()
{
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    menuBar(); // the menus join it

    const QColor bar(0xC8, 0xC8, 0xC8);
    CoolBar = TwipBox(box(client, "CoolBar"), 0, 0, kDesignWidth, 810);
    auto *cool = CoolBar.widget();
    Xiala = new QComboBox(cool);
    Xiala->setObjectName(QStringLiteral("Xiala"));
    Xiala->setEditable(true);
    // The list holds the recent files only; choosing one or Enter goes there.
    Xiala->setInsertPolicy(QComboBox::NoInsert);
    connect(Xiala, &QComboBox::activated, this, [this](int) { Xiala_Click(); });
    // Enter, see eventFilter. The box holds the focus and hands its keys to
    // its line edit directly, past any filter there; the line edit itself
    // can hold the focus too.
    Xiala->installEventFilter(this);
    Xiala->lineEdit()->installEventFilter(this);
    goEnter = new chameleonButton(cool);
    goEnter->setObjectName(QStringLiteral("goEnter"));
    goEnter->setColorScheme(2);
    goEnter->setBackColor(0xE0E0E0);
    goEnter->setBackOver(0xE0E0E0);
    goEnter->setForeColor(0);
    goEnter->setForeOver(0);
    goEnter->setMaskColor(0xE0E0E0);
    goEnter->setShowFocusRect(false);
    goEnter->setMousePointer(1);
    goEnter->setButtonType(9);
    goEnter->setPictureNormal(goIcon(false));
    goEnter->setPictureOver(goIcon(true));
    connect(goEnter, &chameleonButton::Click, this, [this] { OpenAddressPath(); });
    Avi = TwipBox(box(client, "Avi"), kDesignWidth - 480 - 80, 165, 480, 480);

    BottomState = TwipBox(box(client, "BottomState"), 0, kDesignHeight - 315, kDesignWidth, 315);
    Lpath = new QLabel(BottomState.widget());
    Lpath->setObjectName(QStringLiteral("Lpath"));
    {
        auto *row = new QHBoxLayout(BottomState.widget());
        row->setContentsMargins(2, 0, 2, 0);
        const char *texts[] = {" Help, Please Presed F1", " File Name", "", " Zoom", "", "", " Width", " Height",
                               "     File Size"};
        for (int i = 0; i < 9; ++i) {
            auto *l = new QLabel(QString::fromLatin1(texts[i]), BottomState.widget());
            l->setObjectName(QStringLiteral("StateBar_%1").arg(i));
            // Each text is as wide as it needs; the file name takes the rest.
            l->setSizePolicy(i == 1 ? QSizePolicy::Ignored : QSizePolicy::Minimum, QSizePolicy::Preferred);
            if (!*texts[i])
                l->hide();
            row->addWidget(l, i == 1 ? 1 : 0);
            StateBar << l;
        }
    }

    FolderBrowser = TwipBox(box(client, "FolderBrowser"), 1, 810, 3600, 7000);
    folder = TwipBox(box(FolderBrowser.widget(), "folder"), 0, 1, 3600, 4200);
    folderMediaHandle = TwipBox(box(FolderBrowser.widget(), "folderMediaHandle", bar), 1, 4200, 3600, 120);
    mediaBox = TwipBox(box(FolderBrowser.widget(), "mediaBox"), 0, 4320, 3600, 2600);
    auto *flash = new FlashPlayer(mediaBox.widget());
    flash->setObjectName(QStringLiteral("ShockwaveFlash1"));
    ShockwaveFlash1 = TwipBox(flash, 5, 5, 3600, 1900);
    auto *media = new MediaPlayer(mediaBox.widget());
    media->setObjectName(QStringLiteral("MediaPlayer1"));
    MediaPlayer1 = TwipBox(media, 5, 10, 3600, 1900);
    // A sound or video the player cannot play is named as such.
    connect(media, &MediaPlayer::CannotPlay, this, [](const QString &fileName) {
        forms::MsgBox(QStringLiteral("The media player cannot play this sound or video:\n") + fileName,
                      forms::vbExclamation | forms::vbOKOnly);
    });
    MediaPlayer1.widget()->hide();
    MediaForebg = TwipBox(box(folderMediaHandle.widget(), "MediaForebg", QColor(0x90, 0x90, 0x90)), 1350, 0, 900, 120);

    FolderBrowserHandle = TwipBox(box(client, "FolderBrowserHandle", bar), 3600, 810, 120, 7000);
    HandleMiddle_L = TwipBox(box(FolderBrowserHandle.widget(), "HandleMiddle_L", QColor(0x90, 0x90, 0x90)), 0, 3000, 120, 900);
    // At the design size the strip below the bar holds one row of thumbnails.
    ThumBottomHandle = TwipBox(box(client, "ThumBottomHandle", bar), 3720, 5700, 8000, 120);
    HandleMiddle_B = TwipBox(box(ThumBottomHandle.widget(), "HandleMiddle_B", QColor(0x90, 0x90, 0x90)), 7100, 0, 900, 120);
    ThumOptions = TwipBox(box(ThumBottomHandle.widget(), "ThumOptions", QColor(0xA0, 0xA0, 0xA0)), 6800, 0, 240, 120);

    BottomBox = TwipBox(box(client, "BottomBox"), 3720, 5820, 8000, 1800);
    auto *strip = new ThumbNailList(BottomBox.widget());
    strip->setObjectName(QStringLiteral("ThumBottom"));
    connect(strip, &ThumbNailList::ThumbClick, this, [this](int Index, short Button, const QString &FileName) {
        ThumBottom_ThumbClick(Index, Button, FileName);
    });
    connect(strip, &ThumbNailList::ThumbMove, this, [this](float x, float y, int Index, const QString &FileName) {
        ThumBottom_ThumbMove(forms::roundEven(x), forms::roundEven(y), Index, FileName);
    });
    ThumBottom = TwipBox(strip, 0, 0, 8000, 1200);
    auto *basket = new ThumbNailList(BottomBox.widget());
    basket->setObjectName(QStringLiteral("ThumBasket"));
    ThumBasket = TwipBox(basket, 0, 0, 6190, 1200);
    ThumBasket.widget()->hide();
    Thumbasket_Menu = TwipBox(box(BottomBox.widget(), "Thumbasket_Menu"), 6190, 0, 1800, 1200);
    Thumbasket_Menu.widget()->hide();
    for (QWidget *t : {ThumBottom.widget(), ThumBasket.widget()})
        t->setProperty("AutoUpdateOnPathchange", true);

    PS1 = new qrxPicViewer(client);
    PS1->setObjectName(QStringLiteral("qrxPicScroll1"));
    qrxPicScroll1 = TwipBox(PS1, 3720, 810, 8000, 5490);
    zendoPicopen = new ImageControl(client);
    zendoPicopen->setObjectName(QStringLiteral("zendoPicopen"));
    zendoPicopen->hide();
    SlideShowBox = TwipBox(box(client, "SlideShowBox"), 3720, 810, 3000, 600);
    SlideShowBox.widget()->hide();

    for (QWidget *w : {FolderBrowserHandle.widget(), folderMediaHandle.widget(), ThumBottomHandle.widget()}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    FolderBrowserHandle.widget()->setCursor(Qt::SizeHorCursor);
    folderMediaHandle.widget()->setCursor(Qt::SizeVerCursor);
    ThumBottomHandle.widget()->setCursor(Qt::SizeVerCursor);
    for (QWidget *w : {HandleMiddle_L.widget(), HandleMiddle_B.widget()}) {
        w->setCursor(Qt::PointingHandCursor);
        w->installEventFilter(this);
    }
    ThumOptions.widget()->installEventFilter(this);
    Avi.widget()->installEventFilter(this);
    Avi.widget()->setCursor(Qt::PointingHandCursor);
    folder.widget()->installEventFilter(this);
    client->installEventFilter(this);
    ShockwaveFlash1.widget()->installEventFilter(this);

    tim_nextpic = new QTimer(this);
    tim_nextpic->setObjectName(QStringLiteral("tim_nextpic"));
    tim_nextpic->setInterval(5000);
    Menus = new MainMenus(*this, menuBar());
    FavMenus = new FavouriteMenus(*this, *Menus);
    imageBox_ = std::make_unique<ImageBox>(*this);
    Toolbar = new MainToolbar(*this);
    Toolbar->build();
    Output = new OutputCommands(*this);
    Edits = new EditCommands(*this);
    connect(PS1, &qrxPicViewer::MouseDown, this,
            [this](short Button, short, short, short) { handOver_->paneMouseDown(Button); });
    // A double click on the picture runs the browse toggle.
    connect(PS1, &qrxPicViewer::DblClick, this, [this] { OCbrowse(); });
    // A click on the pane, also an empty one, gives the keys to the picture.
    connect(PS1, &qrxPicViewer::ClickBack, this, [this] { focusPicture(); });
    Keys = std::make_unique<KeyTable>(*this);
    connect(PS1, &qrxPicViewer::KeyDown, this, [this](short KeyCode, short Shift) { Keys->KeyDown(KeyCode, Shift); });
    optView = Menus->group(QStringLiteral("optView"));
    optTools = Menus->group(QStringLiteral("optTools"));
    Cmdslide = Menus->group(QStringLiteral("Cmdslide"));
    CmdLanguages = Menus->group(QStringLiteral("CmdLanguages"));
    CmdRightView = Menus->group(QStringLiteral("CmdRightView"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(forms::timerInterval(1));
    Slides = new SlideShowPlayer(*this);
    Slides->build();
    Commands = std::make_unique<CommandStates>(*this);
    // Nothing is open yet.
    UpdateCommandStates(false);

    resize(forms::twipsToPixelsX(kDesignWidth), forms::twipsToPixelsY(kDesignHeight));
}

// ---- Life of the program ---------------------------------------------------

bool Form1::Show()
{
    Form_Load();
    return !endRequested_;
}

void Form1::Form_Load()
{
    // Pending events run between the steps: the program may be asked to end
    // meanwhile, and then the load stops.
    const forms::LoopGuard guard{this};
    step([&] { ResetUndo(); });
    step([&] { hide(); });

    // Another viewer serves this program folder: hand it the path and end.
    if (!DdeSource->listen() && dde::isRunning(DdeSource->application(), DdeSource->topic())) {
        DdeSource->close();
        const QString atob = read(k::atob);
        step([&] { LinkAndSendPath(config::isMissing(atob) ? QString() : atob); });
        endRequested_ = true;
        return;
    }

    step([&] {
        if (read(k::ass) != QStringLiteral("1")) {
            forms::DoEvents();
            frmWebRelease_AssMediaFile();
        }
    });
    if (!guard.stands())
        return;
    step([&] { Cont_db(); });
    step([&] {
        FirstActivation = true;
        BrowseToggleHides = true;
        Lpath->hide();
        forms::DoEvents();
    });
    if (!guard.stands())
        return;
    step([&] { HelpFile = shell::helpFile(); });
    step([&] {
        SetMenuBackground();
        forms::DoEvents();
    });
    if (!guard.stands())
        return;
    step([&] {
        InstallWheelHook(*this);
        // True colour (24 or 32 bits) needs no warning.
        const QScreen *s = QGuiApplication::primaryScreen();
        if (s && s->depth() < 24)
            forms::MsgBox(QStringLiteral("All will work better and faster on 32bpp color depth."),
                          forms::vbInformation | forms::vbOKOnly);
        forms::DoEvents();
    });
    if (!guard.stands())
        return;
    step([&] { qrxPicScroll1.Move(264, 63, qrxPicScroll1.Width(), qrxPicScroll1.Height()); });
    step([&] {
        if (paneMouseScroll())
            optView[13]->setChecked(true);
        optView[1]->setChecked(false);
        CmdRightView[7]->setChecked(true);
    });
    step([&] {
        paneRefresh();
        PS1->PanViewRefresh();
    });
    step([&] {
        LoadFavourites(3);
        forms::DoEvents();
    });
    if (!guard.stands())
        return;
    step([&] {
        Tbmenu15_BestFit = !flagOn(k::BestFit);
        Tbmenu_ButtonClick(15);
    });

    if (!firstLoadDone_) {
        step([&] {
            // An unset "atob" opens nothing.
            const QString atob = read(k::atob);
            if (!config::isMissing(atob)) {
                const QString dir = folderOfPath(atob);
                const bool stood = QFileInfo(dir).isDir();
                Xiala->setEditText(atob);
                OpenAddressPath();
                if (!guard.stands())
                    return;
                // Removed while its picture loaded: it leaves as the removal
                // of the shown folder does, and the tree starts in the folder
                // the list went to.
                if (stood && !QFileInfo(dir).isDir())
                    fileList_->FolderGone(dir);
                else
                    Xiala->setEditText(atob);
            }
        });
        if (!guard.stands())
            return;
        firstLoadDone_ = true;
        step([&] { W_switchMenu(2); });
        step([&] { setVisible(true); });
        // The Flash panel takes no clicks (see eventFilter); no movie is fetched.
    }
}

void Form1::SetLoad()
{
    step([&] {
        const QString s = read(k::winstate);
        if (s == QStringLiteral("0"))
            showNormal();
        else if (s == QStringLiteral("2"))
            showMaximized();
    });
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const int big = 1 << 24;
        step([&] { setLeft(readWhole(k::meleft, -big, big)); });
        step([&] { setTop(readWhole(k::metop, -big, big)); });
        step([&] { setWidth(readWhole(k::mewidth, -big, big)); });
        step([&] { setHeight(readWhole(k::meheight, -big, big)); });
    }
    step([&] {
        if (!flagOn(k::lang)) {
            CmdLanguages[0]->setChecked(true);
        } else {
            CmdLanguages[1]->setChecked(true);
            ApplyLanguageMain(1);
        }
    });
    step([&] {
        const double lo = -2147483648.0, hi = 2147483647.0;
        QWidget *strip = ThumBottom.widget();
        step([&] { strip->setProperty("ThumbPage_FrameColor", readWhole(config::keys::thumcolor(0), lo, hi)); });
        step([&] { strip->setProperty("ThumbNailColor", readWhole(config::keys::thumcolor(1), lo, hi)); });
        step([&] { strip->setProperty("ThumbNailBorderColor", readWhole(config::keys::thumcolor(2), lo, hi)); });
        step([&] { strip->setProperty("ThumbNailSelectColor", readWhole(config::keys::thumcolor(3), lo, hi)); });
        step([&] { strip->setProperty("ThumbPageColor", readWhole(config::keys::thumcolor(4), lo, hi)); });
        step([&] { setPaneBackColor(static_cast<uint32_t>(readWhole(config::keys::thumcolor(5), lo, hi))); });
        step([&] { strip->setProperty("ThumbnailExtraWidth", readWhole(k::thumtw, lo, hi)); });
        step([&] { strip->setProperty("ThumbnailExtraHeight", readWhole(k::thumth, lo, hi)); });
    });
    step([&] {
        bool ok = false;
        const bool v = forms::parseBoolean(read(k::hottrack), &ok);
        if (ok)
            optView[16]->setChecked(v);
    });
    step([&] { BrowseToggleHides = !flagOn(k::ObcBrowse); });
    // A position missing (a viewer that ended before its close wrote them)
    // or one that lays its pane out at nothing (a tree of no width or
    // height, a strip over the cool bar) is where a first start puts the
    // bar: where it stands now, by design, kept when the read raises.
    step([&] {
        SavedFolderSplitter = static_cast<int16_t>(FolderBrowserHandle.Left());
        SavedFolderSplitter = static_cast<int16_t>(readWhole(k::folderleft, 1, 32767));
    });
    step([&] {
        SavedStripSplitter = static_cast<int16_t>(ThumBottomHandle.Top());
        SavedStripSplitter = static_cast<int16_t>(readWhole(k::bottom, CoolBar.Height() + 1, 32767));
    });
    step([&] { folderMediaHandle.setTop(readWhole(k::mediabox, 1, 1 << 24)); });
    step([&] {
        FolderPaneCollapsed = flagOn(k::folderbrowser);
        ThumbStripCollapsed = flagOn(k::bottombrowser);
    });
    step([&] { OCbrowse(); });
    step([&] {
        // With no stored place (a first start) no pan window is made, and
        // its menu item says so.
        bool placed = true;
        for (const QString &key : {k::panleft, k::panright, k::panwidth, k::panheight}) {
            bool ok = false;
            forms::parseNumber(read(key), &ok);
            placed = placed && ok;
        }
        optView[11]->setChecked(placed && flagOn(k::Panview));
        if (placed)
            Smallfrm();
    });
    step([&] {
        optView[12]->setChecked(flagOn(k::Scrollshow));
        Scrollshow();
    });
    step([&] {
        const bool on = flagOn(k::slideshow);
        Cmdslide[1]->setChecked(on);
        optTools[1]->setChecked(on);
        SlideShowBox.widget()->setVisible(on);
    });
}

void Form1::LinkAndSendPath(const QString &path)
{
    dde::execute(DdeSource->application(), DdeSource->topic(), path, kLinkTimeoutMs);
}

bool Form1::LinkExecuteWhenOutermost(const QString &CmdStr)
{
    auto cancel = std::make_shared<std::optional<bool>>();
    const bool stood = QFileInfo(folderOfPath(CmdStr)).isDir();
    forms::whenOutermost(QStringLiteral("Form1.LinkExecute"),
                         [this, CmdStr, stood, cancel, guard = forms::LoopGuard{this}] {
                             *cancel = !guard.stands() || carryOutLink(CmdStr, stood);
                         });
    return cancel->value_or(CmdStr.isEmpty() || !stood);
}

bool Form1::LinkExecute(const QString &CmdStr)
{
    return carryOutLink(CmdStr, QFileInfo(folderOfPath(CmdStr)).isDir());
}

bool Form1::carryOutLink(const QString &CmdStr, bool folderStood)
{
    // A box (a picture that cannot be read) comes up once the second start
    // has its answer.
    forms::LaterBoxes later;
    // Opening the picture and building the folder's strip let pending events
    // run: when the program is asked to end meanwhile, the link stops there,
    // refused.
    const forms::LoopGuard guard{this};
    bool done = false;
    // An error ends the link with Cancel (true).
    const bool ran = step([&] {
        if (!CmdStr.isEmpty()) {
            if (tim_nextpic->isActive())
                StopSlideAll();
            Xiala->setEditText(CmdStr);
            OpenAddressPath();
            if (!guard.stands())
                return;
            Xiala->setEditText(CmdStr);
        }
        showMaximized();
        // The user asked for this window: bring it in front of the others.
        raise();
        activateWindow();
        // Without a path nothing is asked for: the tree and the strip keep
        // their folder, and the command is refused.
        if (CmdStr.isEmpty())
            throw forms::Error(76, QStringLiteral("Form1"), QStringLiteral("Path not found"));
        SelectFolderTreePath(folderOfPath(Xiala->currentText()));
        if (!guard.stands())
            return;
        const QString dir = folderOfPath(CmdStr);
        setFile1Path(emptyTempFolder());
        if (!guard.stands())
            return;
        ThumBottom.widget()->setProperty("AutoUpdateOnPathchange", true);
        // Removed since the execute came (while its picture loaded): it ends
        // as the removal of the listed folder does, refused.
        if (folderStood && !QFileInfo(dir).isDir()) {
            fileList_->FolderGone(dir);
            return;
        }
        setFile1Path(dir);
        if (!guard.stands())
            return;
        ThumBottom.widget()->setProperty("AutoUpdateOnPathchange", true);
        done = true;
    });
    return !(ran && done);
}

void Form1::closeEvent(QCloseEvent *e)
{
    // Work in a nested event loop (a box, a strip's build) still uses the
    // window: it ends first, and the window closes from the outermost loop.
    if (!forms::closeAtOutermostLoop(*this)) {
        e->ignore();
        return;
    }
    QueryUnload();
    e->accept();
}

void Form1::QueryUnload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    step([&] { ThumBottom.widget()->setProperty("path", emptyTempFolder()); });
    const Qt::WindowStates ws = windowState();
    const bool minimized = ws & Qt::WindowMinimized;
    const bool maximized = !minimized && isReallyMaximized();
    const bool normal = !minimized && !maximized && !(ws & Qt::WindowFullScreen);
    step([&] {
        // The window state shares its entry with the editor's "picture
        // back": a picture no press has taken in yet waits for the next start.
        if (FilterHandOver::pictureWaiting())
            return;
        if (normal)
            write(k::winstate, QStringLiteral("0"));
        else if (maximized)
            write(k::winstate, QStringLiteral("2"));
    });
    step([&] {
        Timer1->stop();
        AutoPanStop = true;
    });
    step([&] { write(k::slideshow, Cmdslide[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0")); });
    if (normal) {
        step([&] { write(k::meleft, Left()); });
        step([&] { write(k::metop, Top()); });
        step([&] { write(k::mewidth, Width()); });
        step([&] { write(k::meheight, Height()); });
    }
    // A collapsed pane keeps the position it returns to, not its collapsed one.
    const int folderLeft = FolderPaneCollapsed ? SavedFolderSplitter : FolderBrowserHandle.Left();
    const int stripTop = ThumbStripCollapsed ? SavedStripSplitter : ThumBottomHandle.Top();
    auto positions = [&] {
        step([&] { write(k::thumW, FolderBrowser.Width()); });
        step([&] { write(k::thumSp, BottomBox.Top()); });
        step([&] { write(k::bottom, stripTop); });
        step([&] { write(k::folderleft, folderLeft); });
        step([&] { write(k::mediabox, folderMediaHandle.Top()); });
    };
    positions();
    step([&] { write(k::hottrack, optView[16]->isChecked() ? QStringLiteral("True") : QStringLiteral("False")); });
    positions();
    step([&] { write(k::folderbrowser, FolderPaneCollapsed ? QStringLiteral("1") : QStringLiteral("0")); });
    step([&] { write(k::bottombrowser, ThumbStripCollapsed ? QStringLiteral("1") : QStringLiteral("0")); });
    step([&] { write(k::lang, CmdLanguages[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1")); });
    step([&] { DestroyFolderTree(); });
    step([&] {
        forms::setHourglass(true);
        RemoveWheelHook(*this);
    });
    step([&] { PanViewHide(); });
    step([&] { UnloadDialogs(); });
    step([&] { DdeSource->close(); });
    forms::setHourglass(false);
    emit Unloaded();
}

bool Form1::isReallyMaximized() const
{
    if (!(windowState() & Qt::WindowMaximized))
        return false;
    // A window manager that knows no maximizing leaves the window as it was
    // while the state still says maximized: the frame tells the truth.
    // Without a window system (offscreen) the state is all there is.
    const QScreen *s = screen();
    if (!s || QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return true;
    const QSize avail = s->availableGeometry().size(), frame = frameGeometry().size();
    constexpr int slack = 16; // panels and borders some managers keep
    return frame.width() >= avail.width() - slack && frame.height() >= avail.height() - slack;
}

void Form1::SetMenuBackground()
{
    const QColor bg(224, 224, 224);
    QList<QWidget *> menus{menuBar()};
    for (QMenu *m : findChildren<QMenu *>())
        menus << m;
    for (QWidget *m : menus) {
        QPalette p = m->palette();
        p.setColor(QPalette::Window, bg);
        p.setColor(QPalette::Button, bg);
        m->setPalette(p);
        m->setAutoFillBackground(true);
    }
}

void Form1::setFile1Path(const QString &path)
{
    File1->setPath(path);
}

QString Form1::emptyTempFolder()
{
    const QString t = paths::programFolder() + QStringLiteral("/temp");
    QDir().mkpath(t);
    return t;
}

// ---- Window geometry in twips ------------------------------------------------

int Form1::Left() const { return forms::pixelsToTwipsX(frameGeometry().x()); }
int Form1::Top() const { return forms::pixelsToTwipsY(frameGeometry().y()); }
int Form1::Width() const { return forms::pixelsToTwipsX(frameGeometry().width()); }
int Form1::Height() const { return forms::pixelsToTwipsY(frameGeometry().height()); }
int Form1::ScaleWidth() const { return forms::pixelsToTwipsX(client->width()); }
int Form1::ScaleHeight() const { return forms::pixelsToTwipsY(client->height()); }

void Form1::setLeft(int twips) { outer_->setLeft(forms::twipsToPixelsX(twips)); }
void Form1::setTop(int twips) { outer_->setTop(forms::twipsToPixelsY(twips)); }
void Form1::setWidth(int twips) { outer_->setOuterWidth(forms::twipsToPixelsX(twips)); }
void Form1::setHeight(int twips) { outer_->setOuterHeight(forms::twipsToPixelsY(twips)); }

bool Form1::event(QEvent *e)
{
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Show)
        outer_->watch();
    else if (e->type() == QEvent::Move && client && frameGeometry().size() != laidOutFrame_)
        // The window manager framed the window, which moves it but leaves
        // its inner size: the layout reads the outer size.
        Form_Resize();
    else if (e->type() == QEvent::WindowActivate && Menus) {
        step([&] { Menus->Form_Activate(); });
        step([&] { Menus->Form_GotFocus(); });
    }
    return handled;
}


// ---- Events --------------------------------------------------------------------

// The window's own keys run only while no control has the focus; the pane
// raises its keys through its KeyDown event.
void Form1::keyPressEvent(QKeyEvent *e)
{
    QWidget *focus = QApplication::focusWidget();
    if ((!focus || focus == this) && Keys->KeyDown(input::keyCode(e), input::shiftCode(e->modifiers())))
        return;
    QMainWindow::keyPressEvent(e);
}

bool Form1::eventFilter(QObject *watched, QEvent *e)
{
    const auto t = e->type();
    // Enter in the address box, whichever of its parts has the focus, goes
    // there; the box itself never sees it.
    if (t == QEvent::KeyPress && Xiala && (watched == Xiala || watched == Xiala->lineEdit())) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Xiala_Click();
            return true;
        }
    }
    if (watched == client && t == QEvent::Resize) {
        Form_Resize();
        return false;
    }
    if (watched == folder.widget() && t == QEvent::Resize) {
        step([] { SizeFolderTree(); });
        return false;
    }
    // The Flash panel's movie takes no clicks and shows no menu of its own.
    if (watched == ShockwaveFlash1.widget()) {
        return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
               t == QEvent::MouseButtonDblClick || t == QEvent::ContextMenu;
    }
    if (watched == HandleMiddle_L.widget() || watched == HandleMiddle_B.widget()) {
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
            return true; // a grip is no part of the bar's drag
        if (t == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(e);
            if (static_cast<QWidget *>(watched)->rect().contains(me->position().toPoint())) {
                if (watched == HandleMiddle_L.widget())
                    HandleMiddle_L_Click();
                else
                    HandleMiddle_B_Click();
            }
            return true;
        }
        return false;
    }
    // The logo opens the maker's home page.
    if (watched == Avi.widget() && t == QEvent::MouseButtonRelease) {
        MainMenus::openPage(MainMenus::kHomePage);
        return true;
    }
    // The small options picture beside the strip opens the strip's popup.
    if (watched == ThumOptions.widget()) {
        if (t == QEvent::MouseButtonRelease)
            Menus->menu(QStringLiteral("cmd_Bmenu"))->popup(QCursor::pos());
        return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
    }
    const bool folderBar = watched == FolderBrowserHandle.widget();
    const bool mediaBar = watched == folderMediaHandle.widget();
    const bool stripBar = watched == ThumBottomHandle.widget();
    if (folderBar || mediaBar || stripBar) {
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
            return false;
        auto *me = static_cast<QMouseEvent *>(e);
        const double x = me->position().x() * forms::twipsPerPixelX();
        const double y = me->position().y() * forms::twipsPerPixelY();
        if (t == QEvent::MouseButtonPress)
            Splitter_MouseDown(x, y);
        else if (t == QEvent::MouseButtonRelease)
            Splitter_MouseUp();
        else if (folderBar)
            FolderBrowserHandle_MouseMove(x, y);
        else if (mediaBar)
            folderMediaHandle_MouseMove(x, y);
        else
            ThumBottomHandle_MouseMove(x, y);
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- Routines of other parts of the viewer -------------------------------------
// Empty here; the parts that own them complete them.

void Form1::frmWebRelease_AssMediaFile() { dialog<frmWebRelease>().AssMediaFile(); }
void Form1::AddFavourite(int kind, const QString &FileName, const QString &Path)
{
    database::AddFavourite(kind, FileName, Path);
}
void Form1::goeBox(EditorOperation operation) { handOver_->goeBox(operation); }
void Form1::Pasteebox() { handOver_->Pasteebox(); }
void Form1::CopyPictureToClipboard() { handOver_->CopyPictureToClipboard(); }
void Form1::zendoPicopen_SelectionDone() { Edits->SelectionDone(); }
void Form1::Toolbar_Filter_Click(int Index) { Edits->Toolbar_Filter_Click(Index); }
void Form1::setPictureSizeText()
{
    PictureSizeText = QStringLiteral("Size: %1x%2").arg(PS1->PictureWidth()).arg(PS1->PictureHeight());
    opener_->ShowPictureSize();
}
void Form1::Smallfrm() { Menus->Smallfrm(); }
void Form1::Scrollshow() { Menus->Scrollshow(); }
void Form1::W_menu(int kind) { FavMenus->rebuild(QStringLiteral("mnuFav"), kind); }
void Form1::W_switchMenu(int kind)
{
    FavMenus->rebuild(QStringLiteral("Dip_S"), kind);
    W_menu(1);
}
// The Edit items stay as they are: an open file switches them on, and an
// Undo with nothing stored does nothing.
void Form1::ResetUndo()
{
    undo_->ResetUndo();
}

void Form1::SaveUndoPicture()
{
    undo_->SaveUndoPicture(PS1->Picture());
}

void Form1::SaveRedoPicture()
{
    undo_->SaveRedoPicture(PS1->Picture());
    updateUndoItems();
}

void Form1::UndoPicture()
{
    if (auto p = undo_->UndoPicture())
        PS1->setPicture(p);
    updateUndoItems();
}

void Form1::RedoPicture()
{
    if (auto p = undo_->RedoPicture())
        PS1->setPicture(p);
    updateUndoItems();
}

void Form1::updateUndoItems()
{
    if (!Menus)
        return;
    if (QAction *undo = Menus->item(QStringLiteral("optEdit"), 0))
        undo->setEnabled(undo_->canUndo());
    if (QAction *redo = Menus->item(QStringLiteral("optEdit"), 1))
        redo->setEnabled(undo_->canRedo());
}
void Form1::Cont_db() { database::Cont_db(); }
void Form1::LoadFavourites(int kind) { FavMenus->LoadFavourites(kind); }
void Form1::Tbmenu_ButtonClick(int index) { Toolbar->ButtonClick(index); }
void Form1::Tbmenu_ButtonType(int index, int type)
{
    if (index >= 0 && index < Toolbar->Tbmenu.size())
        Toolbar->Tbmenu[index]->setButtonType(type);
}
void Form1::ApplyLanguageMain(int lang)
{
    language::LoadLanguageTable();
    if (lang == 1)
        language::apply(this, u"Form1");
}

// The pan window follows the language the program started with; the tick of
// the language menu stays the user's choice.
void Form1::applyPanViewLanguage(frmPanView &form, int item)
{
    if (item == 1)
        language::ApplyLanguageWindow(&form, u"frmPanView");
}
void Form1::UnloadDialogs() { ViewerDialog::UnloadAll(); }

QString Form1::addressText() const { return Xiala ? Xiala->currentText() : QString(); }
ThumbNailList *Form1::basketList() { return qobject_cast<ThumbNailList *>(ThumBasket.widget()); }
ThumbNailList *Form1::stripList() { return qobject_cast<ThumbNailList *>(ThumBottom.widget()); }

void Form1::Sendmailfrm() { frmMailSender::Sendmailfrm(addressText()); }

// ---- The picture pane ------------------------------------------------------------

bool Form1::paneMouseScroll() const { return PS1 && PS1->MouseScrolling(); }

void Form1::paneRefresh()
{
    if (PS1)
        PS1->Refresh();
}

void Form1::setPaneBackColor(uint32_t color)
{
    if (PS1)
        PS1->setBackColor(color);
}

void Form1::PanViewHide()
{
    if (PS1)
        PS1->PanViewHide();
}

// ---- Image Box, shell file operations and text helpers --------------------------

void Form1::RefreshBottomStrip() { imageBox_->RefreshBottomStrip(); }
void Form1::ForwardBasketButton(int Index) { imageBox_->ForwardBasketButton(Index); }

bool Form1::ShellDeleteFiles(const QString &file)
{
    // The question lets events run; a program ending meanwhile shows nothing more.
    const forms::LoopGuard after{this};
    const shell::FileOp op = shell::ShellDeleteFiles(file);
    if (!after.stands())
        return op.done();
    if (op.result == shell::FileOpResult::Failed)
        forms::MsgBox(op.error, forms::vbExclamation);
    if (!op.done())
        return false;
    const auto same = [](const QString &a, const QString &b) {
        return !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    };
    if (same(file, Xiala->currentText()) || same(file, CurrentFilePath))
        opener_->ShownFileGone();
    return true;
}

QString Form1::StripPath(const QString &path) { return shell::StripPath(path); }

void Form1::setModi()
{
    forms::setHourglass(false);
    paneRefresh();
}

// ---- Opening, the file list and the open dialog ------------------------------

FlashPlayer *Form1::flashPlayer() const { return static_cast<FlashPlayer *>(ShockwaveFlash1.widget()); }
MediaPlayer *Form1::mediaPlayer() const { return static_cast<MediaPlayer *>(MediaPlayer1.widget()); }

void Form1::OpenAddressPath() { opener_->OpenAddressPath(); }
void Form1::fileOpen(int Index, const QString &FileName) { opener_->fileOpen(Index, FileName); }
void Form1::OpenMediaByExtension(const QString &FileName) { opener_->OpenMediaByExtension(FileName); }
void Form1::openPsd(const QString &FileName) { opener_->openPsd(FileName); }
void Form1::ShowPictureInfo(const QString &FileName) { opener_->ShowPictureInfo(FileName); }
QString Form1::FormatFileSize(int64_t Size) { return FileOpener::FormatFileSize(Size); }
void Form1::PS1_Zoom() { opener_->PS1_Zoom(); }

void Form1::Xiala_Click()
{
    OpenAddressPath();
    SelectFolderTreePath(folderOfPath(Xiala->currentText()));
}

void Form1::openAddress(const QString &path)
{
    opener_->openPath(path);
    SelectFolderTreePath(folderOfPath(Xiala->currentText()));
}

void Form1::focusPicture()
{
    const QWidget *surface = PS1->findChild<QWidget *>(QStringLiteral("iDst"), Qt::FindDirectChildrenOnly);
    if (surface && !surface->isHidden())
        PS1->setFocus();
    else
        setFocus();
}

void Form1::File1_PathChange() { fileList_->File1_PathChange(); }
void Form1::nextpic() { fileList_->nextpic(); }
void Form1::prevpic() { fileList_->prevpic(); }
void Form1::ThumBottom_ThumbClick(int Index, int Button, const QString &FileName)
{
    fileList_->ThumbClick(Index, Button, FileName);
}
void Form1::ThumBottom_ThumbMove(int x, int y, int Index, const QString &FileName)
{
    fileList_->ThumbMove(x, y, Index, FileName);
}
void Form1::ChangePath() { fileList_->ChangePath(); }
int16_t Form1::CountFolderFiles(const QString &folder) { return fileList_->CountFolderFiles(folder); }
QString Form1::BrowseForFolder() { return FolderFileList::BrowseForFolder(); }

void Form1::ShowOpenDialog() { openDialog_->ShowOpenDialog(); }
void Form1::oFileDlg_PreviewItemChanged(const QString &sFileName, const QString &sFileTitle)
{
    openDialog_->oFileDlg_PreviewItemChanged(sFileName, sFileTitle);
}

// ---- Slide show, auto-pan and command states ------------------------------------

void Form1::Cmdslide_Click(int Index) { Slides->Cmdslide_Click(Index); }
void Form1::start_slideshow(bool unused) { Slides->start_slideshow(unused); }
void Form1::stop_slideshow() { Slides->stop_slideshow(); }
void Form1::display_pic(bool unused) { Slides->display_pic(unused); }
void Form1::SlideNext() { Slides->SlideNext(); }
void Form1::SlidePrevp() { Slides->SlidePrevp(); }
void Form1::Np(const QString &Folder, int16_t &Result) { Slides->Np(Folder, Result); }
void Form1::StopSlideAll() { Slides->StopSlideAll(); }
void Form1::Toolbar_Slide_Click(int Index) { Slides->Toolbar_Slide_Click(Index); }
void Form1::Timer1_Timer() { Slides->Timer1_Timer(); }
void Form1::SlideShow(int16_t &Mode) { Slides->SlideShow(Mode); }
void Form1::UpdateCommandStates(bool flag) { Commands->UpdateCommandStates(flag); }
