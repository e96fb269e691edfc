/*
 * Runs the editor's main window, which edits one picture and hands it back through temp.bmp. Load
 * hides the window, creates the filter and dither engines, starts a fresh undo session, opens
 * temp.bmp and then runs the start-up operation named by the "Filter" config key. That operation
 * either opens the filter browser or runs one command and then hands the picture back and unloads.
 * Menus, the quick toolbar, the quick list and keys all end in runCommand, which passes a group
 * index to the matching mnu* handler. The engines' ProgressEnd signals take an undo snapshot
 * through rxSaveUndoDIB unless a dialog is previewing. Unload runs once; it copies the picture to
 * the clipboard, stores the settings and releases the engines.
 */
#include "filters/editor/fMain.h"

#include "filters/editor/Cmd_Menu.h"
#include "filters/controls/ImageList.h"
#include "filters/editor/MenuTable.h"
#include "filters/editor/fDialogEx.h"
#include "filters/editor/mDialogEx.h"
#include "platform/clipboard/Clipboard.h"
#include "filters/editor/QuickFilters.h"
#include "filters/editor/QuickToolbar.h"
#include "filters/editor/StartupTable.h"
#include "filters/editor/fOrientation.h"
#include "filters/editor/fPrint.h"
#include "filters/editor/fProperties.h"
#include "filters/editor/fResize.h"
#include "filters/editor/fTexturize.h"
#include "filters/editor/fPanView.h"
#include "filters/editor/mChooseColor.h"
#include "filters/controls/ucCoolList.h"
#include "filters/controls/BrushTool.h"
#include "filters/editor/fFilter.h"
#include "filters/editor/mINI.h"
#include "filters/editor/mMisc.h"
#include "filters/editor/mSettings.h"
#include "controls/qrxSlider.h"
#include "filters/controls/ucInfo.h"
#include "filters/controls/ucProgress.h"

#include "platform/codecs/BmpFile.h"
#include "platform/codecs/PictureLoader.h"
#include "engine/mGDIpEx.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Twips.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QShortcut>
#include <QStorageInfo>

namespace {

// The type pattern ("*.png") that a name's extension names among the types
// the editor writes; "" for none.
QString writtenType(const QString &name)
{
    // The suffix is lowercased, so a name ending in "PNG" matches. "jpeg" is folded to "jpg":
    // "Photo.JPEG" gives "*.jpg", while "scan.tif" gives "".
    QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("jpeg"))
        ext = QStringLiteral("jpg");
    static const QStringList types = {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                      QStringLiteral("png")};
    return types.contains(ext) ? QStringLiteral("*.") + ext : QString();
}

// Runs one step with errors ignored, as the start-up and the unload do.
constexpr forms::ResumeNext<std::exception> ignoringErrors{lcFilters};

} // namespace

fMain::fMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Filters"));

    menu = menuBar()->addAction(QStringLiteral(" Import to Vistrel..."));
    menu->setObjectName(QStringLiteral("menu"));
    // Import hands back without writing temp.bmp (save is false). Unload writes temp.bmp later,
    // because tempBmpCurrent_ stays false.
    connect(menu, &QAction::triggered, this, [this] { ReturnToViewer(false); });

    buildView();

    Info = new ucInfo(this);
    Info->setObjectName(QStringLiteral("Info"));
    statusBar()->addPermanentWidget(Info, 1);
    statusBar()->setSizeGripEnabled(false); // the panel has its own grip
    // The file pane is compacted to its width, so a resized panel needs the path again; paneFile_
    // keeps the full text that setFileText was last given.
    connect(Info, &ucInfo::Resized, this, [this] { setFileText(paneFile_); });

    // The handler takes an int32_t reference, so the signal's value is copied into a local first;
    // the same is done for every progress signal connected here.
    connect(Canvas, &ucCanvas::DIBProgress, this, [this](int p) {
        int32_t v = p;
        Canvas_DIBProgress(v);
    });
    connect(Canvas, &ucCanvas::DIBProgressEnd, this, [this] { Canvas_DIBProgressEnd(); });
    connect(Canvas, &ucCanvas::Cropped, this, [this] { Canvas_Cropped(); });
    CheckUndoRedoState();
    resize(800, 600);
}

fMain::~fMain()
{
    // This covers a window that is destroyed without being closed. Unload ignores a repeat call.
    if (!unloaded_)
        Unload();
}

QString fMain::startupFile()
{
    // temp.bmp in the program folder is both the file opened at start-up and the file written back
    // on hand-back.
    return config::AddBackslash(paths::programFolder()) + QStringLiteral("temp.bmp");
}

bool fMain::hasPicture() const
{
    // A picture counts as present only once the canvas exists and its DIB holds a bitmap handle.
    return Canvas && Canvas->DIB.hDIB() != nullptr;
}

void fMain::Load()
{
    // The window stays hidden while the picture loads and the start-up operation runs.
    hide();
    DIBFilter = std::make_unique<cDIBFilter>();
    connect(DIBFilter.get(), &cDIBFilter::Progress, this, [this](int p) {
        int32_t v = p;
        DIBFilter_Progress(v);
    });
    connect(DIBFilter.get(), &cDIBFilter::ProgressEnd, this, [this] { DIBFilter_ProgressEnd(); });
    DIBDither = std::make_unique<cDIBDither>();
    connect(DIBDither.get(), &cDIBDither::Progress, this, [this](int p) {
        int32_t v = p;
        DIBDither_Progress(v);
    });
    connect(DIBDither.get(), &cDIBDither::ProgressEnd, this, [this] { DIBDither_ProgressEnd(); });
    // Each editor gets its own session for snapshot files. Snapshots left in the temp folder by
    // editors that never unloaded are removed before any new one is written.
    undo_.setSessionID(UndoFiles::newSessionID());
    undo_.setTempPath(UndoFiles::defaultTempPath());
    UndoFiles::removeLeftovers(undo_.tempPath()); // of editors that were killed

    const QString startup = config::ReadConfigValue(config::kSection, config::keys::Filter);
    const StartupTable::Lookup l = StartupTable::lookup(startup);
    // No undo history is kept when the key names an unknown operation or a row without a dialog.
    // In both cases the editor runs once and ends straight away, so snapshots of the opening and
    // the command would be wasted.
    keepHistory_ = !(l.action == StartupTable::Action::Unknown ||
                     (l.action == StartupTable::Action::Row && !l.row->dialog));
    // Open loads temp.bmp into the canvas and, when history is kept, takes the first snapshot.
    runCommand(MenuTable::command(MenuTable::FileCommand::Open));
    sbPressure->setValue(50);
    sbSize->setValue(25);
    UpdateCommandState();
    Info->setTextZoom(QStringLiteral("100%"));
    // The JPEG quality starts at the stored one, else 90.
    const int quality =
        mINI::ReadIniValue(mSettings::kFile, mSettings::kOptions, QStringLiteral("MainDialogJPEGquality"), QString())
            .toInt();
    // Out-of-range or unreadable values fall back to 90. A stored "75" gives 75; "0" or "abc"
    // parse to 0 and give 90.
    DialogJPEGquality_ = int16_t(quality >= 1 && quality <= 100 ? quality : 90);
    // A close while the picture loaded (pending events ran) ends the start-up.
    if (!closing())
        RunStartupAction(startup);
    // From here on, every change takes a snapshot, including changes made after a start-up
    // browser.
    keepHistory_ = true;
    forms::setHourglass(false);
}

void fMain::RunStartupAction(const QString &value)
{
    // The key asks for one operation: a later start by hand must not repeat it.
    if (!config::isMissing(value))
        ignoringErrors([] {
            // A failed removal is only logged; the operation still runs this time.
            if (!config::RemoveConfigValue(config::keys::Filter))
                qCWarning(lcFilters) << "the operation asked for stays in" << config::configFilePath();
        });

    const StartupTable::Lookup l = StartupTable::lookup(value);
    // NotANumber means that no operation was asked for. Unknown still hands the picture back and
    // ends the editor. A Row carries the dialog or command to run.
    switch (l.action) {
    case StartupTable::Action::NotANumber:
        return; // no operation asked for: the window opens with the picture
    case StartupTable::Action::Unknown:
        // directRun_ records whether a picture was there when the editor ran without showing its
        // window.
        directRun_ = hasPicture();
        ClosingSteps();
        return;
    case StartupTable::Action::Row:
        break;
    }
    const StartupTable::Row &row = *l.row;
    if (row.dialog) {
        // Rows marked busy show the hourglass before the browser opens.
        if (row.busy)
            forms::setHourglass(true);
        // The browser opens as the start-up operation, so closing it ends the editor.
        ignoringErrors([&] { ShowFilterBrowser(row.filter, true); });
        return;
    }
    directRun_ = hasPicture();
    forms::setHourglass(true);
    // The command runs with errors ignored, so the hand-back and the unload that follow still
    // happen.
    ignoringErrors([&] { runCommand(*row.command); });
    ClosingSteps();
}

void fMain::ClosingSteps()
{
    // With no picture (temp.bmp could not be loaded) there is nothing to hand
    // back: no save, no "WinState".
    if (hasPicture())
        handedBack_ = handBack(true);
    // Unload runs even when the hand-back failed, so the start-up always ends the editor.
    Unload();
    forms::setHourglass(false);
}

bool fMain::writeWinState()
{
    // Once unloaded, or with no picture, nothing is written and the result is false.
    if (!hasPicture() || unloaded_)
        return false;
    bool written = false;
    // A failed write leaves written false instead of throwing.
    ignoringErrors([&] { written = config::WriteConfigValue(QStringLiteral("1"), config::keys::WinState); });
    // pictureWaits_ stays set once any hand-back has written "WinState"; Unload relies on it to
    // write temp.bmp at the end.
    pictureWaits_ = pictureWaits_ || written;
    return written;
}

void fMain::saveBmp(const QString &file, SafeFile::Durability durability)
{
    // The saver is created on first use and then kept until Unload.
    if (!DIBSave)
        DIBSave = std::make_unique<cDIBSave>();
    // The current palette, dither engine and depth are passed along, so a picture of 1, 4 or 8 bpp
    // is written indexed at that depth.
    DIBSave->Save_BMP(file, Canvas->DIB, DIBPal, *DIBDither, DIBbpp, durability);
}

bool fMain::writeBmp(const QString &file)
{
    // Pending events run first; a close that arrives meanwhile makes the write skip and report
    // false without a message.
    forms::DoEvents();
    if (closing())
        return false; // closed meanwhile
    // An exception from the save becomes a message box and a false result, so callers only need to
    // test the return value.
    try {
        saveBmp(file);
    } catch (const std::exception &) {
        forms::MsgBox(QStringLiteral("Unable to save the picture as \"%1\".").arg(file),
                      forms::vbExclamation | forms::vbOKOnly);
        return false;
    }
    return true;
}

bool fMain::handBack(bool save)
{
    // The picture goes back in temp.bmp, never in a file the user named. A
    // failed save has told the user already.
    const bool saved = !save || (hasPicture() && writeBmp(startupFile()));
    // Closed while pending events ran: nothing more happens, nothing to tell.
    if (closing() || !saved)
        return false;
    // "WinState" tells the viewer the picture is back: only when it is.
    if (writeWinState()) {
        // tempBmpCurrent_ records whether temp.bmp was rewritten by this hand-back. Unload writes
        // temp.bmp itself when it was not.
        tempBmpCurrent_ = save;
        return true;
    }
    // Reached when the picture is there and saved but "WinState" could not be written; the user is
    // told the hand-back failed.
    config::ReportUnwritten(QStringLiteral("The picture could not be handed back"));
    return false;
}

void fMain::ReturnToViewer(bool save)
{
    // A failed hand-back keeps the window.
    if (handBack(save))
        close();
}

void fMain::closeEvent(QCloseEvent *e)
{
    // Work in a nested event loop (a load, a save, a box) still uses the
    // window: it ends first, and the window closes from the outermost loop.
    if (!unloaded_ && !forms::closeAtOutermostLoop(*this)) {
        // The close is ignored here; closeAtOutermostLoop is expected to close the window again
        // once the nested loop has ended.
        e->ignore();
        return;
    }
    if (!unloaded_)
        Unload();
    e->accept();
}

bool fMain::closing() const
{
    // Callers test this after any step that runs pending events (DoEvents, a message box, a
    // dialog) to stop work on a window that is going away.
    return unloaded_ || !forms::LoopGuard{this}.stands();
}

void fMain::Unload()
{
    // unloading_ blocks re-entry from events run during the steps below; unloaded_ makes every
    // later call return at once.
    if (unloaded_ || unloading_)
        return;
    unloading_ = true;
    // The hourglass shows for the whole unload and is restored when this scope ends.
    forms::Hourglass hourglass;
    // The viewer takes a waiting picture from the clipboard only when
    // temp.bmp holds it too: a hand-back that wrote no temp.bmp (Import,
    // an Apply that kept the browser open) writes it now.
    if (pictureWaits_ && !tempBmpCurrent_ && hasPicture())
        ignoringErrors([this] { saveBmp(startupFile()); });
    // The picture is put on the clipboard, from which the viewer takes a waiting picture.
    ignoringErrors([this] {
        runCommand(MenuTable::command(MenuTable::EditCommand::Copy));
    });
    ignoringErrors([this] {
        mSettings::MainSettings s;
        // While the window is maximized or minimized, normalGeometry holds the restored size,
        // which is what is stored. All four values are converted to twips.
        const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
        s.left = static_cast<float>(forms::pixelsToTwipsX(g.x()));
        s.top = static_cast<float>(forms::pixelsToTwipsY(g.y()));
        s.width = static_cast<float>(forms::pixelsToTwipsX(g.width()));
        s.height = static_cast<float>(forms::pixelsToTwipsY(g.height()));
        // The stored state is 1 for minimized, 2 for maximized and 0 otherwise.
        s.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
        s.lastPath = LastPath_;
        s.dialogPreview = DialogPreview_;
        s.dialogFitMode = DialogFitMode_;
        s.dialogJPEGquality = DialogJPEGquality_;
        mSettings::SaveMainSettings(s);
    });
    // The undo session is cleared before the editor ends.
    undo_.clear();
    // The browser is unloaded before the engines are released, because it may still have a preview
    // on the main picture.
    if (fFilter_)
        fFilter_->Unload();
    if (fPanView_) {
        fPanView_->Unload();
        fPanView_->hide();
    }
    // The engine is disconnected first, so no progress signal reaches this window while the engine
    // is destroyed.
    if (DIBFilter)
        DIBFilter->disconnect(this);
    DIBFilter.reset();
    if (DIBDither)
        DIBDither->disconnect(this);
    DIBDither.reset();
    DIBPal.Clear();
    DIBSave.reset();
    // unloaded_ is set before close(), so closeEvent accepts at once instead of unloading again.
    unloaded_ = true;
    unloading_ = false;
    // A window on the screen goes with its unload, which ends the program.
    if (isVisible())
        close();
}

// ---- the window's view --------------------------------------------------

Cmd_Menu &fMain::CmdMenu()
{
    // The popup is created on first use. Each caption picked in it is run through the menu table.
    if (!Cmd_Menu_)
        Cmd_Menu_ = std::make_unique<Cmd_Menu>([this](const QString &caption) { RunMenuCaption(caption); });
    return *Cmd_Menu_;
}

void fMain::Menu_top_Click(int Index)
{
    Cmd_Menu &m = CmdMenu();
    // The popup is filled with the captions of top menu Index and placed under that menu's button.
    m.ShowMenu();
    for (QString caption : MenuTable::rows(Index))
        m.CreateMenuButton(caption);
    m.move(Menu_top[size_t(Index)]->mapToGlobal(QPoint(0, Menu_top[size_t(Index)]->height())));
}

void fMain::RunMenuCaption(const QString &caption)
{
    // A caption the table does not know does nothing.
    if (const auto c = MenuTable::lookup(caption))
        runCommand(*c);
}

void fMain::runCommand(MenuTable::Command c)
{
    using G = MenuTable::Group;
    // The handlers take the index by reference, so it is copied into a local.
    int16_t i = c.index;
    switch (c.group) {
    case G::Files: mnuFiles(i); break;
    case G::Edits: mnuEdits(i); break;
    case G::Zooms: mnuZooms(i); break;
    case G::Colorsz: mnuColorsz(i); break;
    case G::Adjusts: mnuAdjusts(i); break;
    case G::ColorFilters: mnuColorFilters(i); break;
    case G::Definitions: mnuDefinitions(i); break;
    case G::Edgesz: mnuEdgesz(i); break;
    case G::Specials: mnuSpecials(i); break;
    }
}

void fMain::Cmd_copyPaste_Click(int Index)
{
    // Any of these buttons leaves brush mode.
    BrushMode = false;
    using MenuTable::command;
    using E = MenuTable::EditCommand;
    using Z = MenuTable::ZoomCommand;
    struct Click {
        int index;
        MenuTable::Command command;
    };
    // Only the indices listed here do anything; for example, index 5 runs Crop, and index 3 has no
    // entry, so it is ignored.
    static const Click clicks[] = {{0, command(E::Copy)},        {1, command(E::Paste)},  {2, command(E::ScrollMode)},
                                   {4, command(E::Orientation)}, {5, command(E::Crop)},   {6, command(Z::ZoomIn)},
                                   {7, command(Z::ZoomOut)},     {8, command(MenuTable::AdjustCommand::Contrast)}};
    for (const Click &c : clicks)
        if (c.index == Index)
            runCommand(c.command);
}

bool fMain::eventFilter(QObject *watched, QEvent *event)
{
    // The view is laid out by hand, so every resize of the central widget lays it out again.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        layoutView();
    return QMainWindow::eventFilter(watched, event);
}

void fMain::layoutView()
{
    // Any error ends the layout.
    ignoringErrors([this] {
        // The pan view keeps the place and size the user gave it.
        const QSize inner = centralWidget()->size();
        // Both sizes are kept at least 500/15, which is 33 pixels, so the bars and the canvas keep
        // a usable size in a tiny window.
        const int w = std::max(inner.width(), 500 / 15), h = std::max(inner.height(), 500 / 15);
        Picture1->setGeometry(0, 0, w, Picture1->height());
        Picture3->setGeometry(0, h - Picture3->height(), w, Picture3->height());
        // The panes start 2 pixels below the top bar.
        const int top = Picture1->height() + 2, listWidth = quickListWidth();
        // The height between the two bars, less 4 pixels of gaps. For example, h 600 with bars of
        // 40 and 30 gives 526.
        const int middle = h - Picture1->height() - Picture3->height() - 4;
        // A hidden brush tool takes no room.
        const int toolHeight = Tool->isVisibleTo(this) ? Tool->sizeHint().height() : 0;
        // The quick list fills the column above the brush tool; the 2-pixel gap is left only when
        // the tool shows. The height never goes below 0.
        Right_Filter->setGeometry(2, top, listWidth, std::max(middle - toolHeight - (toolHeight ? 2 : 0), 0));
        Tool->setGeometry(2, top + middle - toolHeight, listWidth, toolHeight);
        // The canvas takes the rest of the width right of the list, 4 pixels from its edge.
        Canvas->setGeometry(listWidth + 4, top, std::max(w - listWidth - 6, 0), std::max(middle, 0));
        Progress->setBackColor(0x8000000F);
    });
}

void fMain::Right_Filter_Click()
{
    BrushMode = false;
    const int i = Right_Filter->ListIndex();
    const auto &table = QuickFilters::entries();
    // No selection (index -1) or a row outside the table opens the browser at the last filter
    // used.
    if (i < 0 || i >= int(table.size())) {
        runBrowser(LastFilterID_);
        return;
    }
    const QuickFilters::Entry &e = table[size_t(i)];
    switch (e.kind) {
    case QuickFilters::Kind::Browser:
        runBrowser(e.arg);
        break;
    case QuickFilters::Kind::Definitions: {
        forms::Hourglass hourglass;
        // The handler takes a reference, so the table argument is copied into an int16_t first.
        int16_t index = int16_t(e.arg);
        mnuDefinitions(index);
        break;
    }
    case QuickFilters::Kind::Sepia:
        // Sepia runs straight on the main picture with the same values as the Sepia menu command.
        if (hasPicture() && DIBFilter) {
            forms::Hourglass hourglass;
            DIBFilter->Colorize(Canvas->DIB, 0.5f, 0.25f, 1.0f);
            Canvas->Repaint();
        }
        break;
    }
}

void fMain::runBrowser(int FilterID)
{
    // Opened this way the browser is not the start-up operation: the editor does not end when it
    // closes.
    ShowFilterBrowser(FilterID);
}

void fMain::Quick_ButtonClick(const QString &Key)
{
    using MenuTable::command;
    using F = MenuTable::FileCommand;
    using E = MenuTable::EditCommand;
    using Z = MenuTable::ZoomCommand;
    using D = MenuTable::DefinitionCommand;
    using A = MenuTable::AdjustCommand;
    struct Row {
        const char *key;
        MenuTable::Command command;
    };
    static const Row rows[] = {
        {"Open", command(F::Open)},
        {"Save", command(F::Save)},
        {"Print", command(F::Print)},
        {"Undo", command(E::Undo)},
        {"Redo", command(E::Redo)},
        {"Scroll", command(E::ScrollMode)},
        {"Crop", command(E::Crop)},
        {"ZoomIn", command(Z::ZoomIn)},
        {"ZoomOut", command(Z::ZoomOut)},
        {"RealSize", command(Z::RealSize)},
        {"FitMode", command(Z::FitMode)},
        {"Resize", command(E::Resize)},
        {"Orientation", command(E::Orientation)},
        {"Sharpen", command(D::Sharpen)},
        {"Soften", command(D::Soften)},
        {"Despeckle", command(D::Despeckle)},
        {"Brightness", command(A::Brightness)},
        {"Contrast", command(A::Contrast)},
        {"Saturation", command(A::Saturation)},
        {"Filter", command(A::FilterBrowser)},
        {"Texturize", command(MenuTable::SpecialCommand::Texturize)},
    };
    // The fit button lets go of fit mode when it is released.
    if (Key.compare(QLatin1String("FitMode"), Qt::CaseInsensitive) == 0 &&
        !Quick->button(QStringLiteral("FitMode"))->isChecked()) {
        Canvas->setFitMode(false);
        Canvas->Resize();
        Info->setTextZoom(QStringLiteral("%1%").arg(Canvas->Zoom() * 100));
        return;
    }
    // Keys are matched case-insensitively; a key with no row does nothing.
    for (const Row &r : rows) {
        if (Key.compare(QLatin1String(r.key), Qt::CaseInsensitive) == 0) {
            runCommand(r.command);
            return;
        }
    }
}

void fMain::Canvas_KeyDown(int &KeyCode, int &)
{
    // The scroll step grows with the zoom: at zoom 2, one key moves the view 20 units.
    const int step = Canvas->Zoom() * 10;
    int hMax = 0, vMax = 0, hPos = 0, vPos = 0;
    Canvas->GetScrollInfo(hMax, vMax, hPos, vPos);
    bool arrow = true;
    switch (KeyCode) {
    case 107: runCommand(MenuTable::command(MenuTable::ZoomCommand::ZoomIn)); arrow = false; break;
    case 109: runCommand(MenuTable::command(MenuTable::ZoomCommand::ZoomOut)); arrow = false; break;
    case 38: vPos = vPos <= 0 ? 0 : vPos - step; break;
    case 40: if (vPos < vMax) vPos += step; break;
    case 37: hPos = hPos < 1 ? 0 : hPos - step; break;
    case 39: if (hPos < hMax) hPos += step; break;
    default: arrow = false; break;
    }
    // Only the four keys that scroll move the view and repaint the pan view; zoom keys resize
    // through their commands.
    if (arrow) {
        Canvas->SetScrollInfo(hPos, vPos);
        PanViewRepaint();
    }
    Canvas->Repaint();
}

void fMain::optBrush_Click(int Index)
{
    // The brush tool is shown, then the view is laid out again, so the quick list shrinks to make
    // room for it.
    Tool->show();
    layoutView();
    BrushMode = true;
    // The kind is one less than the button index, so button 1 chooses kind 0.
    BrushKind = Index - 1;
    Canvas->Repaint();
}

void fMain::lblColorV_Click()
{
    const int32_t c = mChooseColor::ChooseColorDialog(this, BrushColor, false);
    // -1 means the colour dialog was cancelled; the brush colour stays.
    if (c == -1)
        return;
    BrushColor = c;
    showBrushColor();
}

void fMain::showBrushColor()
{
    QPalette pal = lblColorV->palette();
    pal.setColor(QPalette::Window, forms::toQColor(uint32_t(BrushColor)));
    lblColorV->setPalette(pal);
}

fPanView &fMain::PanView()
{
    // Created on first use and kept until Unload.
    if (!fPanView_)
        fPanView_ = std::make_unique<fPanView>(*this);
    return *fPanView_;
}

void fMain::PanViewRepaint()
{
    if (fPanView_)
        fPanView_->Repaint();
}

// ---- picture loading and showing --------------------------------------

namespace {
const QString kLoadError = QStringLiteral("Unexpected error loading image");
} // namespace

std::optional<gdi::StdPicture> fMain::LoadPictureFile(const QString &fileName)
{
    std::optional<gdi::StdPicture> result;
    ignoringErrors([&] {
        // A name is treated as PNG only by its last three letters, in any case.
        const bool png = fileName.right(3).compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
        gdi::StdPicture pic =
            png ? mGDIpEx::LoadPictureGdip(fileName) : codecs::loadPicture(fileName, nullptr, gdi::RowOrder::BottomUp);
        if (!pic.isNull())
            result = std::move(pic);
    });
    // A thrown error and a null picture both end here: one message, and an empty result.
    if (!result)
        forms::MsgBox(kLoadError, forms::vbExclamation | forms::vbOKOnly);
    return result;
}

bool fMain::ShowPicture(gdi::StdPicture *picture)
{
    if (!picture)
        return false;
    // The old size is kept, so PictureTaken can tell a repaint from a full resize.
    prevWidth_ = Canvas->DIB.Width();
    prevHeight_ = Canvas->DIB.Height();
    DIBPal.Clear();
    // The picture is moved into the canvas DIB. A depth of 0 means it could not be taken.
    const int bpp = Canvas->DIB.CreateFromStdPicture(std::move(*picture), DIBPal, *DIBDither);
    if (bpp == 0)
        return false;
    PictureTaken(bpp);
    return true;
}

int fMain::ShowBmpFile(const QString &fileName)
{
    // The size is read before the load, which replaces it. Below 0 means the file is not one the
    // canvas reads directly and the caller tries another loader; 0 means the load failed; 1 means
    // the picture is shown.
    const int w = Canvas->DIB.Width(), h = Canvas->DIB.Height();
    const int bpp = Canvas->DIB.CreateFromBmpFile(fileName);
    if (bpp <= 0)
        return bpp;
    prevWidth_ = w;
    prevHeight_ = h;
    DIBPal.Clear();
    PictureTaken(bpp);
    return 1;
}

bool fMain::ShowSnapshot(const QString &fileName)
{
    const int direct = ShowBmpFile(fileName);
    // A snapshot the canvas reads directly is shown or fails outright. Any other snapshot goes
    // through the BMP codec.
    if (direct >= 0)
        return direct == 1;
    gdi::StdPicture pic = codecs::loadBmpFile(fileName, nullptr, gdi::RowOrder::BottomUp);
    return !pic.isNull() && ShowPicture(&pic);
}

void fMain::PictureTaken(int bpp)
{
    // Depths other than 1, 4 or 8 are recorded as 24: a 32-bit or 16-bit picture counts as true
    // colour.
    DIBbpp = static_cast<uint8_t>(bpp == 1 || bpp == 4 || bpp == 8 ? bpp : 24);
    UpdateCommandState();
    Canvas->RemoveCropRectangle();
    // A picture of the same size only needs a repaint; a new size makes the canvas lay out its
    // zoom and scroll again.
    if (Canvas->DIB.Width() == prevWidth_ && Canvas->DIB.Height() == prevHeight_)
        Canvas->Repaint();
    else
        Canvas->Resize();
    PanViewRepaint();
    // The progress bar counts rows, with at least 1 so an empty picture gives a valid range.
    Progress->setMax(std::max(1, Canvas->DIB.Height()));
    setInfoText();
    Info->setTextZoom(QStringLiteral("%1%").arg(Canvas->Zoom() * 100));
}

void fMain::UpdateCommandState()
{
    // The quick toolbar enables its buttons from two facts: whether the picture is true colour and
    // whether there is one.
    Quick->UpdateCommandState(DIBbpp == 24, hasPicture());
}

void fMain::setInfoText()
{
    if (!hasPicture()) {
        Info->setTextInfo(QString());
        return;
    }
    Info->setTextInfo(QStringLiteral("%1x%2x%3bpp").arg(Canvas->DIB.Width()).arg(Canvas->DIB.Height()).arg(DIBbpp));
    // The labels describe the picture on screen.
    Proper();
}

void fMain::setFileText(const QString &file)
{
    paneFile_ = file;
    // "[Unnamed]" is shown as is; a real path is shortened to fit the file pane.
    if (file == QLatin1String("[Unnamed]"))
        Info->setTextFile(file);
    else
        Info->setTextFile(mMisc::CompactPath(font(), file, Info->TextFileWidth()));
}

void fMain::Proper()
{
    const int w = Canvas->DIB.Width(), h = Canvas->DIB.Height();
    lblWidthV->setText(QStringLiteral("%1 pixels").arg(w));
    lblHeightV->setText(QStringLiteral("%1 pixels").arg(h));
    lblColorDepthV->setText(QStringLiteral("%1 bpp").arg(DIBbpp));
    // An empty text from PaletteText leaves the palette label as it was.
    if (const QString kind = fProperties::PaletteText(DIBbpp, DIBPal.IsGreyScale()); !kind.isEmpty())
        lblPaletteV->setText(kind);
    // The size label comes from width, height and depth, as the picture would take at that depth.
    lblBitmapSizeV->setText(fProperties::SizeText(fProperties::CalcSize(w, h, DIBbpp)));
}

void fMain::becameTrueColor()
{
    // The filters work on the 32-bit pixels: a picture of 8 bits or less is
    // true colour afterwards, its palette and index rows no longer apply.
    if (DIBbpp != 24) {
        DIBbpp = 24;
        DIBPal.Clear();
        // The dither engine is reset to the true-colour palette ID, so it no longer maps to the
        // old palette.
        if (DIBDither)
            DIBDither->InitializePalID(0, 0, 24);
        UpdateCommandState();
    }
    setInfoText();
}

// ---- progress handlers and undo ---------------------------------------

void fMain::Canvas_DIBProgress(int32_t &p)
{
    // The value is clamped into 0 ... Max, so an engine that overshoots cannot push the bar out of
    // range.
    Progress->setValue(std::clamp(p, 0, Progress->Max()));
}

void fMain::Canvas_DIBProgressEnd()
{
    Progress->setValue(0);
    // A canvas operation leaves a true-colour picture; the depth is updated before the snapshot,
    // so the snapshot is written at the right depth.
    becameTrueColor();
    rxSaveUndoDIB();
}

void fMain::Canvas_Cropped()
{
    becameTrueColor();
    // A crop changes the height, so the bar's row count follows.
    Progress->setMax(std::max(1, Canvas->DIB.Height()));
    rxSaveUndoDIB();
}

void fMain::DIBFilter_Progress(int32_t &p)
{
    Progress->setValue(std::clamp(p, 0, Progress->Max()));
}

void fMain::DIBFilter_ProgressEnd()
{
    Progress->setValue(0);
    // A preview is not the picture yet: no snapshot, the depth stays.
    if (dialogPreviewing())
        return;
    becameTrueColor();
    rxSaveUndoDIB();
}

void fMain::DIBDither_Progress(int32_t &p)
{
    Progress->setValue(std::clamp(p, 0, Progress->Max()));
}

void fMain::DIBDither_ProgressEnd()
{
    Progress->setValue(0);
    // Dithering sets its own depth and palette before it runs, so only the snapshot is taken here.
    rxSaveUndoDIB();
}

void fMain::rxSaveUndoDIB()
{
    // History is off during a direct start-up run.
    if (!keepHistory_)
        return;
    if (!hasPicture() || !DIBDither) {
        CheckUndoRedoState();
        return;
    }
    // Snapshots are written without a sync. A snapshot counts as kept only when its file exists
    // afterwards.
    const bool saved = undo_.save([this](const QString &name) {
        saveBmp(name, SafeFile::Durability::Unsynced);
        return QFileInfo::exists(name);
    });
    // The picture changed whether or not its snapshot was kept.
    pictureSaved_ = false;
    CheckUndoRedoState();
    // Said when the first picture cannot be kept; the next ones that cannot
    // follow silently, until one is kept again. The box comes up once the
    // command that made the change has ended.
    const bool wasFailing = undoFailing_;
    // undoFailing_ stays set until a snapshot is kept again; that is what makes only the first
    // failure in a row speak.
    undoFailing_ = !saved;
    if (saved || wasFailing)
        return;
    // A folder without room for the snapshot says so better than the write.
    const int64_t snapshotBytes = 54 + (DIBbpp <= 8 ? (int64_t(4) << DIBbpp) : 0) +
                                  (int64_t(Canvas->DIB.Width()) * DIBbpp + 31) / 32 * 4 * Canvas->DIB.Height();
    const QStorageInfo room(undo_.tempPath());
    const QString why = room.isValid() && room.bytesAvailable() < snapshotBytes
                            ? QStringLiteral("the folder is full")
                            : undo_.lastError();
    const QString text = QStringLiteral("This change cannot be kept for Undo: its snapshot could not be written in "
                                        "\"%1\" (%2).\n\nUndo goes back to the last step kept, and Redo cannot "
                                        "bring this picture back. Later changes are not kept either until there "
                                        "is room there again.")
                             .arg(QDir::toNativeSeparators(undo_.tempPath()), why);
    // The box is queued, so it appears after the command that made the change has returned.
    QMetaObject::invokeMethod(
        this, [text] { forms::MsgBox(text, forms::vbExclamation | forms::vbOKOnly); }, Qt::QueuedConnection);
}

void fMain::Undo()
{
    if (!hasPicture())
        return;
    // Undo hands the earlier snapshot file to ShowSnapshot. The return value tells the history
    // whether the step was shown.
    undo_.undo([this](const QString &name) {
        return ShowSnapshot(name);
    });
    CheckUndoRedoState();
}

void fMain::Redo()
{
    if (!hasPicture())
        return;
    undo_.redo([this](const QString &name) {
        return ShowSnapshot(name);
    });
    CheckUndoRedoState();
}

void fMain::CheckUndoRedoState()
{
    const bool p = hasPicture();
    // Both buttons stay off without a picture, whatever the history holds.
    QuickUndo->setEnabled(undo_.canUndo() && p);
    QuickRedo->setEnabled(undo_.canRedo() && p);
    // The browser's Undo and Redo mirror the main buttons while the browser exists.
    if (fFilter_) {
        fFilter_->CommandUndo->setEnabled(QuickUndo->isEnabled());
        fFilter_->CommandRedo->setEnabled(QuickRedo->isEnabled());
    }
}

// ---- dialogs -------------------------------------------------------------

fFilter &fMain::FilterBrowser()
{
    // The browser is created on first use and reused for every later showing.
    if (!fFilter_)
        fFilter_ = std::make_unique<fFilter>(*this);
    return *fFilter_;
}

bool fMain::filterBrowserLoaded() const
{
    return fFilter_ && fFilter_->isLoaded();
}

void fMain::ShowFilterBrowser(int FilterID, bool startup)
{
    // Only the start-up may open the browser without a picture.
    if (!hasPicture() && !startup)
        return;
    fFilter &browser = FilterBrowser();
    // The flag is set on every showing, so a browser opened by hand after a start-up does not end
    // the editor.
    browser.setEndsEditor(startup);
    browser.Initialize(FilterID);
    // exec is modal; when it returns, the window may have closed meanwhile, so the repaint is
    // skipped then.
    browser.exec();
    if (!closing())
        Canvas->Repaint();
}

int32_t fMain::colorsUsed()
{
    // -1 stands for no picture or no dither engine to count with.
    return DIBDither && hasPicture() ? DIBDither->CountColors(Canvas->DIB) : -1;
}

void fMain::pictureResized()
{
    // A resize makes any crop rectangle wrong, so it is removed before the canvas lays out the new
    // size.
    Canvas->RemoveCropRectangle();
    Canvas->Resize();
    Progress->setMax(std::max(1, Canvas->DIB.Height()));
    Info->setTextInfo(QStringLiteral("%1x%2x%3bpp").arg(Canvas->DIB.Width()).arg(Canvas->DIB.Height()).arg(DIBbpp));
}

bool fMain::dialogPreviewing() const
{
    // A preview of either dialog is on the main picture but is not yet the picture.
    return (fFilter_ && fFilter_->Previewing()) || (Texturize && Texturize->Previewing());
}

bool fMain::Save()
{
    if (LastFilename_.isEmpty() || !hasPicture())
        return false; // nothing loaded: nothing to write
    // The BMP name replaces the last three characters: "pic.jpg" gives "pic.bmp".
    const QString n = LastFilename_.left(LastFilename_.size() - 3) + QStringLiteral("bmp");
    // Unnamed pictures go through Save As, and so does a different BMP that already exists
    // (pic.jpg with pic.bmp present), so no file is silently overwritten. The result is whether
    // Save As saved.
    if (LastFilename_ == QLatin1String("[Unnamed]") ||
        (LastFilename_.compare(n, Qt::CaseInsensitive) != 0 && mMisc::FileExists(n))) {
        runCommand(MenuTable::command(MenuTable::FileCommand::SaveAs));
        return pictureSaved_;
    }
    if (!writeBmp(n))
        return false;
    pictureSaved_ = true;
    // Saving makes the BMP the current file, so a later Save writes the same name.
    LastFilename_ = n;
    setFileText(n);
    return true;
}

// ---- group commands ----------------------------------------------------

void fMain::mnuFiles(int16_t &Index)
{
    using C = MenuTable::FileCommand;
    switch (C(Index)) {
    case C::Open: { // temp.bmp
        const QString file = startupFile();
        // The property labels are refreshed from the picture already on the canvas before the
        // load.
        Proper();
        LastPath_ = file;
        // Pending events run before the load; a close meanwhile cancels it.
        forms::DoEvents();
        if (closing())
            break; // closed meanwhile
        std::optional<gdi::StdPicture> pic;
        bool shown = false;
        {
            forms::Hourglass hourglass;
            // A plain BMP file goes straight into the canvas.
            const int direct = ShowBmpFile(file);
            if (direct < 0) {
                pic = LoadPictureFile(file);
                // Closed while it loaded: it is not shown.
                shown = pic && !closing() && ShowPicture(&*pic);
            } else if (direct == 0) {
                forms::MsgBox(kLoadError, forms::vbExclamation | forms::vbOKOnly);
            } else {
                shown = true;
            }
        }
        // A shown picture starts the history again, with itself as the first snapshot.
        if (shown) {
            undo_.clear();
            rxSaveUndoDIB();
            LastFilename_ = file;
            setFileText(file);
        }
        break;
    }
    case C::Save:
        Save();
        break;
    case C::SaveAs:
        SaveAs();
        break;
    case C::Print:
        if (hasPicture()) {
            fPrint dialog(*this, this);
            dialog.Load();
            dialog.exec();
        }
        break;
    case C::Exit:
        close();
        break;
    }
    // The Save As dialog helper is deleted after every file command; when there is none, the
    // delete does nothing.
    delete fDialogEx_.data();
}

void fMain::SaveAs()
{
    if (!hasPicture())
        return;
    static const QString filter =
        QStringLiteral("Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png");
    QString start = LastFilename_;
    QString name;
    // The dialog asks nothing itself: the question names the file that is
    // written. "No" goes back to the dialog.
    for (;;) {
        // Each pass builds a new dialog helper and deletes the one from the pass before.
        delete fDialogEx_.data();
        fDialogEx_ = new fDialogEx(*this);
        QString pattern;
        name = mDialogEx::ShowFileDialog(start, filter, 0, QStringLiteral("Save as"), 0, fDialogEx_.data(),
                                         &pattern);
        // FileExt_ holds the type pattern chosen in the dialog, such as "*.png".
        FileExt_ = pattern;
        if (name.isEmpty() || closing())
            return;
        // An extension of a type the editor writes chooses that type; any
        // other name gets the chosen type's extension.
        if (const QString named = writtenType(name); !named.isEmpty()) {
            FileExt_ = named;
        } else {
            // The last four characters of the pattern give the extension. "scan" with PNG chosen
            // becomes "scan.png"; "scan.tif" becomes "scan.tif.png".
            const QString ext = FileExt_.right(4);
            if (name.right(4).compare(ext, Qt::CaseInsensitive) != 0)
                name += ext;
        }
        if (!QFileInfo::exists(name))
            break;
        const int answer =
            forms::MsgBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name),
                          forms::vbYesNo | forms::vbExclamation, QStringLiteral("Save as"));
        if (closing())
            return;
        if (answer == forms::vbYes)
            break;
        // After "No", the dialog reopens at the name just refused.
        start = name;
    }
    forms::DoEvents();
    if (closing())
        return;
    bool written = false;
    try {
        // BMP goes through the editor's own saver with its depth and palette. The other types go
        // through the GDI+ helper with their own type code; JPEG uses the stored quality.
        const QString type = FileExt_.toLower();
        cDIB &p = Canvas->DIB;
        if (type == QLatin1String("*.bmp")) {
            saveBmp(name);
            written = true;
        } else if (type == QLatin1String("*.gif")) {
            written = mGDIpEx::SavePictureGdip(p, name, 0, 90);
        } else if (type == QLatin1String("*.jpg")) {
            written = mGDIpEx::SavePictureGdip(p, name, 1, DialogJPEGquality_);
        } else if (type == QLatin1String("*.png")) {
            written = mGDIpEx::SavePictureGdip(p, name, 2, 90);
        }
    } catch (const std::exception &) {
        written = false;
    }
    // Saved only when the file was written.
    if (!written || !QFileInfo::exists(name)) {
        forms::MsgBox(QStringLiteral("Unable to save the picture as \"%1\".").arg(name),
                      forms::vbExclamation | forms::vbOKOnly);
        return;
    }
    pictureSaved_ = true;
    // Only a BMP becomes the current file, so Save keeps writing BMP and never rewrites a GIF,
    // JPEG or PNG.
    if (FileExt_.compare(QLatin1String("*.bmp"), Qt::CaseInsensitive) == 0)
        LastFilename_ = name;
    // The pane names the file just written, also one Save does not rewrite.
    setFileText(name);
}

void fMain::Paste()
{
    if (!clipboard::hasImage())
        return;
    // The question is asked only when history shows a change since the load and that change has
    // not been saved.
    if (hasPicture() && undo_.changed() && !pictureSaved_) {
        const int answer = forms::MsgBox(QStringLiteral("Save changes before Paste ?"),
                                         forms::vbYesNoCancel | forms::vbInformation);
        if (answer == forms::vbCancel)
            return;
        // Only a picture that was saved is replaced after Yes.
        if (answer == forms::vbYes && !Save())
            return;
    }
    gdi::StdPicture pic = clipboard::picture();
    if (pic.isNull() || !ShowPicture(&pic))
        return;
    // A pasted picture starts a new history and has no file name.
    undo_.clear();
    rxSaveUndoDIB();
    LastFilename_ = QStringLiteral("[Unnamed]");
    setFileText(LastFilename_);
}

void fMain::mnuEdits(int16_t &Index)
{
    using C = MenuTable::EditCommand;
    switch (C(Index)) {
    case C::Undo: Undo(); break;
    case C::Redo: Redo(); break;
    // Copy puts the canvas picture on the clipboard, as Unload does at the end.
    case C::Copy:
        if (hasPicture())
            Canvas->DIB.CopyToClipboard();
        break;
    case C::Paste: Paste(); break;
    case C::Resize:
        if (hasPicture()) {
            fResize dialog(*this, this);
            // Both dialogs are modal; the canvas is repainted afterwards in case they changed the
            // picture.
            dialog.Activate();
            dialog.exec();
            Canvas->Repaint();
        }
        break;
    case C::Orientation:
        if (hasPicture()) {
            fOrientation dialog(*this, this);
            dialog.Load();
            dialog.exec();
            Canvas->Repaint();
        }
        break;
    case C::ScrollMode:
        // The canvas work mode and the pressed quick button are set together, so the toolbar shows
        // the current mode.
        Canvas->setWorkMode(0);
        Canvas->Repaint();
        Quick->setPressed(QStringLiteral("Scroll"), true);
        break;
    case C::Crop:
        Canvas->setWorkMode(1);
        Quick->setPressed(QStringLiteral("Crop"), true);
        break;
    }
}

void fMain::mnuColorsz(int16_t &Index)
{
    if (!hasPicture() || !DIBDither)
        return;
    cDIB &pic = Canvas->DIB;
    // A grey palette turns the colour reductions into grey ones: a 256-grey picture asked for 16
    // colours gets 16 greys.
    const bool wasGrey = DIBPal.IsGreyScale();
    using C = MenuTable::ColorCommand;
    C command = C(Index);
    if (command == C::Colors16 && wasGrey)
        command = C::Greys16;
    else if (command == C::Colors256 && wasGrey)
        command = C::Greys256;

    auto optimal = [&](int size, float r, float g, float b) {
        int bfx = 0, bfy = 0, bfW = 0, bfH = 0;
        // The palette is built from a copy scaled to fit within 150 x 150, not from the whole
        // picture.
        pic.GetBestFitInfo(150, 150, bfx, bfy, bfW, bfH);
        cDIB sample;
        // A long thin picture fits as a strip: keep at least one pixel a side.
        sample.Create(std::max(bfW, 1), std::max(bfH, 1), 0);
        sample.LoadDIBBlt(pic);
        forms::Hourglass hourglass;
        DIBPal.CreateOptimal(sample, size, 8, r, g, b);
    };

    switch (command) {
    case C::BlackAndWhite:
        // The depth and palette are set before dithering. The dither's ProgressEnd takes the
        // snapshot, and saveBmp writes it at the depth and palette set here.
        DIBbpp = 1;
        DIBPal.CreateBlackAndWhite();
        DIBDither->DitherToBlackAndWhite(pic, 15);
        break;
    case C::Greys16:
        DIBbpp = 4;
        DIBPal.CreateGreys_016();
        DIBDither->DitherToGreyPalette(pic, DIBPal, true);
        break;
    case C::Greys256:
        DIBbpp = 8;
        DIBPal.CreateGreys_256();
        DIBDither->DitherToGreyPalette(pic, DIBPal, false);
        break;
    case C::Colors16:
        DIBbpp = 4;
        optimal(16, 0.36f, 0.436f, 0.341f);
        DIBDither->DitherToColorPalette(pic, DIBPal, true);
        break;
    case C::Colors256:
        DIBbpp = 8;
        optimal(256, 1.0f, 1.0f, 1.0f);
        DIBDither->DitherToColorPalette(pic, DIBPal, true);
        break;
    case C::HiColors: // the picture stays as it is
        break;
    case C::TrueColors:
        DIBbpp = 24;
        DIBPal.Clear();
        DIBDither->DitherToTrueColor(pic);
        break;
    // An index outside the commands returns without a repaint.
    default:
        return;
    }
    Canvas->Repaint();
    UpdateCommandState();
    setInfoText();
    PanViewRepaint();
}

void fMain::mnuZooms(int16_t &Index)
{
    using C = MenuTable::ZoomCommand;
    switch (C(Index)) {
    case C::ZoomIn:
    case C::ZoomOut:
    case C::RealSize:
        // A zoom step shows the picture at that zoom, out of fit mode.
        if (Canvas->FitMode()) {
            Canvas->setFitMode(false);
            Quick->setPressed(QStringLiteral("FitMode"), false);
        }
        // Zoom moves in whole steps within 1 ... 100, so ZoomOut at 1 and ZoomIn at 100 change
        // nothing. RealSize goes back to 1.
        if (C(Index) == C::ZoomIn && Canvas->Zoom() < 100)
            Canvas->setZoom(Canvas->Zoom() + 1);
        else if (C(Index) == C::ZoomOut && Canvas->Zoom() >= 2)
            Canvas->setZoom(Canvas->Zoom() - 1);
        else if (C(Index) == C::RealSize)
            Canvas->setZoom(1);
        break;
    case C::FitMode:
        Canvas->setFitMode(true);
        Quick->setPressed(QStringLiteral("FitMode"), true);
        break;
    }
    // Every zoom command resizes the canvas and shows the zoom as Zoom x 100 percent, so zoom 3
    // reads "300%".
    Canvas->Resize();
    Info->setTextZoom(QStringLiteral("%1%").arg(Canvas->Zoom() * 100));
    PanViewRepaint();
}

void fMain::mnuAdjusts(int16_t &Index)
{
    using C = MenuTable::AdjustCommand;
    switch (C(Index)) {
    // These adjustments open the browser with that filter selected, and LastFilterID_ reopens the
    // last one used.
    case C::Brightness: runBrowser(2); break;
    case C::Contrast: runBrowser(5); break;
    case C::Saturation: runBrowser(22); break;
    case C::FilterBrowser: runBrowser(LastFilterID_); break;
    }
    Canvas->Repaint();
}

// Runs one filter of the engine on the main picture; its ProgressEnd takes
// the snapshot.
#define RUN_FILTER(call)                                                                                             \
    do {                                                                                                             \
        if (hasPicture() && DIBFilter) {                                                                             \
            forms::Hourglass hourglass;                                                                              \
            DIBFilter->call;                                                                                         \
        }                                                                                                            \
    } while (false)

// Each RUN_FILTER call runs only with a picture and a filter engine present. The engine's
// ProgressEnd then makes the picture true colour and takes the snapshot.
void fMain::mnuColorFilters(int16_t &Index)
{
    cDIB &p = Canvas->DIB;
    using C = MenuTable::ColorFilterCommand;
    switch (C(Index)) {
    case C::Greys: RUN_FILTER(Greys(p)); break;
    case C::Negative: RUN_FILTER(Negative(p)); break;
    case C::Sepia: RUN_FILTER(Colorize(p, 0.5f, 0.25f, 1.0f)); break;
    // Filters that take settings open the browser at their filter instead of running directly.
    case C::Colorize: runBrowser(3); break;
    case C::ReplaceHS: runBrowser(18); break;
    case C::ReplaceL: runBrowser(19); break;
    case C::Shift: runBrowser(26); break;
    }
    Canvas->Repaint();
}

void fMain::mnuDefinitions(int16_t &Index)
{
    cDIB &p = Canvas->DIB;
    using C = MenuTable::DefinitionCommand;
    switch (C(Index)) {
    case C::Blur: RUN_FILTER(Blur(p, 100)); break;
    case C::Soften: RUN_FILTER(Soften(p, 95)); break;
    case C::Sharpen: RUN_FILTER(Sharpen(p, 85)); break;
    case C::Diffuse: RUN_FILTER(Diffuse(p, 1, 1, 1)); break;
    case C::Pixelize: RUN_FILTER(Pixelize(p, 2)); break;
    case C::Despeckle: RUN_FILTER(Despeckle(p)); break;
    case C::DespeckleMore: RUN_FILTER(DespeckleMore(p)); break;
    }
    Canvas->Repaint();
}

void fMain::mnuEdgesz(int16_t &Index)
{
    cDIB &p = Canvas->DIB;
    using C = MenuTable::EdgeCommand;
    switch (C(Index)) {
    case C::Contour: RUN_FILTER(Contour(p)); break;
    case C::Emboss: RUN_FILTER(Emboss(p, 100, true)); break;
    case C::Outlines: RUN_FILTER(Outline(p, -50, 5)); break;
    case C::Relieve: RUN_FILTER(Relieve(p, 75)); break;
    }
    Canvas->Repaint();
}

void fMain::mnuSpecials(int16_t &Index)
{
    cDIB &p = Canvas->DIB;
    using C = MenuTable::SpecialCommand;
    switch (C(Index)) {
    case C::Noise: RUN_FILTER(Noise(p, 5, 1)); break;
    case C::ScanLines: RUN_FILTER(ScanLines(p, 20, 20)); break;
    case C::Dilate: RUN_FILTER(RankFilterMaximum(p)); break;
    case C::Erode: RUN_FILTER(RankFilterMinimum(p)); break;
    case C::Texturize:
        if (hasPicture()) {
            // The texture dialog is modal and previews on the main picture, as dialogPreviewing
            // checks.
            fTexturize dialog(*this, this);
            dialog.exec();
        }
        break;
    }
    Canvas->Repaint();
}
#undef RUN_FILTER
