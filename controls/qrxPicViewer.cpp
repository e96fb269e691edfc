/*
 * A scrollable, zoomable picture pane. setPicture copies the picture into a cDIB32; layoutPane
 * decides which scroll bars show, places the child surface iDst and sets the bar ranges;
 * paintSurface stretches only the visible part into the surface's off-screen bitmap. Scroll-bar
 * values are zoomed pixels, and Go, Scroll, CenterXY and pan-window drags change them through
 * setPositions, while suppress_ stops each single bar change from repainting during layout or
 * drags. An optional frmPanView reads the pane through panViewport and sends scroll positions back
 * through Dragged. Mouse events on the surface are passed on with positions converted to picture
 * pixels.
 */
#include "controls/qrxPicViewer.h"

#include "platform/forms/InputCodes.h"
#include "controls/PicViewerHost.h"
#include "engine/cDIB32.h"
#include "controls/frmPanView.h"
#include "platform/forms/Error.h"
#include "platform/forms/Log.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/Responder.h"
#include "platform/forms/ResumeNext.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"
#include "platform/gdi/Gdi.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {
// The largest zoomed width or height layoutPane accepts; a 3000-pixel picture at zoom 11 gives
// 33000, so that zoom is refused.
constexpr int kMaxZoomed = 32767;

// Used where zoom times a 16-bit count can leave the 16-bit range.
int clamp16(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -32768, 32767));
}

QCursor grabCursor() { return QCursor(Qt::ClosedHandCursor); }
QCursor releaseCursor() { return QCursor(Qt::OpenHandCursor); }
} // namespace

// The drawing surface: owns a surface of its own size, into which the pane
// draws the picture, and copies it to the screen.
class qrxPicViewerSurface : public QWidget {
public:
    explicit qrxPicViewerSurface(qrxPicViewer *pane) : QWidget(pane), pane_(pane)
    {
        // Named like the field that holds it.
        setObjectName(QStringLiteral("iDst"));
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    ~qrxPicViewerSurface() override
    {
        if (dc_) {
            gdi::SelectObject(dc_, old_);
            gdi::DeleteDC(dc_);
        }
        if (bitmap_)
            gdi::DeleteObject(bitmap_);
    }

    // The device context over a surface of the widget's size.
    gdi::HDC hDC()
    {
        // Like the pan window, the bitmap is rebuilt only when the size changes; if the new bitmap
        // cannot be made, the old one stays selected.
        const int w = std::max(1, width()), h = std::max(1, height());
        if (!dc_) {
            dc_ = gdi::CreateCompatibleDC(nullptr);
            old_ = gdi::GetCurrentBitmap(dc_);
        }
        if (!bitmap_ || bitmap_->width() != w || bitmap_->height() != h) {
            gdi::BITMAPINFOHEADER header;
            header.biWidth = w;
            // A negative height gives a top-down DIB.
            header.biHeight = -h;
            if (gdi::HBITMAP fresh = gdi::CreateDIBSection(dc_, header, nullptr)) {
                gdi::SelectObject(dc_, fresh);
                if (bitmap_)
                    gdi::DeleteObject(bitmap_);
                bitmap_ = fresh;
            }
        }
        return dc_;
    }

    // Part of the Painted key, so a rebuilt bitmap never counts as already drawn.
    const void *surfaceId() const { return bitmap_; }

    // Set after the pane drew the surface for a pending repaint.
    bool fresh = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Redraws unless Refresh has just drawn for this repaint at the current size. Clearing
        // fresh means the next repaint the system asks for draws again.
        if (!fresh || !bitmap_ || bitmap_->width() != width() || bitmap_->height() != height())
            pane_->paintSurface();
        fresh = false;
        QPainter p(this);
        if (bitmap_)
            p.drawImage(0, 0, gdi::storedImage(bitmap_));
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        pressed_ = true;
        pane_->surfaceMouseDown(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override { pane_->surfaceMouseMove(e); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The same click rule as the pan window: a press here, no double click just before, and a
        // release inside.
        const bool click = pressed_ && !afterDblClick_ && rect().contains(e->position().toPoint());
        pressed_ = false;
        afterDblClick_ = false;
        pane_->surfaceMouseUp(e);
        if (click)
            emit pane_->Click();
    }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        pressed_ = true;
        afterDblClick_ = true;
        pane_->surfaceDblClick();
    }
    void keyPressEvent(QKeyEvent *e) override { pane_->surfaceKeyDown(e); }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (!e->isAutoRepeat()) // a held key goes up once, when let go
            pane_->surfaceKeyUp(e);
    }

private:
    qrxPicViewer *pane_;
    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP bitmap_ = nullptr;
    gdi::HBITMAP old_ = nullptr;
    bool pressed_ = false;
    bool afterDblClick_ = false;
};

qrxPicViewer::qrxPicViewer(QWidget *parent) : QWidget(parent)
{
    // zoomTable_ gets 1 to 15, and index 0 is selected.
    for (int i = 0; i < 15; ++i)
        zoomTable_[i] = i + 1;
    zoomIndex_ = 0;

    iDst = new qrxPicViewerSurface(this);
    hSB = new QScrollBar(Qt::Horizontal, this);
    hSB->setObjectName(QStringLiteral("hSB"));
    vSB = new QScrollBar(Qt::Vertical, this);
    vSB->setObjectName(QStringLiteral("vSB"));
    for (QScrollBar *bar : {hSB, vSB}) {
        bar->setFocusPolicy(Qt::NoFocus); // the surface keeps the keys
        bar->setRange(0, 0);
        bar->hide();
    }
    shp = new QFrame(this);
    shp->setObjectName(QStringLiteral("shp"));
    shp->setAutoFillBackground(true);
    QPalette face = shp->palette();
    face.setColor(QPalette::Window, forms::toQColor(forms::vbButtonFace));
    shp->setPalette(face);
    // The square filling the corner between two visible bars; presses pass through it.
    shp->setAttribute(Qt::WA_TransparentForMouseEvents);
    shp->hide();
    iDst->hide();
    // Focus given to the pane goes to the surface, which handles the keys.
    setFocusProxy(iDst);
    setAutoFillBackground(false);

    connect(hSB, &QScrollBar::valueChanged, this, [this](int v) { barChanged(true, v); });
    connect(vSB, &QScrollBar::valueChanged, this, [this](int v) { barChanged(false, v); });

    InitProperties();
}

qrxPicViewer::~qrxPicViewer()
{
    // The pointer is cleared and the window's signals disconnected before close, so the Unload
    // that closing emits does not reach panUnloaded while the pane is being destroyed.
    if (panView_) {
        frmPanView *w = panView_.data();
        panView_.clear();
        w->disconnect(this);
        w->close();
        delete w;
    }
    dib_.reset();
}

// ---- properties ---------------------------------------------------------

void qrxPicViewer::setAppearance(int value)
{
    appearance_ = value;
    // Reapplying the colour repaints. Layout runs again only with a border, because border()
    // depends on the appearance only when BorderStyle is 1.
    setBackColor(backColor_);
    if (borderStyle_ == 1)
        layoutPane(); // the border's width changed the inner size
}

void qrxPicViewer::setBackColor(uint32_t value)
{
    backColor_ = value;
    update();
    Refresh();
}

void qrxPicViewer::setBarsWidth(short value)
{
    // Example: 10 becomes 13, and 20 stays 20.
    barsWidth_ = value <= 13 ? 13 : value;
    layoutPane();
}

void qrxPicViewer::setBestFitMode(bool value)
{
    bestFitMode_ = value;
    layoutPane();
}

void qrxPicViewer::setBorderStyle(int value)
{
    borderStyle_ = value;
    update();
    layoutPane(); // the border takes room from the inside
    Refresh();
}

void qrxPicViewer::setMouseScrolling(bool value)
{
    // Hand pointers show only while a bar has room to move; layoutPane recomputes this from its
    // own needH and needV.
    customPointer_ = value && (hSB->maximum() > 0 || vSB->maximum() > 0);
    applyPointer();
    mouseScrolling_ = value;
}

void qrxPicViewer::setScrollBars(int value)
{
    scrollBars_ = value;
    layoutPane();
}

short qrxPicViewer::ZoomFactor() const
{
    return static_cast<short>(zoom());
}

void qrxPicViewer::setZoomFactor(short value)
{
    // Factors map to indexes 0 to 14; out-of-range values are clamped, so 0 gives factor 1 and 20
    // gives 15.
    zoomIndex_ = std::clamp(value - 1, 0, 14);
    layoutPane();
}

int qrxPicViewer::PictureWidth() const
{
    return picturePresent() ? dib_->Width() : 0;
}

int qrxPicViewer::PictureHeight() const
{
    return picturePresent() ? dib_->Height() : 0;
}

bool qrxPicViewer::picturePresent() const
{
    // Destroy keeps dib_ but removes its handle, which then counts as no picture.
    return dib_ && dib_->hDIB() != nullptr;
}

void qrxPicViewer::setPicture(StdPicturePtr picture)
{
    // Each new picture resets the zoom-failure notice and the cleared state, and drops the Painted
    // key, which forces a full redraw.
    hSB->hide();
    vSB->hide();
    iSrc_ = std::move(picture);
    zoomFailureShown_ = false;
    clearedUntilNext_ = false;
    painted_.reset();
    if (!iSrc_ || iSrc_->isNull()) {
        Clear();
    } else {
        // A failed copy discards the previous pixels, so picturePresent becomes false and the else
        // branch clears the pane.
        if (!copyPicture(*iSrc_) && dib_)
            dib_->Destroy();
        if (picturePresent()) {
            layoutPane();
            if (panView_)
                drawThumbnail();
        } else {
            // Nothing could be copied in: show nothing rather than old pixels.
            Clear();
        }
    }
    // Set even for a null picture or a failed copy.
    pictureAssigned_ = true;
}

bool qrxPicViewer::copyPicture(const gdi::StdPicture &picture)
{
    const cDIB32::Form form = quickViewerForm_ ? cDIB32::Form::QuickViewer : cDIB32::Form::Viewer;
    // The DIB is rebuilt when the form changes, so switching the quick-viewer flag takes effect on
    // the next picture.
    if (!dib_ || dib_->form() != form)
        dib_ = std::make_unique<cDIB32>(form);
    // The viewer's pane shows the copy's error and goes on; in the quick
    // viewer's it ends the copy below.
    const auto create = [this](const gdi::StdPicture &bitmap) {
        if (quickViewerForm_)
            return dib_->CreateFromStdPicture(&bitmap);
        // In the viewer form, a copy error is shown in a message box and the copy reports false.
        try {
            return dib_->CreateFromStdPicture(&bitmap);
        } catch (const forms::Error &e) {
            forms::MsgBox(e.description(), forms::vbOKOnly, forms::appTitle());
        } catch (const std::exception &e) {
            forms::MsgBox(QString::fromLocal8Bit(e.what()), forms::vbOKOnly, forms::appTitle());
        }
        return false;
    };
    try {
        // Bitmaps are copied directly. Other picture types are rendered to an image and flattened
        // onto backColor_, so transparent areas take the pane's colour.
        if (picture.objectType() == gdi::OBJ_BITMAP)
            return create(picture);
        // Icons and drawings are turned into pixels over the pane's colour,
        // so the previous picture never stays on screen under the new name.
        const QImage drawn = picture.toImage();
        if (drawn.isNull())
            return false;
        QImage flat(drawn.size(), QImage::Format_RGB32);
        flat.fill(forms::toQColor(backColor_));
        {
            QPainter p(&flat);
            p.drawImage(0, 0, drawn);
        }
        const gdi::StdPicture bitmap = gdi::StdPicture::fromImage(flat, 32);
        return create(bitmap);
    } catch (const std::exception &e) {
        // No error reaches the caller.
        forms::logSwallowed(lcControls(), e);
        return false;
    }
}

// ---- layout -------------------------------------------------------------

int qrxPicViewer::border() const
{
    // No border unless BorderStyle is 1; then 2 pixels for Appearance 1, otherwise 1.
    if (borderStyle_ != 1)
        return 0;
    return appearance_ == 1 ? 2 : 1;
}

int qrxPicViewer::innerWidth() const
{
    return std::max(0, width() - 2 * border());
}

int qrxPicViewer::innerHeight() const
{
    return std::max(0, height() - 2 * border());
}

void qrxPicViewer::zoomFailed(int z)
{
    // At zoom 1 the notice shows once per picture and the pane clears. At higher zooms the notice
    // shows each time and the zoom drops to 1, which runs layout again and may reach the zoom-1
    // branch.
    if (z == 1) {
        // Even the picture's own size cannot be shown: say so once and show nothing.
        if (!zoomFailureShown_) {
            zoomFailureShown_ = true;
            forms::MsgBox(QStringLiteral("Unable to zoom %1%").arg(z * 100), forms::vbExclamation | forms::vbOKOnly,
                          QStringLiteral("Zoom"));
        }
        Clear();
        return;
    }
    forms::MsgBox(QStringLiteral("Unable to zoom %1%").arg(z * 100), forms::vbExclamation | forms::vbOKOnly,
                  QStringLiteral("Zoom"));
    setZoomFactor(1);
}

void qrxPicViewer::layoutPane()
{
    // Nothing is laid out without a picture, or after ClearUntilNextPicture until setPicture runs.
    if (!picturePresent() || clearedUntilNext_)
        return;
    const long long W = dib_->Width(), H = dib_->Height();
    const int z = zoom();
    if (W * z > kMaxZoomed || H * z > kMaxZoomed) {
        zoomFailed(z);
        return;
    }
    const int cw = innerWidth(), ch = innerHeight();
    const int bw = barsWidth_;
    const int b = border();

    // Bar changes made during layout do not repaint one by one. The surface is hidden and marked
    // stale, so showing it at the end repaints it in full.
    suppress_ = true;
    iDst->fresh = false;
    // The surface gets the keys back when it shows again.
    refocus_ = refocus_ || iDst->hasFocus();
    iDst->hide();

    // Example: with bars 15 wide and a 2-pixel border, a pane narrower than 34 grows to 34. The
    // resize calls layoutPane again, which completes the layout.
    if (cw < 2 * bw) {
        resize(2 * bw + 2 * b, height()); // lays out again when the size changes
        return;
    }
    if (ch < 2 * bw) {
        resize(width(), 2 * bw + 2 * b);
        return;
    }

    // isHidden reflects the setVisible just made even while the pane is not on screen, which
    // isVisible would not.
    auto shown = [](QWidget *w) { return !w->isHidden(); };
    bool needH = false, needV = false;
    if (bestFitMode_) {
        hSB->hide();
        vSB->hide();
        shp->hide();
    } else {
        // Two passes are needed because one bar appearing narrows the room for the other. Example:
        // room 200 by 200, bars 15, picture 190 by 210 at zoom 1. Pass 1 needs only the vertical
        // bar; pass 2 finds 190 greater than 185 and adds the horizontal bar, and the corner
        // square shows.
        for (int pass = 0; pass < 2; ++pass) {
            needH = needH || W * z > cw - (shown(vSB) ? bw : 0);
            needV = needV || H * z > ch - (shown(hSB) ? bw : 0);
            if (scrollBars_ == 0) {
                hSB->setVisible(needH);
                vSB->setVisible(needV);
                if (shown(hSB) && shown(vSB))
                    shp->show();
            } else if (scrollBars_ == 1) {
                // ScrollBars 1 hides every bar; values other than 0 and 1 leave the bars as they
                // are.
                hSB->hide();
                vSB->hide();
                shp->hide();
            }
        }
    }

    const int hbw = shown(vSB) ? bw : 0; // room taken by the vertical bar
    const int vbw = shown(hSB) ? bw : 0; // room taken by the horizontal bar
    hSB->setGeometry(b, b + ch - bw, cw - hbw, bw);
    vSB->setGeometry(b + cw - bw, b, bw, ch - vbw);
    // The corner square sits where the two bars' lengths end.
    shp->setGeometry(b + hSB->width(), b + vSB->height(), bw, bw);

    int sw, sh, left, top;
    if (bestFitMode_) {
        double fw = static_cast<double>(W), fh = static_cast<double>(H);
        // Best fit scales by the smaller ratio, up or down, and centres the result. Example: 400
        // by 300 in 200 by 200 gives 200 by 150 at left 0 and top 25.
        if (W != cw || H != ch) {
            const double rx = static_cast<double>(cw) / W, ry = static_cast<double>(ch) / H;
            if (rx < ry) {
                fw = cw;
                fh = rx * H;
            } else {
                fh = ch;
                fw = ry * W;
            }
        }
        sw = forms::roundEven(fw);
        sh = forms::roundEven(fh);
        left = forms::roundEven(cw - fw) / 2;
        top = forms::roundEven(ch - fh) / 2;
    } else {
        // Along an axis that needs a bar, the surface fills the room from 0; otherwise the zoomed
        // picture is centred. Example: height 100 at zoom 1, room 200 and a bar of 15 give top 42.
        if (needV) {
            sh = ch - vbw;
            top = 0;
        } else {
            sh = static_cast<int>(H * z);
            top = (ch - vbw - sh) / 2;
        }
        if (needH) {
            sw = cw - hbw;
            left = 0;
        } else {
            sw = static_cast<int>(W * z);
            left = (cw - hbw - sw) / 2;
        }
    }
    iDst->setGeometry(b + left, b + top, std::max(0, sw), std::max(0, sh));

    int maxH = 0, maxV = 0;
    if (!bestFitMode_) {
        // The maximum is the zoomed size minus the visible size; for example, 400 at zoom 2 with a
        // surface 185 wide gives 615.
        maxH = needH ? static_cast<int>(W * z) - sw : 0;
        maxV = needV ? static_cast<int>(H * z) - sh : 0;
    }
    hSB->setMaximum(std::max(0, maxH));
    vSB->setMaximum(std::max(0, maxV));
    hSB->setPageStep(std::max(1, sw));
    vSB->setPageStep(std::max(1, sh));
    // One arrow step moves one picture pixel.
    hSB->setSingleStep(z);
    vSB->setSingleStep(z);

    // Above zoom 1, a bar keeps its relative position: last 300 of an old maximum of 600 becomes
    // 500 of 1000. Otherwise the bar starts centred at half its maximum.
    auto keep = [&](bool need, int max, float last, float prevMax) {
        if (need && prevMax != 0 && z > 1)
            return forms::roundEven(static_cast<double>(max) * last / prevMax);
        return forms::roundEven(max / 2.0);
    };
    const int newH = keep(needH, hSB->maximum(), lastH_, prevMaxH_);
    const int newV = keep(needV, vSB->maximum(), lastV_, prevMaxV_);
    hSB->setValue(newH);
    vSB->setValue(newV);

    // Kept for the next layout's keep calculation.
    prevMaxH_ = static_cast<float>(hSB->maximum());
    prevMaxV_ = static_cast<float>(vSB->maximum());

    customPointer_ = mouseScrolling_ && (needH || needV);
    grabPicture_ = false;
    applyPointer();

    suppress_ = false;
    iDst->show();
    // Reads the flag and resets it in one step.
    if (std::exchange(refocus_, false))
        iDst->setFocus();
    // Emitted only after a layout that completed.
    emit Zoom();
}

void qrxPicViewer::applyPointer()
{
    // A closed hand while the picture is grabbed, an open hand otherwise, and the default pointer
    // when hand pointers are off.
    if (customPointer_)
        iDst->setCursor(grabPicture_ ? grabCursor() : releaseCursor());
    else
        iDst->unsetCursor();
}

void qrxPicViewer::Clear()
{
    painted_.reset();
    iDst->hide();
    customPointer_ = false;
    applyPointer();
    // Set before the maxima drop to 0, so the value changes that this causes do not repaint the
    // hidden surface; the next full layout clears it again.
    suppress_ = true;
    hSB->hide();
    vSB->hide();
    hSB->setMaximum(0);
    vSB->setMaximum(0);
    shp->hide();
    if (panView_)
        panView_->ClearMarker();
}

void qrxPicViewer::ClearUntilNextPicture()
{
    Clear();
    // Keeps layoutPane from showing the old picture again until setPicture resets the flag.
    clearedUntilNext_ = true;
}

// ---- painting -----------------------------------------------------------

void qrxPicViewer::Refresh()
{
    // Draws immediately and marks the surface fresh, so the paint event that follows does not draw
    // a second time.
    if (iDst->isVisible()) {
        paintSurface();
        iDst->fresh = true;
        iDst->update();
    }
}

void qrxPicViewer::paintSurface()
{
    gdi::HDC dc = iDst->hDC();
    const int sw = iDst->width(), sh = iDst->height();
    // If the surface, size, zoom, bar values and maxima, and colour all match the last drawing,
    // the redraw is skipped.
    const Painted now{iDst->surfaceId(), sw, sh, zoom(), hSB->value(), hSB->maximum(), vSB->value(), vSB->maximum(),
                      backColor_};
    if (picturePresent() && painted_ == now) {
        // The surface already shows this view (a layout that changed nothing).
        if (panView_)
            placeMarker();
        return;
    }
    painted_.reset();
    gdi::HBRUSH brush = gdi::CreateSolidBrush(forms::translateColor(backColor_));
    gdi::FillRect(dc, gdi::RECT{0, 0, sw, sh}, brush);
    gdi::DeleteObject(brush);
    if (!picturePresent() || sw <= 0 || sh <= 0) {
        painted_.reset();
        return;
    }

    const int z = zoom();
    const int W = dib_->Width(), H = dib_->Height();
    int dx = 0, dw = sw, sx = 0, sws = W;
    if (hSB->maximum() != 0) {
        const int pos = hSB->value();
        // Drawing starts at picture column pos/z, shifted left by the remainder so a partly
        // scrolled picture pixel still shows, with two extra columns for the partial pixels at
        // each end. Example: z 3, pos 10 and a width of 100 give sx 3, dx -1, dw 105 and sws 35,
        // which keeps the scale at exactly 3.
        dx = -(pos % z);
        dw = (sw / z) * z + 2 * z;
        sx = pos / z;
        sws = sw / z + 2;
    }
    int dy = 0, dh = sh, sy = 0, shs = H;
    if (vSB->maximum() != 0) {
        const int pos = vSB->value();
        dy = -(pos % z);
        dh = (sh / z) * z + 2 * z;
        sy = pos / z;
        shs = sh / z + 2;
    }
    // A Stretch result of 0 counts as a failure, and the zoom is refused.
    if (dib_->Stretch(dc, dx, dy, dw, dh, sx, sy, sws, shs, gdi::COLORONCOLOR) == 0) {
        zoomFailed(z);
        return;
    }
    // Recorded only after a successful drawing, so a failed drawing is tried again on the next
    // paint.
    painted_ = now;
    if (panView_)
        placeMarker();
}

// ---- scroll bars and positions -------------------------------------------

void qrxPicViewer::barChanged(bool horizontal, int value)
{
    (horizontal ? lastH_ : lastV_) = static_cast<float>(value);
    // The last values feed keep in layoutPane. ScrollChanged is emitted even while repainting is
    // suppressed.
    emit ScrollChanged();
    if (!suppress_)
        Refresh();
}

void qrxPicViewer::setPositions(int h, int v)
{
    // Both bars change under suppression, so there is one repaint instead of two.
    suppress_ = true;
    hSB->setValue(h);
    vSB->setValue(v);
    suppress_ = false;
    Refresh();
}

void qrxPicViewer::Go(int Direction)
{
    if (!picturePresent())
        return;
    const int mh = hSB->maximum(), mv = vSB->maximum();
    // 0 to 3 go to the middle of the top, bottom, left and right edges, 4 goes to the centre, and
    // 5 to 8 go to the corners. An unknown direction keeps the positions but still repaints.
    const int halfH = forms::roundEven(mh / 2.0), halfV = forms::roundEven(mv / 2.0);
    int h = hSB->value(), v = vSB->value();
    switch (Direction) {
    case 0: h = halfH; v = 0; break;
    case 1: h = halfH; v = mv; break;
    case 2: h = 0; v = halfV; break;
    case 3: h = mh; v = halfV; break;
    case 4: h = halfH; v = halfV; break;
    case 5: h = 0; v = 0; break;
    case 6: h = mh; v = 0; break;
    case 7: h = 0; v = mv; break;
    case 8: h = mh; v = mv; break;
    default: break;
    }
    setPositions(h, v);
}

void qrxPicViewer::Scroll(int Direction, short Pixels)
{
    if (!picturePresent())
        return;
    // Pixels are picture pixels: zoom 3 with 10 pixels moves 30, and the step is never less than
    // 1.
    const int step = std::max(1, clamp16(static_cast<long long>(zoom()) * Pixels));
    auto back = [&](QScrollBar *bar) {
        const int p = bar->value() - step;
        // Stops at 0 instead of going negative.
        bar->setValue(p < 1 ? 0 : p);
        return bar->value() == 0;
    };
    auto forward = [&](QScrollBar *bar) {
        const int p = bar->value() + step;
        bar->setValue(p < bar->maximum() ? p : bar->maximum());
        return bar->value() == bar->maximum();
    };
    // Directions 4 to 7 set the host's AutoPanStop once the bar reaches its end; 0 to 3 only
    // scroll.
    auto stop = [] {
        if (PicViewerHost *host = picViewerHost())
            host->AutoPanStop = true;
    };
    switch (Direction) {
    case 0: back(vSB); break;
    case 1: forward(vSB); break;
    case 2: back(hSB); break;
    case 3: forward(hSB); break;
    case 4: if (back(vSB)) stop(); break;
    case 5: if (back(hSB)) stop(); break;
    case 6: if (forward(vSB)) stop(); break;
    case 7: if (forward(hSB)) stop(); break;
    default: break;
    }
}

void qrxPicViewer::ScrollLoop(int Direction, short Pixels)
{
    if (!picturePresent())
        return;
    const int step = std::max(1, clamp16(static_cast<long long>(zoom()) * Pixels));
    auto back = [&](QScrollBar *bar) {
        const int p = bar->value() - step;
        // Wraps around: from 20 with a step of 30 the bar jumps to its maximum, and past the
        // maximum it jumps to 0. A value that reaches exactly 0 also wraps.
        bar->setValue(p > 0 ? p : bar->maximum());
    };
    auto forward = [&](QScrollBar *bar) {
        const int p = bar->value() + step;
        bar->setValue(p < bar->maximum() ? p : 0);
    };
    switch (Direction) {
    case 0: back(vSB); break;
    case 1: forward(vSB); break;
    case 2: back(hSB); break;
    case 3: forward(hSB); break;
    default: break;
    }
}

void qrxPicViewer::ZoomIn()
{
    // Index 14, factor 15, is the highest.
    if (zoomIndex_ < 14) {
        ++zoomIndex_;
        layoutPane();
    }
}

void qrxPicViewer::ZoomOut()
{
    if (zoomIndex_ > 0) {
        --zoomIndex_;
        layoutPane();
    }
}

void qrxPicViewer::ZoomReal()
{
    if (!picturePresent())
        return;
    zoomIndex_ = 0;
    layoutPane();
}

// The picture column at the centre of the visible area.
short qrxPicViewer::CenterX() const
{
    const int z = zoom();
    const double zoomed = static_cast<double>(PictureWidth()) * z;
    const double inner = innerWidth();
    // When the zoomed picture is narrower than the pane, the margin takes away the empty space.
    // Example: inner 200, picture 100 at zoom 1 gives 50; inner 200, picture 400 at zoom 2 and
    // scroll 300 gives 200.
    const double margin = inner > zoomed ? forms::roundEven(inner - zoomed) : 0;
    return static_cast<short>(clamp16(forms::roundEven((inner - margin) * 0.5 + hSB->value()) / z));
}

short qrxPicViewer::CenterY() const
{
    const int z = zoom();
    const double zoomed = static_cast<double>(PictureHeight()) * z;
    const double inner = innerHeight();
    const double margin = inner > zoomed ? forms::roundEven(inner - zoomed) : 0;
    return static_cast<short>(clamp16(forms::roundEven((inner - margin) * 0.5 + vSB->value()) / z));
}

void qrxPicViewer::CenterXY(short newX, short newY)
{
    if (!picturePresent())
        return;
    const int z = zoom();
    // The reverse of CenterX, clamped to the bar ranges: zoom 2, x 200 and inner 200 give 300.
    int h = forms::roundEven16(static_cast<double>(z) * newX - innerWidth() * 0.5);
    int v = forms::roundEven16(static_cast<double>(z) * newY - innerHeight() * 0.5);
    v = std::clamp(v, 0, vSB->maximum());
    h = std::clamp(h, 0, hSB->maximum());
    setPositions(h, v);
}

short qrxPicViewer::CurrentTop() const
{
    // Integer division drops a partly shown picture pixel.
    return static_cast<short>(vSB->value() / zoom());
}

short qrxPicViewer::CurrentLeft() const
{
    return static_cast<short>(hSB->value() / zoom());
}

short qrxPicViewer::CurrentWidth() const
{
    return static_cast<short>(iDst->width() / zoom());
}

short qrxPicViewer::CurrentHeight() const
{
    return static_cast<short>(iDst->height() / zoom());
}

// ---- mouse and keys on the surface ----------------------------------------

short qrxPicViewer::pictureX(double X) const
{
    // Example: scroll 300, surface x 50, zoom 2 gives picture x 175.
    return forms::roundEven16((hSB->value() + X) / zoom());
}

short qrxPicViewer::pictureY(double Y) const
{
    return forms::roundEven16((vSB->value() + Y) / zoom());
}

void qrxPicViewer::surfaceMouseDown(QMouseEvent *event)
{
    const short button = input::buttonCode(event->button());
    const short shift = input::shiftCode(event->modifiers());
    // Button code 1 without shift code 2 grabs the picture; with shift code 2, the press only
    // reaches the MouseDown handler.
    if (button == 1 && shift != 2) {
        grabPicture_ = true;
        applyPointer();
        dragging_ = true;
        dragNow_ = dragBefore_ = event->globalPosition().toPoint();
    }
    emit MouseDown(button, shift, pictureX(event->position().x()), pictureY(event->position().y()));
}

void qrxPicViewer::surfaceMouseMove(QMouseEvent *event)
{
    // During a move, the held buttons are reported, not a single changed button.
    const short button = input::buttonsCode(event->buttons());
    const short shift = input::shiftCode(event->modifiers());
    if (button == 1 && picturePresent() && mouseScrolling_ && dragging_) {
        // The bars move against the pointer, so moving right by 5 scrolls left by 5. They are
        // clamped, changed under suppression, and followed by one Refresh.
        suppress_ = true;
        dragNow_ = event->globalPosition().toPoint();
        if (hSB->maximum() > 0) {
            const int dx = dragNow_.x() - dragBefore_.x();
            hSB->setValue(std::clamp(hSB->value() - dx, 0, hSB->maximum()));
        }
        if (vSB->maximum() > 0) {
            const int dy = dragNow_.y() - dragBefore_.y();
            vSB->setValue(std::clamp(vSB->value() - dy, 0, vSB->maximum()));
        }
        dragBefore_ = dragNow_;
        suppress_ = false;
        if (hSB->maximum() > 0 || vSB->maximum() > 0)
            Refresh();
    }
    emit MouseMove(button, shift, pictureX(event->position().x()), pictureY(event->position().y()));
}

void qrxPicViewer::surfaceMouseUp(QMouseEvent *event)
{
    const short button = input::buttonCode(event->button());
    const short shift = input::shiftCode(event->modifiers());
    // With shift code 2, the pointer is left as it is.
    if (shift != 2) {
        grabPicture_ = false;
        applyPointer();
    }
    dragging_ = false;
    emit MouseUp(button, shift, pictureX(event->position().x()), pictureY(event->position().y()));
}

void qrxPicViewer::surfaceDblClick()
{
    emit DblClick();
}

void qrxPicViewer::surfaceKeyDown(QKeyEvent *event)
{
    const short shift = input::shiftCode(event->modifiers());
    // Shift code 2 on a key ends drag scrolling, so the next moves do not scroll.
    if (shift == 2)
        dragging_ = false;
    emit KeyDown(input::keyCode(event), shift);
    // KeyPress is emitted only for keys that give a nonzero character code.
    if (const short ascii = input::keyAscii(event))
        emit KeyPress(ascii);
}

void qrxPicViewer::surfaceKeyUp(QKeyEvent *event)
{
    grabPicture_ = false;
    applyPointer();
    emit KeyUp(input::keyCode(event), input::shiftCode(event->modifiers()));
}

// ---- the pane's own events ------------------------------------------------

void qrxPicViewer::resizeEvent(QResizeEvent *)
{
    layoutPane();
}

void qrxPicViewer::showEvent(QShowEvent *)
{
    // The top-level window may change once the pane is shown, so the filter is hooked again.
    hookHostWindow();
    layoutPane();
}

void qrxPicViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the whole pane, including the border area; the surface covers the part where the
    // picture is.
    p.fillRect(rect(), forms::toQColor(backColor_));
    const int b = border();
    // Border 1 is a black line. Border 2 is two rings: shadow outside and dark inside along the
    // top and left, highlight outside and light inside along the bottom and right.
    if (b == 1) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else if (b == 2) {
        const QColor shadow = forms::toQColor(forms::vbButtonShadow);
        const QColor dark = forms::toQColor(forms::vb3DDKShadow);
        const QColor light = forms::toQColor(forms::vb3DHighlight);
        const QColor face = forms::toQColor(forms::vb3DLight);
        const int w = width() - 1, h = height() - 1;
        p.setPen(shadow);
        p.drawLine(0, 0, w, 0);
        p.drawLine(0, 0, 0, h);
        p.setPen(dark);
        p.drawLine(1, 1, w - 1, 1);
        p.drawLine(1, 1, 1, h - 1);
        p.setPen(light);
        p.drawLine(0, h, w, h);
        p.drawLine(w, 0, w, h);
        p.setPen(face);
        p.drawLine(1, h - 1, w - 1, h - 1);
        p.drawLine(w - 1, 1, w - 1, h - 1);
    }
}

void qrxPicViewer::mousePressEvent(QMouseEvent *)
{
    // Reached only for presses on the pane outside the surface, which handles its own.
    backPressed_ = true;
}

void qrxPicViewer::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = backPressed_ && rect().contains(event->position().toPoint());
    backPressed_ = false;
    if (click)
        emit ClickBack();
}

// ---- stored properties ------------------------------------------------------

void qrxPicViewer::InitProperties()
{
    // Defaults for a new pane; ReadProperties uses the same defaults for missing values.
    barsWidth_ = 15;
    mouseScrolling_ = true;
    scrollBars_ = 0;
}

void qrxPicViewer::ReadProperties(const forms::PropertyBag &bag)
{
    barsWidth_ = static_cast<short>(bag.ReadProperty(QStringLiteral("BarsWidth"), 15).toInt());
    mouseScrolling_ = bag.ReadProperty(QStringLiteral("MouseScrolling"), true).toBool();
    scrollBars_ = bag.ReadProperty(QStringLiteral("ScrollBars"), 0).toInt();
    bestFitMode_ = bag.ReadProperty(QStringLiteral("BestFitMode"), false).toBool();
    appearance_ = bag.ReadProperty(QStringLiteral("Appearance"), 1).toInt();
    backColor_ = bag.ReadProperty(QStringLiteral("BackColor"), 0x8000000Fu).toUInt();
    borderStyle_ = bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt();
    // The base-class setEnabled is called directly.
    QWidget::setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    // Applies the colour just read and repaints.
    setBackColor(backColor_);
    hookHostWindow();
}

void qrxPicViewer::WriteProperties(forms::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("Appearance"), appearance_, 1);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, 0x8000000Fu);
    bag.WriteProperty(QStringLiteral("BarsWidth"), static_cast<int>(barsWidth_), 15);
    bag.WriteProperty(QStringLiteral("BestFitMode"), bestFitMode_, false);
    bag.WriteProperty(QStringLiteral("BorderStyle"), borderStyle_, 0);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.WriteProperty(QStringLiteral("MouseScrolling"), mouseScrolling_, true);
    bag.WriteProperty(QStringLiteral("ScrollBars"), scrollBars_, 0);
}

// The host window's resizes are followed: the pane lays out again and an
// open pan window comes back to the top.
void qrxPicViewer::hookHostWindow()
{
    QWidget *host = window();
    // Skipped when the pane has no separate top-level window or is already hooked to it; the
    // filter moves from any earlier host window.
    if (!host || host == this || hostWindow_ == host)
        return;
    if (hostWindow_)
        hostWindow_->removeEventFilter(this);
    hostWindow_ = host;
    host->installEventFilter(this);
}

bool qrxPicViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hostWindow_ && event->type() == QEvent::Resize) {
        // On a host resize the pane lays out again, and unless the host is minimized the pan
        // window is shown again with all zeros, which keeps its place and size.
        layoutPane();
        if (!(hostWindow_->windowState() & Qt::WindowMinimized) && panView_)
            PanViewShow(0, 0, 0, 0, true);
    }
    // The event continues to the host unchanged.
    return QWidget::eventFilter(watched, event);
}

// ---- pan window -------------------------------------------------------------

void qrxPicViewer::PanViewShow(int x, int y, int rxWidth, int rxHeight, bool rxTopMost)
{
    if (!panView_) {
        // Parented to the host window when the pane is embedded; otherwise it is a top-level
        // window.
        frmPanView *w = new frmPanView(window() != this ? window() : nullptr);
        panView_ = w;
        connect(w, &frmPanView::Resize, this, [this] { drawThumbnail(); });
        connect(w, &frmPanView::Click, this, &qrxPicViewer::PanViewClick);
        connect(w, &frmPanView::DblClick, this, &qrxPicViewer::PanViewDblClick);
        connect(w, &frmPanView::KeyDown, this, &qrxPicViewer::PanViewKeyDown);
        connect(w, &frmPanView::KeyUp, this, &qrxPicViewer::PanViewKeyUp);
        connect(w, &frmPanView::MouseDown, this, &qrxPicViewer::PanViewMouseDown);
        connect(w, &frmPanView::MouseUp, this, &qrxPicViewer::PanViewMouseUp);
        connect(w, &frmPanView::Dragged, this, &qrxPicViewer::panDragged);
        connect(w, &frmPanView::Unload, this, [this] { panUnloaded(); });
        // The pan window reads the pane's state through this callback on each marker placement or
        // drag.
        w->setViewport([this] { return panViewport(); });
        // The first thumbnail is drawn as soon as the window exists.
        drawThumbnail();
    }
    frmPanView *w = panView_.data();
    // 0 keeps that side of the place or size; the size asked for is the
    // outer one, frame included.
    forms::OuterGeometry &outer = w->outerGeometry();
    if (x != 0)
        outer.setLeft(forms::twipsToPixelsX(x));
    if (y != 0)
        outer.setTop(forms::twipsToPixelsY(y));
    if (rxWidth != 0)
        outer.setOuterWidth(std::max(1, forms::twipsToPixelsX(rxWidth)));
    if (rxHeight != 0)
        outer.setOuterHeight(std::max(1, forms::twipsToPixelsY(rxHeight)));
    // Changed only when it differs, because setWindowFlag on a shown window hides it.
    if (bool(w->windowFlags() & Qt::WindowStaysOnTopHint) != rxTopMost)
        w->setWindowFlag(Qt::WindowStaysOnTopHint, rxTopMost);
    // The window shows without taking activation away from the main window.
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
    w->raise();
}

void qrxPicViewer::PanViewHide()
{
    if (!panView_)
        return;
    frmPanView *w = panView_.data();
    w->hide();
    w->close(); // the unload step stores its place; panUnloaded drops the reference
    // Closing normally reaches panUnloaded, which has already cleared the pointer; this branch
    // runs only when it has not.
    if (panView_ == w) {
        panView_.clear();
        w->deleteLater();
    }
}

void qrxPicViewer::PanViewRefresh()
{
    if (panView_)
        drawThumbnail();
}

void qrxPicViewer::panUnloaded()
{
    // Reached through the window's Unload signal; the window is deleted later, because it is still
    // handling its own close.
    frmPanView *w = panView_.data();
    if (w) {
        panView_.clear();
        w->hide();
        w->deleteLater();
    }
    emit PanViewClosed();
}

void qrxPicViewer::drawThumbnail()
{
    // Without a picture, the thumbnail keeps whatever it showed before.
    if (panView_ && picturePresent())
        panView_->DrawThumbnail(*dib_);
}

void qrxPicViewer::placeMarker()
{
    if (panView_)
        panView_->PlaceMarker();
}

PanViewport qrxPicViewer::panViewport() const
{
    PanViewport v;
    v.picture = picturePresent();
    v.pictureWidth = dib_ ? dib_->Width() : 0;
    v.pictureHeight = dib_ ? dib_->Height() : 0;
    v.zoom = zoom();
    v.left = hSB->value();
    v.top = vSB->value();
    v.maxLeft = hSB->maximum();
    v.maxTop = vSB->maximum();
    v.width = iDst->width();
    v.height = iDst->height();
    v.bestFit = bestFitMode_;
    return v;
}

void qrxPicViewer::panDragged(int left, int top)
{
    setPositions(left, top);
    // A hidden surface makes Refresh do nothing, so the marker is placed here instead.
    if (!iDst->isVisible())
        placeMarker();
}
