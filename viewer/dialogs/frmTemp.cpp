/*
 * Lays out the print dialog over a hidden AAPrintPicture composer, which holds every page setting.
 * Each control's handler pushes its value into the composer and then calls GeneratePreview, which
 * paints the composer's preview image into picPreview. Form_Load fills the align, paper and
 * printer lists once the controls exist, and blocks signals where listing would otherwise change
 * the composer. The margin boxes are filled only by the composer's MarginReaded signal.
 * cmdPrint_MouseUp collects the files the Printer singleton wrote around PrintPicture, so output
 * sent to a file instead of a printer can be reported.
 */
#include "viewer/dialogs/frmTemp.h"

#include "controls/AAPrintPicture.h"
#include "controls/AASelectColor.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/printing/Printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A control of the dialog: made, named and placed.
template <class T, class... Args> T *placed(QWidget *parent, const char *name, const QRect &r, Args &&...args)
{
    // The forwarded arguments come before the parent, so a caption passed in args suits
    // constructors taking (text, parent), such as QGroupBox, QCheckBox and QRadioButton.
    auto *w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    return w;
}

// Row-major order, and the combo index is handed to the composer unchanged, so index 4 is Middle -
// Center, the entry Form_Load selects.
const char *const kAlign[] = {"Top - Left",    "Top - Center",    "Top - Right",  "Middle - Left", "Middle - Center",
                              "Middle - Right", "Bottom - Left", "Bottom - Center", "Bottom - Right"};
// Index 0 means a typed size and enables the width and height boxes in cmbPaperSize_Click; every
// other index is a fixed size that the composer reports through GetPaperWH.
const char *const kPaper[] = {"Manual ->", "A5", "A4", "A3"};

QLineEdit *marginBox(QWidget *parent, const char *name, const QRect &r)
{
    auto *box = placed<QLineEdit>(parent, name, r);
    // Read-only and grey because only the composer's MarginReaded signal writes these boxes.
    box->setReadOnly(true);
    box->setStyleSheet(QStringLiteral("background: #E0E0E0"));
    return box;
}

// Reads a box as the dialog's numbers are read: the leading decimal number,
// rounded half to even.
int boxNumber(const QLineEdit *box, bool *ok = nullptr)
{
    // For example, "2.5" gives 2.5, which rounds half to even to 2, while "3.5" rounds to 4; ok is
    // false for a non-finite value or one outside the int32 range.
    const double v = forms::leadingNumber(box->text());
    if (ok)
        *ok = std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0;
    // A non-finite value becomes 0 before rounding, so the clamp always gets a real number; a
    // finite value out of range is clamped to the int32 bounds while ok still reports false.
    return forms::roundEvenClamp(std::isfinite(v) ? v : 0, INT32_MIN, INT32_MAX);
}

} // namespace

frmTemp::frmTemp() : ViewerDialog(QStringLiteral("frmTemp"), QStringLiteral("Print..."), QSize(640, 430), {true, ResetOnActivate})
{
}

void frmTemp::buildControls(QWidget *body)
{
    auto *setup = placed<QGroupBox>(body, "Label1", QRect(8, 8, 300, 250), QStringLiteral(" Printer Setup "));
    addLabel(setup, QStringLiteral("lblPrinter"), QStringLiteral(" Select Printer: "), QRect(8, 22, 110, 20));
    cmbPrinter = placed<QComboBox>(setup, "cmbPrinter", QRect(120, 20, 170, 24));
    addLabel(setup, QStringLiteral("lblPaperSize"), QStringLiteral("Paper Size:"), QRect(8, 54, 110, 20));
    cmbPaperSize = placed<QComboBox>(setup, "cmbPaperSize", QRect(120, 52, 170, 24));
    addLabel(setup, QStringLiteral("lblPaperWidth"), QStringLiteral("Width:"), QRect(8, 86, 50, 20));
    txtWidth = addTextBox(setup, QStringLiteral("txtWidth"), QString(), QRect(60, 84, 60, 24));
    addLabel(setup, QStringLiteral("lblPaperHeight"), QStringLiteral("Height:"), QRect(150, 86, 60, 20));
    txtHeight = addTextBox(setup, QStringLiteral("txtHeight"), QString(), QRect(210, 84, 60, 24));
    // At most three characters can be typed, so a typed size is at most 999.
    for (QLineEdit *b : {txtWidth, txtHeight})
        b->setMaxLength(3);
    Command1 = placed<QRadioButton>(setup, "Command1", QRect(8, 116, 120, 22), QStringLiteral("P&ortrait"));
    Command2 = placed<QRadioButton>(setup, "Command2", QRect(150, 116, 130, 22), QStringLiteral("L&andscape"));
    addLabel(setup, QStringLiteral("lblAlign"), QStringLiteral("Picture Align:"), QRect(8, 148, 110, 20));
    cmbAlign = placed<QComboBox>(setup, "cmbAlign", QRect(120, 146, 170, 24));
    chkStretch = placed<QCheckBox>(setup, "chkStretch", QRect(8, 180, 120, 22), QStringLiteral("Stretch"));
    chkShowBorder = placed<QCheckBox>(setup, "chkShowBorder", QRect(150, 180, 130, 22), QStringLiteral("Show Border"));
    chkShowBorder->setChecked(true);
    addLabel(setup, QStringLiteral("lblCopies"), QStringLiteral("Copies:"), QRect(8, 214, 60, 20));
    // Copies starts at "1". Its textChanged handler is connected later, so this initial text is
    // never passed to the composer.
    txtCopies = addTextBox(setup, QStringLiteral("txtCopies"), QStringLiteral("1"), QRect(70, 212, 60, 24));

    auto *colours = placed<QGroupBox>(body, "Label2_1", QRect(8, 264, 300, 60), QStringLiteral(" Colors "));
    addLabel(colours, QStringLiteral("lblBGColor"), QStringLiteral("BackGround:"), QRect(8, 26, 80, 20));
    AASelectColor1 = placed<AASelectColor>(colours, "AASelectColor1", QRect(90, 24, 50, 24));
    addLabel(colours, QStringLiteral("lblBorderColor"), QStringLiteral("Border:"), QRect(160, 26, 60, 20));
    AASelectColor2 = placed<AASelectColor>(colours, "AASelectColor2", QRect(222, 24, 50, 24));

    auto *margins = placed<QGroupBox>(body, "fraMargins", QRect(8, 330, 300, 56), QStringLiteral(" Printer Margins (Pixel) "));
    const char *marginNames[] = {"Top:", "Left:", "Right:", "Bottom:"};
    QLineEdit **boxes[] = {&txtTop, &txtLeft, &txtRight, &txtBottom};
    const char *boxNames[] = {"txtTop", "txtLeft", "txtRight", "txtBottom"};
    // Four captions with their boxes, 73 pixels apart. For i = 3 the box spans x 227 to 287, which
    // fits inside the 300-wide group.
    for (int i = 0; i < 4; ++i) {
        // Each caption stands above its box, with the whole width of the box.
        auto *l = new QLabel(QString::fromLatin1(marginNames[i]), margins);
        l->setGeometry(8 + i * 73, 17, 66, 15);
        *boxes[i] = marginBox(margins, boxNames[i], QRect(8 + i * 73, 32, 60, 21));
    }

    auto *preview = placed<QGroupBox>(body, "Label2_0", QRect(316, 8, 316, 346), QStringLiteral("Preview"));
    picPreview = placed<QLabel>(preview, "picPreview", QRect(10, 22, 296, 314));
    picPreview->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray"));
    chkPreview = placed<QCheckBox>(body, "chkPreview", QRect(326, 360, 100, 22), QStringLiteral("Preview"));
    chkPreview->setChecked(true);

    addLabel(body, QStringLiteral("lblFileName"), QStringLiteral("File Name:"), QRect(8, 398, 70, 20));
    txtFileName = addTextBox(body, QStringLiteral("txtFileName"), QString(), QRect(80, 396, 300, 24));
    txtFileName->setReadOnly(true);
    cmdPrint = addButton(body, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), QRect(390, 394, 76, 27));
    cmdExit = addButton(body, QStringLiteral("cmdExit"), QStringLiteral("&Cancel"), QRect(472, 394, 76, 27));
    Help = addButton(body, QStringLiteral("Help"), QStringLiteral("&Help"), QRect(554, 394, 76, 27));

    // Hidden, because it serves only as the page model that every handler edits and that
    // GeneratePreview reads.
    AAPrintPicture1 = new AAPrintPicture(body);
    AAPrintPicture1->setObjectName(QStringLiteral("AAPrintPicture1"));
    AAPrintPicture1->hide();

    // The composer sends left, top, right, bottom, and each value goes into its box by name,
    // whatever order the boxes are laid out in.
    connect(AAPrintPicture1, &AAPrintPicture::MarginReaded, this, [this](int32_t l, int32_t t, int32_t r, int32_t b) {
        txtLeft->setText(QString::number(l));
        txtTop->setText(QString::number(t));
        txtRight->setText(QString::number(r));
        txtBottom->setText(QString::number(b));
    });
    // The index is passed straight to the composer as a position in kAlign.
    connect(cmbAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        AAPrintPicture1->setAlign(i);
        GeneratePreview();
    });
    connect(cmbPaperSize, &QComboBox::currentIndexChanged, this, [this] { cmbPaperSize_Click(); });
    // The printer is passed to the composer by its shown name.
    connect(cmbPrinter, &QComboBox::currentIndexChanged, this, [this] {
        AAPrintPicture1->setDefultPrinter(cmbPrinter->currentText());
        GeneratePreview();
    });
    for (QLineEdit *box : {txtWidth, txtHeight}) {
        keepEnter(box);
        // Enter applies a typed size. The preview is redrawn only when takePaperSize accepts the
        // value; a refused value has already been put back in the box.
        connect(box, &QLineEdit::returnPressed, this, [this, box] {
            if (takePaperSize(box))
                GeneratePreview();
        });
    }
    connect(chkStretch, &QCheckBox::clicked, this, [this](bool on) {
        AAPrintPicture1->setStretch(on);
        // The align choice is disabled while Stretch is ticked.
        cmbAlign->setEnabled(!on);
        GeneratePreview();
    });
    connect(chkShowBorder, &QCheckBox::clicked, this, [this](bool on) {
        AAPrintPicture1->setShowBorder(on);
        GeneratePreview();
    });
    connect(AASelectColor1, &AASelectColor::Changed, this, [this] {
        AAPrintPicture1->setBackColor(AASelectColor1->color());
        GeneratePreview();
    });
    connect(AASelectColor2, &AASelectColor::Changed, this, [this] {
        AAPrintPicture1->setBorderColor(AASelectColor2->color());
        GeneratePreview();
    });
    connect(chkPreview, &QCheckBox::clicked, this, [this](bool on) {
        // GeneratePreview does nothing while Preview is unticked, so ticking it again repaints
        // from the composer's current state.
        if (on)
            GeneratePreview();
        else
            picPreview->clear();
    });
    // Turning the page redraws it, whether the tick moved by mouse or key.
    for (QRadioButton *option : {Command1, Command2})
        connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
            // toggled also fires, with false, for the button losing its tick. Only the newly
            // ticked button goes on, passing true to Hvprinter when it is Landscape.
            if (!on)
                return;
            AAPrintPicture1->Hvprinter(option == Command2);
            GeneratePreview();
        });
    // Every keystroke is tried. Text that is partial or invalid is ignored and the previous count
    // stays.
    connect(txtCopies, &QLineEdit::textChanged, this, [this] { txtCopies_Change(); });
    onMouseUp(cmdPrint, [this](int) { cmdPrint_MouseUp(); });
    onMouseUp(cmdExit, [this](int) { Unload(); });
    onMouseUp(Help, [](int) { ShowHelp(); });
    setDefaultButtons({cmdPrint});
}

// Runs after buildControls, once the handlers are connected, so adding list items fires those
// handlers.
void frmTemp::Form_Load()
{
    for (const char *t : kAlign)
        cmbAlign->addItem(QString::fromLatin1(t));
    // The first addItem already made index 0 current and fired the handler with 0; this moves the
    // selection to Middle - Center.
    cmbAlign->setCurrentIndex(4);
    AAPrintPicture1->setAlign(4);
    for (const char *t : kPaper)
        cmbPaperSize->addItem(QString::fromLatin1(t));
    cmbPaperSize->setCurrentIndex(0);
    // Index 0 is already current, so setCurrentIndex emits nothing; the handler is called directly
    // so the size boxes and the composer match the Manual entry.
    cmbPaperSize_Click();
    {
        // The orientation the page is composed in is the one ticked.
        const QSignalBlocker quiet1(Command1), quiet2(Command2);
        (AAPrintPicture1->LandscapeFlag() ? Command2 : Command1)->setChecked(true);
    }
    {
        // Listing the printers chooses none.
        const QSignalBlocker quiet(cmbPrinter);
        // A name matching the composer's printer becomes current. The blocker keeps this from
        // calling setDefultPrinter back or redrawing once per entry.
        for (const QString &name : printing::Printer::instance().deviceNames()) {
            cmbPrinter->addItem(name);
            if (name == AAPrintPicture1->DefultPrinter())
                cmbPrinter->setCurrentIndex(cmbPrinter->count() - 1);
        }
        // With no stored printer, this undoes the automatic selection of the first entry added.
        if (AAPrintPicture1->DefultPrinter().isEmpty())
            cmbPrinter->setCurrentIndex(-1);
    }
    // With no printer the PDF entry is the only choice: it is taken.
    if (printing::Printer::instance().printerNames().isEmpty() && cmbPrinter->count() == 1)
        cmbPrinter->setCurrentIndex(0);
    // Print is enabled for any non-empty list, even with nothing selected; cmdPrint_MouseUp then
    // refuses an empty printer name.
    cmdPrint->setEnabled(cmbPrinter->count() > 0);
    GeneratePreview();
}

void frmTemp::GeneratePreview()
{
    if (!chkPreview->isChecked())
        return;
    picPreview->clear();
    const QImage page = AAPrintPicture1->GetPreview();
    QPixmap shown(picPreview->size());
    // The page keeps its proportions, centred in the preview; the grey
    // around it shows its shape.
    shown.fill(palette().color(QPalette::Mid));
    // The page is fitted into the label's size. For example, a 2100×2970 page in the 296×314 label
    // becomes about 222×314 and is drawn at x 37, y 0.
    const QSize fitted = page.size().scaled(shown.size(), Qt::KeepAspectRatio);
    QPainter p(&shown);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint((shown.width() - fitted.width()) / 2, (shown.height() - fitted.height()) / 2), fitted), page);
    // Painting is finished before the pixmap is handed to the label.
    p.end();
    picPreview->setPixmap(shown);
}

void frmTemp::cmbPaperSize_Click()
{
    const int index = cmbPaperSize->currentIndex();
    // The composer is told first, so PaperWidth, PaperHeight and GetPaperWH report values for the
    // new choice.
    AAPrintPicture1->setPaperSize(index);
    if (index == 0) {
        txtWidth->setEnabled(true);
        txtHeight->setEnabled(true);
        // Manual shows the composer's stored custom size, which the user can then edit.
        txtWidth->setText(QString::number(AAPrintPicture1->PaperWidth()));
        txtHeight->setText(QString::number(AAPrintPicture1->PaperHeight()));
    } else {
        int16_t w = 0, h = 0;
        // For a fixed paper, the composer fills w and h, and the boxes are disabled so they cannot
        // be typed over.
        AAPrintPicture1->GetPaperWH(w, h);
        txtWidth->setEnabled(false);
        txtHeight->setEnabled(false);
        txtWidth->setText(QString::number(w));
        txtHeight->setText(QString::number(h));
    }
    GeneratePreview();
}

bool frmTemp::takePaperSize(QLineEdit *box)
{
    bool ok = false;
    const int v = boxNumber(box, &ok);
    const bool width = box == txtWidth;
    // The range 1 to 32767 fits int16_t. A refused entry such as "0" or "abc" is replaced with the
    // composer's current value for that side.
    if (!ok || v <= 0 || v > 32767) {
        box->setText(QString::number(width ? AAPrintPicture1->PaperWidth() : AAPrintPicture1->PaperHeight()));
        return false;
    }
    if (width)
        AAPrintPicture1->setPaperWidth(static_cast<int16_t>(v));
    else
        AAPrintPicture1->setPaperHeight(static_cast<int16_t>(v));
    return true;
}

void frmTemp::txtCopies_Change()
{
    bool ok = false;
    const int v = boxNumber(txtCopies, &ok);
    // Fewer than one copy, or more than the count can hold, is not taken.
    if (ok && v >= 1 && v <= 32767)
        AAPrintPicture1->setCopies(static_cast<int16_t>(v));
}

bool frmTemp::cmdPrint_MouseUp()
{
    // The text is empty when no entry is selected (index -1).
    if (cmbPrinter->currentText().isEmpty()) {
        forms::MsgBox(QStringLiteral("Please select Printer"), forms::vbCritical | forms::vbOKOnly);
        return false;
    }
    // Sizes typed without Enter count too.
    if (AAPrintPicture1->PaperSize() == 0) {
        // A refused size is restored without a message, and printing goes ahead with the stored
        // size.
        takePaperSize(txtWidth);
        takePaperSize(txtHeight);
    }
    // The first call discards any earlier list, so the second returns only the files written by
    // this print.
    printing::Printer::instance().takeWrittenFiles();
    const bool printed = AAPrintPicture1->PrintPicture();
    const QStringList files = printing::Printer::instance().takeWrittenFiles();
    if (!printed)
        forms::MsgBox(QStringLiteral("Unable to print"), forms::vbCritical | forms::vbOKOnly);
    else if (!files.isEmpty())
        forms::MsgBox(QStringLiteral("No printer: the page was written to\n") + files.join(u'\n'), forms::vbInformation);
    // The dialog unloads whether printing worked or not; only the missing-printer case leaves it
    // open.
    Unload();
    return printed;
}
