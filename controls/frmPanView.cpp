#include "controls/frmPanView.h"

#include "platform/forms/InputCodes.h"
#include "platform/forms/Log.h"
#include "controls/PicViewerHost.h"
#include "controls/ControlArt.h"
#include "controls/clsAlpha.h"
#include "controls/qrxSlider.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"
#include "platform/profile/ConfigFile.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {
constexpr int kAlphaMin = 50;
constexpr int kAlphaMax = 255;
constexpr uint32_t kBackColor = 0x8000000F;

// Local files of a drag, in order.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}
} // namespace

frmPanView::frmPanView(QWidget *parent)
    : QWidget(parent, Qt::Tool), outer_(new forms::OuterGeometry(*this))
{
    setWindowTitle(QStringLiteral("Assistant Preview"));
    setObjectName(QStringLiteral("frmPanView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 150);

    ClipRct = new QFrame(this);
    ClipRct->setObjectName(QStringLiteral("ClipRct"));
    ClipRct->setFrameShape(QFrame::Box);
    ClipRct->setLineWidth(1);
    ClipRct->setStyleSheet(QStringLiteral("QFrame#ClipRct { border: 1px solid black; background: transparent; }"));
    ClipRct->setAttribute(Qt::WA_TransparentForMouseEvents);
    ClipRct->hide();

    Alpah = new QWidget(this);
    Alpah->setObjectName(QStringLiteral("Alpah"));
    Alpah->setAutoFillBackground(true);
    QPalette pal = Alpah->palette();
    pal.setColor(QPalette::Window, forms::toQColor(0xE0E0E0));
    Alpah->setPalette(pal);
    Alpah->setGeometry(0, 0, 190, 30);
    // The panel keeps its clicks from the window underneath.
    Alpah->setAttribute(Qt::WA_NoMousePropagation);
    Label1 = new QLabel(QStringLiteral("Alpha:"), Alpah);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 6, 40, 18);
    V4 = new qrxSlider(Alpah);
    V4->setObjectName(QStringLiteral("V4"));
    V4->setOrientation(0);
    V4->setRailStyle(2);
    V4->setBackColor(0xE0E0E0);
    V4->setSliderIcon(ControlArt::sliderThumb());
    V4->setMax(kAlphaMax);
    V4->setMin(kAlphaMin);
    V4->setGeometry(46, 7, 140, V4->height());
    Alpah->hide();

    cmdMenu = new QMenu(QStringLiteral("File"), this);
    cmdMenu->setObjectName(QStringLiteral("cmdMenu"));
    optOptions = cmdMenu->addAction(QStringLiteral("Options..."));
    optOptions->setObjectName(QStringLiteral("optOptions"));
    optOptions->setCheckable(true);
    optLine = cmdMenu->addSeparator();
    optLine->setObjectName(QStringLiteral("optLine"));
    optClose = cmdMenu->addAction(QStringLiteral("Close..."));
    optClose->setObjectName(QStringLiteral("optClose"));

    connect(optOptions, &QAction::triggered, this, [this](bool checked) { Alpah->setVisible(checked); });
    connect(optClose, &QAction::triggered, this, [this] {
        if (PicViewerHost *host = picViewerHost())
            host->Smallfrm();
        else
            close();
    });
    connect(V4, &qrxSlider::ValueChanged, this, [this] {
        if (alpha_)
            alpha_->SetAlpha(this, true, static_cast<uint8_t>(V4->Value()));
    });

    load();
}

frmPanView::~frmPanView()
{
    if (dc_) {
        gdi::SelectObject(dc_, oldBitmap_);
        gdi::DeleteDC(dc_);
    }
    if (surface_)
        gdi::DeleteObject(surface_);
}

void frmPanView::load()
{
    // A missing or unreadable "lang" counts as English.
    bool ok = false;
    const double lang = forms::parseNumber(config::ReadConfigValue(config::kSection, config::keys::lang), &ok);
    if (PicViewerHost *host = picViewerHost())
        host->applyPanViewLanguage(*this, ok && lang != 0 ? 1 : 0);

    alpha_ = std::make_unique<clsAlpha>();

    // A missing key means opaque; stored values are kept within the slider's range.
    int a = kAlphaMax;
    const double stored = forms::parseNumber(config::ReadConfigValue(config::kSection, config::keys::alpha), &ok);
    if (ok)
        a = forms::roundEvenClamp(stored, kAlphaMin, kAlphaMax);
    V4->setValue(a);
    alpha_->SetAlpha(this, true, static_cast<uint8_t>(a));

    setAcceptDrops(true);
}

void frmPanView::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    if (alpha_) {
        alpha_->RemoveAlpha(this);
        alpha_.reset();
    }
    const QRect frame = frameGeometry();
    const auto store = [](int value, const QString &key) {
        config::WriteConfigValueOrLog(QString::number(value), key, lcControls());
    };
    store(forms::pixelsToTwipsX(frame.x()), config::keys::panleft);
    store(forms::pixelsToTwipsY(frame.y()), config::keys::panright);
    store(forms::pixelsToTwipsX(frame.width()), config::keys::panwidth);
    store(forms::pixelsToTwipsY(frame.height()), config::keys::panheight);
    store(V4->Value(), config::keys::alpha);
    emit Unload();
}

void frmPanView::ensureSurface()
{
    const int w = std::max(1, width()), h = std::max(1, height());
    if (surface_ && surface_->width() == w && surface_->height() == h)
        return;
    if (!dc_) {
        dc_ = gdi::CreateCompatibleDC(nullptr);
        oldBitmap_ = gdi::GetCurrentBitmap(dc_);
    }
    gdi::BITMAPINFOHEADER header;
    header.biWidth = w;
    header.biHeight = -h;
    gdi::HBITMAP fresh = gdi::CreateDIBSection(dc_, header, nullptr);
    if (!fresh)
        return;
    gdi::SelectObject(dc_, fresh);
    if (surface_)
        gdi::DeleteObject(surface_);
    surface_ = fresh;
    Cls();
}

gdi::HDC frmPanView::hDC()
{
    ensureSurface();
    return dc_;
}

void frmPanView::Cls()
{
    if (!dc_)
        return;
    gdi::HBRUSH brush = gdi::CreateSolidBrush(forms::translateColor(kBackColor));
    gdi::FillRect(dc_, gdi::RECT{0, 0, surface_->width(), surface_->height()}, brush);
    gdi::DeleteObject(brush);
    update();
}

void frmPanView::DropFiles(const QStringList &files)
{
    if (files.isEmpty() || files.first().isEmpty())
        return;
    PicViewerHost *host = picViewerHost();
    if (!host)
        return;
    host->fileOpen(1, files.first());
    if (QWidget *main = host->mainWindow()) {
        main->activateWindow();
        main->setFocus();
        main->showMaximized();
    }
}

void frmPanView::paintEvent(QPaintEvent *)
{
    ensureSurface();
    QPainter p(this);
    if (surface_)
        p.drawImage(0, 0, gdi::storedImage(surface_));
}

void frmPanView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    outer_->watch();
}

void frmPanView::resizeEvent(QResizeEvent *)
{
    ensureSurface();
    emit Resize();
}

void frmPanView::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

void frmPanView::mousePressEvent(QMouseEvent *event)
{
    pressed_ = true;
    Alpah->hide();
    optOptions->setChecked(false);
    emit MouseDown(input::buttonCode(event->button()), input::shiftCode(event->modifiers()), event->position().x(),
                   event->position().y(), event->globalPosition().toPoint());
}

void frmPanView::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMove(input::buttonsCode(event->buttons()), input::shiftCode(event->modifiers()), event->position().x(),
                   event->position().y(), event->globalPosition().toPoint());
}

void frmPanView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressed_ && !afterDblClick_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    afterDblClick_ = false;
    emit MouseUp(input::buttonCode(event->button()), input::shiftCode(event->modifiers()));
    if (click)
        emit Click();
}

void frmPanView::mouseDoubleClickEvent(QMouseEvent *)
{
    pressed_ = true;
    afterDblClick_ = true;
    emit DblClick();
}

void frmPanView::keyPressEvent(QKeyEvent *event)
{
    emit KeyDown(input::keyCode(event), input::shiftCode(event->modifiers()));
}

void frmPanView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) // a held key goes up once, when let go
        return;
    emit KeyUp(input::keyCode(event), input::shiftCode(event->modifiers()));
}

void frmPanView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void frmPanView::dropEvent(QDropEvent *event)
{
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropFiles(files);
}
