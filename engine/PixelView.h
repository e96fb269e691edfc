#pragma once
#include <cstddef>
#include <cstdint>

// A two-dimensional view over a picture's 32-bit pixel memory, laid over it
// without copying: element (x, y) is the pixel of column x in stored row y.
// No bounds are checked; a view is valid only while the picture is neither
// recreated nor destroyed.
struct BGRX {
    uint8_t B, G, R, X;
};
static_assert(sizeof(BGRX) == 4);

struct PixelView {
    uint32_t *bits = nullptr;
    int Width = 0;
    int Height = 0;

    explicit operator bool() const { return bits != nullptr; }
    uint32_t &operator()(int x, int y) const { return bits[size_t(y) * size_t(Width) + size_t(x)]; }
    BGRX &px(int x, int y) const { return reinterpret_cast<BGRX *>(bits)[size_t(y) * size_t(Width) + size_t(x)]; }
    uint32_t *row(int y) const { return bits + size_t(y) * size_t(Width); }
    void detach() { bits = nullptr; Width = Height = 0; }
};

// Fills a view over any picture class with DIBitsPtr, Width and Height.
template <class Picture>
PixelView BuildBitsArray(Picture &pic)
{
    PixelView v;
    if (!pic.hDIB())
        return v;
    v.bits = reinterpret_cast<uint32_t *>(pic.DIBitsPtr());
    v.Width = pic.Width();
    v.Height = pic.Height();
    return v;
}

// In-place mirrors over a view: left to right, and top to bottom in stored rows.
inline void MirrorColumns(const PixelView &v)
{
    for (int y = 0; y < v.Height; ++y) {
        uint32_t *a = v.row(y), *b = a + v.Width - 1;
        while (a < b) {
            const uint32_t t = *a;
            *a++ = *b;
            *b-- = t;
        }
    }
}

inline void MirrorRows(const PixelView &v)
{
    for (int y = 0, z = v.Height - 1; y < z; ++y, --z) {
        uint32_t *a = v.row(y), *b = v.row(z);
        for (int x = 0; x < v.Width; ++x) {
            const uint32_t t = a[x];
            a[x] = b[x];
            b[x] = t;
        }
    }
}
