/*
 * Lays out and paints the status strip and lets its grip resize the host window. layoutPanel works
 * out the strip height and the pane widths from the current texts, then the pane, text and grip
 * rectangles; it then repaints and emits Resized. Resizing, showing, a font change and the host's
 * window-state changes all rerun it. paintEvent only draws from the stored rectangles. A left
 * press over the grip hands the resize to the windowing system where it can, else mouseMoveEvent
 * resizes the host from the drag's start size.
 */
#include "filters/controls/ucInfo.h"

#include "platform/forms/SystemColors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSizeGrip>
#include <QWindow>
#include <algorithm>

namespace {

// kHeight is the least strip height; the two widths are the standard widths of the info and zoom
// panes.
constexpr int kHeight = 20;
constexpr int kInfoWidth = 100, kZoomWidth = 64;

// A rectangle from its four edges, right and bottom exclusive.
QRect edges(int l, int t, int r, int b)
{
    // For example, edges(10, 2, 30, 20) gives QRect(10, 2, 20, 18).
    return QRect(l, t, r - l, b - t);
}

// The one-pixel sunken outer edge: shadow at the top and left, highlight at
// the bottom and right.
void sunkenOuter(QPainter &p, const QRect &r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QColor shadow = forms::toQColor(forms::vbButtonShadow);
    const QColor light = forms::toQColor(forms::vb3DHighlight);
    // rr and b are the last pixel column and row inside r. For r = (0, 2, 100, 18), rr is 99 and b
    // is 19.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    p.fillRect(QRect(l, t, r.width(), 1), shadow);
    p.fillRect(QRect(l, t, 1, r.height()), shadow);
    // The highlight lines are drawn after the shadow ones, so they take the bottom-left and
    // top-right corner pixels.
    p.fillRect(QRect(l, b, r.width(), 1), light);
    p.fillRect(QRect(rr, t, 1, r.height()), light);
}

} // namespace

ucInfo::ucInfo(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(stripHeight());
    // Tracking lets mouseMoveEvent change the cursor over the grip with no button held.
    setMouseTracking(true);
    layoutPanel();
}

ucInfo::~ucInfo()
{
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
}

void ucInfo::setTextFile(const QString &t)
{
    textFile_ = t;
    // The file pane takes whatever width is left over, so its text never changes the layout and a
    // repaint suffices.
    update();
}

void ucInfo::setTextInfo(const QString &t)
{
    textInfo_ = t;
    refit();
}

void ucInfo::setTextZoom(const QString &t)
{
    textZoom_ = t;
    refit();
}

// The strip is 20 pixels high, or as high as the font's text needs.
int ucInfo::stripHeight() const
{
    // For example, a font 18 pixels high gives max(20, 22) = 22.
    return std::max(kHeight, fontMetrics().height() + 4);
}

// A pane keeps its width unless its text needs more; the info pane grows
// at most to what the widest picture information needs.
int ucInfo::paneWidth(const QString &text, int standard, const QString &widest) const
{
    const QFontMetrics fm = fontMetrics();
    // The 8 pixels cover the 4-pixel text inset on each side.
    const int need = fm.horizontalAdvance(text) + 8;
    const int cap = std::max(standard, fm.horizontalAdvance(widest) + 8);
    // The cap is never below standard, as std::clamp requires. With standard 100 and cap 150: a
    // need of 60 gives 100, 130 gives 130 and 200 gives 150.
    return std::clamp(need, standard, cap);
}

void ucInfo::refit()
{
    // This uses the same widest strings as layoutPanel, so the comparison matches what a full
    // layout would compute. Only a width change pays for the full layout.
    if (paneWidth(textInfo_, kInfoWidth, QStringLiteral("00000x00000x24bpp")) != infoWidth_ ||
        paneWidth(textZoom_, kZoomWidth, QStringLiteral("0000%")) != zoomWidth_)
        layoutPanel();
    else
        update();
}

void ucInfo::layoutPanel()
{
    const int h = stripHeight();
    if (height() != h)
        setFixedHeight(h);
    width_ = width();
    QWidget *host = window();
    // There is no grip when the host is maximised, or when the strip is its own window.
    grip_ = host && host != this && host->isMaximized() ? 0 : 20;
    infoWidth_ = paneWidth(textInfo_, kInfoWidth, QStringLiteral("00000x00000x24bpp"));
    zoomWidth_ = paneWidth(textZoom_, kZoomWidth, QStringLiteral("0000%"));
    // For w 400, grip 20, info 100 and zoom 64: the file pane spans 0..216, info 216..316, zoom
    // 316..380 and the grip 380..400, with the panes starting at y 2.
    const int w = width_, g = grip_, zi = zoomWidth_ + infoWidth_, z = zoomWidth_;
    whole_ = edges(0, 0, w, h);
    gripRect_ = edges(w - g, 0, w, h);
    pane_[0] = edges(0, 2, w - zi - g, h);
    pane_[1] = edges(w - zi - g, 2, w - z - g, h);
    pane_[2] = edges(w - z - g, 2, w - g, h);
    for (int i = 0; i < 3; ++i)
        textRect_[i] = edges(pane_[i].left() + 4, pane_[i].top() + 2, pane_[i].left() + pane_[i].width() - 4,
                             pane_[i].top() + pane_[i].height());
    update();
    emit Resized();
}

void ucInfo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(whole_, forms::toQColor(forms::vbButtonFace));
    // When the strip is too narrow, the file pane has no width and is left unfilled.
    if (pane_[0].width() > 0)
        p.fillRect(pane_[0], forms::toQColor(forms::vbWindowBackground));
    for (const QRect &r : pane_)
        sunkenOuter(p, r);
    if (gripRect_.width() > 0) {
        QStyleOptionSizeGrip opt;
        opt.initFrom(this);
        opt.rect = gripRect_;
        opt.corner = Qt::BottomRightCorner;
        style()->drawControl(QStyle::CE_SizeGrip, &opt, &p, this);
    }
    const QString *texts[3] = {&textFile_, &textInfo_, &textZoom_};
    for (int i = 0; i < 3; ++i) {
        const QRect &r = textRect_[i];
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        p.save();
        p.setClipRect(r);
        // The file pane uses the window text colour; the info and zoom panes use the button text
        // colour.
        p.setPen(forms::toQColor(i == 0 ? forms::vbWindowText : forms::vbButtonText));
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, *texts[i]);
        p.restore();
    }
}

void ucInfo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void ucInfo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Maximising the host takes the grip away: watch its state.
    QWidget *host = window();
    // The filter is moved only when the top-level window differs from the one already watched, so
    // repeated shows do not install it twice.
    if (host != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        // A strip that is its own window watches nothing.
        watchedWindow_ = host != this ? host : nullptr;
        if (watchedWindow_)
            watchedWindow_->installEventFilter(this);
    }
    layoutPanel();
}

void ucInfo::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        layoutPanel();
}

bool ucInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange)
        layoutPanel();
    // Events pass on unchanged: the filter only observes.
    return QWidget::eventFilter(watched, event);
}

void ucInfo::mousePressEvent(QMouseEvent *e)
{
    const int x = qRound(e->position().x());
    if (e->button() != Qt::LeftButton || !overGrip(x))
        return;
    QWidget *host = window();
    if (!host || host == this)
        return;
    // Let the windowing system size the host from its bottom-right corner;
    // where it cannot, follow the pointer ourselves until the release.
    if (QWindow *wh = host->windowHandle(); wh && wh->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
        return;
    // The drag is measured from the pointer's global start and the host's size at the press.
    gripDrag_ = true;
    gripStart_ = e->globalPosition().toPoint();
    gripStartSize_ = host->size();
}

void ucInfo::mouseMoveEvent(QMouseEvent *e)
{
    const int x = qRound(e->position().x());
    if (gripDrag_) {
        // A release that never arrived ends the drag.
        if (!(e->buttons() & Qt::LeftButton)) {
            endGripDrag();
        } else {
            const QPoint d = e->globalPosition().toPoint() - gripStart_;
            // For example, a start size of 800x600 and a pointer moved by (30, -10) gives 830x590.
            window()->resize(gripStartSize_.width() + d.x(), gripStartSize_.height() + d.y());
            return;
        }
    }
    // The diagonal cursor shows only while the pointer is over the grip column.
    if (overGrip(x))
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
}

void ucInfo::mouseReleaseEvent(QMouseEvent *)
{
    endGripDrag();
}

void ucInfo::endGripDrag()
{
    gripDrag_ = false;
}
