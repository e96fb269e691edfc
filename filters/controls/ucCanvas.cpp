/*
 * Shows a picture (DIB), zoomed or fitted, on a surface widget whose pixels live in a gdi device
 * context. It turns mouse input there into panning, crop-frame dragging or brush painting.
 * layoutView places the surface and sets the scroll limits hMax_ and vMax_; paintRoutine then
 * draws the visible part into the DC, adds the crop frame, and the surface shows the DC. Surface
 * events, and presses beside the surface, pass through surfacePress, surfaceMove and
 * surfaceRelease, which act on workMode_ and re-emit each event in picture pixels. Brush strokes
 * paint DIB32 against the snapshot DIB32Copy, and commitStroke writes the result back into DIB.
 */
#include "filters/controls/ucCanvas.h"

#include "filters/controls/BrushTool.h"
#include "platform/forms/InputCodes.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/SystemColors.h"

#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Cursor choices for setSurfaceCursor; NoCursor restores the default cursor.
enum CursorId { NoCursor, HandOver, HandCatch, PickColor };

} // namespace

// The drawing surface: a picture box whose pixels live in a device context.
class ucCanvasSurface : public QWidget {
public:
    explicit ucCanvasSurface(ucCanvas *owner) : QWidget(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("iCanvas"));
        // Strong focus lets the surface receive keys for KeyDown. Mouse tracking delivers moves
        // with no button held, which the brush and MouseMove rely on.
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        // The DC starts without pixels; resizeSurface selects a bitmap into it.
        dc_ = gdi::CreateCompatibleDC(nullptr);
    }
    ~ucCanvasSurface() override
    {
        release();
        gdi::DeleteDC(dc_);
    }

    gdi::HDC dc() const { return dc_; }

    // Gives the surface pixel memory of its size.
    void resizeSurface(int w, int h)
    {
        if (bitmap_ && bitmap_->width() == w && bitmap_->height() == h)
            return;
        release();
        if (w > 0 && h > 0) {
            bitmap_ = gdi::CreateCompatibleBitmap(dc_, w, h);
            if (bitmap_)
                old_ = gdi::SelectObject(dc_, bitmap_);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The surface only shows the DC's bitmap; all drawing into it happens in ucCanvas,
        // followed by update.
        if (bitmap_)
            p.drawImage(0, 0, gdi::storedImage(bitmap_));
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Coordinates stay as fractional surface pixels; ucCanvas converts them to picture pixels.
        owner_->surfacePress(input::buttonCode(e->button()), input::shiftCode(e->modifiers()), e->position().x(),
                             e->position().y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        owner_->surfaceMove(input::buttonsCode(e->buttons()), input::shiftCode(e->modifiers()), e->position().x(),
                            e->position().y());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        owner_->surfaceRelease(input::buttonCode(e->button()), input::shiftCode(e->modifiers()),
                               e->position().x(), e->position().y());
    }
    void mouseDoubleClickEvent(QMouseEvent *) override { owner_->surfaceDoubleClick(); }
    void keyPressEvent(QKeyEvent *e) override
    {
        owner_->surfaceKey(input::keyCode(e), input::shiftCode(e->modifiers()));
    }

private:
    void release()
    {
        if (!bitmap_)
            return;
        // The DC gets its original bitmap back before the current one is deleted.
        gdi::SelectObject(dc_, old_);
        gdi::DeleteObject(bitmap_);
        bitmap_ = nullptr;
    }

    ucCanvas *owner_;
    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP bitmap_ = nullptr;
    gdi::HBITMAP old_ = nullptr;
};

ucCanvas::ucCanvas(QWidget *parent) : QWidget(parent)
{
    iCanvas_ = new ucCanvasSurface(this);
    // The surface starts off-screen and empty until layoutView places it.
    iCanvas_->setGeometry(-1, -1, 0, 0);

    chkOverlay_ = new QCheckBox(tr("&Overlay effect"), this);
    chkOverlay_->setObjectName(QStringLiteral("chkOverlay"));
    chkContinuous_ = new QCheckBox(tr("&Continuous tracing"), this);
    chkContinuous_->setObjectName(QStringLiteral("chkContinuous"));
    chkOverlay_->hide();
    chkContinuous_->hide();

    mnuCropTop_ = new QMenu(tr("Crop"), this);
    mnuCropTop_->setObjectName(QStringLiteral("mnuCropTop"));
    const char *captions[5] = {"Crop", "Copy", "-", "Remove frame", "Cancel"};
    for (int i = 0; i < 5; ++i) {
        // Index 2 is a separator. Every other action passes its position to mnuCrop_Click, so the
        // captions' order fixes the meaning of each index.
        QAction *a = i == 2 ? mnuCropTop_->addSeparator() : mnuCropTop_->addAction(tr(captions[i]));
        a->setObjectName(QStringLiteral("mnuCrop%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuCrop_Click(i); });
        mnuCrop_[size_t(i)] = a;
    }

    connect(&DIB, &cDIB::Progress, this, [this](int p) { emit DIBProgress(p); });
    connect(&DIB, &cDIB::ProgressEnd, this, [this] { emit DIBProgressEnd(); });
}

ucCanvas::~ucCanvas() = default;

QWidget *ucCanvas::surface() const
{
    return iCanvas_;
}

gdi::HDC ucCanvas::surfaceDC() const
{
    return iCanvas_->dc();
}

// ---- properties ----

void ucCanvas::setBackColor(uint32_t nData)
{
    backColor_ = nData;
    update();
}

void ucCanvas::setZoom(int Factor)
{
    // Zoom is at least 1; the view changes only at the next layoutView.
    zoom_ = Factor < 1 ? 1 : Factor;
}

void ucCanvas::setFitMode(bool Enable)
{
    fitMode_ = Enable;
}

void ucCanvas::setServesBrush(bool Enable)
{
    servesBrush_ = Enable;
}

bool ucCanvas::brushOn() const
{
    return servesBrush_ && BrushMode;
}

void ucCanvas::setWorkMode(int Mode)
{
    setSurfaceCursor(NoCursor);
    // Mode 2 picks colours. Mode 0 pans: it drops the crop frame without repainting and shows the
    // open hand only when the picture can scroll. Any other mode keeps the default cursor.
    if (Mode == 2)
        setSurfaceCursor(PickColor);
    else if (Mode == 0) {
        RemoveCropRectangle();
        if (!fitMode_ && (hMax_ > 0 || vMax_ > 0))
            setSurfaceCursor(HandOver);
    }
    workMode_ = Mode;
}

// ---- methods ----

void ucCanvas::Repaint()
{
    // The host changed the picture: the brush buffer takes it up.
    if (brushOn() && !strokeActive_)
        syncBrush(true);
    paintRoutine();
}

void ucCanvas::Resize()
{
    layoutView();
}

void ucCanvas::GetScrollInfo(int &lHMax, int &lVMax, int &lHPos, int &lVPos) const
{
    lHMax = hMax_;
    lVMax = vMax_;
    lHPos = hPos_;
    lVPos = vPos_;
}

void ucCanvas::SetScrollInfo(int lHPos, int lVPos)
{
    // std::max keeps the clamp's upper bound at 0 or above. The prev values are updated so the
    // next layoutView keeps this position in proportion.
    hPos_ = std::clamp(lHPos, 0, std::max(hMax_, 0));
    vPos_ = std::clamp(lVPos, 0, std::max(vMax_, 0));
    prevHPos_ = float(hPos_);
    prevVPos_ = float(vPos_);
    paintRoutine();
}

void ucCanvas::GetVisibleRect(int &x1, int &y1, int &x2, int &y2) const
{
    // Integer division truncates: zoom 4, hPos 100 and a 400-pixel surface give x1 25 and x2 125.
    x1 = hPos_ / zoom_;
    y1 = vPos_ / zoom_;
    x2 = iCanvas_->width() / zoom_ + x1;
    y2 = iCanvas_->height() / zoom_ + y1;
}

void ucCanvas::RemoveCropRectangle()
{
    frame_.Clear();
}

int ucCanvas::ViewToImageX(double x) const
{
    const double offset = fitMode_ ? 0 : hPos_;
    // View pixels plus the scroll offset, divided by the frame's scale; fit mode has no offset
    // because the whole picture shows. floor maps points left of the surface to negative pixels.
    // Example: zoom 4, hPos 100 and x 10.4 give (10 + 100) / 4 = 27.5, so 27.
    return int(std::floor((forms::roundEven(x) + offset) / double(frame_.ScaleFactor())));
}

int ucCanvas::ViewToImageY(double y) const
{
    const double offset = fitMode_ ? 0 : vPos_;
    return int(std::floor((forms::roundEven(y) + offset) / double(frame_.ScaleFactor())));
}

// ---- layout and painting ----

void ucCanvas::placeSurface(int x, int y, int w, int h)
{
    iCanvas_->setGeometry(x, y, w, h);
    // Geometry and pixel memory change together, so the DC always matches the surface's size.
    iCanvas_->resizeSurface(w, h);
}

void ucCanvas::layoutView()
{
    // The brush buffer takes up the picture before layout, unless a stroke is in progress, and is
    // dropped when brush mode is off.
    if (brushOn() && !strokeActive_)
        syncBrush(true);
    else if (!brushOn())
        syncBrush(false);
    showBrushOptions();

    // Without a picture the surface is parked off-screen at zero size.
    if (!DIB.hDIB()) {
        placeSurface(-1, -1, 0, 0);
        paintBackground();
        updateCursor();
        return;
    }
    const int cw = width(), ch = height();
    const int pw = DIB.Width(), ph = DIB.Height();
    if (!fitMode_) {
        // int64 keeps picture size times zoom from overflowing. A side larger than the window
        // scrolls by the excess and fills the window; a smaller side is shown whole and centred.
        // Example: 300 pixels at zoom 2 in a 500-pixel window give hMax_ 100 and a 500-pixel
        // surface; in a 700-pixel window they give hMax_ 0 and a 600-pixel surface at x 50.
        const int64_t zw = int64_t(pw) * zoom_, zh = int64_t(ph) * zoom_;
        int sw, sh;
        if (cw < zw) {
            hMax_ = int(zw - cw);
            sw = cw;
        } else {
            hMax_ = 0;
            sw = int(zw);
        }
        if (ch < zh) {
            vMax_ = int(zh - ch);
            sh = ch;
        } else {
            vMax_ = 0;
            sh = int(zh);
        }
        placeSurface((cw - sw) / 2, (ch - sh) / 2, sw, sh);
        frame_.setScaleFactor(float(zoom_));
    } else {
        int bfx = 0, bfy = 0, bfW = 0, bfH = 0;
        DIB.GetBestFitInfo(cw, ch, bfx, bfy, bfW, bfH, false);
        placeSurface(bfx, bfy, bfW, bfH);
        // In fit mode the scale is taken from the larger fitted side, divided by the picture's
        // matching side.
        frame_.setScaleFactor(bfW > bfH ? float(double(bfW) / pw) : float(double(bfH) / ph));
    }
    // Scroll positions keep their proportion across a relayout: position 50 of 100 with a new
    // limit of 300 becomes 150. With no earlier limit, the view is centred.
    hPos_ = prevHMax_ == 0 ? forms::roundEven(hMax_ / 2.0) : forms::roundEven(double(prevHPos_) * hMax_ / prevHMax_);
    vPos_ = prevVMax_ == 0 ? forms::roundEven(vMax_ / 2.0) : forms::roundEven(double(prevVPos_) * vMax_ / prevVMax_);
    prevHPos_ = float(hPos_);
    prevVPos_ = float(vPos_);
    prevHMax_ = float(hMax_);
    prevVMax_ = float(vMax_);
    paintBackground();
    paintRoutine();
    emit ViewChanged();
    updateCursor();
}

void ucCanvas::updateCursor()
{
    setSurfaceCursor(NoCursor);
    if (workMode_ == 0 && !fitMode_ && (hMax_ > 0 || vMax_ > 0))
        setSurfaceCursor(HandOver);
    else if (workMode_ == 2)
        setSurfaceCursor(PickColor);
}

void ucCanvas::setSurfaceCursor(int which)
{
    switch (which) {
    case HandOver: iCanvas_->setCursor(Qt::OpenHandCursor); break;
    case HandCatch: iCanvas_->setCursor(Qt::ClosedHandCursor); break;
    case PickColor: iCanvas_->setCursor(Qt::CrossCursor); break;
    default: iCanvas_->unsetCursor(); break;
    }
}

void ucCanvas::paintBackground()
{
    update();
}

void ucCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Everything but the surface gets the workspace colour; the surface paints its own pixels.
    QRegion area(rect());
    if (iCanvas_->width() > 0 && iCanvas_->height() > 0)
        area -= QRegion(iCanvas_->geometry());
    p.setClipRegion(area);
    p.fillRect(rect(), forms::toQColor(forms::vbApplicationWorkspace));
}

void ucCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutView();
}

void ucCanvas::paintRoutine()
{
    gdi::HDC dc = iCanvas_->dc();
    const int sw = iCanvas_->width(), sh = iCanvas_->height();
    // The brush options are shown or hidden whenever their visibility disagrees with brush mode.
    if (chkOverlay_->isHidden() == brushOn())
        showBrushOptions();
    if (brushOn()) {
        // In brush mode DIB32 is drawn unscaled at the surface's origin.
        syncBrush(false);
        DIB32.Paint(dc, 0, 0, 1);
    } else if (DIB.hDIB()) {
        int dx = 0, dw = sw, sx = 0, srcW = DIB.Width();
        // While scrolling, only the visible source columns plus two spare are stretched, shifted
        // left by the scroll's remainder within one zoomed pixel. Example: zoom 4, hPos 10 and a
        // 400-pixel surface give source column 2, 102 columns, destination x -2 and width 408.
        if (hMax_ > 0 && !fitMode_) {
            dx = -(hPos_ % zoom_);
            dw = (sw / zoom_ + 2) * zoom_;
            sx = hPos_ / zoom_;
            srcW = sw / zoom_ + 2;
        }
        int dy = 0, dh = sh, sy = 0, srcH = DIB.Height();
        if (vMax_ > 0 && !fitMode_) {
            dy = -(vPos_ % zoom_);
            dh = (sh / zoom_ + 2) * zoom_;
            sy = vPos_ / zoom_;
            srcH = sh / zoom_ + 2;
        }
        DIB.Stretch(dc, dx, dy, dw, dh, sx, sy, srcW, srcH, gdi::COLORONCOLOR);
        // The frame is drawn in surface coordinates, that is, its scaled picture coordinates minus
        // the scroll position.
        if (fitMode_)
            frame_.PaintToDC(dc, 0, 0);
        else
            frame_.PaintToDC(dc, -hPos_, -vPos_);
    }
    iCanvas_->update();
}

// ---- mouse and keys ----

void ucCanvas::surfacePress(int button, int shift, double x, double y)
{
    if (brushOn()) {
        // A stroke starts from the picture as it is now, whatever changed it
        // since the last stroke (Undo, Redo, a filter).
        if (!strokeActive_)
            syncBrush(true);
        // DIB32Copy takes the picture as it stands at the press. Sharpen, and blur without
        // overlay, read from it, so passes within one stroke do not compound.
        DIB32Copy.LoadBlt(DIB32.hDIBDC(), 0, 0);
        // The paint brush starts each stroke with a cleared coverage mask.
        if (BrushKind == 0)
            ResetBrushMask(DIB32.Width(), DIB32.Height());
        // A stroke is active only when there is a buffer to paint into; brushMove with button 1
        // places its first dot.
        strokeActive_ = DIB32.hDIB() != nullptr;
        brushMove(1, x, y);
    } else if (DIB.hDIB()) {
        if (workMode_ == 0 && !fitMode_ && (hMax_ > 0 || vMax_ > 0))
            setSurfaceCursor(HandCatch);
        const int ix = ViewToImageX(x), iy = ViewToImageY(y);
        // A right-click inside the frame opens the crop menu; the hit test uses picture pixels.
        if (frame_.IsPointInFrame(ix, iy) && button == 2) {
            // The menu takes the mouse: whatever drag was going ends here.
            endDrag();
            mnuCropTop_->popup(iCanvas_->mapToGlobal(QPoint(forms::roundEven(x), forms::roundEven(y))));
        }
        // In crop mode a left press starts a new frame: Init bounds it to the whole picture and
        // clears the old one.
        if (button == 1 && workMode_ == 1) {
            frame_.Init(0, 0, DIB.Width(), DIB.Height());
            paintRoutine();
        }
        // Only a left press holds the mouse for panning or frame dragging; the press point is kept
        // in rounded surface pixels.
        held_ = button == 1;
        pressX_ = forms::roundEven(x);
        pressY_ = forms::roundEven(y);
    }
    // MouseDown is emitted for every press, with or without a picture.
    int b = button, s = shift, X = ViewToImageX(x), Y = ViewToImageY(y);
    emit MouseDown(b, s, X, Y);
}

void ucCanvas::surfaceMove(int buttons, int shift, double x, double y)
{
    if (brushOn()) {
        // A stroke whose release never came ends before anything else.
        if (strokeActive_ && !(buttons & 1))
            commitStroke();
        brushMove(buttons, x, y);
    } else if (held_) {
        if (!(buttons & 1)) {
            // The release was lost (another window took the mouse).
            endDrag();
        } else if (workMode_ == 0) {
            const int px = forms::roundEven(x), py = forms::roundEven(y);
            // Dragging moves the view against the pointer: moving 5 pixels right lowers hPos_ by
            // 5. The press point advances on each move, so each step uses only the latest motion.
            hPos_ = std::clamp(pressX_ - px + hPos_, 0, std::max(hMax_, 0));
            vPos_ = std::clamp(pressY_ - py + vPos_, 0, std::max(vMax_, 0));
            pressX_ = px;
            pressY_ = py;
            // The view is redrawn and Scroll emitted only when a position actually changed.
            if (hPos_ != int(prevHPos_) || vPos_ != int(prevVPos_)) {
                paintRoutine();
                emit Scroll();
            }
            prevHPos_ = float(hPos_);
            prevVPos_ = float(vPos_);
        } else if (workMode_ == 1) {
            eraseRubberBand();
            // The frame follows the press point and the pointer without clipping; Crop comes on
            // release. The rubber band is the scaled frame in surface pixels, shifted by the
            // scroll position.
            frame_.SetFrameRect(ViewToImageX(pressX_), ViewToImageY(pressY_), ViewToImageX(x), ViewToImageY(y), false);
            int x1, y1, x2, y2;
            if (frame_.GetFrameRect(x1, y1, x2, y2, true)) {
                rubber_ = {x1, y1, x2, y2};
                if (!fitMode_) {
                    rubber_.Left -= hPos_;
                    rubber_.Right -= hPos_;
                    rubber_.Top -= vPos_;
                    rubber_.Bottom -= vPos_;
                }
                drawFocusRect(rubber_);
            }
        }
    }
    int b = buttons, s = shift, X = ViewToImageX(x), Y = ViewToImageY(y);
    emit MouseMove(b, s, X, Y);
}

void ucCanvas::surfaceRelease(int button, int shift, double x, double y)
{
    // Only a brush stroke reaches the picture; other modes leave it alone.
    if (strokeActive_)
        commitStroke();
    if (workMode_ == 0 && !fitMode_ && (hMax_ > 0 || vMax_ > 0))
        setSurfaceCursor(HandOver);
    eraseRubberBand();
    // A crop drag ends with the frame clipped to the picture and its patterned outline drawn
    // straight into the DC, without a full repaint.
    if (held_ && workMode_ == 1) {
        frame_.Crop();
        if (fitMode_)
            frame_.PaintToDC(iCanvas_->dc(), 0, 0);
        else
            frame_.PaintToDC(iCanvas_->dc(), -hPos_, -vPos_);
        iCanvas_->update();
    }
    held_ = false;
    // forwarding_ ends with the release, so later moves on ucCanvas itself are ignored again.
    forwarding_ = false;
    int b = button, s = shift, X = ViewToImageX(x), Y = ViewToImageY(y);
    emit MouseUp(b, s, X, Y);
}

// Ends a drag without a release: the pointer is never left caught.
void ucCanvas::endDrag()
{
    if (workMode_ == 0 && !fitMode_ && (hMax_ > 0 || vMax_ > 0))
        setSurfaceCursor(HandOver);
    eraseRubberBand();
    // Unlike surfaceRelease, a crop drag here repaints the whole view, and no MouseUp is emitted.
    if (held_ && workMode_ == 1) {
        frame_.Crop();
        paintRoutine();
    }
    held_ = false;
    forwarding_ = false;
}

void ucCanvas::surfaceDoubleClick()
{
    // A double-click replays a left press at the last press point, not at the click's own
    // position.
    surfacePress(1, 0, pressX_, pressY_);
}

void ucCanvas::surfaceKey(int keyCode, int shift)
{
    // Keys are swallowed while a drag holds the mouse.
    if (held_)
        return;
    int k = keyCode, s = shift;
    emit KeyDown(k, s);
}

void ucCanvas::mousePressEvent(QMouseEvent *e)
{
    // A press beside the drawing surface: the surface takes the drag.
    const QPointF p = e->position() - QPointF(iCanvas_->pos());
    // forwarding_ lets the moves and release that follow this press reach the surface handlers as
    // well.
    forwarding_ = true;
    surfacePress(input::buttonCode(e->button()), input::shiftCode(e->modifiers()), p.x(), p.y());
}

void ucCanvas::mouseMoveEvent(QMouseEvent *e)
{
    if (!forwarding_)
        return;
    // Positions are made relative to the surface, so they may be negative or beyond its size.
    const QPointF p = e->position() - QPointF(iCanvas_->pos());
    surfaceMove(input::buttonsCode(e->buttons()), input::shiftCode(e->modifiers()), p.x(), p.y());
}

void ucCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (!forwarding_)
        return;
    const QPointF p = e->position() - QPointF(iCanvas_->pos());
    surfaceRelease(input::buttonCode(e->button()), input::shiftCode(e->modifiers()), p.x(), p.y());
}

void ucCanvas::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding commits any unfinished stroke and ends any drag.
    if (strokeActive_)
        commitStroke();
    endDrag();
}

// ---- rubber band ----

void ucCanvas::eraseRubberBand()
{
    // (-1, -1, -1, -1) means no band is drawn; a drawn band is erased by drawing it a second time.
    if (rubber_.Left == -1 && rubber_.Top == -1 && rubber_.Right == -1 && rubber_.Bottom == -1)
        return;
    drawFocusRect(rubber_);
    rubber_ = {-1, -1, -1, -1};
}

// A dotted outline that inverts the pixels it covers; drawing it twice
// restores them.
void ucCanvas::drawFocusRect(const gdi::RECT &r)
{
    gdi::HDC dc = iCanvas_->dc();
    if (!dc || !dc->bitmap || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    gdi::Bitmap &bm = *dc->bitmap;
    auto flip = [&](int x, int y) {
        // Only pixels with an even x + y flip, which makes the outline dotted. XOR with 0x00FFFFFF
        // inverts the low 24 bits and leaves the top byte unchanged.
        if (x < 0 || y < 0 || x >= bm.width() || y >= bm.height() || ((x + y) & 1))
            return;
        bm.setPixel(x, y, bm.pixel(x, y) ^ 0x00FFFFFFu);
    };
    for (int x = r.Left; x < r.Right; ++x) {
        flip(x, r.Top);
        // A rectangle one pixel high or wide flips its row or column only once, because flipping
        // it twice would cancel.
        if (r.Bottom - 1 != r.Top)
            flip(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        flip(r.Left, y);
        if (r.Right - 1 != r.Left)
            flip(r.Right - 1, y);
    }
    iCanvas_->update();
}

// ---- brush ----

void ucCanvas::syncBrush(bool reload)
{
    // Leaving brush mode commits any stroke and frees both buffers.
    if (!brushOn()) {
        if (strokeActive_)
            commitStroke();
        if (brushLoaded_) {
            DIB32.Destroy();
            DIB32Copy.Destroy();
            brushLoaded_ = false;
            strokeActive_ = false;
        }
        return;
    }
    // The buffer is stale when it was never loaded, when its size differs from the picture's, or
    // when only one of the two has pixels. reload copies the picture even when it is not stale.
    const bool stale = !brushLoaded_ || DIB32.Width() != DIB.Width() || DIB32.Height() != DIB.Height() ||
                       bool(DIB.hDIB()) != bool(DIB32.hDIB());
    if (!reload && !stale)
        return;
    brushLoaded_ = true;
    if (!DIB.hDIB()) {
        DIB32.Destroy();
        DIB32Copy.Destroy();
        return;
    }
    // Both buffers are recreated only when their size differs from the picture's or DIB32 has no
    // pixels; DIB32Copy is filled at each press, not here.
    if (DIB32.Width() != DIB.Width() || DIB32.Height() != DIB.Height() || !DIB32.hDIB()) {
        DIB32.Create(DIB.Width(), DIB.Height(), 0);
        DIB32Copy.Create(DIB.Width(), DIB.Height(), 0);
    }
    DIB32.LoadBlt(DIB.hDIBDC(), 0, 0);
}

void ucCanvas::brushMove(int buttons, double x, double y)
{
    // The very first call uses (-25, -25) instead of the pointer, and that point becomes the start
    // of the next continuous line.
    if (!firstBrushMove_) {
        firstBrushMove_ = true;
        x = -25;
        y = -25;
    }
    const int px = forms::roundEven(x), py = forms::roundEven(y);
    // Only the left button on its own paints. Other moves just track the pointer, so a continuous
    // line starts where the pointer last was.
    if (buttons == 1) {
        const int size = brushSize(), pressure = brushPressure();
        switch (BrushKind) {
        case 0:
            if (chkContinuous_->isChecked())
                PaintBrushLine(DIB32, lastBrushX_, lastBrushY_, px, py, size, pressure, BrushColor);
            else
                PaintBrushDot(DIB32, px, py, size, pressure, BrushColor);
            break;
        case 1:
            if (chkContinuous_->isChecked())
                SprayBrushLine(DIB32, lastBrushX_, lastBrushY_, px, py, size, pressure, BrushColor);
            else
                SprayBrushDot(DIB32, px, py, size, pressure, BrushColor);
            break;
        case 2:
            // Overlay blur reads DIB32 itself, so repeated passes compound; otherwise blur reads
            // the pre-stroke copy. Sharpen always reads the copy.
            if (chkOverlay_->isChecked())
                BlurBrushDot(DIB32, DIB32, px, py, size, pressure);
            else
                BlurBrushDot(DIB32Copy, DIB32, px, py, size, pressure);
            break;
        case 3:
            SharpenBrushDot(DIB32Copy, DIB32, px, py, size, pressure);
            break;
        default:
            break;
        }
        paintRoutine();
    }
    lastBrushX_ = px;
    lastBrushY_ = py;
}

// The finished stroke goes into the picture and ends the edit.
void ucCanvas::commitStroke()
{
    // The flag is cleared first, so a stroke is committed at most once, even when the sizes no
    // longer match.
    strokeActive_ = false;
    if (!DIB.hDIB() || !DIB32.hDIB() || DIB32.Width() != DIB.Width() || DIB32.Height() != DIB.Height())
        return;
    DIB.LoadBlt(DIB32.hDIBDC(), 0, 0);
    emit DIBProgressEnd();
}

namespace {

// The host's slider of that name: its value, else the fallback.
int hostSlider(const QWidget *canvas, const char *name, int fallback)
{
    // The name is looked up among all descendants of the top-level window. A slider gives its
    // value; any other object gives its "Value" property.
    const QWidget *host = canvas->window();
    if (!host)
        return fallback;
    const QObject *o = host->findChild<QObject *>(QLatin1String(name));
    if (!o)
        return fallback;
    if (const auto *s = qobject_cast<const QAbstractSlider *>(o))
        return s->value();
    const QVariant v = o->property("Value");
    return v.isValid() ? v.toInt() : fallback;
}

} // namespace

int ucCanvas::brushSize() const
{
    // Falls back to 25 when the host has no such control; pressure falls back to 50.
    return hostSlider(this, "sbSize", 25);
}

int ucCanvas::brushPressure() const
{
    return hostSlider(this, "sbPressure", 50);
}

// The brush's two options show at the bottom left while brush mode is on.
void ucCanvas::showBrushOptions()
{
    const bool on = brushOn();
    if (on) {
        const QSize a = chkOverlay_->sizeHint(), b = chkContinuous_->sizeHint();
        // Continuous tracing sits 2 pixels above the bottom edge, and Overlay sits 2 pixels above
        // that.
        chkContinuous_->setGeometry(2, height() - b.height() - 2, b.width(), b.height());
        chkOverlay_->setGeometry(2, height() - b.height() - a.height() - 4, a.width(), a.height());
        chkOverlay_->raise();
        chkContinuous_->raise();
    }
    chkOverlay_->setVisible(on);
    chkContinuous_->setVisible(on);
}

// ---- crop menu ----

void ucCanvas::mnuCrop_Click(int Index)
{
    switch (Index) {
    case 0:
    case 1: {
        int x1, y1, x2, y2;
        // Crop (0) and Copy (1) both cut the frame's picture pixels into part. Nothing happens
        // when there is no picture or frame, or when part cannot be created.
        if (!DIB.hDIB() || !frame_.GetFrameRect(x1, y1, x2, y2, false))
            return;
        cDIB part;
        if (!part.Create(x2 - x1, y2 - y1, 0))
            return;
        part.LoadBlt(DIB.hDIBDC(), x1, y1);
        if (Index == 1) {
            part.CopyToClipboard();
            return;
        }
        // Crop replaces the picture with the part, then clears the frame, lays out and repaints
        // before emitting Cropped.
        if (!DIB.Create(part.Width(), part.Height(), 0))
            return;
        DIB.LoadBlt(part.hDIBDC(), 0, 0);
        frame_.Clear();
        Resize();
        Repaint();
        emit Cropped();
        break;
    }
    case 3:
        frame_.Clear();
        Repaint();
        break;
    // The separator (2) and Cancel (4) do nothing.
    default:
        break;
    }
}
