/*
 * Turns the editor's picture a quarter turn and flips it horizontally, vertically or both, after a
 * preview. The constructor builds an orientation combo, two flip boxes and a 150×150 preview. Load
 * must run before the dialog is used: it copies a best-fit reduced copy of the canvas picture into
 * source_ and redraws. Every control change rebuilds preview_ from source_ and applies the choice.
 * OK hides the dialog, pumps events, then applies the same choice to the full picture and tells
 * the host.
 */
#include "filters/editor/fOrientation.h"

#include "filters/editor/TeskBanner.h"
#include "filters/editor/EditorHost.h"
#include "filters/controls/ucCanvas.h"
#include "platform/forms/Events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

fOrientation::fOrientation(EditorHost &main, QWidget *parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("fOrientation"));
    setWindowTitle(QStringLiteral("Orientation"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(new TeskBanner(this));
    auto *row = new QHBoxLayout;
    auto *Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(Frame1);
    cbOrientation = new QComboBox(Frame1);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    // Index 0 means no turn and index 1 a quarter turn; chosen() and both Orientation calls test
    // for index 1.
    cbOrientation->addItems({QStringLiteral(" 0\u00B0"), QStringLiteral(" 90\u00B0")});
    grid->addWidget(new QLabel(QStringLiteral("Canvas orientation"), Frame1), 0, 0);
    grid->addWidget(cbOrientation, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Flip image"), Frame1), 2, 0);
    const char *captions[2] = {"Flip &horizontal", "Flip &vertical"};
    for (int i = 0; i < 2; ++i) {
        chkFlip[i] = new QCheckBox(QLatin1String(captions[i]), Frame1);
        chkFlip[i]->setObjectName(QStringLiteral("chkFlip%1").arg(i));
        grid->addWidget(chkFlip[i], 3 + i, 0);
        // Toggling either flip box redraws the preview.
        connect(chkFlip[i], &QCheckBox::clicked, this, [this] { rxUpdatePreview(); });
    }
    row->addWidget(Frame1, 1);
    iPreview = new QLabel(this);
    iPreview->setObjectName(QStringLiteral("iPreview"));
    iPreview->setFixedSize(150, 150);
    row->addWidget(iPreview);
    column->addLayout(row);
    auto *buttons = okCancelRow(this, QStringLiteral("OK"), cmdOK, cmdCancel);
    column->addLayout(buttons);
    // activated fires only on a user's choice, not on setCurrentIndex, so Load calls
    // rxUpdatePreview itself after resetting the combo.
    connect(cbOrientation, qOverload<int>(&QComboBox::activated), this, [this] { rxUpdatePreview(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

fOrientation::~fOrientation() = default;

void fOrientation::Load()
{
    cDIB &pic = main_.canvas().DIB;
    int x = 0, y = 0, w = 0, h = 0;
    // Takes the offset and size of the picture fitted into the 150×150 preview box.
    pic.GetBestFitInfo(150, 150, x, y, w, h, false);
    rect_ = QRect(x, y, w, h);
    // source_ is filled only when there is a picture and a non-empty fit; otherwise it stays as it
    // was. Only the combo is reset here; the flip boxes keep their state.
    if (pic.hDIB() && w > 0 && h > 0) {
        source_.Create(w, h, 0);
        source_.LoadDIBBlt(pic);
    }
    cbOrientation->setCurrentIndex(0);
    rxUpdatePreview();
}

bool fOrientation::chosen() const
{
    return cbOrientation->currentIndex() == 1 || chkFlip[0]->isChecked() || chkFlip[1]->isChecked();
}

void fOrientation::rxUpdatePreview()
{
    QImage box(150, 150, QImage::Format_RGB32);
    box.fill(palette().color(QPalette::Window));
    if (source_.hDIB()) {
        // The preview is rebuilt from source_ every time, so flips never pile up: checking and
        // unchecking a box brings back the unflipped picture.
        preview_.Create(source_.Width(), source_.Height(), 0);
        preview_.LoadDIBBlt(source_);
        int x = 0, y = 0, w = 0, h = 0;
        if (chosen())
            preview_.Orientation(cbOrientation->currentIndex() == 1, chkFlip[0]->isChecked(), chkFlip[1]->isChecked());
        // A quarter turn swaps width and height, so the fit is taken again after the orientation
        // is applied.
        preview_.GetBestFitInfo(150, 150, x, y, w, h, false);
        rect_ = QRect(x, y, w, h);
        QPainter p(&box);
        p.drawImage(QPoint(x, y), gdi::toImage(preview_.hDIB()));
    }
    iPreview->setPixmap(QPixmap::fromImage(box));
}

void fOrientation::cmdOK_Click()
{
    // Hiding and pumping events first lets the dialog disappear before the full picture is
    // changed. If the guard no longer stands after the pump, the method returns without touching
    // the picture.
    const forms::LoopGuard guard{this};
    hide();
    forms::DoEvents();
    if (!guard.stands())
        return; // the program ends
    cDIB &pic = main_.canvas().DIB;
    // The full picture changes only when something is chosen and a picture exists. pictureResized
    // follows, since a quarter turn swaps the dimensions. accept runs whether or not anything
    // changed.
    if (chosen() && pic.hDIB()) {
        pic.Orientation(cbOrientation->currentIndex() == 1, chkFlip[0]->isChecked(), chkFlip[1]->isChecked());
        main_.pictureResized();
    }
    accept();
}
