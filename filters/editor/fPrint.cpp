/*
 * Prints the editor's canvas picture on one page through the program-wide printing::Printer
 * singleton. Load fills the printer list and picks defaults from the picture's shape. cmdOK_Click
 * turns the controls into a copy count, a resolution and an orientation, then calls rxPrintDIB,
 * which places the picture with rxLayout and paints it in one print job. Choosing a printer in the
 * list changes the singleton's device at once, not when Print is pressed.
 */
#include "filters/editor/fPrint.h"

#include "filters/editor/TeskBanner.h"
#include "engine/cDIB.h"
#include "filters/editor/EditorHost.h"
#include "filters/controls/ucCanvas.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/printing/Printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Dots per inch of the four quality steps (draft, low, medium, high).
constexpr int kQualityDpi[4] = {150, 300, 600, 1200};

} // namespace

fPrint::fPrint(EditorHost &main, QWidget *parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("fPrint"));
    setWindowTitle(QStringLiteral("Print"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(new TeskBanner(this));
    auto *Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(Frame1);
    // Adds a captioned combo box on the given grid row, spanning both value columns so it lines up
    // with the copies field and its scroll bar.
    auto combo = [&](const char *name, const char *caption, int row, const QStringList &items) {
        auto *c = new QComboBox(Frame1);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        grid->addWidget(new QLabel(QLatin1String(caption), Frame1), row, 0);
        grid->addWidget(c, row, 1, 1, 2);
        return c;
    };
    cbPrinters = combo("cbPrinters", "Printer", 0, {});
    cbQuality = combo("cbQuality", "Quality", 1, {"Draft", "Low", "Medium", "High"});
    cbOrientation = combo("cbOrientation", "Orientation", 2, {"Portrait", "Landscape"});
    txtCopies = new QLineEdit(QStringLiteral("1"), Frame1);
    txtCopies->setObjectName(QStringLiteral("txtCopies"));
    txtCopies->setReadOnly(true);
    sbCopies = new QScrollBar(Qt::Vertical, Frame1);
    sbCopies->setObjectName(QStringLiteral("sbCopies"));
    // The read-only field only mirrors this scroll bar through the valueChanged connection below,
    // so the scroll bar's value is the count that cmdOK_Click reads.
    sbCopies->setRange(1, 99);
    sbCopies->setInvertedControls(true); // the upper arrow counts up
    sbCopies->setInvertedAppearance(true);
    sbCopies->setFixedHeight(txtCopies->sizeHint().height());
    grid->addWidget(new QLabel(QStringLiteral("Copies"), Frame1), 3, 0);
    grid->addWidget(txtCopies, 3, 1);
    grid->addWidget(sbCopies, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Adjustment"), Frame1), 4, 0);
    chkCenter = new QCheckBox(QStringLiteral("&Center image"), Frame1);
    chkCenter->setObjectName(QStringLiteral("chkCenter"));
    chkCenter->setChecked(true);
    chkFitMode = new QCheckBox(QStringLiteral("&Fit to page"), Frame1);
    chkFitMode->setObjectName(QStringLiteral("chkFitMode"));
    grid->addWidget(chkCenter, 4, 1, 1, 2);
    grid->addWidget(chkFitMode, 5, 1, 1, 2);
    column->addWidget(Frame1);
    auto *buttons = okCancelRow(this, QStringLiteral("Print"), cmdOK, cmdCancel);
    column->addLayout(buttons);

    connect(sbCopies, &QScrollBar::valueChanged, this, [this](int v) { txtCopies->setText(QString::number(v)); });
    connect(cbPrinters, qOverload<int>(&QComboBox::activated), this,
            [this] { printing::Printer::instance().setDeviceName(cbPrinters->currentText()); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

fPrint::~fPrint() = default;

void fPrint::Load()
{
    printing::Printer &printer = printing::Printer::instance();
    cbPrinters->clear();
    cbPrinters->addItems(printer.deviceNames());
    cbPrinters->setCurrentText(printer.deviceName());
    // Index 2 is Medium, which cmdOK_Click maps to 600 dpi through kQualityDpi.
    cbQuality->setCurrentIndex(2);
    const cDIB &pic = main_.canvas().DIB;
    // A square picture counts as wide and gets landscape (index 1); a 300 x 400 picture gets
    // portrait.
    cbOrientation->setCurrentIndex(pic.Width() >= pic.Height() ? 1 : 0);
}

QRect fPrint::rxLayout(const cDIB &DIB, int pageW, int pageH, bool centre, bool fit)
{
    int fx = 0, fy = 0, fw = 0, fh = 0;
    DIB.GetBestFitInfo(pageW, pageH, fx, fy, fw, fh, true);
    const int w = DIB.Width(), h = DIB.Height();
    // These offsets centre the picture at its own size: a 1000 x 500 picture on a 4000 x 3000 area
    // gives 1500, 1250.
    int cx = (pageW - w) / 2, cy = (pageH - h) / 2;
    // A picture larger than the page is always fitted.
    const bool stretch = fit || fw < w || fh < h;
    // Without centring, whichever rectangle is returned moves to the top-left corner and keeps its
    // size.
    if (!centre) {
        if (stretch)
            fx = fy = 0;
        else
            cx = cy = 0;
    }
    // When the best fit is no smaller than the picture and fit is off, the picture keeps its pixel
    // size, so the example above returns (1500, 1250, 1000, 500).
    return stretch ? QRect(fx, fy, fw, fh) : QRect(cx, cy, w, h);
}

bool fPrint::rxPrintDIB(cDIB &DIB, int orientation, bool centre, bool fit)
{
    if (!DIB.hDIB())
        return false;
    printing::Printer &printer = printing::Printer::instance();
    // Orientation and copies are set before the job starts.
    printer.setLandscape(orientation == 2);
    const QRect page = printer.pageRect();
    // The layout is computed relative to the printable area, then shifted by that area's top-left
    // offset.
    const QRect r = rxLayout(DIB, page.width(), page.height(), centre, fit).translated(page.topLeft());
    const QImage image = gdi::toImage(DIB.hDIB());
    // The callback paints once into the job's painter, and print's result becomes this method's
    // result.
    return printer.print([&](QPainter &painter) {
        // One sample per target pixel, as COLORONCOLOR draws.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(r, image);
        return true;
    });
}

void fPrint::cmdOK_Click()
{
    printing::Printer &printer = printing::Printer::instance();
    printer.device().setCopyCount(sbCopies->value());
    // Clamping keeps an empty combo box (index -1) at 150 dpi instead of reading outside the
    // table.
    printer.setResolution(kQualityDpi[std::clamp(cbQuality->currentIndex(), 0, 3)]);
    // A device that does not take the requested copy count fails before anything prints. The
    // orientation index 0 or 1 becomes the 1 or 2 that rxPrintDIB expects.
    const bool ok = printer.device().copyCount() == sbCopies->value() &&
                    rxPrintDIB(main_.canvas().DIB, cbOrientation->currentIndex() + 1, chkCenter->isChecked(),
                               chkFitMode->isChecked());
    if (!ok) {
        forms::MsgBox(QStringLiteral("Unable to print"), forms::vbExclamation, QStringLiteral("Tesk"));
    } else if (const auto *pdf = dynamic_cast<const printing::PdfSink *>(&printer.sink());
               pdf && !pdf->documents().isEmpty()) {
        // Without a printer the page became a file: say which.
        forms::MsgBox(QStringLiteral("The picture was printed to the file\r\n") + pdf->documents().last(),
                      forms::vbInformation, QStringLiteral("Tesk"));
    }
    // The dialog closes after success and after failure alike.
    accept();
}
