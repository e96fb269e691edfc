/*
 * Shows the editor picture's width, height, depth, palette kind, colours used and uncompressed BMP
 * size beside a 150 x 150 thumbnail. The constructor lays out labels reading "-", and Load fills
 * them from the EditorHost. The static helpers CalcSize, SizeText and PaletteText do the
 * arithmetic and the wording.
 */
#include "filters/editor/fProperties.h"

#include "filters/editor/TeskBanner.h"
#include "engine/cDIBDither.h"
#include "filters/editor/EditorHost.h"
#include "filters/controls/ucCanvas.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/gdi/Gdi.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

fProperties::fProperties(EditorHost &main, QWidget *parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("fProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(new TeskBanner(this));
    auto *row = new QHBoxLayout;
    auto *Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *form = new QFormLayout(Frame1);
    auto value = [&](const char *name, const char *caption) {
        auto *v = new QLabel(QStringLiteral("-"), Frame1);
        v->setObjectName(QLatin1String(name));
        form->addRow(QLatin1String(caption), v);
        return v;
    };
    lblWidthV = value("lblWidthV", "Width:");
    lblHeightV = value("lblHeightV", "Height:");
    lblColorDepthV = value("lblColorDepthV", "Color depth:");
    lblPaletteV = value("lblPaletteV", "Palette:");
    lblColorsUsedV = value("lblColorsUsedV", "Colors used:");
    lblBitmapSizeV = value("lblBitmapSizeV", "Bitmap size:");
    row->addWidget(Frame1, 1);
    iPreview = new QLabel(this);
    iPreview->setObjectName(QStringLiteral("iPreview"));
    iPreview->setFixedSize(150, 150);
    iPreview->setFrameShape(QFrame::StyledPanel);
    row->addWidget(iPreview);
    column->addLayout(row);
    auto *cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(cmdOK, 0, Qt::AlignRight);
}

int32_t fProperties::CalcSize(int32_t W, int32_t H, int32_t bpp)
{
    // Paletted depths carry 2^bpp entries of 4 bytes each: 1024 bytes at 8 bpp, 64 at 4 bpp.
    // Counting in int64 keeps large sizes from overflowing before the clamp.
    const int64_t palette = bpp <= 8 ? 4 * (int64_t(1) << bpp) : 0;
    // Each row is padded to a multiple of 4 bytes, and a 54-byte header is added. For example, 100
    // x 50 at 24 bpp gives (2400 + 31) / 32 * 4 = 300 bytes a row, then 15000 + 54 = 15054.
    const int64_t bytes = palette + (int64_t(bpp) * W + 31) / 32 * 4 * H + 54;
    return int32_t(std::min<int64_t>(bytes, INT32_MAX));
}

QString fProperties::SizeText(int32_t bytes)
{
    // The size is rounded to tenths of a kilobyte: 15054 bytes gives 147.01, rounded to 147, shown
    // as "14.7 Kb".
    return QStringLiteral("%1 Kb").arg(forms::roundEven(bytes / 1024.0 * 10) / 10.0, 0, 'f', 1);
}

QString fProperties::PaletteText(int bpp, bool grey)
{
    switch (bpp) {
    case 1: return grey ? QStringLiteral("Black and White") : QStringLiteral("2 colors");
    case 4: return grey ? QStringLiteral("16 greys") : QStringLiteral("16 colors");
    case 8: return grey ? QStringLiteral("256 greys") : QStringLiteral("256 colors");
    case 24: return QStringLiteral("None");
    // Any other depth gives an empty string, and Load then leaves the palette label as it was.
    default: return {};
    }
}

int32_t fProperties::rxCalcSize() const
{
    // The depth comes from the host's pictureDepth, not from the DIB.
    return CalcSize(main_.canvas().DIB.Width(), main_.canvas().DIB.Height(), main_.pictureDepth());
}

void fProperties::Load()
{
    forms::Hourglass hourglass;
    cDIB &pic = main_.canvas().DIB;
    int x = 0, y = 0, w = 0, h = 0;
    // Fits the picture into the 150 x 150 preview; the rectangle is kept for thumbnailRect and for
    // drawing below.
    pic.GetBestFitInfo(150, 150, x, y, w, h, false);
    thumb_ = QRect(x, y, w, h);
    lblWidthV->setText(QStringLiteral("%1 pixels").arg(pic.Width()));
    lblHeightV->setText(QStringLiteral("%1 pixels").arg(pic.Height()));
    lblColorDepthV->setText(QStringLiteral("%1 bpp").arg(main_.pictureDepth()));
    if (const QString kind = PaletteText(main_.pictureDepth(), main_.greyPalette()); !kind.isEmpty())
        lblPaletteV->setText(kind);
    // A negative count leaves the label at "-".
    if (const int32_t used = main_.colorsUsed(); used >= 0)
        lblColorsUsedV->setText(QString::number(used));
    lblBitmapSizeV->setText(SizeText(rxCalcSize()));

    // The thumbnail: the whole picture stretched into its rectangle.
    QImage thumb(150, 150, QImage::Format_RGB32);
    thumb.fill(palette().color(QPalette::Window));
    // Nothing is drawn when there is no bitmap or the fitted rectangle has no area, so the
    // thumbnail stays plain window colour.
    if (pic.hDIB() && w > 0 && h > 0) {
        QPainter p(&thumb);
        p.drawImage(thumb_, gdi::toImage(pic.hDIB()));
    }
    iPreview->setPixmap(QPixmap::fromImage(thumb));
}
