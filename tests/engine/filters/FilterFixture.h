#pragma once
// Small pictures and event recording for the filter tests.
#include "engine/PixelView.h"
#include "engine/cDIB.h"
#include "engine/cDIBFilter.h"

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace filtertest {

// A picture whose pixels are given in stored coordinates (row 0 at the
// bottom). Every pixel gets a distinct reserved byte.
struct Pic {
    cDIB dib;
    Pic(int w, int h, std::function<std::array<uint8_t, 3>(int x, int y)> bgr = {})
    {
        dib.Create(w, h, 0);
        PixelView v = BuildBitsArray(dib);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BGRX &p = v.px(x, y);
                if (bgr) {
                    const auto c = bgr(x, y);
                    p.B = c[0];
                    p.G = c[1];
                    p.R = c[2];
                }
                p.X = uint8_t(0x80 + 7 * x + 13 * y);
            }
    }
    BGRX &at(int x, int y) { return BuildBitsArray(dib).px(x, y); }
    std::array<uint8_t, 3> bgr(int x, int y)
    {
        const BGRX p = at(x, y);
        return {p.B, p.G, p.R};
    }
    void set(int x, int y, uint8_t b, uint8_t g, uint8_t r)
    {
        BGRX &p = at(x, y);
        p.B = b;
        p.G = g;
        p.R = r;
    }
    std::vector<uint32_t> pixels()
    {
        PixelView v = BuildBitsArray(dib);
        return std::vector<uint32_t>(v.bits, v.bits + size_t(v.Width) * v.Height);
    }
};

inline std::array<uint8_t, 3> grey(uint8_t v)
{
    return {v, v, v};
}

// Records the events of one filter object in order; ProgressEnd is -1000.
struct Events {
    std::vector<int> seen;
    Events(cDIBFilter &f)
    {
        QObject::connect(&f, &cDIBFilter::Progress, [this](int v) { seen.push_back(v); });
        QObject::connect(&f, &cDIBFilter::ProgressEnd, [this] { seen.push_back(kEnd); });
    }
    static constexpr int kEnd = -1000;
    std::vector<int> progress() const
    {
        std::vector<int> p;
        for (int v : seen)
            if (v != kEnd)
                p.push_back(v);
        return p;
    }
    int ends() const
    {
        int n = 0;
        for (int v : seen)
            n += v == kEnd;
        return n;
    }
};

// 1 ... n, or from first to last by step.
inline std::vector<int> rows(int first, int last, int step = 1)
{
    std::vector<int> r;
    for (int y = first; y <= last; y += step)
        r.push_back(y);
    return r;
}

// Multi-pass progress: rows counted at 1 / passes each, rounded half to even.
std::vector<int> sweep(int passes, int rowCount);

} // namespace filtertest
