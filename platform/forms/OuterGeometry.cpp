/*
 * Applies an outer (frame-inclusive) position and size to a top-level window by subtracting the
 * frame it can measure. Requests made before the frame exists are stored. watch calls apply at
 * once and, while apply is not done, every 50 ms for up to 100 tries, resizing and moving until
 * the frame geometry matches. After that the stored request is cleared.
 */
#include "platform/forms/OuterGeometry.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace forms {

// Parented to the window, so this object and its timer are destroyed with it.
OuterGeometry::OuterGeometry(QWidget &window) : QObject(&window), window_(window) {}

bool OuterGeometry::framed() const
{
    // Before a frame exists, the frame geometry has the same size as the widget.
    return window_.frameGeometry().size() != window_.size();
}

void OuterGeometry::setLeft(int px)
{
    // A position is stored only while unframed; once framed, the move alone places it.
    if (!framed())
        left_ = px;
    window_.move(px, window_.frameGeometry().y());
    watch();
}

void OuterGeometry::setTop(int px)
{
    if (!framed())
        top_ = px;
    window_.move(window_.frameGeometry().x(), px);
    watch();
}

void OuterGeometry::setOuterWidth(int px)
{
    const int frame = window_.frameGeometry().width() - window_.width();
    // With no frame the outer width is stored for apply: 800 asked now resizes to 800, and with a
    // later 10-pixel frame apply resizes the inner width to 790.
    width_ = frame == 0 ? px : 0;
    window_.resize(std::max(1, px - frame), window_.height());
    watch();
}

void OuterGeometry::setOuterHeight(int px)
{
    const int frame = window_.frameGeometry().height() - window_.height();
    height_ = frame == 0 ? px : 0;
    window_.resize(window_.width(), std::max(1, px - frame));
    watch();
}

void OuterGeometry::clear()
{
    width_ = height_ = 0;
    left_ = top_ = std::nullopt;
}

// True once nothing more is to be done.
bool OuterGeometry::apply()
{
    const bool pending = width_ || height_ || left_ || top_;
    // A maximized, minimized or full-screen window drops the request as done.
    if (!pending || window_.windowState() != Qt::WindowNoState) {
        clear();
        return true;
    }
    const QRect frame = window_.frameGeometry();
    const int fw = frame.width() - window_.width();
    const int fh = frame.height() - window_.height();
    // A negative difference, or none on both axes, means the frame is not known yet, so the
    // request is kept.
    if (fw < 0 || fh < 0 || (fw == 0 && fh == 0))
        return false; // not framed yet, or the frame is still being laid out
    // Parts never asked keep the current frame's values.
    const QRect want(left_.value_or(frame.x()), top_.value_or(frame.y()), width_ ? width_ : frame.width(),
                     height_ ? height_ : frame.height());
    if (frame == want) {
        clear();
        return true;
    }
    // Asked again until it holds: a window manager may still answer an
    // earlier request with the size the window was mapped at.
    window_.resize(std::max(1, want.width() - fw), std::max(1, want.height() - fh));
    window_.move(want.topLeft());
    return false;
}

void OuterGeometry::watch()
{
    // One timer at a time; a hidden window waits for the next watch, and a request that applies at
    // once needs no timer.
    if (poll_ || !window_.isVisible() || apply())
        return;
    poll_ = new QTimer(this);
    poll_->setInterval(50);
    auto tries = std::make_shared<int>(0);
    connect(poll_, &QTimer::timeout, this, [this, tries] {
        // After 100 ticks, about five seconds, the request is dropped even if it never held.
        if (apply() || ++*tries >= 100) {
            clear();
            poll_->deleteLater();
            poll_ = nullptr;
        }
    });
    poll_->start();
}

} // namespace forms
