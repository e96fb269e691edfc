/*
 * Rounding, clamping and text-to-number conversions. Each fixed-width rounder goes through
 * roundEvenClamp, and parseBoolean falls back to parseNumber.
 */
#include "platform/forms/Numbers.h"

#include <cmath>
#include <limits>

namespace forms {

int32_t roundEvenClamp(double v, int32_t lo, int32_t hi)
{
    // NaN gives 0, not one of the bounds.
    if (std::isnan(v))
        return 0;
    // In the default rounding mode nearbyint rounds to nearest with halves to even: 2.5 gives 2
    // and 3.5 gives 4.
    double r = std::nearbyint(v);
    // The bounds are compared in double before the cast, so 1e10 under the 32-bit limits gives
    // 2147483647.
    if (r < lo)
        return lo;
    if (r > hi)
        return hi;
    return static_cast<int32_t>(r);
}

int32_t roundEven(double v)
{
    return roundEvenClamp(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

int16_t roundEven16(double v)
{
    return static_cast<int16_t>(roundEvenClamp(v, -32768, 32767));
}

uint8_t roundByte(double v)
{
    return static_cast<uint8_t>(roundEvenClamp(v, 0, 255));
}

double leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    const int n = t.size();
    // Only ASCII digits count; any other Unicode digit ends the number.
    auto digit = [&](int k) { return k < n && t[k].isDigit() && t[k].unicode() < 128; };
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int startDigits = i;
    while (digit(i))
        ++i;
    if (i < n && t[i] == u'.') {
        ++i;
        while (digit(i))
            ++i;
    }
    // Text with no digit gives 0: "", "+", "." and "-." all stop here.
    if (i == startDigits || (i == startDigits + 1 && t[startDigits] == u'.'))
        return 0.0;
    int end = i;
    // An exponent is taken only if digits follow it, so "2e" and "2e+x" read as 2.
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        int j = i + 1;
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        if (digit(j)) {
            while (digit(j))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    // "  -3.5e2x" is trimmed, cut to "-3.5e2" and read as -350.
    double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

double parseNumber(const QString &text, bool *ok)
{
    bool good = false;
    double v = text.trimmed().toDouble(&good);
    // "nan", "inf" and "infinity" are read by the text conversion but are
    // no numbers here.
    good = good && std::isfinite(v);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

bool parseBoolean(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    if (ok)
        *ok = true;
    // The words are tried before any number, in any case.
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool good = false;
    double v = parseNumber(t, &good);
    if (ok)
        *ok = good;
    // "0" is false and "2.5" is true; text that is no number is false, with ok set false.
    return good && v != 0.0;
}

QString numberText(double v)
{
    // Whole numbers below 1e15 print without a fraction (15.0 gives "15"); anything else prints
    // with 15 significant digits.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 15);
}

} // namespace forms
