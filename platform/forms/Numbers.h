#pragma once
#include <QString>
#include <cstdint>

// Number rules shared by every program: conversions round half to even,
// single-precision values are rounded once, integer division truncates.
namespace forms {

// Round to nearest, halves to even, clamped to the 32-bit range.
int32_t roundEven(double v);
// Same, clamped to [lo, hi] in double before converting.
int32_t roundEvenClamp(double v, int32_t lo, int32_t hi);
// Round to nearest, halves to even, clamped to 16 bits.
int16_t roundEven16(double v);
// Round to nearest, halves to even, clamped to 0..255.
uint8_t roundByte(double v);
// A value kept in single precision: rounded to float once, widened back.
inline double single(double v) { return static_cast<double>(static_cast<float>(v)); }

// The leading decimal number of a text ("12abc" -> 12, "  -3.5e2x" -> -350,
// "abc" -> 0); leading blanks are skipped, as a text box's number is read.
double leadingNumber(const QString &text);

// Text to number as the settings readers convert it: the whole text must be
// a finite number (blanks around allowed); otherwise ok is false ("nan" and
// "inf" are no numbers).
double parseNumber(const QString &text, bool *ok);

// Text to Boolean: "True"/"False" in any case or a number (non-zero is true).
bool parseBoolean(const QString &text, bool *ok);

// Number to text as the runtime writes it ("15", "-2", "0.5").
QString numberText(double v);

} // namespace forms
