#pragma once
#include "engine/cDIB.h"
#include "engine/cDIB32.h"

#include <QImage>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// Small pictures for the engine tests. Colours as (r, g, b) top-down.
namespace fx {

inline uint32_t bgrx(int r, int g, int b)
{
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16);
}

// A cDIB whose pixel (x, y), y counted from the top, is f(x, y) as BGRX.
inline void fill(cDIB &dib, int w, int h, const std::function<uint32_t(int, int)> &f)
{
    dib.Create(w, h, 0);
    auto *p = reinterpret_cast<uint32_t *>(dib.DIBitsPtr());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(h - 1 - y) * w + x] = f(x, y);
}

inline void fill(cDIB32 &dib, int w, int h, const std::function<uint32_t(int, int)> &f)
{
    dib.Create(w, h, 0);
    auto *p = reinterpret_cast<uint32_t *>(dib.DIBitsPtr());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * w + x] = f(x, y);
}

// Pixel (x, y), y from the top.
inline uint32_t at(const cDIB &dib, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, dib.DIBitsPtr() + (size_t(dib.Height() - 1 - y) * dib.Width() + x) * 4, 4);
    return v;
}

inline uint32_t at(const cDIB32 &dib, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, dib.DIBitsPtr() + (size_t(y) * dib.Width() + x) * 4, 4);
    return v;
}

// All pixels top-down.
template <class D>
std::vector<uint32_t> pixels(const D &dib)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            out.push_back(at(dib, x, y));
    return out;
}

// A distinct value per position.
inline uint32_t numbered(int x, int y)
{
    return uint32_t(x + 1) | (uint32_t(y + 1) << 8) | 0x00400000u;
}

} // namespace fx
