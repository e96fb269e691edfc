/*
 * Builds the options panel in code and fills it from the EditorHost dialog settings. The handlers
 * are connected only after that, so loading writes nothing back. PreviewFile loads a file through
 * mGDIpEx into the ucCanvas DIB and shows its size, while the check boxes and the scroll bar write
 * each change straight to the host.
 */
#include "filters/editor/fDialogEx.h"

#include "filters/editor/EditorHost.h"
#include "engine/mGDIpEx.h"
#include "filters/controls/ucCanvas.h"

#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

fDialogEx::fDialogEx(EditorHost &main, QWidget *parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("fDialogEx"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    fraPreview = new QFrame(this);
    fraPreview->setObjectName(QStringLiteral("fraPreview"));
    outer->addWidget(fraPreview);
    auto *grid = new QGridLayout(fraPreview);
    Preview = new ucCanvas(fraPreview);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setMinimumSize(200, 160);
    grid->addWidget(Preview, 0, 0, 1, 2);
    lblSize = new QLabel(QStringLiteral("Size:"), fraPreview);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    grid->addWidget(lblSize, 1, 0);
    lblWait = new QLabel(QStringLiteral("Wait..."), fraPreview);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->hide();
    grid->addWidget(lblWait, 1, 1);
    chkPreview = new QCheckBox(QStringLiteral("Preview"), fraPreview);
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    grid->addWidget(chkPreview, 2, 0);
    chkFitMode = new QCheckBox(QStringLiteral("Fit mode"), fraPreview);
    chkFitMode->setObjectName(QStringLiteral("chkFitMode"));
    grid->addWidget(chkFitMode, 2, 1);
    fraJPEGOptions = new QFrame(fraPreview);
    fraJPEGOptions->setObjectName(QStringLiteral("fraJPEGOptions"));
    auto *jpeg = new QGridLayout(fraJPEGOptions);
    jpeg->setContentsMargins(0, 4, 0, 0);
    lblQuality = new QLabel(QStringLiteral("JPEG quality"), fraJPEGOptions);
    lblQuality->setObjectName(QStringLiteral("lblQuality"));
    jpeg->addWidget(lblQuality, 0, 0);
    lblQualityV = new QLabel(QStringLiteral("90"), fraJPEGOptions);
    lblQualityV->setObjectName(QStringLiteral("lblQualityV"));
    jpeg->addWidget(lblQualityV, 0, 1, Qt::AlignRight);
    sbQuality = new QScrollBar(Qt::Horizontal, fraJPEGOptions);
    sbQuality->setObjectName(QStringLiteral("sbQuality"));
    sbQuality->setRange(0, 100);
    sbQuality->setSingleStep(1);
    sbQuality->setPageStep(5);
    sbQuality->setValue(90);
    jpeg->addWidget(sbQuality, 1, 0, 1, 2);
    grid->addWidget(fraJPEGOptions, 3, 0, 1, 2);
    grid->setRowStretch(0, 1);
    setFixedWidth(240);

    // Load: the main window's settings.
    chkPreview->setChecked(main_.DialogPreview());
    chkFitMode->setChecked(main_.DialogFitMode());
    Preview->setFitMode(main_.DialogFitMode());
    sbQuality->setValue(main_.DialogJPEGquality());
    // The label is set by hand because sbQuality_Change is not yet connected.
    lblQualityV->setText(QString::number(sbQuality->value()));

    // Connected after the settings are loaded, so the setValue calls above reached no handler and
    // stored nothing.
    connect(chkPreview, &QCheckBox::clicked, this, [this] { chkPreview_Click(); });
    connect(chkFitMode, &QCheckBox::clicked, this, [this] { chkFitMode_Click(); });
    connect(sbQuality, &QScrollBar::valueChanged, this, [this] { sbQuality_Change(); });
}

fDialogEx::~fDialogEx()
{
    // The canvas picture is released explicitly as the panel goes.
    Preview->DIB.Destroy();
}

void fDialogEx::ClearPreview()
{
    Preview->DIB.Destroy();
    // Resize lets the canvas fit itself to the now empty picture.
    Preview->Resize();
    lblSize->setText(QStringLiteral("Size:"));
}

void fDialogEx::PreviewFile(const QString &path)
{
    lblWait->show();
    // repaint() draws "Wait..." at once, because the load below runs without returning to the
    // event loop.
    lblWait->repaint();
    gdi::StdPicture pic;
    try {
        pic = mGDIpEx::LoadPictureGdip(path);
    } catch (const std::exception &e) {
        // A loader error is logged and dropped. pic then stays null, and the preview keeps its
        // previous picture and size text.
        forms::logSwallowed(lcFilters(), e);
    }
    if (!pic.isNull()) {
        cDIBPal pal;
        cDIBDither dither;
        // Only a non-zero result from CreateFromStdPicture refits the canvas and sets the size
        // text, such as "Size: 640x480".
        if (Preview->DIB.CreateFromStdPicture(&pic, pal, dither) != 0) {
            Preview->Resize();
            lblSize->setText(QStringLiteral("Size: %1x%2").arg(Preview->DIB.Width()).arg(Preview->DIB.Height()));
        }
    }
    lblWait->hide();
}

void fDialogEx::chkPreview_Click()
{
    // Unticking empties the preview; ticking loads nothing, and the next PreviewFile call fills
    // it.
    if (!chkPreview->isChecked())
        ClearPreview();
    main_.setDialogPreview(chkPreview->isChecked());
}

void fDialogEx::chkFitMode_Click()
{
    // The fit mode is set and the canvas refitted before the setting is stored.
    Preview->setFitMode(chkFitMode->isChecked());
    Preview->Resize();
    main_.setDialogFitMode(chkFitMode->isChecked());
}

void fDialogEx::sbQuality_Change()
{
    lblQualityV->setText(QString::number(sbQuality->value()));
    // The scroll bar's 0 to 100 range fits int16_t.
    main_.setDialogJPEGquality(int16_t(sbQuality->value()));
}
