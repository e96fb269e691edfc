// The Image Box wizard's preview: one basket picture at a time, stepping,
// zoom, save in place, rotate and flip, resize with the ratio lock, and
// brightness and contrast (converter pages 0 and 1).
#include "viewer/dialogs/FrmBasket.h"
#include "viewer/dialogs/SaveFailure.h"

#include "controls/chameleonButton.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"
#include "platform/imagecontrol/ImageControl.h"
#include "controls/qrxPicViewer.h"
#include "controls/qrxSlider.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace {

// Source name passed with every forms::Error and overflow raised in this file.
const QString kSource = QStringLiteral("FrmBasket");
// Back colour of the rotate button whose action is repeated on each new picture; the other state
// is 0xFFFFFF.
constexpr uint32_t kChosenColour = 0x808000;
// Largest side that fits PicWidth and PicHeight, which are int16_t; also the upper bound for a
// resize.
constexpr int kMaxSide = 32767;

// The checkbox is parented to parent, which then owns it, and named so it can be found by object
// name.
QCheckBox *addCheck(QWidget *parent, const QString &name, const QString &caption, const QRect &r)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(r);
    return c;
}

// Amounts run from -100 to 100 and start at the neutral amount, so nothing changes until a slider
// is moved.
void setAmountRange(qrxSlider *s)
{
    s->setMax(100);
    s->setMin(-100);
    s->setValue(FrmBasket::kNeutralAmount);
}

} // namespace

// Fills converter pages 0 and 1 of Converter_Frame, which must already exist, wires each control
// to its handler, then builds page 2; body is not used.
void FrmBasket::buildConverterPages(QWidget *body)
{
    Q_UNUSED(body);
    // Page 0: rotate/flip and resize.
    QFrame *p0 = Converter_Frame[0];
    addLabel(p0, QStringLiteral("Label9_0"), QStringLiteral(" Rotate/ Flip"), QRect(10, 10, 200, 16));
    // Cleared so button i lands at index i, which RotateChoice and rotateFlip rely on, and a
    // rebuild does not append a second set.
    Rotate_Cmd.clear();
    const char *rotate[5] = {"90CW", "90CCW", "180", "Flip V", "Flip H"};
    for (int i = 0; i < 5; ++i) {
        chameleonButton *b = addButton(p0, QStringLiteral("Rotate_Cmd_%1").arg(i), QString::fromLatin1(rotate[i]),
                                       QRect(14 + i * 70, 32, 64, 26));
        Rotate_Cmd.append(b);
        // i is captured by value so each button passes its own index: 0 90CW, 1 90CCW, 2 180, 3
        // flip V, 4 flip H, the cases of rotateFlip.
        onClick(b, [this, i] { Rotate_Cmd_Click(i); });
    }
    // Two slots, filled out of order: Apply[1] repeats the rotation and Apply[0] repeats the
    // resize on every picture loaded by stepping.
    Apply = QVector<QCheckBox *>(2, nullptr);
    Apply[1] = addCheck(p0, QStringLiteral("Apply_1"), QStringLiteral("Automatization apply"), QRect(14, 66, 250, 20));
    addLabel(p0, QStringLiteral("Label9_1"), QStringLiteral(" Resize "), QRect(10, 110, 200, 16));
    addLabel(p0, QStringLiteral("Label8_0"), QStringLiteral("Width:"), QRect(14, 137, 60, 16));
    reWidth = addTextBox(p0, QStringLiteral("reWidth"), QString(), QRect(76, 134, 70, 22));
    addLabel(p0, QStringLiteral("Label8_1"), QStringLiteral("Height:"), QRect(14, 167, 60, 16));
    reHeight = addTextBox(p0, QStringLiteral("reHeight"), QString(), QRect(76, 164, 70, 22));
    // Caption T or F mirrors RatioLocked after each click of this button.
    chameleonButton3 = addButton(p0, QStringLiteral("chameleonButton3"), QStringLiteral("T"), QRect(154, 146, 26, 26));
    chameleonButton3->setBackColor(0x0000FF);
    chameleonButton3->setForeColor(0xFFFFFF);
    chameleonButton3->setToolTip(QStringLiteral("Keep the proportions"));
    Cmd_Resize = addButton(p0, QStringLiteral("Cmd_Resize"), QStringLiteral("Apply"), QRect(200, 146, 90, 26));
    Apply[0] = addCheck(p0, QStringLiteral("Apply_0"), QStringLiteral("Automatization apply"), QRect(14, 198, 250, 20));
    // textChanged also fires on setText from code, from loadPicTo and from ratioUpdate, so the
    // guard flags in ratioUpdate keep the two boxes from echoing each other.
    connect(reWidth, &QLineEdit::textChanged, this, [this] { reWidth_Change(); });
    connect(reHeight, &QLineEdit::textChanged, this, [this] { reHeight_Change(); });
    onClick(chameleonButton3, [this] { chameleonButton3_Click(); });
    onClick(Cmd_Resize, [this] { Cmd_Resize_Click(); });

    // Page 1: brightness and contrast.
    QFrame *p1 = Converter_Frame[1];
    addLabel(p1, QStringLiteral("Label10_1"), QStringLiteral(" Brightess "), QRect(10, 10, 200, 16));
    Filter_color = horizontalSlider(p1, QStringLiteral("Filter_color"), QRect(14, 32, 340, 0));
    setAmountRange(Filter_color);
    addLabel(p1, QStringLiteral("Label10_2"), QStringLiteral(" Contrast "), QRect(10, 76, 200, 16));
    Filter_Contrast = horizontalSlider(p1, QStringLiteral("Filter_Contrast"), QRect(14, 98, 340, 0));
    setAmountRange(Filter_Contrast);
    // Preview adjusts the image as it stands now; Restore reloads the file.
    Cmd_apply = addButton(p1, QStringLiteral("Cmd_apply"), QStringLiteral("Preview"), QRect(14, 146, 90, 26));
    Cmd_Restore = addButton(p1, QStringLiteral("Cmd_Restore"), QStringLiteral("Resotre"), QRect(112, 146, 90, 26));
    Apply_all_Con = addCheck(p1, QStringLiteral("Apply_all_Con"), QStringLiteral("Automatization apply"),
                             QRect(14, 184, 250, 20));
    onClick(Cmd_apply, [this] { Cmd_apply_Click(); });
    onClick(Cmd_Restore, [this] { Cmd_Restore_Click(); });

    buildConverterPage2();
}

// ---- Preview ---------------------------------------------------------------------

void FrmBasket::showPicture()
{
    // Hands the viewer a new StdPicture of the control's current picture after every change, or an
    // empty one when the control holds no image, so a stale picture is not kept.
    const QImage &img = zendoPicopen->image();
    Rotate_Viewer->setPicture(img.isNull() ? std::make_shared<gdi::StdPicture>()
                                           : std::make_shared<gdi::StdPicture>(zendoPicopen->Picture()));
}

void FrmBasket::readPictureSize()
{
    const int w = zendoPicopen->ImageWidth(), h = zendoPicopen->ImageHeight();
    // A side beyond int16_t raises overflow rather than wrapping: a 40000-pixel-wide picture is
    // refused.
    if (w > kMaxSide || h > kMaxSide)
        forms::raiseOverflow(kSource);
    PicWidth = int16_t(w);
    PicHeight = int16_t(h);
}

// Index is 0-based into Basket_Dir, while CurrentPos is 1-based. The control is cleared first, so
// a bad index leaves it empty.
void FrmBasket::loadPicTo(int Index)
{
    zendoPicopen->ClearImage();
    if (Index < 0 || Index >= Basket_Dir.size())
        throw forms::Error(forms::errSubscript, kSource, QStringLiteral("Subscript out of range"));
    zendoPicopen->LoadImageFile(Basket_DirPath + u'/' + Basket_Dir[Index]);
    showPicture();
    // With automatic resize, the box sizes are applied to every new picture and PicWidth,
    // PicHeight and the boxes keep their old values. Otherwise the boxes take the new size, and
    // through textChanged ratioUpdate runs against the new PicWidth and PicHeight.
    if (Apply[0]->isChecked()) {
        resizePicture();
        showPicture();
    } else {
        readPictureSize();
        reWidth->setText(QString::number(PicWidth));
        reHeight->setText(QString::number(PicHeight));
    }
}

// Index 0 steps forward and any other value steps back.
void FrmBasket::Cmd_Next_Click(int Index)
{
    try {
        const int n = int(Basket_Dir.size());
        if (n == 0)
            return;
        {
            // The hourglass covers only the load and the button update.
            forms::Hourglass hourglass;
            // The position is clamped to 1..n. For example, with n 3 and CurrentPos 3, forward
            // gives clamp(4, 1, 3) = 3 and the same picture is reloaded. CurrentPos 0 stepping
            // forward gives 1.
            CurrentPos = int16_t(std::clamp(CurrentPos + (Index == 0 ? 1 : -1), 1, n));
            loadPicTo(CurrentPos - 1);
            // Next stays enabled while a later picture exists, and Back while an earlier one does.
            Cmd_Next[0]->setEnabled(CurrentPos < n);
            Cmd_Next[1]->setEnabled(CurrentPos > 1);
        }
        // Only 0..4 indexes Rotate_Cmd; any other RotateChoice skips this step. The rotation is
        // repeated after any automatic resize done in loadPicTo.
        if (RotateChoice >= 0 && RotateChoice < 5) {
            if (Apply[1]->isChecked()) {
                rotateFlip(RotateChoice);
                showPicture();
            }
            Rotate_Cmd[RotateChoice]->setBackColor(Apply[1]->isChecked() ? kChosenColour : 0xFFFFFF);
        }
        // With automatic adjustment, the slider amounts are applied to the new picture; otherwise
        // the sliders go back to neutral for it.
        if (Apply_all_Con->isChecked()) {
            brightnessContrast();
            showPicture();
        } else {
            setSlidersNeutral();
        }
        // The text has two spaces before the total: CurrentPos 2 of n 5 reads "Counts: 2 of  5".
        Count_images->setText(QStringLiteral("Counts: ") + QString::number(CurrentPos) + QStringLiteral(" of ") + u' ' +
                              QString::number(n));
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
}

// ---- Zoom and save in place --------------------------------------------------------

void FrmBasket::Cmd_Zoom_Click(int Index)
{
    // Index 0 toggles between best fit and ZoomReal, with BestFitOn tracking the mode; 1 zooms
    // out, 2 zooms in, 3 saves in place; any other index does nothing.
    try {
        switch (Index) {
        case 0:
            if (BestFitOn) {
                Rotate_Viewer->setBestFitMode(false);
                Rotate_Viewer->ZoomReal();
                BestFitOn = false;
            } else {
                Rotate_Viewer->setBestFitMode(true);
                BestFitOn = true;
            }
            break;
        case 1:
            Rotate_Viewer->ZoomOut();
            break;
        case 2:
            Rotate_Viewer->ZoomIn();
            break;
        case 3:
            saveInPlace();
            break;
        default:
            break;
        }
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
}

// The saver is chosen by the lower-case suffix, and quality reaches only the JPEG saver. Any other
// type returns false without writing. A forms::Error from a saver passes to the caller.
bool FrmBasket::saveByType(const QString &type, const QString &path, int quality)
{
    ImageControl &ic = *zendoPicopen;
    if (type == u"tif" || type == u"tiff")
        ic.SaveAsTif(path);
    else if (type == u"png")
        ic.SaveAsPng(path);
    else if (type == u"jpg" || type == u"jpeg")
        ic.SaveAsJpeg(path, quality, false, false);
    else if (type == u"gif")
        ic.SaveAsGif(path, true);
    else if (type == u"bmp")
        ic.SaveAsBmp(path);
    else if (type == u"emf")
        ic.SaveAsEmf(path);
    else if (type == u"tga")
        ic.SaveAsTga(path);
    else if (type == u"wmf")
        ic.SaveAsWmf(path);
    else if (type == u"ico")
        ic.SaveAsIco(path);
    else
        return false;
    return true;
}

// Overwrites the current file with the picture as it is now, after rotations, resizes and
// adjustments. It returns quietly when no position is current or the control holds no image.
void FrmBasket::saveInPlace()
{
    if (CurrentPos < 1 || CurrentPos > Basket_Dir.size() || zendoPicopen->image().isNull())
        return;
    const QString name = Basket_Dir[CurrentPos - 1];
    const QString path = Basket_DirPath + u'/' + name;
    const QString type = QFileInfo(name).suffix().toLower();
    // The same suffixes that saveByType handles, checked first so an unsupported type is told
    // before the user is asked to confirm.
    static const QStringList savable = {QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("png"),
                                        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                        QStringLiteral("bmp"), QStringLiteral("emf"),  QStringLiteral("tga"),
                                        QStringLiteral("wmf"), QStringLiteral("ico")};
    if (!savable.contains(type)) {
        forms::MsgBox(name + QStringLiteral("\nPictures of this type cannot be saved; the file stays as it is."),
                      forms::vbExclamation);
        return;
    }
    // Anything but an explicit Yes keeps the file.
    if (forms::MsgBox(name + QStringLiteral("\nwill be replaced by the picture shown. Save it?"),
                      forms::vbYesNo | forms::vbQuestion) != forms::vbYes)
        return;
    bool saved = true;
    QString why;
    {
        // Scoped so the hourglass ends before the failure report appears.
        forms::Hourglass hourglass;
        try {
            // JPEG files are written at quality 90.
            saveByType(type, path, 90);
        } catch (const forms::Error &e) {
            saved = false;
            why = e.description();
        }
    }
    if (!saved)
        savefailure::report(path, why);
}

// ---- Rotate and flip -----------------------------------------------------------------

void FrmBasket::rotateFlip(int Index)
{
    // The image control turns positive angles counter-clockwise.
    ImageControl &ic = *zendoPicopen;
    // The cases follow the Rotate_Cmd order. The clockwise turn is -90 because of the note above;
    // any other index leaves the image unchanged.
    switch (Index) {
    case 0:
        ic.RotateImage(-90, forms::vbWindowBackground);
        break;
    case 1:
        ic.RotateImage(90, forms::vbWindowBackground);
        break;
    case 2:
        ic.RotateImage(180, forms::vbWindowBackground);
        break;
    case 3:
        ic.FlipImage();
        break;
    case 4:
        ic.MirrorImage();
        break;
    default:
        break;
    }
}

// Each click turns the image as it stands, so two 90CW clicks give 180. RotateChoice is set before
// rotating, so Cmd_Next_Click repeats this choice even if the rotation throws.
void FrmBasket::Rotate_Cmd_Click(int Index)
{
    try {
        forms::Hourglass hourglass;
        RotateChoice = int16_t(Index);
        rotateFlip(Index);
        showPicture();
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
}

// ---- Resize and ratio lock -------------------------------------------------------------

void FrmBasket::resizePicture()
{
    // Reads each box's leading number. The range 0.5..32767, written with !(…), also rejects NaN.
    const double w = forms::leadingNumber(reWidth->text()), h = forms::leadingNumber(reHeight->text());
    if (!(w >= 0.5 && w <= kMaxSide && h >= 0.5 && h <= kMaxSide))
        throw forms::Error(forms::errInvalidPropertyValue, kSource,
                           QStringLiteral("The width and height must lie between 1 and 32767 pixels."));
    // The bounds are round-half-even with a floor of 1: 100.5 gives 100, and 0.5 gives 0, which is
    // raised to 1.
    zendoPicopen->ResizeImage(std::max(1, forms::roundEven(w)), std::max(1, forms::roundEven(h)), true);
}

void FrmBasket::Cmd_Resize_Click()
{
    try {
        forms::Hourglass hourglass;
        resizePicture();
        showPicture();
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
}

void FrmBasket::chameleonButton3_Click()
{
    // Only flips the lock; the other box is recomputed on the next edit.
    RatioLocked = !RatioLocked;
    chameleonButton3->setCaption(RatioLocked ? QStringLiteral("T") : QStringLiteral("F"));
}

// When locked, writes typed × to / from into other. For example, PicWidth 800, PicHeight 600 and
// width 333 give 333/800*600 = 249.75, so height becomes 250. Text that is not a number does
// nothing. ownGuard set means this box is being written by the other box's update, so the call
// returns; otherGuard is raised around setText to stop the echo.
void FrmBasket::ratioUpdate(QLineEdit *typed, QLineEdit *other, bool &ownGuard, bool &otherGuard, int16_t from,
                            int16_t to)
{
    bool ok = false;
    const double v = forms::parseNumber(typed->text(), &ok);
    if (!RatioLocked || !ok || ownGuard)
        return;
    otherGuard = true;
    try {
        // from is 0 before any picture size has been read; that case is shown as a message instead
        // of dividing.
        if (from == 0)
            throw forms::Error(11, kSource, QStringLiteral("Division by zero"));
        const double r = std::nearbyint(v / from * to);
        // A result outside int16_t raises overflow, and the other box is left as it was.
        if (!(r >= -32768 && r <= 32767))
            forms::raiseOverflow(kSource);
        other->setText(QString::number(int16_t(r)));
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
    // Cleared after the catch, so the guard drops on the error path too.
    otherGuard = false;
}

void FrmBasket::reWidth_Change()
{
    // A width edit scales by PicHeight / PicWidth; reHeight_Change is the mirror.
    ratioUpdate(reWidth, reHeight, WidthBeingSet, HeightBeingSet, PicWidth, PicHeight);
}

void FrmBasket::reHeight_Change()
{
    ratioUpdate(reHeight, reWidth, HeightBeingSet, WidthBeingSet, PicHeight, PicWidth);
}

// ---- Brightness and contrast --------------------------------------------------------------

void FrmBasket::brightnessContrast()
{
    // Neutral amounts leave every pixel as it is: nothing to do.
    if (Filter_color->Value() != kNeutralAmount)
        zendoPicopen->Brightness(Filter_color->Value());
    // Brightness is applied before contrast. Each is applied to the current image, so repeated
    // calls stack.
    if (Filter_Contrast->Value() != kNeutralAmount)
        zendoPicopen->Contrast(Filter_Contrast->Value());
}

void FrmBasket::setSlidersNeutral()
{
    Filter_color->setValue(kNeutralAmount);
    Filter_Contrast->setValue(kNeutralAmount);
}

// Two clicks apply the amounts twice; Restore reloads the file to undo them.
void FrmBasket::Cmd_apply_Click()
{
    try {
        forms::Hourglass hourglass;
        brightnessContrast();
        showPicture();
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
}

// Reloading discards rotations, resizes and adjustments, but loadPicTo reapplies the box sizes
// when automatic resize is on.
void FrmBasket::Cmd_Restore_Click()
{
    try {
        if (!Basket_Dir.isEmpty())
            loadPicTo(CurrentPos - 1);
        // Runs even when the basket is empty.
        setSlidersNeutral();
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description());
    }
}
