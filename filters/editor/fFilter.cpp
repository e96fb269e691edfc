/*
 * Runs the filter browser. Initialize copies the main picture into the before canvas, sizes a
 * scaled after picture and selects a filter; slider and colour changes then refilter that small
 * picture through a zero-delay timer. Preview filters the main picture itself, always starting
 * again from the before copy, and Apply asks the host to hand the result back. Close, Esc, the
 * close box and the banner all go through Unload, which takes off a preview that was not applied.
 * loaded_, previewShown_ and m_ParamsReady carry this state between the handlers.
 */
#include "filters/editor/fFilter.h"

#include "filters/editor/EditorHost.h"
#include "filters/editor/mChooseColor.h"
#include "filters/editor/mMisc.h"
#include "filters/editor/mSettings.h"
#include "controls/qrxSlider.h"
#include "filters/controls/ucCanvas.h"

#include "engine/cDIBFilter.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"
#include "platform/gdi/Gdi.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace {

// The after picture's box: paints the browser's after picture at its place.
class AfterBox : public QFrame {
public:
    AfterBox(QWidget *parent, std::function<void(QPainter &)> paint) : QFrame(parent), paint_(std::move(paint))
    {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
    }

protected:
    // The frame is painted first, so the picture lands on top of it.
    void paintEvent(QPaintEvent *e) override
    {
        QFrame::paintEvent(e);
        QPainter p(this);
        paint_(p);
    }

private:
    std::function<void(QPainter &)> paint_;
};

// A label that reports clicks (the swatches and the banner).
class ClickLabel : public QLabel {
public:
    ClickLabel(QWidget *parent, std::function<void()> onClick) : QLabel(parent), onClick_(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Only left clicks on an enabled label call back, so a disabled swatch ignores clicks.
        if (e->button() == Qt::LeftButton && isEnabled())
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

// Undo and redo arrows for the browser's toolbar, drawn here.
QIcon arrowIcon(bool redo)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The transform x' = 16 - x mirrors the undo arrow into the redo arrow.
    if (redo)
        p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
    p.setPen(QPen(QColor(30, 60, 140), 2));
    // Qt angles are in sixteenths of a degree: the arc starts at 90 degrees and runs 200 degrees
    // clockwise.
    p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -200 * 16);
    p.setBrush(QColor(30, 60, 140));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(1, 4), QPointF(7, 0.5), QPointF(7, 7.5)}));
    return QIcon(pm);
}

// The banner: a gradient strip with the program's name.
QPixmap bannerPixmap(int w, int h)
{
    QPixmap pm(w, h);
    QPainter p(&pm);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, QColor(20, 40, 110));
    g.setColorAt(1, QColor(110, 150, 220));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    // The text is 60 percent of the strip height; for the 26 px banner that is 15 px.
    f.setPixelSize(h * 6 / 10);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Filters"));
    return pm;
}

const char *kPreserve = "Preserve";

void tagPreserve(QWidget *w)
{
    // Command_ButtonClick never disables a widget tagged this way, or anything inside one.
    w->setProperty("Tag", QString::fromLatin1(kPreserve));
}

} // namespace

fFilter::fFilter(EditorHost &main, QWidget *parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("fFilter"));
    setWindowTitle(QStringLiteral("Filter browser"));
    setFixedSize(520, 424);

    Command = new QToolBar(this);
    Command->setObjectName(QStringLiteral("Command"));
    Command->setGeometry(8, 4, 60, 26);
    Command->setIconSize(QSize(16, 16));
    CommandUndo = Command->addAction(arrowIcon(false), QStringLiteral("Undo"));
    CommandUndo->setObjectName(QStringLiteral("Undo"));
    CommandRedo = Command->addAction(arrowIcon(true), QStringLiteral("Redo"));
    CommandRedo->setObjectName(QStringLiteral("Redo"));
    connect(CommandUndo, &QAction::triggered, this, [this] { Command_ButtonClick(QStringLiteral("Undo")); });
    connect(CommandRedo, &QAction::triggered, this, [this] { Command_ButtonClick(QStringLiteral("Redo")); });
    tagPreserve(Command);

    lblComboFilter = new QLabel(QStringLiteral("Filter"), this);
    lblComboFilter->setObjectName(QStringLiteral("lblComboFilter"));
    lblComboFilter->setGeometry(80, 8, 40, 20);
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->setGeometry(120, 6, 200, 22);
    // All filters show at once, with no scroll bar.
    cbFilter->setMaxVisibleItems(FilterTable::kCount);
    for (int id = 0; id < FilterTable::kCount; ++id)
        cbFilter->addItem(QString::fromLatin1(FilterTable::entry(id).caption));
    // activated fires only when the user makes a choice, not on setCurrentIndex, so Initialize
    // calls cbFilter_Click itself.
    connect(cbFilter, &QComboBox::activated, this, [this] { cbFilter_Click(); });

    // Clicking the banner closes the browser the same way as Close.
    Image1 = new ClickLabel(this, [this] { Unload(); });
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(392, 4, 120, 26);
    Image1->setPixmap(bannerPixmap(120, 26));

    iBfrCanvas = new ucCanvas(this);
    iBfrCanvas->setObjectName(QStringLiteral("iBfrCanvas"));
    iBfrCanvas->setGeometry(8, 36, 250, 130);
    // Press and move both go to the same handler, so dragging with a button held keeps picking
    // colours.
    connect(iBfrCanvas, &ucCanvas::MouseDown, this,
            [this](int &Button, int &, int &X, int &Y) { iBfrCanvas_Mouse(Button, X, Y); });
    connect(iBfrCanvas, &ucCanvas::MouseMove, this,
            [this](int &Button, int &, int &X, int &Y) { iBfrCanvas_Mouse(Button, X, Y); });

    // Draws the filtered small picture at the offset Initialize worked out; nothing is drawn
    // before m_DIBAft exists.
    iAft = new AfterBox(this, [this](QPainter &p) {
        if (m_DIBAft.hDIB())
            p.drawImage(m_AftX, m_AftY, gdi::toImage(m_DIBAft.hDIB()));
    });
    iAft->setObjectName(QStringLiteral("iAft"));
    iAft->setGeometry(266, 36, 246, 130);

    chkFit = new QCheckBox(QStringLiteral("Fit"), this);
    chkFit->setObjectName(QStringLiteral("chkFit"));
    chkFit->setGeometry(8, 170, 48, 20);
    connect(chkFit, &QCheckBox::clicked, this, [this] { chkFit_Click(); });
    cmdZoomIn = new QPushButton(QStringLiteral("+"), this);
    cmdZoomIn->setObjectName(QStringLiteral("cmdZoomIn"));
    cmdZoomIn->setGeometry(60, 170, 24, 20);
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { cmdZoomIn_Click(); });
    cmdZoomOut = new QPushButton(QStringLiteral("-"), this);
    cmdZoomOut->setObjectName(QStringLiteral("cmdZoomOut"));
    cmdZoomOut->setGeometry(86, 170, 24, 20);
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { cmdZoomOut_Click(); });
    chkPickColor = new QCheckBox(QStringLiteral("Pick color"), this);
    chkPickColor->setObjectName(QStringLiteral("chkPickColor"));
    chkPickColor->setGeometry(120, 170, 100, 20);
    connect(chkPickColor, &QCheckBox::clicked, this, [this] { chkPickColor_Click(); });

    Label1 = new QLabel(QStringLiteral("  Adjust"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 200, 100, 16);
    fraParams = new QFrame(this);
    fraParams->setObjectName(QStringLiteral("fraParams"));
    fraParams->setGeometry(8, 214, 330, 90);
    for (int i = 0; i < 3; ++i) {
        auto *fra = new QFrame(fraParams);
        fra->setObjectName(QStringLiteral("fraParam%1").arg(i));
        fra->setGeometry(0, 20 + 22 * i, 330, 20);
        auto *name = new QLabel(QStringLiteral("N.A."), fra);
        name->setObjectName(QStringLiteral("lblParamName%1").arg(i));
        name->setGeometry(4, 0, 110, 20);
        auto *slider = new qrxSlider(fra);
        mMisc::SetEditorSlider(slider);
        slider->setObjectName(QStringLiteral("sbParam%1").arg(i));
        slider->setGeometry(116, 1, 164, 18);
        auto *value = new QLabel(QStringLiteral("0"), fra);
        value->setObjectName(QStringLiteral("lblParamValue%1").arg(i));
        value->setGeometry(284, 0, 44, 20);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each slider reports its own row index.
        connect(slider, &qrxSlider::ValueChanged, this, [this, i] { sbParam_ValueChanged(i); });
        fraParam[size_t(i)] = fra;
        lblParamName[size_t(i)] = name;
        sbParam[size_t(i)] = slider;
        lblParamValue[size_t(i)] = value;
    }

    fraColorSelection = new QFrame(this);
    fraColorSelection->setObjectName(QStringLiteral("fraColorSelection"));
    fraColorSelection->setFrameShape(QFrame::StyledPanel);
    fraColorSelection->setGeometry(346, 214, 166, 90);
    static const char *const captions[2] = {"From color", "To color"};
    for (int i = 0; i < 2; ++i) {
        auto *swatch = new ClickLabel(fraColorSelection, [this, i] { lblColor_Click(i); });
        swatch->setObjectName(QStringLiteral("lblColor%1").arg(i));
        swatch->setGeometry(8, 8 + 26 * i, 28, 20);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        auto *caption = new QLabel(QString::fromLatin1(captions[i]), fraColorSelection);
        caption->setObjectName(QStringLiteral("lblColorT%1").arg(i));
        caption->setGeometry(42, 8 + 26 * i, 110, 20);
        lblColor[size_t(i)] = swatch;
        lblColorT[size_t(i)] = caption;
    }
    chkLock = new QCheckBox(QStringLiteral("Lock:"), fraColorSelection);
    chkLock->setObjectName(QStringLiteral("chkLock"));
    chkLock->setGeometry(8, 62, 100, 20);
    // Both swatches start black (0).
    setSwatchColor(0, 0);
    setSwatchColor(1, 0);

    Info1 = new QLabel(QStringLiteral("Click Preview button, and click Apply button, and click view area in main."), this);
    Info1->setObjectName(QStringLiteral("Info1"));
    Info1->setGeometry(8, 308, 504, 20);
    chkResetValues = new QCheckBox(QStringLiteral("&Reset values after preview"), this);
    chkResetValues->setObjectName(QStringLiteral("chkResetValues"));
    chkResetValues->setGeometry(8, 334, 250, 20);
    chkNoClose = new QCheckBox(QStringLiteral("&Don't close dialog after apply"), this);
    chkNoClose->setObjectName(QStringLiteral("chkNoClose"));
    chkNoClose->setGeometry(8, 358, 250, 20);

    cmdPreview = new QPushButton(QStringLiteral("&Preview"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPreview->setToolTip(QStringLiteral("Can't Preview in main"));
    cmdPreview->setDefault(true);
    cmdPreview->setGeometry(266, 390, 78, 26);
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setToolTip(QStringLiteral("Apply last preview [and Close dialog]"));
    cmdApply->setGeometry(350, 390, 78, 26);
    // Only Preview is the default button; Apply and Close do not take Enter.
    cmdApply->setAutoDefault(false);
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("[Cancel last apply and] Close dialog"));
    cmdClose->setGeometry(434, 390, 78, 26);
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    for (QWidget *w : {static_cast<QWidget *>(cmdPreview), static_cast<QWidget *>(cmdApply),
                       static_cast<QWidget *>(cmdClose)})
        tagPreserve(w);

    // A single-shot timer with interval 0 fires once control returns to the event loop, so many
    // slider changes in one pass refilter the after picture only once.
    afterTimer_ = new QTimer(this);
    afterTimer_->setSingleShot(true);
    afterTimer_->setInterval(0);
    connect(afterTimer_, &QTimer::timeout, this, [this] {
        // refreshAfter clears afterPending_, so a refresh already done directly skips this one.
        if (afterPending_)
            refreshAfter();
    });
}

fFilter::~fFilter() = default;

void fFilter::Load()
{
    // Runs once per opening; Unload clears loaded_ again.
    if (loaded_)
        return;
    loaded_ = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The window's current place, in twips, is passed as the default for a missing stored place.
    const mSettings::FilterSettings s = mSettings::LoadFilterSettings(float(forms::pixelsToTwipsY(y())),
                                                                      float(forms::pixelsToTwipsX(x())));
    // With no place stored the window comes up where a dialog is put by
    // default, not in the screen's corner.
    if (s.top != 0 || s.left != 0)
        move(forms::twipsToPixelsX(s.left), forms::twipsToPixelsY(s.top));
    // A restored tick runs the box's click handling.
    chkFit->setChecked(s.fit != 0);
    if (chkFit->isChecked())
        chkFit_Click();
    chkPickColor->setChecked(s.pickColor != 0);
    if (chkPickColor->isChecked())
        chkPickColor_Click();
    chkResetValues->setChecked(s.resetValues != 0);
    chkNoClose->setChecked(s.noClose != 0);

    // A new filter engine is made for each opening; Unload releases it, and rxApplyFilter does
    // nothing without it.
    DIBAftPreview = std::make_unique<cDIBFilter>();
    // The engine's progress reaches the main window only during a preview
    // on the main picture.
    connect(DIBAftPreview.get(), &cDIBFilter::Progress, this, [this](int p) {
        if (m_Previewing) {
            int32_t v = p;
            main_.DIBFilter_Progress(v);
        }
    });
    connect(DIBAftPreview.get(), &cDIBFilter::ProgressEnd, this, [this] {
        if (m_Previewing)
            main_.DIBFilter_ProgressEnd();
    });
    main_.CheckUndoRedoState();
    mMisc::SetPushButtonStyle(cmdZoomIn);
    mMisc::SetPushButtonStyle(cmdZoomOut);
}

void fFilter::copyMainIntoBefore()
{
    cDIB &mainDIB = main_.canvas().DIB;
    // The before picture gets the main picture's size and a copy of its pixels, and Resize refits
    // the canvas.
    iBfrCanvas->DIB.Create(mainDIB.Width(), mainDIB.Height(), 0);
    iBfrCanvas->DIB.LoadBlt(mainDIB.hDIBDC(), 0, 0);
    iBfrCanvas->Resize();
}

void fFilter::restoreMainFromBefore()
{
    // Copies the before pixels back over the main picture and records that no preview is shown any
    // more.
    main_.canvas().DIB.LoadBlt(iBfrCanvas->DIB.hDIBDC(), 0, 0);
    main_.canvas().Repaint();
    previewShown_ = false;
}

void fFilter::Initialize(int32_t FilterID)
{
    // Load runs first, so the engine and the stored switches exist before any filtering.
    Load();
    previewShown_ = false;
    copyMainIntoBefore();
    const QRect box = iAft->contentsRect();
    // The best fit of the before picture in the after box gives its scaled size and its offset
    // inside the box. The offset is then moved by the box's content origin, because painting uses
    // the box's coordinates.
    iBfrCanvas->DIB.GetBestFitInfo(box.width(), box.height(), m_AftX, m_AftY, m_AftW, m_AftH, false);
    m_AftX += box.x();
    m_AftY += box.y();
    // Sizes of at least 1x1 keep Create valid when the best fit is empty.
    m_DIBAft.Create(std::max(m_AftW, 1), std::max(m_AftH, 1), 0);
    if (FilterID == 0)
        m_DIBAft.LoadDIBBlt(iBfrCanvas->DIB);
    // An ID out of range is clamped: -3 becomes 0, and a too-large one becomes the last filter.
    cbFilter->setCurrentIndex(std::clamp<int32_t>(FilterID, 0, FilterTable::kCount - 1));
    // setCurrentIndex does not run this, so it is called here; it also builds the rows and
    // refreshes the after picture.
    cbFilter_Click();
}

void fFilter::cbFilter_Click()
{
    // The list index is the filter ID.
    m_FilterID = cbFilter->currentIndex();
    rxSetupParams(true);
    // Filter 0 cannot be previewed, and any new choice needs a fresh Preview before Apply.
    cmdPreview->setEnabled(m_FilterID >= 1);
    cmdApply->setEnabled(false);
    main_.setLastFilterID(int16_t(m_FilterID));
}

void fFilter::enablePreview()
{
    cmdPreview->setEnabled(m_FilterID >= 1);
    cmdApply->setEnabled(false);
}

void fFilter::sbParam_ValueChanged(int Index)
{
    QLabel *value = lblParamValue[size_t(Index)];
    value->setText(QString::number(sbParam[size_t(Index)]->Value()));
    // repaint shows the value at once while the slider is being dragged.
    value->repaint();
    // While the rows are rebuilt the rebuild refreshes the after picture.
    if (!m_ParamsReady)
        return;
    scheduleAfter();
    enablePreview();
}

void fFilter::scheduleAfter()
{
    afterPending_ = true;
    if (!afterTimer_->isActive())
        afterTimer_->start();
}

void fFilter::refreshAfter()
{
    afterPending_ = false;
    afterTimer_->stop();
    if (!m_DIBAft.hDIB())
        return;
    // The after picture is rebuilt from the before picture each time, so filters never stack on
    // it.
    m_DIBAft.LoadDIBBlt(iBfrCanvas->DIB);
    rxApplyFilter(m_DIBAft);
    iAft->update();
}

void fFilter::setSwatchColor(int i, int32_t color)
{
    // swatch_ holds the values rxApplyFilter passes as from and to; the label shows each as its
    // background.
    swatch_[size_t(i)] = color;
    QLabel *l = lblColor[size_t(i)];
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, forms::toQColor(uint32_t(color)));
    l->setPalette(pal);
    l->repaint();
}

void fFilter::lblColor_Click(int Index)
{
    const int32_t c = mChooseColor::ChooseColorDialog(this, swatch_[size_t(Index)], true);
    // -1 means the colour dialog was cancelled, and the swatch keeps its colour. The after picture
    // is refreshed either way through row 0's handler.
    if (c != -1)
        setSwatchColor(Index, c);
    sbParam_ValueChanged(0);
}

void fFilter::iBfrCanvas_Mouse(int Button, int X, int Y)
{
    // Button 1 picks the From colour (swatch 0), and any other pressed button picks the To colour
    // (swatch 1). Button 0, a move with no button held, picks nothing.
    const int target = Button == 1 ? 0 : 1;
    if (!chkPickColor->isChecked() || Button == 0)
        return;
    gdi::COLORREF c = gdi::GetPixel(iBfrCanvas->DIB.hDIBDC(), X, Y);
    // A pixel read that gives 0xFFFFFFFF is taken as 0.
    if (c == 0xFFFFFFFFu)
        c = 0;
    // A disabled swatch keeps its colour, and with Lock ticked To copies From.
    if (lblColor[size_t(target)]->isEnabled())
        setSwatchColor(target, int32_t(c));
    if (chkLock->isChecked() && lblColor[1]->isEnabled())
        setSwatchColor(1, swatch_[0]);
    sbParam_ValueChanged(0);
}

void fFilter::chkFit_Click()
{
    const bool fit = chkFit->isChecked();
    iBfrCanvas->setFitMode(fit);
    iBfrCanvas->Resize();
    // The zoom buttons work only when the picture is not fitted.
    cmdZoomIn->setEnabled(!fit);
    cmdZoomOut->setEnabled(!fit);
}

void fFilter::chkPickColor_Click()
{
    iBfrCanvas->setWorkMode(chkPickColor->isChecked() ? 2 : 0);
}

void fFilter::cmdZoomIn_Click()
{
    // Zoom stays within 1 to 10; zoom out stops at 1.
    if (iBfrCanvas->Zoom() < 10)
        iBfrCanvas->setZoom(iBfrCanvas->Zoom() + 1);
    iBfrCanvas->Resize();
}

void fFilter::cmdZoomOut_Click()
{
    iBfrCanvas->setZoom(std::max(1, iBfrCanvas->Zoom() - 1));
    iBfrCanvas->Resize();
}

void fFilter::cmdPreview_Click()
{
    // Needs a real filter (ID 1 or more) and a main picture.
    if (m_FilterID < 1 || !main_.canvas().DIB.hDIB())
        return;
    {
        // The hourglass lasts only for this block and ends before the buttons change.
        forms::Hourglass hourglass;
        // m_Previewing lets the engine's progress reach the main window during this call only.
        m_Previewing = true;
        // Every preview starts from the picture the browser opened with.
        main_.canvas().DIB.LoadBlt(iBfrCanvas->DIB.hDIBDC(), 0, 0);
        rxApplyFilter(main_.canvas().DIB);
        main_.canvas().Repaint();
        m_Previewing = false;
        previewShown_ = true;
        // The reset puts the sliders back to their defaults. The main picture keeps the filtered
        // result, while the after picture shows the defaults.
        if (chkResetValues->isChecked())
            rxSetupParams(true);
    }
    // Apply stays open until a slider, colour or filter change re-enables Preview and shuts Apply.
    cmdPreview->setEnabled(false);
    cmdApply->setEnabled(true);
}

void fFilter::cmdApply_Click()
{
    // Apply works only after a preview has enabled it.
    if (!cmdApply->isEnabled())
        return;
    main_.DIBFilter_ProgressEnd(); // the snapshot of the applied picture
    previewShown_ = false;
    cmdApply->setEnabled(false);
    if (chkNoClose->isChecked()) {
        // No file is written: "WinState" alone marks the picture, which
        // stays here for the next filter and goes back when the editor ends.
        main_.handBack(false);
        // The applied picture becomes the new before picture, so the next filter builds on it.
        // rxSetupParams(false) keeps the values and only refreshes the after picture.
        copyMainIntoBefore();
        iBfrCanvas->Repaint();
        rxSetupParams(false);
        cmdPreview->setEnabled(m_FilterID >= 1);
        return;
    }
    // The picture is in temp.bmp before "WinState" tells the viewer so; the
    // editor ends. A hand-back that failed (the user was told) keeps the
    // browser, and Apply can be tried again.
    if (!main_.handBack(true)) {
        // Apply opens again only while the browser is still loaded.
        if (loaded_)
            cmdApply->setEnabled(true);
        return;
    }
    // endsEditor_ makes Unload close the editor as well.
    endsEditor_ = true;
    Unload();
}

void fFilter::cmdClose_Click()
{
    Unload();
}

void fFilter::reject()
{
    // Esc and any other reject also close through Unload.
    Unload();
}

void fFilter::closeEvent(QCloseEvent *e)
{
    Unload();
    e->accept();
}

void fFilter::Unload()
{
    // loaded_ is cleared first, so a second call, or one coming back through done(), returns at
    // once.
    if (!loaded_)
        return;
    loaded_ = false;
    afterTimer_->stop();
    afterPending_ = false;
    // A preview left on the main picture and not applied is taken off.
    if (previewShown_ && iBfrCanvas->DIB.hDIB()) {
        restoreMainFromBefore();
    }
    previewShown_ = false;
    // The pictures and the engine are released; the next Initialize builds them again.
    iBfrCanvas->DIB.Destroy();
    m_DIBAft.Destroy();
    DIBAftPreview.reset();
    // done() is called only for a shown dialog.
    if (isVisible())
        QDialog::done(QDialog::Rejected);
    if (endsEditor_) {
        // Reset before main_.Unload, so a later opening does not end the editor.
        endsEditor_ = false;
        main_.Unload();
    }
    // Any hourglass left set is cleared.
    forms::setHourglass(false);
}

void fFilter::Command_ButtonClick(const QString &Key)
{
    // A preview still on the main picture is taken off first, so the undo
    // history never takes it for the picture.
    if (previewShown_)
        restoreMainFromBefore();
    if (Key == QLatin1String("Undo"))
        main_.Undo();
    else if (Key == QLatin1String("Redo"))
        main_.Redo();
    // After undo or redo the shown picture becomes the before picture, the rows go back to their
    // defaults and the after picture is redrawn.
    copyMainIntoBefore();
    rxSetupParams(true);
    iAft->update();
    // A depth of 8 bits or less disables every control except the tagged ones and their children;
    // otherwise all of them are enabled again.
    const bool paletted = main_.pictureDepth() < 9;
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->property("Tag").toString() == QLatin1String(kPreserve))
            continue;
        // Children of a preserved control follow it.
        bool inPreserved = false;
        // Walks up every ancestor short of the dialog itself.
        for (QWidget *p = w->parentWidget(); p && p != this; p = p->parentWidget())
            inPreserved = inPreserved || p->property("Tag").toString() == QLatin1String(kPreserve);
        if (!inPreserved)
            w->setEnabled(!paletted);
    }
    // Preview follows the same depth rule, and Apply always waits for a new preview.
    cmdPreview->setEnabled(m_FilterID >= 1 && !paletted);
    cmdApply->setEnabled(false);
}

void fFilter::rxSetupParams(bool Reset)
{
    if (Reset) {
        // m_ParamsReady stays false while the sliders are set, so their ValueChanged signals
        // neither refilter nor enable Preview.
        m_ParamsReady = false;
        fraParams->hide();
        // Every row and the colour frame are hidden, and only those the filter needs are shown
        // again.
        for (QFrame *f : fraParam)
            f->hide();
        fraColorSelection->hide();
        const FilterTable::Entry &e = FilterTable::entry(m_FilterID);
        for (int i = 0; i < e.paramCount(); ++i) {
            const FilterTable::Param &p = e.params[size_t(i)];
            rxSetParam(i, QString::fromLatin1(p.caption), p.min, p.max, p.def);
        }
        // Both enables both swatches (Mode -1); FromOnly passes 1, which disables the To swatch.
        if (e.colors == FilterTable::Colors::Both)
            rxShowColorSelection(-1);
        else if (e.colors == FilterTable::Colors::FromOnly)
            rxShowColorSelection(1);
        m_ParamsReady = true;
        fraParams->show();
    }
    // Runs without Reset too, refiltering the after picture with the current values.
    refreshAfter();
}

void fFilter::rxSetParam(int Index, const QString &Caption, int32_t Min, int32_t Max, int32_t Default)
{
    lblParamName[size_t(Index)]->setText(Caption);
    qrxSlider *s = sbParam[size_t(Index)];
    // The range is widened first when the new one lies wholly above it.
    if (Min >= s->Max())
        s->setMax(Max);
    // Example: a slider at 0 to 10 that gets 20 to 50 is first given Max 50, so Min 20 never
    // exceeds Max.
    s->setMin(Min);
    s->setMax(Max);
    s->setValue(Default);
    // Row tops depend on the row count: one row at 42, two at 29 and 51, three at 20, 42 and 64.
    // Rows are set in order, so the last call places every row shown.
    static const int tops[3][3] = {{42, 0, 0}, {29, 51, 0}, {20, 42, 64}};
    for (int i = 0; i <= Index; ++i) {
        fraParam[size_t(i)]->move(0, tops[Index][i]);
        fraParam[size_t(i)]->show();
    }
}

void fFilter::rxShowColorSelection(int Mode)
{
    // Both swatches go back to black and enabled before the mode is applied.
    setSwatchColor(0, 0);
    setSwatchColor(1, 0);
    for (int i = 0; i < 2; ++i) {
        lblColor[size_t(i)]->setEnabled(true);
        lblColorT[size_t(i)]->setEnabled(true);
    }
    // Mode 0 or 1 disables that swatch and its caption, and -1 keeps both.
    if (Mode >= 0) {
        lblColor[size_t(Mode)]->setEnabled(false);
        lblColorT[size_t(Mode)]->setEnabled(false);
    }
    fraColorSelection->show();
}

void fFilter::rxApplyFilter(cDIB &DIB)
{
    // Nothing is filtered while the rows are rebuilt, for filter 0, for an ID past the table, or
    // without an engine.
    if (!m_ParamsReady || m_FilterID < 1 || m_FilterID >= FilterTable::kCount || !DIBAftPreview)
        return;
    FilterTable::Values v;
    // All three slider values are passed, those of hidden rows too.
    for (int i = 0; i < 3; ++i)
        v.s[size_t(i)] = sbParam[size_t(i)]->Value();
    v.from = swatch_[0];
    v.to = swatch_[1];
    FilterTable::Dispatch(*DIBAftPreview, DIB, m_FilterID, v);
}

void fFilter::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    // Two adjacent one-pixel lines at y 195 and 196, drawn in two different colours and 8 px in
    // from each edge, separate the canvas controls from the Adjust section.
    const int right = width() - 9;
    p.setPen(forms::toQColor(0x80000010u));
    p.drawLine(8, 195, right, 195);
    p.setPen(forms::toQColor(0x80000014u));
    p.drawLine(8, 196, right, 196);
}

void fFilter::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The browser is now up, so any hourglass still set is cleared.
    forms::setHourglass(false);
    // The keys go to the filter list from the start, also before the window
    // manager activates the window, or where it never does (a pointer that
    // rests where the window comes up, with the keyboard following it).
    if (!e->spontaneous())
        cbFilter->setFocus(Qt::OtherFocusReason);
}
