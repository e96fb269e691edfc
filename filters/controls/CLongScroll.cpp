/*
 * Maps a 32-bit Value, with bounds Min and Max in either order, onto a scroll bar's 16-bit
 * positions and back. setValue and the bound setters clamp Value, convert it with mapValue and
 * push the position through writeClientPosition. That method's writing_ flag keeps the bar's
 * resulting valueChanged from re-entering clientChanged. User moves on the bar arrive in
 * clientChanged, which tells a step from a thumb drag by the size of the move. cPos_, cMin_,
 * cMax_, cSmall_ and cLarge_ are snapshots of the bar that refreshClient takes before each
 * conversion.
 */
#include "filters/controls/CLongScroll.h"

#include "platform/forms/Error.h"
#include "platform/forms/Numbers.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

CLongScroll::CLongScroll(QObject *parent) : QObject(parent) {}

void CLongScroll::setClient(QObject *obj)
{
    if (!obj) {
        if (client_)
            client_->disconnect(this);
        client_ = nullptr;
        return;
    }
    auto *bar = qobject_cast<QScrollBar *>(obj);
    if (!bar)
        throw forms::Error(forms::vbObjectError + kErrNotAScrollBar, QStringLiteral("CLongScroll"),
                           QStringLiteral("Client object must be a scrollbar."));
    if (client_)
        client_->disconnect(this);
    client_ = bar;
    // Arrow, page and thumb actions all arrive as value changes.
    connect(bar, &QScrollBar::valueChanged, this, [this] { clientChanged(); });
    // The bar always gets this fixed range and these steps; Min, Max and the change sizes live
    // only in this object.
    bar->setRange(0, 32767);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    writeClientPosition(0);
}

void CLongScroll::refreshClient()
{
    if (!client_)
        return;
    cPos_ = int16_t(client_->value());
    cMin_ = int16_t(client_->minimum());
    cMax_ = int16_t(client_->maximum());
    cSmall_ = int16_t(client_->singleStep());
    cLarge_ = int16_t(client_->pageStep());
}

int16_t CLongScroll::mapValue() const
{
    const int64_t lo = std::min(min_, max_);
    const double range = std::abs(double(max_) - double(min_));
    const double span = std::abs(double(cMax_) - double(cMin_));
    // The map is proportional and flips when Max lies below Min: range 0 ... 1000 with Value 250
    // gives 8191.75, stored as 8192, while range 1000 ... 0 gives 24575. A zero range maps to the
    // bar's minimum.
    const double ratio = range == 0 ? 0 : std::abs(double(value_) - double(lo)) / range;
    const double pos = min_ <= max_ ? cMin_ + span * ratio : cMax_ - span * ratio;
    return int16_t(forms::roundEvenClamp(pos, -32768, 32767));
}

void CLongScroll::writeClientPosition(int16_t pos)
{
    // The thumb reaches an end only when Value is exactly there.
    if (pos == cMin_ && value_ > min_)
        pos = int16_t(cMin_ + 1);
    else if (pos == cMax_ && value_ < max_)
        pos = int16_t(cMax_ - 1);
    cPos_ = pos;
    if (!client_)
        return;
    // writing_ marks this change as ours, so clientChanged ignores the valueChanged it causes.
    writing_ = true;
    client_->setValue(pos);
    writing_ = false;
}

void CLongScroll::setValue(int32_t NewVal)
{
    refreshClient();
    value_ = std::clamp(NewVal, std::min(min_, max_), std::max(min_, max_));
    writeClientPosition(mapValue());
    emit Change();
}

void CLongScroll::clientChanged()
{
    if (writing_ || !client_)
        return;
    // The move is measured against the last position written or read, before refreshClient
    // overwrites cPos_.
    int32_t delta = client_->value() - cPos_;
    refreshClient();
    if (min_ > max_)
        delta = -delta;
    const int32_t lo = std::min(min_, max_), hi = std::max(min_, max_);
    const int32_t mag = std::abs(delta);
    // A move of exactly one page or one arrow step counts as that step. Any other size, zero
    // included, counts as a thumb drag, and the bar position is mapped back proportionally.
    if (mag != cLarge_ && mag != cSmall_) {
        const double range = std::abs(double(max_) - double(min_));
        const double span = std::abs(double(cMax_) - double(cMin_));
        const double ratio = span == 0 ? 0 : std::abs(double(cPos_) - double(cMin_)) / span;
        const double v = min_ <= max_ ? lo + range * ratio : hi - range * ratio;
        value_ = forms::roundEvenClamp(v, lo, hi);
        writeClientPosition(cPos_);
    } else {
        // int64 keeps Value plus a large step from overflowing before the clamp.
        const int64_t step = (delta > 0 ? 1 : -1) * int64_t(mag == cLarge_ ? largeChange_ : smallChange_);
        value_ = int32_t(std::clamp<int64_t>(int64_t(value_) + step, lo, hi));
        writeClientPosition(mapValue());
    }
    emit Change();
}

void CLongScroll::setMax(int32_t m)
{
    // Value is moved, and Change emitted, only when it falls outside the new bounds; when Min
    // equals Max it is pinned to that value.
    max_ = m;
    if (min_ < m) {
        if (value_ > m)
            setValue(m);
    } else if (min_ == m) {
        if (value_ != m)
            setValue(m);
    } else if (value_ > min_) {
        setValue(min_);
    }
}

void CLongScroll::setMin(int32_t m)
{
    min_ = m;
    if (m < max_) {
        if (value_ < m)
            setValue(m);
    } else if (m == max_) {
        if (value_ != m)
            setValue(m);
    } else if (value_ < max_) {
        setValue(m);
    }
}
