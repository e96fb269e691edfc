// The Image Box wizard: its controls, loading, wizard steps and closing.
#include "viewer/dialogs/FrmBasket.h"

#include "viewer/dialogs/DialogHost.h"
#include "controls/LanguageTable.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Responder.h"
#include "platform/imagecontrol/ImageControl.h"
#include "platform/paths/ProgramFolder.h"
#include "controls/qrxPicViewer.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Pages start 1320 twips (88 pixels) down, below the banner.
constexpr int kPageTop = 88;
// The client size is shared by the constructor and by the width of the strip beside the banner.
const QSize kClient(600, 458);

// All pages are children of the body at overlapping places; which one is seen depends on show,
// hide and raise.
QFrame *addPage(QWidget *body, const QString &name, const QRect &r)
{
    auto *f = new QFrame(body);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setAutoFillBackground(true); // pages stack: each hides the ones below
    f->setGeometry(r);
    return f;
}

// The strip right of the banner.
QPixmap bannerStrip(QSize size)
{
    // Fills the whole pixmap with a left-to-right gradient from dark blue to light grey.
    QPixmap p(size);
    QPainter g(&p);
    QLinearGradient grad(0, 0, size.width(), 0);
    grad.setColorAt(0, QColor(0x2B, 0x4C, 0x7E));
    grad.setColorAt(1, QColor(0xE0, 0xE0, 0xE0));
    g.fillRect(p.rect(), grad);
    return p;
}

} // namespace

FrmBasket::FrmBasket()
    : ViewerDialog(QStringLiteral("FrmBasket"), QStringLiteral("Converts..."), kClient,
                   {false, ResetOnLoad, false, false})
{
    // The image control is made once with the object rather than with the controls, and it stays
    // hidden.
    zendoPicopen = new ImageControl(this);
    zendoPicopen->setObjectName(QStringLiteral("zendoPicopen"));
    zendoPicopen->hide();
}

FrmBasket::~FrmBasket() = default;

FrmBasket &FrmBasket::object()
{
    // The slot holds the single object. The clearer nulls it, so after the clearer runs, the next
    // call makes a fresh dialog instead of returning a stale pointer.
    FrmBasket *&slot = dialogSlot<FrmBasket>();
    if (!slot) {
        slot = new FrmBasket;
        slot->setSlotClearer([] { dialogSlot<FrmBasket>() = nullptr; });
    }
    return *slot;
}

void FrmBasket::showMode(int mode)
{
    FrmBasket &d = object();
    QWidget *owner = dialogHost() ? dialogHost()->mainWindow() : nullptr;
    // When the same mode is already loaded, the dialog is just shown again, with its step and
    // fields as they were left.
    if (d.isLoaded() && d.BasketMode == mode) {
        d.ShowModeless(owner);
        return;
    }
    // The pages and fields of the other mode were never loaded: start over.
    if (d.isLoaded())
        d.Unload();
    forms::setHourglass(true);
    // The mode is set before showing because buildControls picks the title, and Form_Load the
    // pages, from BasketMode.
    d.Fsel(int16_t(mode));
    d.ShowModeless(owner);
}

void FrmBasket::Fsel(int16_t Index)
{
    BasketMode = Index;
}

const QStringList &FrmBasket::basketPattern()
{
    static const QStringList pattern = QStringLiteral(
        "*.bmp;*.dib;*.emf;*.gif;*.icb;*.ico;*.jpg;*.jpeg;*.pbm;*.pcd;*.pcx;*.pgm;*.png;*.ppm;*.psd;*.psp;*.rle;"
        "*.tga;*.sgi;*.tif;*.tiff;*.vda;*.vst;*.wmf").split(u';');
    return pattern;
}

void FrmBasket::refreshBasket()
{
    // An empty folder path gives an empty list, because a QDir with an empty path would list the
    // current directory. Otherwise the list holds readable files that match the pattern, sorted by
    // name with case ignored.
    QDir dir(Basket_DirPath);
    dir.setNameFilters(basketPattern());
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    Basket_Dir = Basket_DirPath.isEmpty() ? QStringList() : dir.entryList();
}

ThumbNailList *FrmBasket::basketList() const
{
    return dialogHost() ? dialogHost()->basketList() : nullptr;
}

// ---- Controls ----------------------------------------------------------------

void FrmBasket::buildControls(QWidget *body)
{
    setWindowTitle(BasketMode == Album ? QStringLiteral("Create HTML Album...") : QStringLiteral("Converts..."));
    Image1 = addBanner(body, QStringLiteral("Image1"));
    Image2 = new QLabel(body);
    Image2->setObjectName(QStringLiteral("Image2"));
    // The strip runs from x 445 to the client's right edge, so it is 155 pixels wide.
    Image2->setGeometry(445, 0, kClient.width() - 445, 79);
    Image2->setPixmap(bannerStrip(Image2->size()));
    Label2 = addLabel(body, QStringLiteral("Label2"), QStringLiteral("Create HTML Album..."), QRect(20, 28, 400, 24));
    QFont bold = Label2->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    Label2->setFont(bold);
    Label2->setStyleSheet(QStringLiteral("color: white;"));
    Label2->raise();

    Html_Bg = addPage(body, QStringLiteral("Html_Bg"), QRect(8, kPageTop, 584, 320));
    Html_Bg2 = addPage(body, QStringLiteral("Html_Bg2"), QRect(8, kPageTop, 584, 320));
    Html_Bg2->hide();
    // The vectors belong to the object and survive an unload, so they are emptied before a rebuild
    // appends new controls.
    Converter_Frame.clear();
    for (int i = 0; i < 3; ++i) {
        // Frames 0 and 1 sit to the right of the 200-pixel preview column, at x 216 and 376 wide.
        // Frame 2 takes the full width and is the only one shown at first.
        const QRect r = i == 2 ? QRect(8, kPageTop, 584, 320) : QRect(216, kPageTop, 376, 320);
        Converter_Frame.append(addPage(body, QStringLiteral("Converter_Frame_%1").arg(i), r));
        Converter_Frame[i]->setVisible(i == 2);
    }
    Conver_Process = addPage(body, QStringLiteral("Conver_Process"), QRect(16, kPageTop, 568, 320));
    Conver_Process->hide();
    Frame1 = addPage(body, QStringLiteral("Frame1"), QRect(8, kPageTop, 200, 320));

    Rotate_Viewer = new qrxPicViewer(Frame1);
    Rotate_Viewer->setObjectName(QStringLiteral("Rotate_Viewer"));
    Rotate_Viewer->setGeometry(6, 6, 188, 240);
    Rotate_Viewer->setBackColor(0xFFFFFF);
    Rotate_Viewer->setBestFitMode(true);
    Rotate_Viewer->setBorderStyle(1);
    Rotate_Viewer->setScrollBars(1);
    Cmd_Zoom.clear();
    const char *zoomCaptions[4] = {"Fit", "-", "+", "Save"};
    const char *zoomTips[4] = {"Best fit on/off", "Zoom out", "Zoom in", "Save the picture over its file"};
    for (int i = 0; i < 4; ++i) {
        // The buttons step 47 pixels, at x 6, 53, 100 and 147, and each is 44 wide.
        chameleonButton *b = addButton(Frame1, QStringLiteral("Cmd_Zoom_%1").arg(i), QString::fromLatin1(zoomCaptions[i]),
                                       QRect(6 + i * 47, 252, 44, 24));
        b->setToolTip(QString::fromLatin1(zoomTips[i]));
        Cmd_Zoom.append(b);
        // i is captured by value so each button passes its own index.
        onClick(b, [this, i] { Cmd_Zoom_Click(i); });
    }
    Cmd_Next.clear();
    const char *nextCaptions[2] = {">>", "<<"};
    for (int i = 0; i < 2; ++i) {
        // Index 0 (">>") sits at the right and index 1 ("<<") at the left.
        chameleonButton *b = addButton(Frame1, QStringLiteral("Cmd_Next_%1").arg(i), QString::fromLatin1(nextCaptions[i]),
                                       QRect(i == 0 ? 150 : 6, 284, 44, 24));
        Cmd_Next.append(b);
        onClick(b, [this, i] { Cmd_Next_Click(i); });
    }
    Count_images = addLabel(Frame1, QStringLiteral("Count_images"), QStringLiteral("...."), QRect(54, 288, 94, 18));
    Count_images->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Four empty slots let the page builders fill slots 0 and 3 by index.
    ChangeValue = QVector<QLabel *>(4, nullptr);
    buildConverterPages(body);
    buildAlbumPages(body);

    // The button row sits 330 pixels below the page top, at y 418.
    const int y = kPageTop + 330;
    Cmd_Close = addButton(body, QStringLiteral("Cmd_Close"), QStringLiteral("&Ok"), QRect(204, y, 90, 26));
    Cmd_Close->hide();
    Prevp = addButton(body, QStringLiteral("Prevp"), QStringLiteral("&Prevp"), QRect(300, y, 90, 26));
    Addok = addButton(body, QStringLiteral("Addok"), QStringLiteral("&Next..."), QRect(396, y, 90, 26));
    AddCancel = addButton(body, QStringLiteral("AddCancel"), QStringLiteral("&Cancel"), QRect(492, y, 90, 26));
    onClick(Cmd_Close, [this] { Cmd_Close_Click(); });
    onClick(Prevp, [this] { Prevp_Click(); });
    onClick(Addok, [this] { Addok_Click(); });
    onClick(AddCancel, [this] { AddCancel_Click(); });
    setDefaultButtons({Cmd_Close, Addok});
}

void FrmBasket::ApplyLanguage()
{
    // The language table takes "2" for the converter and "1" for the album; any other mode is left
    // untranslated.
    if (BasketMode == Album || BasketMode == Converter)
        language::ApplyLanguageFrmBasket(this, BasketMode == Converter ? QStringLiteral("2") : QStringLiteral("1"));
}

void FrmBasket::resizeEvent(QResizeEvent *e)
{
    ViewerDialog::resizeEvent(e);
    // Frame1 is null before the controls exist. Once the dialog is loaded, the preview column and
    // the progress page are put back in place after each resize.
    if (Frame1 && isLoaded()) {
        Frame1->move(8, kPageTop);
        Conver_Process->move(16, kPageTop);
    }
}

// ---- Loading -------------------------------------------------------------------

void FrmBasket::Form_Load()
{
    // Any forms::Error raised while loading is shown as a message instead of propagating.
    try {
        Prevp->setEnabled(false);
        if (dialogHost())
            dialogHost()->StopSlideAll();
        // The converter hides both album pages. The album hides converter page 2 and the preview
        // column, then raises its first page.
        if (BasketMode == Converter) {
            Html_Bg->hide();
            Html_Bg2->hide();
            loadConverter();
        } else if (BasketMode == Album) {
            Converter_Frame[2]->hide();
            Frame1->hide();
            Html_Bg->show();
            Html_Bg->raise();
            loadAlbumSettings();
        }
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
}

void FrmBasket::Form_Activate()
{
    if (Label2)
        Label2->setText(windowTitle());
}

void FrmBasket::Form_Unload()
{
    // Resetting the step here makes any later showing start at the first page; the work picture is
    // emptied too.
    WizardStep = 0;
    zendoPicopen->ClearImage();
}

// ---- Wizard ----------------------------------------------------------------------

void FrmBasket::Addok_Click()
{
    try {
        if (BasketMode == Converter)
            converterStep();
        else if (BasketMode == Album)
            albumStep();
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
}

void FrmBasket::converterStep()
{
    // Steps run from 0 to 2. At step 2, Next (captioned "&Converts...") starts ConvertRun and the
    // step stays at 2. From 0, one press gives step 1 with the preview and frame 1; another press
    // gives step 2, with the preview hidden and frame 2 on top.
    if (WizardStep >= 2) {
        if (WizardStep == 2)
            ConvertRun();
        return;
    }
    ++WizardStep;
    Prevp->setEnabled(true);
    Frame1->show();
    Frame1->raise();
    if (WizardStep == 2) {
        Frame1->hide();
        Converter_Frame[2]->raise();
        Addok->setCaption(QStringLiteral("&Converts..."));
    } else {
        Addok->setCaption(QStringLiteral("&Next"));
    }
    Converter_Frame[WizardStep]->show();
    Converter_Frame[WizardStep]->raise();
}

void FrmBasket::albumStep()
{
    albumHandOver();
    // The step is capped, then advanced. Step 0 becomes 1 and shows the second page; step 1
    // becomes 2, which is put back to 1, and the user is asked whether to export.
    WizardStep = int16_t(std::min<int>(WizardStep, 2) + 1);
    if (WizardStep == 1) {
        Html_Bg2->show();
        Html_Bg2->raise();
        Prevp->setEnabled(true);
    } else if (WizardStep == 2) {
        WizardStep = 1;
        const QStringList refused = refusedLinks();
        if (!refused.isEmpty())
            forms::MsgBox(refused.join(u'\n'), forms::vbExclamation, QStringLiteral("Export HTML Album"));
        if (forms::MsgBox(QStringLiteral("Export HTML Album?"), forms::vbYesNo | forms::vbQuestion,
                          QStringLiteral("Export HTML Album")) == forms::vbYes) {
            // Yes exports and returns before saveAlbumSettings; No falls through to it.
            exportAlbum();
            return;
        }
    }
    saveAlbumSettings();
}

void FrmBasket::Prevp_Click()
{
    if (WizardStep <= 0)
        return;
    // old is the step before going back; leaving step 1 disables Prev.
    const int old = WizardStep--;
    if (BasketMode == Converter) {
        if (old == 1)
            Prevp->setEnabled(false);
        Converter_Frame[WizardStep]->raise();
        Converter_Frame[WizardStep]->show();
        // Going back hides Close and the progress page and enables Next again; steps 0 and 1 also
        // get the preview column back.
        Cmd_Close->hide();
        Addok->setEnabled(true);
        Conver_Process->hide();
        if (WizardStep != 2) {
            Frame1->raise();
            Frame1->show();
        }
    } else {
        // In the album, Prev stays enabled unless the step is back at 0, and leaving step 1 hides
        // the second page.
        Prevp->setEnabled(old != 1);
        if (old == 1)
            Html_Bg2->hide();
    }
}

void FrmBasket::AddCancel_Click()
{
    WizardStep = 0;
    Unload();
}

void FrmBasket::Cmd_Close_Click()
{
    Unload();
}
