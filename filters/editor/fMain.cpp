#include "fMain.h"

#include "StartupTable.h"
#include "fFilter.h"
#include "mINI.h"
#include "mMisc.h"
#include "mSettings.h"
#include "ControlArt.h"
#include "qrxSlider.h"
#include "ucInfo.h"
#include "ucProgress.h"

#include "codecs/BmpFile.h"
#include "codecs/PictureLoader.h"
#include "mGDIpEx.h"
#include "forms/Error.h"
#include "forms/Events.h"
#include "forms/Responder.h"
#include "forms/Twips.h"
#include "paths/ProgramFolder.h"
#include "profile/ConfigFile.h"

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

namespace {

// Runs one step with errors ignored, as the start-up and the unload do.
template <typename F>
bool ignoringErrors(F &&step)
{
    try {
        step();
        return true;
    } catch (const forms::Error &) {
    } catch (const std::exception &) {
    }
    return false;
}

// The return button: an image that hands the picture back on mouse-down.
class ReturnButton : public QLabel {
public:
    ReturnButton(const QString &text, QWidget *parent, std::function<void()> onPress)
        : QLabel(text, parent), onPress_(std::move(onPress))
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        setFrameShadow(QFrame::Sunken); // pressed look, one unit down
        move(x(), y() + 1);
        onPress_();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        setFrameShadow(QFrame::Raised);
        move(x(), y() - 1);
    }

private:
    std::function<void()> onPress_;
};

} // namespace

fMain::fMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Filters"));

    menu = menuBar()->addAction(QStringLiteral(" Import to Vistrel..."));
    menu->setObjectName(QStringLiteral("menu"));
    connect(menu, &QAction::triggered, this, [this] { ReturnToViewer(false); });

    Quick = addToolBar(QStringLiteral("Quick"));
    Quick->setObjectName(QStringLiteral("Quick"));
    QuickUndo = Quick->addAction(QStringLiteral("Undo"));
    QuickUndo->setObjectName(QStringLiteral("Undo"));
    QuickRedo = Quick->addAction(QStringLiteral("Redo"));
    QuickRedo->setObjectName(QStringLiteral("Redo"));
    connect(QuickUndo, &QAction::triggered, this, [this] { int16_t i = 0; mnuEdits(i); });
    connect(QuickRedo, &QAction::triggered, this, [this] { int16_t i = 1; mnuEdits(i); });

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QHBoxLayout;
    trun_Main = new ReturnButton(QStringLiteral("Return"), central, [this] { ReturnToViewer(true); });
    trun_Main->setObjectName(QStringLiteral("trun_Main"));
    strip->addWidget(trun_Main);
    Progress = new ucProgress(central);
    Progress->setObjectName(QStringLiteral("Progress"));
    strip->addWidget(Progress, 1);
    sbSize = new qrxSlider(central);
    sbSize->setObjectName(QStringLiteral("sbSize"));
    sbPressure = new qrxSlider(central);
    sbPressure->setObjectName(QStringLiteral("sbPressure"));
    for (qrxSlider *s : {sbSize, sbPressure}) {
        s->setOrientation(0);
        s->setRailStyle(2);
        s->setShowValueTip(false);
        s->setSliderIcon(ControlArt::sliderThumb());
        s->setMinimumWidth(100);
        s->setMax(100);
        s->setMin(1);
        strip->addWidget(s);
    }
    column->addLayout(strip);
    Canvas = new ucCanvas(central);
    Canvas->setObjectName(QStringLiteral("Canvas"));
    column->addWidget(Canvas, 1);
    setCentralWidget(central);

    Info = new ucInfo(this);
    Info->setObjectName(QStringLiteral("Info"));
    statusBar()->addPermanentWidget(Info, 1);
    statusBar()->setSizeGripEnabled(false); // the panel has its own grip
    connect(Info, &ucInfo::Resized, this, [this] { setFileText(); });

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
    if (!unloaded_)
        Unload();
}

QString fMain::startupFile()
{
    return config::AddBackslash(paths::programFolder()) + QStringLiteral("temp.bmp");
}

bool fMain::hasPicture() const
{
    return Canvas && Canvas->DIB.hDIB() != nullptr;
}

void fMain::Load()
{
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
    undo_.setSessionID(UndoFiles::newSessionID());
    undo_.setTempPath(UndoFiles::defaultTempPath());

    int16_t open = 0;
    mnuFiles(open);
    sbPressure->setValue(50);
    sbSize->setValue(25);
    UpdateCommandState();
    Info->setTextZoom(QStringLiteral("100%"));
    // A close while the picture loaded (pending events ran) ends the start-up.
    if (!unloaded_)
        RunStartupAction();
    forms::setHourglass(false);
}

void fMain::RunStartupAction()
{
    const QString value = config::ReadConfigValue(config::kSection, config::keys::Filter);
    // The key asks for one operation: a later start by hand must not repeat it.
    if (!config::isMissing(value))
        ignoringErrors([] { config::RemoveConfigValue(config::keys::Filter); });

    const StartupTable::Lookup l = StartupTable::lookup(value);
    switch (l.action) {
    case StartupTable::Action::NotANumber:
        return; // no operation asked for: the window opens with the picture
    case StartupTable::Action::Unknown:
        directRun_ = hasPicture();
        ClosingSteps();
        return;
    case StartupTable::Action::Row:
        break;
    }
    const StartupTable::Row &row = *l.row;
    if (row.dialog) {
        if (row.busy)
            forms::setHourglass(true);
        ignoringErrors([&] { ShowFilterBrowser(row.filter, true); });
        return;
    }
    directRun_ = hasPicture();
    forms::setHourglass(true);
    ignoringErrors([&] {
        int16_t index = static_cast<int16_t>(row.index);
        switch (row.group) {
        case StartupTable::Group::mnuColorsz: mnuColorsz(index); break;
        case StartupTable::Group::mnuColorFilters: mnuColorFilters(index); break;
        case StartupTable::Group::mnuDefinitions: mnuDefinitions(index); break;
        }
    });
    ClosingSteps();
}

void fMain::ClosingSteps()
{
    // With no picture (temp.bmp could not be loaded) there is nothing to hand
    // back: no save, no "WinState".
    if (hasPicture())
        handedBack_ = handBack(true);
    Unload();
    forms::setHourglass(false);
}

bool fMain::writeWinState()
{
    if (!hasPicture() || unloaded_)
        return false;
    bool written = false;
    ignoringErrors([&] { written = config::WriteConfigValue(QStringLiteral("1"), config::keys::WinState); });
    return written;
}

bool fMain::handBack(bool save)
{
    // A failed save has told the user already.
    const bool saved = !save || Save();
    // Closed while pending events ran: nothing more happens, nothing to tell.
    if (unloaded_ || !saved)
        return false;
    // "WinState" tells the viewer the picture is back: only when it is.
    if (writeWinState())
        return true;
    forms::MsgBox(QStringLiteral("The picture could not be handed back: the program folder ") +
                      QDir::toNativeSeparators(paths::programFolder()) + QStringLiteral(" cannot be written."),
                  forms::vbExclamation | forms::vbOKOnly);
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
    if (!unloaded_)
        Unload();
    e->accept();
}

void fMain::Unload()
{
    if (unloaded_ || unloading_)
        return;
    unloading_ = true;
    forms::Hourglass hourglass;
    ignoringErrors([this] {
        int16_t copy = 3;
        mnuEdits(copy);
    });
    ignoringErrors([this] {
        mSettings::MainSettings s;
        const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
        s.left = static_cast<float>(forms::pixelsToTwipsX(g.x()));
        s.top = static_cast<float>(forms::pixelsToTwipsY(g.y()));
        s.width = static_cast<float>(forms::pixelsToTwipsX(g.width()));
        s.height = static_cast<float>(forms::pixelsToTwipsY(g.height()));
        s.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
        s.lastPath = LastPath_;
        s.dialogPreview = DialogPreview_;
        s.dialogFitMode = DialogFitMode_;
        s.dialogJPEGquality = DialogJPEGquality_;
        mSettings::SaveMainSettings(s);
    });
    undo_.clear();
    if (fFilter_)
        fFilter_->Unload();
    if (DIBFilter)
        DIBFilter->disconnect(this);
    DIBFilter.reset();
    if (DIBDither)
        DIBDither->disconnect(this);
    DIBDither.reset();
    DIBPal.Clear();
    DIBSave.reset();
    unloaded_ = true;
    unloading_ = false;
}

// ---- picture loading and showing --------------------------------------

std::optional<gdi::StdPicture> fMain::LoadPictureFile(const QString &fileName)
{
    std::optional<gdi::StdPicture> result;
    ignoringErrors([&] {
        const bool png = fileName.right(3).compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0;
        gdi::StdPicture pic = png ? mGDIpEx::LoadPictureGdip(fileName) : codecs::loadPicture(fileName);
        if (!pic.isNull())
            result = std::move(pic);
    });
    if (!result)
        forms::MsgBox(QStringLiteral("Unexpected error loading image"), forms::vbExclamation | forms::vbOKOnly);
    return result;
}

bool fMain::ShowPicture(const gdi::StdPicture *picture)
{
    if (!picture)
        return false;
    prevWidth_ = Canvas->DIB.Width();
    prevHeight_ = Canvas->DIB.Height();
    DIBPal.Clear();
    const int bpp = Canvas->DIB.CreateFromStdPicture(picture, DIBPal, *DIBDither);
    if (bpp == 0)
        return false;
    DIBbpp = static_cast<uint8_t>(bpp == 1 || bpp == 4 || bpp == 8 ? bpp : 24);
    UpdateCommandState();
    Canvas->RemoveCropRectangle();
    if (Canvas->DIB.Width() == prevWidth_ && Canvas->DIB.Height() == prevHeight_)
        Canvas->Repaint();
    else
        Canvas->Resize();
    Progress->setMax(std::max(1, Canvas->DIB.Height()));
    setInfoText();
    Info->setTextZoom(QStringLiteral("%1%").arg(Canvas->Zoom() * 100));
    return true;
}

void fMain::UpdateCommandState()
{
    const bool p = hasPicture();
    for (QAction *a : Quick->actions()) {
        const QString key = a->objectName();
        if (key == QLatin1String("Save") || key == QLatin1String("Print") || key == QLatin1String("Resize") ||
            key == QLatin1String("Orientation"))
            a->setEnabled(p);
    }
}

void fMain::setInfoText()
{
    if (!hasPicture()) {
        Info->setTextInfo(QString());
        return;
    }
    Info->setTextInfo(QStringLiteral("%1x%2x%3bpp").arg(Canvas->DIB.Width()).arg(Canvas->DIB.Height()).arg(DIBbpp));
}

void fMain::setFileText()
{
    if (LastFilename_ == QLatin1String("[Unnamed]"))
        Info->setTextFile(LastFilename_);
    else
        Info->setTextFile(mMisc::CompactPath(font(), LastFilename_, Info->TextFileWidth()));
}

void fMain::Proper()
{
    // The picture information labels belong to the window's full view; the
    // status panel carries the size and depth meanwhile.
    setInfoText();
}

void fMain::becameTrueColor()
{
    // The filters work on the 32-bit pixels: a picture of 8 bits or less is
    // true colour afterwards, its palette and index rows no longer apply.
    if (DIBbpp != 24) {
        DIBbpp = 24;
        DIBPal.Clear();
        if (DIBDither)
            DIBDither->InitializePalID(0, 0, 24);
        UpdateCommandState();
    }
    setInfoText();
}

// ---- progress handlers and undo ---------------------------------------

void fMain::Canvas_DIBProgress(int32_t &p)
{
    Progress->setValue(std::clamp(p, 0, Progress->Max()));
}

void fMain::Canvas_DIBProgressEnd()
{
    Progress->setValue(0);
    becameTrueColor();
    rxSaveUndoDIB();
}

void fMain::Canvas_Cropped()
{
    becameTrueColor();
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
    rxSaveUndoDIB();
}

void fMain::rxSaveUndoDIB()
{
    if (!DIBSave)
        DIBSave = std::make_unique<cDIBSave>();
    const bool saved = undo_.save([this](const QString &name) {
        if (!hasPicture() || !DIBDither)
            return false;
        DIBSave->Save_BMP(name, Canvas->DIB, DIBPal, *DIBDither, DIBbpp);
        return QFileInfo::exists(name);
    });
    if (saved)
        pictureSaved_ = false;
    CheckUndoRedoState();
}

void fMain::Undo()
{
    if (!hasPicture())
        return;
    undo_.undo([this](const QString &name) {
        const gdi::StdPicture pic = codecs::loadBmpFile(name);
        return !pic.isNull() && ShowPicture(&pic);
    });
    CheckUndoRedoState();
}

void fMain::Redo()
{
    if (!hasPicture())
        return;
    undo_.redo([this](const QString &name) {
        const gdi::StdPicture pic = codecs::loadBmpFile(name);
        return !pic.isNull() && ShowPicture(&pic);
    });
    CheckUndoRedoState();
}

void fMain::CheckUndoRedoState()
{
    const bool p = hasPicture();
    QuickUndo->setEnabled(undo_.canUndo() && p);
    QuickRedo->setEnabled(undo_.canRedo() && p);
    if (fFilter_) {
        fFilter_->CommandUndo->setEnabled(QuickUndo->isEnabled());
        fFilter_->CommandRedo->setEnabled(QuickRedo->isEnabled());
    }
}

// ---- dialogs -------------------------------------------------------------

fFilter &fMain::FilterBrowser()
{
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
    if (!hasPicture() && !startup)
        return;
    fFilter &browser = FilterBrowser();
    browser.setEndsEditor(startup);
    browser.Initialize(FilterID);
    browser.exec();
    if (!unloaded_)
        Canvas->Repaint();
}

bool fMain::dialogPreviewing() const
{
    return fFilter_ && fFilter_->Previewing();
}

bool fMain::Save()
{
    if (LastFilename_.isEmpty() || !hasPicture())
        return false; // nothing loaded: nothing to write
    const QString n = LastFilename_.left(LastFilename_.size() - 3) + QStringLiteral("bmp");
    if (LastFilename_ == QLatin1String("[Unnamed]") ||
        (LastFilename_.compare(n, Qt::CaseInsensitive) != 0 && mMisc::FileExists(n))) {
        int16_t saveAs = 2;
        mnuFiles(saveAs);
        return pictureSaved_;
    }
    forms::DoEvents();
    if (unloaded_)
        return false; // closed meanwhile: its pictures are released
    if (!DIBSave)
        DIBSave = std::make_unique<cDIBSave>();
    try {
        DIBSave->Save_BMP(n, Canvas->DIB, DIBPal, *DIBDither, DIBbpp);
    } catch (const std::exception &) {
        forms::MsgBox(QStringLiteral("Unable to save the picture as \"%1\".").arg(n),
                      forms::vbExclamation | forms::vbOKOnly);
        return false;
    }
    pictureSaved_ = true;
    LastFilename_ = n;
    setFileText();
    return true;
}

// ---- group commands ----------------------------------------------------

void fMain::mnuFiles(int16_t &Index)
{
    switch (Index) {
    case 0: { // Open temp.bmp
        const QString file = startupFile();
        Proper();
        LastPath_ = file;
        forms::DoEvents();
        if (unloaded_)
            break; // closed meanwhile
        std::optional<gdi::StdPicture> pic;
        bool shown = false;
        {
            forms::Hourglass hourglass;
            pic = LoadPictureFile(file);
            if (pic)
                shown = ShowPicture(&*pic);
        }
        if (shown) {
            undo_.clear();
            rxSaveUndoDIB();
            LastFilename_ = file;
            setFileText();
        }
        break;
    }
    case 1: // Save
        Save();
        break;
    case 6: // Exit
        close();
        break;
    default:
        break;
    }
}

void fMain::mnuEdits(int16_t &Index)
{
    switch (Index) {
    case 0: Undo(); break;
    case 1: Redo(); break;
    case 3: // Copy
        if (hasPicture())
            Canvas->DIB.CopyToClipboard();
        break;
    default: break;
    }
}

void fMain::mnuColorsz(int16_t &Index)
{
    if (!hasPicture() || !DIBDither)
        return;
    cDIB &pic = Canvas->DIB;
    const bool wasGrey = DIBPal.IsGreyScale();
    int index = Index;
    if (index == 4 && wasGrey)
        index = 1;
    else if (index == 5 && wasGrey)
        index = 2;

    auto optimal = [&](int size, float r, float g, float b) {
        int bfx = 0, bfy = 0, bfW = 0, bfH = 0;
        pic.GetBestFitInfo(150, 150, bfx, bfy, bfW, bfH);
        cDIB sample;
        // A long thin picture fits as a strip: keep at least one pixel a side.
        sample.Create(std::max(bfW, 1), std::max(bfH, 1), 0);
        sample.LoadDIBBlt(pic);
        forms::Hourglass hourglass;
        DIBPal.CreateOptimal(sample, size, 8, r, g, b);
    };

    switch (index) {
    case 0:
        DIBbpp = 1;
        DIBPal.CreateBlackAndWhite();
        DIBDither->DitherToBlackAndWhite(pic, 15);
        break;
    case 1:
        DIBbpp = 4;
        DIBPal.CreateGreys_016();
        DIBDither->DitherToGreyPalette(pic, DIBPal, true);
        break;
    case 2:
        DIBbpp = 8;
        DIBPal.CreateGreys_256();
        DIBDither->DitherToGreyPalette(pic, DIBPal, false);
        break;
    case 4:
        DIBbpp = 4;
        optimal(16, 0.36f, 0.436f, 0.341f);
        DIBDither->DitherToColorPalette(pic, DIBPal, true);
        break;
    case 5:
        DIBbpp = 8;
        optimal(256, 1.0f, 1.0f, 1.0f);
        DIBDither->DitherToColorPalette(pic, DIBPal, true);
        break;
    case 7: // "Hi Colors": the picture stays as it is
        break;
    case 8:
        DIBbpp = 24;
        DIBPal.Clear();
        DIBDither->DitherToTrueColor(pic);
        break;
    default:
        return;
    }
    Canvas->Repaint();
    UpdateCommandState();
    setInfoText();
}

void fMain::mnuColorFilters(int16_t &Index)
{
    if (Index == 2 && hasPicture() && DIBFilter)
        DIBFilter->Colorize(Canvas->DIB, 0.5f, 0.25f, 1.0f);
    Canvas->Repaint();
}

void fMain::mnuDefinitions(int16_t &Index)
{
    if (Index == 7 && hasPicture() && DIBFilter)
        DIBFilter->Despeckle(Canvas->DIB);
    Canvas->Repaint();
}
