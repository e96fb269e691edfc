/*
 * Implements a floating tool window that draws a fitted thumbnail of the picture into an
 * off-screen GDI surface, outlines the part the picture pane shows with the ClipRct frame, and
 * lets the user drag that frame to scroll the pane. The owner supplies a viewport callback:
 * PlaceMarker turns the pane's scroll positions into marker coordinates, and dragTo turns a moved
 * marker back into scroll positions that it emits as Dragged. The constructor ends with load,
 * which reads the language and opacity from the configuration. unload writes the window's place
 * and opacity back, once, when the window closes. Mouse and key events are passed on as signals
 * carrying codes from the input helpers.
 */
#include "controls/frmPanView.h"

#include "platform/forms/InputCodes.h"
#include "platform/forms/Log.h"
#include "controls/PicViewerHost.h"
#include "controls/ControlArt.h"
#include "controls/clsAlpha.h"
#include "controls/qrxSlider.h"
#include "engine/cDIB32.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"
#include "platform/profile/ConfigFile.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace {
// The slider's range; load clamps any stored opacity into it.
constexpr int kAlphaMin = 50;
constexpr int kAlphaMax = 255;
constexpr uint32_t kBackColor = 0x8000000F;

// Local files of a drag, in order.
QStringList localFiles(const QMimeData *data)
{
    // Returns an empty list for null data or data with no URLs, and skips non-local URLs, so a
    // drag that carries only remote links is refused by dragEnterEvent.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

// A pointer position in whole window pixels.
QPoint windowPoint(const QMouseEvent *event)
{
    // Positions arrive as fractions; they are rounded with forms::roundEven so that they compare
    // with the integer marker edges in onMarker.
    return QPoint(forms::roundEven(event->position().x()), forms::roundEven(event->position().y()));
}
} // namespace

frmPanView::frmPanView(QWidget *parent)
    : QWidget(parent, Qt::Tool), outer_(new forms::OuterGeometry(*this))
{
    setWindowTitle(QStringLiteral("Assistant Preview"));
    setObjectName(QStringLiteral("frmPanView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent copies the whole surface over the widget, so Qt does not need to clear the
    // background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 150);

    ClipRct = new QFrame(this);
    ClipRct->setObjectName(QStringLiteral("ClipRct"));
    ClipRct->setFrameShape(QFrame::Box);
    ClipRct->setLineWidth(1);
    ClipRct->setStyleSheet(QStringLiteral("QFrame#ClipRct { border: 1px solid black; background: transparent; }"));
    // Presses over the marker pass through the frame to the window itself, where onMarker decides
    // whether a drag starts.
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

    // The check state of Options mirrors the panel's visibility; mousePressEvent hides the panel
    // and clears the check together so that they stay in step.
    connect(optOptions, &QAction::triggered, this, [this](bool checked) { Alpah->setVisible(checked); });
    // With a host, Close hands over to the host's Smallfrm; without one, the window closes itself,
    // and closeEvent then runs unload.
    connect(optClose, &QAction::triggered, this, [this] {
        if (PicViewerHost *host = picViewerHost())
            host->Smallfrm();
        else
            close();
    });
    // Opacity follows the slider live; after unload has reset alpha_, slider changes are ignored.
    connect(V4, &qrxSlider::ValueChanged, this, [this] {
        if (alpha_)
            alpha_->SetAlpha(this, true, static_cast<uint8_t>(V4->Value()));
    });

    // Must run after V4 exists, because load sets the slider's value.
    load();
}

frmPanView::~frmPanView()
{
    // The pointer confinement is released first, so it does not outlive the window.
    endDrag();
    if (dc_) {
        // The DC's original bitmap is selected back before the DC is deleted, and only then is the
        // surface deleted, since a bitmap should not be deleted while it is still selected into a
        // DC.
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
    // If the value cannot be read, or is 0, language 0 is applied; any other number, such as 2,
    // applies language 1.
    const double lang = forms::parseNumber(config::ReadConfigValue(config::kSection, config::keys::lang), &ok);
    if (PicViewerHost *host = picViewerHost())
        host->applyPanViewLanguage(*this, ok && lang != 0 ? 1 : 0);

    alpha_ = std::make_unique<clsAlpha>();

    // A missing key means opaque; stored values are kept within the slider's range.
    int a = kAlphaMax;
    // Example: a stored 30 becomes 50, 300 becomes 255, and a missing or unreadable value leaves
    // 255.
    const double stored = forms::parseNumber(config::ReadConfigValue(config::kSection, config::keys::alpha), &ok);
    if (ok)
        a = forms::roundEvenClamp(stored, kAlphaMin, kAlphaMax);
    V4->setValue(a);
    alpha_->SetAlpha(this, true, static_cast<uint8_t>(a));

    setAcceptDrops(true);
}

void frmPanView::unload()
{
    // Guards against a second close, so the configuration is written and Unload is emitted only
    // once.
    if (unloaded_)
        return;
    unloaded_ = true;
    endDrag();
    // With the callback gone, viewport() returns a default PanViewport with no picture, so no
    // later event calls back into the pane.
    viewport_ = nullptr;
    if (alpha_) {
        alpha_->RemoveAlpha(this);
        alpha_.reset();
    }
    // frameGeometry includes the window frame, which matches the outer sizes that the pane asks
    // for through OuterGeometry.
    const QRect frame = frameGeometry();
    const auto store = [](int value, const QString &key) {
        config::WriteConfigValueOrLog(QString::number(value), key, lcControls());
    };
    // Place and size are stored in twips, converted from pixels.
    store(forms::pixelsToTwipsX(frame.x()), config::keys::panleft);
    store(forms::pixelsToTwipsY(frame.y()), config::keys::panright);
    store(forms::pixelsToTwipsX(frame.width()), config::keys::panwidth);
    store(forms::pixelsToTwipsY(frame.height()), config::keys::panheight);
    store(V4->Value(), config::keys::alpha);
    emit Unload();
}

void frmPanView::ensureSurface()
{
    // At least 1 by 1, so a window of zero size still gets a surface to draw into.
    const int w = std::max(1, width()), h = std::max(1, height());
    // The existing surface is kept while the size is unchanged; only a size change creates a new
    // surface and clears it.
    if (surface_ && surface_->width() == w && surface_->height() == h)
        return;
    if (!dc_) {
        // The DC is made once, and the bitmap it starts with is kept so that the destructor can
        // select it back.
        dc_ = gdi::CreateCompatibleDC(nullptr);
        oldBitmap_ = gdi::GetCurrentBitmap(dc_);
    }
    gdi::BITMAPINFOHEADER header;
    header.biWidth = w;
    // A negative height makes a top-down DIB, so row 0 is the top of the window.
    header.biHeight = -h;
    gdi::HBITMAP fresh = gdi::CreateDIBSection(dc_, header, nullptr);
    // If creation fails, the previous surface, if any, stays selected and in use.
    if (!fresh)
        return;
    // The new bitmap is selected before the old one is deleted, so the DC never holds a deleted
    // bitmap.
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
    // A brush is made and deleted on each call. The fill covers the whole surface, and update then
    // schedules a paint so the change reaches the screen.
    gdi::HBRUSH brush = gdi::CreateSolidBrush(forms::translateColor(kBackColor));
    gdi::FillRect(dc_, gdi::RECT{0, 0, surface_->width(), surface_->height()}, brush);
    gdi::DeleteObject(brush);
    update();
}

void frmPanView::DropFiles(const QStringList &files)
{
    // Only the first file is opened; any others in the drop are ignored.
    if (files.isEmpty() || files.first().isEmpty())
        return;
    PicViewerHost *host = picViewerHost();
    if (!host)
        return;
    host->fileOpen(1, files.first());
    // After the open, the main window is brought forward and maximized.
    if (QWidget *main = host->mainWindow()) {
        main->activateWindow();
        main->setFocus();
        main->showMaximized();
    }
}

void frmPanView::paintEvent(QPaintEvent *)
{
    // Makes sure the surface matches a size that may have changed since the last paint, before it
    // is copied to the window.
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

void frmPanView::hideEvent(QHideEvent *event)
{
    // Hiding ends any drag, so the pointer is not held inside a window that is no longer shown.
    endDrag();
    QWidget::hideEvent(event);
}

void frmPanView::changeEvent(QEvent *event)
{
    // The drag also ends when the window loses activation, as the header's list of drag ends says.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        endDrag();
    QWidget::changeEvent(event);
}

void frmPanView::resizeEvent(QResizeEvent *)
{
    // The surface is rebuilt, and cleared, before Resize is emitted, so a handler that redraws the
    // thumbnail draws into a surface of the new size.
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
    // Any press, whether or not it starts a drag, closes the opacity panel.
    pressed_ = true;
    Alpah->hide();
    optOptions->setChecked(false);
    const short button = input::buttonCode(event->button());
    const QPoint at = windowPoint(event);
    // A drag starts only for button code 1, only outside best-fit mode, and only when the press
    // lands inside the marker.
    if (button == 1 && !viewport().bestFit && onMarker(at))
        beginDrag(at, event->globalPosition().toPoint());
    emit MouseDown(button, input::shiftCode(event->modifiers()));
}

void frmPanView::mouseMoveEvent(QMouseEvent *event)
{
    // The size-all pointer shows over the marker or during a drag, but never in best-fit mode,
    // where no drag can start.
    if ((onMarker(windowPoint(event)) || dragging_) && !viewport().bestFit)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
    if (dragging_)
        dragTo(event->globalPosition().toPoint());
}

void frmPanView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a press in this window, no double click just before it, and a release inside
    // the window. Example: pressing, moving off the window and releasing there emits MouseUp but
    // not Click.
    const bool click = pressed_ && !afterDblClick_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    afterDblClick_ = false;
    const short button = input::buttonCode(event->button());
    // Any button other than code 1 opens the menu at the pointer. A release of button 1 ends a
    // drag and brings the main window forward, maximizing it if it was minimized.
    if (button != 1) {
        cmdMenu->popup(QCursor::pos());
    } else {
        endDrag();
        if (PicViewerHost *host = picViewerHost()) {
            if (QWidget *main = host->mainWindow()) {
                main->activateWindow();
                main->setFocus();
                if (main->windowState() & Qt::WindowMinimized)
                    main->showMaximized();
            }
        }
    }
    emit MouseUp(button, input::shiftCode(event->modifiers()));
    if (click)
        emit Click();
}

void frmPanView::mouseDoubleClickEvent(QMouseEvent *)
{
    pressed_ = true;
    // Marks the press so that the release which follows a double click does not also emit Click.
    afterDblClick_ = true;
    emit DblClick();
}

void frmPanView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        endDrag();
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
        // Drops are taken as copies and accepted only when at least one local file is present;
        // dropEvent checks this again before using the files.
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

// ---- thumbnail and marker ---------------------------------------------------

void frmPanView::DrawThumbnail(cDIB32 &picture)
{
    gdi::HDC dc = hDC();
    const int pw = width(), ph = height();
    gdi::PatBlt(dc, 0, 0, pw, ph, gdi::WHITENESS);
    const int W = picture.Width(), H = picture.Height();
    int tw = W, th = H;
    // The picture is shrunk only when it is larger than the window, and never enlarged. Example:
    // an 800 by 600 picture in a 200 by 150 window gives equal ratios of 0.25, takes the else
    // branch, and draws 200 by 150; a 400 by 100 picture gives rx 0.5 against ry 1.5, and draws
    // 200 by 50.
    if (W > pw || H > ph) {
        const double rx = static_cast<double>(pw) / W, ry = static_cast<double>(ph) / H;
        if (rx < ry) {
            tw = pw;
            th = forms::roundEven(rx * H);
        } else {
            th = ph;
            tw = forms::roundEven(ry * W);
        }
    }
    // The size is clamped into short range before it is stored in the short fields.
    thumbW_ = static_cast<short>(std::clamp(tw, -32768, 32767));
    thumbH_ = static_cast<short>(std::clamp(th, -32768, 32767));
    // Drawn centred in the window; a size of zero draws nothing but still repaints and places the
    // marker.
    if (thumbW_ > 0 && thumbH_ > 0)
        picture.Stretch(dc, (pw - thumbW_) / 2, (ph - thumbH_) / 2, thumbW_, thumbH_, 0, 0, W, H, gdi::HALFTONE);
    update();
    PlaceMarker();
}

void frmPanView::thumbGeometry(const PanViewport &view, int &offX, int &offY, double &sx, double &sy) const
{
    // The same centring as DrawThumbnail, so the offsets match where the thumbnail was drawn.
    offX = (width() - thumbW_) / 2;
    offY = (height() - thumbH_) / 2;
    const int W = view.pictureWidth, H = view.pictureHeight;
    // Thumbnail pixels per picture pixel; 0 when the picture has no size, which dragTo reads as no
    // movement possible on that axis.
    sx = W > 0 ? static_cast<double>(thumbW_) / W : 0;
    sy = H > 0 ? static_cast<double>(thumbH_) / H : 0;
}

void frmPanView::PlaceMarker()
{
    const PanViewport view = viewport();
    // The frame shows only when a picture is present outside best-fit mode; without a picture, the
    // marker coordinates are left as they were.
    ClipRct->setVisible(view.picture && !view.bestFit);
    if (!view.picture)
        return;
    int offX, offY;
    double sx, sy;
    thumbGeometry(view, offX, offY, sx, sy);
    const double z = view.zoom;
    // Scroll positions are zoomed pixels: dividing by z gives picture pixels, and multiplying by
    // sx gives thumbnail pixels. Example: zoom 2, left 400, sx 0.25 and offX 0 give mkLeft_ 50,
    // and a visible width of 320 gives mkRight_ 90.
    mkLeft_ = forms::roundEven(view.left / z * sx + offX);
    mkTop_ = forms::roundEven(view.top / z * sy + offY);
    mkRight_ = forms::roundEven(view.width / z * sx + mkLeft_);
    mkBottom_ = forms::roundEven(view.height / z * sy + mkTop_);
    // Width and height are clamped at 0, so rounding can never give the frame a negative size.
    ClipRct->setGeometry(mkLeft_, mkTop_, std::max(0, mkRight_ - mkLeft_), std::max(0, mkBottom_ - mkTop_));
}

void frmPanView::ClearMarker()
{
    ClipRct->hide();
    // A zeroed marker matches no point in onMarker. hDC() creates the surface first, because Cls
    // does nothing without a DC.
    mkLeft_ = mkTop_ = mkRight_ = mkBottom_ = 0;
    hDC();
    Cls();
}

bool frmPanView::onMarker(QPoint at) const
{
    // Left and top inclusive, right and bottom exclusive.
    return at.x() >= mkLeft_ && at.x() < mkRight_ && at.y() >= mkTop_ && at.y() < mkBottom_;
}

// ---- dragging the marker ----------------------------------------------------

void frmPanView::beginDrag(QPoint at, QPoint global)
{
    // Both the marker coordinates and the thumbnail offsets come from the last layout, so the
    // pointer range computed here stays in step with them.
    int offX, offY;
    double sx, sy;
    thumbGeometry(viewport(), offX, offY, sx, sy);
    // The pointer may travel so far that the marker just covers the
    // thumbnail (right and bottom exclusive).
    const int left = offX - (mkLeft_ - at.x());
    const int top = offY - (mkTop_ - at.y());
    const int right = left + thumbW_ - (mkRight_ - mkLeft_) + 1;
    const int bottom = top + thumbH_ - (mkBottom_ - mkTop_) + 1;
    // QRect corners are inclusive, hence the minus 1. The max keeps the area at least one point
    // wide when the marker is wider than the thumbnail.
    const QRect area(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
    confinement_.confine(*this, area);
    // Moved into screen coordinates by the offset between the global and window positions of the
    // press.
    dragConfine_ = area.translated(global - at);
    dragFrom_ = global;
    dragging_ = true;
}

void frmPanView::dragTo(QPoint global)
{
    // Clamping here keeps the marker inside even where the pointer itself cannot be held.
    const QPoint now(std::clamp(global.x(), dragConfine_.left(), dragConfine_.right()),
                     std::clamp(global.y(), dragConfine_.top(), dragConfine_.bottom()));
    const int dx = now.x() - dragFrom_.x(), dy = now.y() - dragFrom_.y();
    mkLeft_ += dx;
    mkRight_ += dx;
    mkTop_ += dy;
    mkBottom_ += dy;
    // The clamped point becomes the new start, so pointer travel past an edge is not counted and
    // the marker moves again as soon as the pointer comes back in.
    dragFrom_ = now;
    const PanViewport view = viewport();
    int offX, offY;
    double sx, sy;
    thumbGeometry(view, offX, offY, sx, sy);
    const int z = view.zoom;
    int left = view.left, top = view.top;
    if (sx > 0) {
        // The reverse of PlaceMarker: the thumbnail offset divided by sx gives picture pixels, and
        // multiplying by z gives scroll pixels. When the marker touches the thumbnail's far edge,
        // the maximum is used, so rounding cannot leave the last few positions out of reach.
        const int h = forms::roundEven16((mkLeft_ - offX) / sx * z);
        if (h < 0)
            left = 0;
        else if (mkRight_ == offX + thumbW_ || h > view.maxLeft)
            left = view.maxLeft;
        else
            left = h;
    }
    if (sy > 0) {
        const int v = forms::roundEven16((mkTop_ - offY) / sy * z);
        if (v < 0)
            top = 0;
        else if (mkBottom_ == offY + thumbH_ || v > view.maxTop)
            top = view.maxTop;
        else
            top = v;
    }
    // The pane applies these values through panDragged.
    emit Dragged(left, top);
}

void frmPanView::endDrag()
{
    // Called from many paths, whether or not a drag is running.
    dragging_ = false;
    confinement_.release();
}
