#pragma once
// The row kernels of cDIBFilter, each in its plain form and in the SSE2 and
// AVX2 forms that give the same bytes, chosen by gdi::cpuLevel(). Pixels are
// four bytes: blue, green, red, reserved; no kernel writes the reserved byte.
#include <array>
#include <cstddef>
#include <cstdint>

namespace filterrows {

constexpr uint32_t kColourMask = 0x00FFFFFFu;

inline uint8_t clampByte(int64_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Round half to even for |v| < 2^51 in the default rounding mode, without
// the cost of a library call per pixel.
inline double roundHalfEven(double v)
{
    constexpr double magic = 6755399441055744.0; // 2^52 + 2^51
    return (v + magic) - magic;
}

// Channels of a 0x00BBGGRR colour argument; the top byte is ignored.
inline int redOf(int32_t colour)
{
    return int(uint32_t(colour) & 0xFFu);
}
inline int greenOf(int32_t colour)
{
    return int((uint32_t(colour) >> 8) & 0xFFu);
}
inline int blueOf(int32_t colour)
{
    return int((uint32_t(colour) >> 16) & 0xFFu);
}

// Exact n / d for 0 <= n <= 255 * d (d from 1 to 108) by one multiplication:
// with m = 2^22 / d + 1 the error n * (m * d - 2^22) stays below 2^22.
struct Divider {
    uint32_t m;
    explicit Divider(int d) : m((1u << 22) / uint32_t(d) + 1u) {}
    uint32_t operator()(uint32_t n) const { return (n * m) >> 22; }
};

// The same division on 16-bit lanes, (n * m) >> 16 >> s, where constants
// that hold for every numerator that can occur exist.
struct Divider16 {
    bool exact = false;
    uint16_t m = 0;
    int s = 0;
    explicit Divider16(int d);
};

// The divisions of one pass, set up once.
struct RowDivider {
    int divisor;
    Divider d;
    Divider16 d16;
    explicit RowDivider(int v) : divisor(v), d(v), d16(v) {}
};

// Row kernels of the 3 x 3 interior filters. Each computes a row from the
// rows below (dn), at (md) and above (up) as they were before the pass; n is
// the row length in bytes. Bytes 4 ... n - 5 are written, the reserved byte
// of each pixel taken back from md.

// Blur (corners) and Soften: (w x centre + neighbours) \ divisor.
void smoothRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n, int w,
               const RowDivider &rd, bool corners);
// Sharpen: (w x centre - eight neighbours) \ divisor, clamped.
void sharpenRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n, int w,
                const RowDivider &rd);
// Contour: 255 - (largest of the 3 x 3 block - centre).
void contourRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n);
// Rank filters: largest or smallest of the centre and its four edge neighbours.
void rankRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n, bool maximum);
// The largest of each colour byte's 3 x 3 block less the centre, into out
// (all four bytes of each pixel).
void peakRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *out, size_t n);

// Despeckle, in place: the inner pixels of a row of W pixels, each channel
// stepped against its neighbours at byte offsets offA and offB, which lie on
// other rows.
void despeckleRowAcross(uint8_t *row, ptrdiff_t offA, ptrdiff_t offB, int W, bool more);
// The left-right pass on rows from `first` on, `stride` bytes apart, each
// pixel against the one just written to its left: sixteen rows at once
// where that many are left, else one. Returns how many rows it did.
int despeckleRowsAlong(uint8_t *first, size_t stride, int W, int rowsLeft, bool more);

// The colour selection of Shift, ReplaceHS and ReplaceL.
struct Selection {
    int rF, gF, bF;
    int32_t maxd;
    Selection(int32_t ColorFrom, int32_t Tolerance);
    // False when the pixel is not selected; else its weight in w.
    bool weight(int B, int G, int R, double &w) const;
};

// A selected pixel of a row: its column and weight.
struct Selected {
    int x;
    double w;
};

// The selected pixels of a row of n pixels into out (room for n), in order;
// returns how many.
int selectRow(const Selection &sel, const uint8_t *row, int n, Selected *out);

// Sum of (B + G + R) \ 3 over the n pixels of a row.
int64_t rowThirds(const uint8_t *s, int n);

// Contrast's channel table and the forms of it the vector paths use.
struct ContrastTable {
    std::array<int32_t, 256> T;
    // Whether every value lies within reach of 0 ... 255 for the 16-bit lanes.
    bool narrow;
    std::array<int16_t, 256> T16;
    std::array<int32_t, 256> T32;
    explicit ContrastTable(const std::array<int32_t, 256> &table);
};

// Contrast on a row of W pixels: each channel through the table, then the
// excess of a channel outside 0 ... 255 handed half to each of the others.
void contrastRow(uint8_t *d, int W, const ContrastTable &table);

// A row's noise amounts from its random numbers: u * span - level, rounded
// half to even, held to +-256.
void noiseAmounts(const float *u, int16_t *out, int64_t n, double span, double level);
// Adds amount k to each channel of pixel k * step of a row, for k < visited.
void addNoiseRow(uint8_t *row, const int16_t *noise, int64_t visited, int64_t step);

// Salt and pepper removal on the windows of rows r0 (the lower) and r1 of
// W pixels: each inner two by two pixels whose channel lies more than T from
// the average of the ring of twelve around them takes that average. cols
// holds the four-row column sums (blue, green, red, 0) and follows each
// repair.
void saltAndPepperRow(uint8_t *r0, uint8_t *r1, uint16_t *cols, int W, int T);

} // namespace filterrows
