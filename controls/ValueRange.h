#pragma once
#include <QObject>
#include <cstdint>

// The whole-number range the slider and the progress bar share: a value
// from Min to Max, shown at the same share of a length in pixels.
namespace ValueRange {

// Max - Min as the controls keep it (32 bits).
int32_t span(int32_t min, int32_t max);
// The value `along` pixels into `length`: Min plus the same share of span,
// rounded half to even. length must not be 0.
int32_t valueAt(int32_t min, int32_t span, double along, double length);
// How many pixels into `length` the value v stands. span must not be 0.
double offsetOf(int32_t v, int32_t min, int32_t span, double length);

// A new value's events: ValueChanged, then ArrivedLast or ArrivedFirst at
// either end.
template <class Control>
void announce(Control *control, int32_t value, int32_t min, int32_t max)
{
    emit control->ValueChanged();
    if (value == max)
        emit control->ArrivedLast();
    if (value == min)
        emit control->ArrivedFirst();
}

} // namespace ValueRange
