/*
 * Computes the span and the conversions between a value and a pixel offset; the span is taken in
 * 64 bits, then narrowed to 32.
 */
#include "controls/ValueRange.h"

#include "platform/forms/Numbers.h"

namespace ValueRange {

int32_t span(int32_t min, int32_t max)
{
    return static_cast<int32_t>(int64_t(max) - min);
}

int32_t valueAt(int32_t min, int32_t span, double along, double length)
{
    return forms::roundEven(min + double(span) * along / length);
}

double offsetOf(int32_t v, int32_t min, int32_t span, double length)
{
    return double(int64_t(v) - min) / span * length;
}

} // namespace ValueRange
