/*
 * Reduces a picture to 8-bit indexed colour, ignoring alpha. When it has at most 256 distinct
 * colours, fewColors finds them and each pixel gets its exact entry. Otherwise a histogram over
 * 5-5-5 cells feeds medianCut, which splits the colour cube into up to 256 boxes and takes each
 * box's mean colour. A table then maps each cell to its nearest entry, and Floyd-Steinberg
 * dithering spreads each pixel's error.
 */
#include "platform/codecs/ColorReduce.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace codecs {

namespace {

// Exact colours of the picture when there are at most 256; empty otherwise.
std::vector<uint32_t> fewColors(const QImage &img)
{
    // An open-addressed set of 1024 slots with linear probing, where the top 10 bits of a
    // multiplicative hash pick the slot. At most 256 slots are filled, so a probe always finds the
    // colour or a free slot.
    constexpr int kSlots = 1024;
    std::array<uint32_t, kSlots> keys;
    std::array<bool, kSlots> used{};
    std::vector<uint32_t> found;
    const int width = img.width(), height = img.height();
    for (int y = 0; y < height; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
        uint32_t last = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = row[x] & 0xFFFFFFu;
            if (c == last)
                continue;
            last = c;
            uint32_t h = (c * 2654435761u) >> 22;
            while (used[h] && keys[h] != c)
                h = (h + 1) & (kSlots - 1);
            if (!used[h]) {
                // A 257th distinct colour rules out the exact path.
                if (found.size() == 256)
                    return {};
                used[h] = true;
                keys[h] = c;
                found.push_back(c);
            }
        }
    }
    return found;
}

struct Box {
    int lo[3], hi[3]; // inclusive 5-bit bounds per channel (r, g, b)
    uint64_t count = 0;
};

// 5-5-5 cell index: (31, 0, 1) gives 31744 + 1 = 31745.
constexpr int cell(int r, int g, int b) { return (r << 10) | (g << 5) | b; }

// Recounts the pixels inside the box and pulls its bounds in to the occupied cells; an empty box
// keeps its bounds with a count of 0.
void shrink(Box &box, const std::vector<uint32_t> &hist)
{
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    uint64_t count = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const uint32_t n = hist[size_t(cell(r, g, b))];
                if (!n)
                    continue;
                count += n;
                const int v[3] = {r, g, b};
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], v[c]);
                    hi[c] = std::max(hi[c], v[c]);
                }
            }
    box.count = count;
    if (count)
        for (int c = 0; c < 3; ++c) {
            box.lo[c] = lo[c];
            box.hi[c] = hi[c];
        }
}

std::vector<QRgb> medianCut(const std::vector<uint32_t> &hist, const std::vector<uint64_t> (&sums)[3])
{
    std::vector<Box> boxes;
    Box all{{0, 0, 0}, {31, 31, 31}, 0};
    shrink(all, hist);
    boxes.push_back(all);
    // Stops at 256 boxes or when every box is a single cell.
    while (boxes.size() < 256) {
        // Split the box with the most pixels times its longest side.
        int best = -1;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box &b = boxes[i];
            const int side = std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
            const uint64_t score = b.count * uint64_t(side);
            // A box whose longest side is zero is one cell and cannot be split.
            if (side > 0 && score > bestScore) {
                bestScore = score;
                best = int(i);
            }
        }
        if (best < 0)
            break;
        Box box = boxes[size_t(best)];
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (box.hi[c] - box.lo[c] > box.hi[axis] - box.lo[axis])
                axis = c;
        // Counts per slice along the axis; cut at the median.
        std::vector<uint64_t> slice(32, 0);
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                    const int v[3] = {r, g, b};
                    slice[size_t(v[axis])] += hist[size_t(cell(r, g, b))];
                }
        // The cut is the first slice where the running count reaches half the box, and at most hi
        // - 1, so the upper half keeps the top slice. For example, counts 10, 0, 0, 30 over red 2
        // to 5 give cut 4; a shrinks to 2, and b is 5.
        uint64_t acc = 0;
        int cut = box.lo[axis];
        for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
            acc += slice[size_t(v)];
            cut = v;
            if (acc * 2 >= box.count)
                break;
        }
        Box a = box, b = box;
        a.hi[axis] = cut;
        b.lo[axis] = cut + 1;
        shrink(a, hist);
        shrink(b, hist);
        boxes[size_t(best)] = a;
        if (b.count)
            boxes.push_back(b);
    }
    std::vector<QRgb> palette;
    // Each entry is the rounded mean of the pixels in its box; the boxes are disjoint, so each
    // pixel counts once.
    for (const Box &box : boxes) {
        uint64_t n = 0, s[3] = {0, 0, 0};
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                    const size_t i = size_t(cell(r, g, b));
                    n += hist[i];
                    for (int c = 0; c < 3; ++c)
                        s[c] += sums[c][i];
                }
        if (!n)
            continue;
        palette.push_back(qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n)));
    }
    if (palette.empty())
        palette.push_back(qRgb(0, 0, 0));
    return palette;
}

} // namespace

QImage reduceTo256Colors(const QImage &source)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    QImage out(w, h, QImage::Format_Indexed8);
    // A null result when the picture or the indexed output cannot be made.
    if (img.isNull() || out.isNull())
        return {};

    const std::vector<uint32_t> exact = fewColors(img);
    if (!exact.empty()) {
        // Entries keep first-seen order with full alpha added.
        QList<QRgb> table;
        for (uint32_t c : exact)
            table.push_back(0xFF000000u | c);
        out.setColorTable(table);
        // Exact lookup through a sorted copy.
        std::vector<std::pair<uint32_t, uint8_t>> sorted;
        for (size_t i = 0; i < exact.size(); ++i)
            sorted.push_back({exact[i], uint8_t(i)});
        std::sort(sorted.begin(), sorted.end());
        for (int y = 0; y < h; ++y) {
            const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
            uchar *dst = out.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t c = row[x] & 0xFFFFFFu;
                // fewColors saw every pixel's colour, so lower_bound lands on its exact entry.
                dst[x] = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(c, uint8_t(0)))->second;
            }
        }
        return out;
    }

    // Histogram over 15-bit cells with channel sums for the box means. The
    // counts and sums of a cell share a cache line in 32-bit fields, moved
    // into the 64-bit totals before any sum could overflow.
    std::vector<uint32_t> hist(32768, 0);
    std::vector<uint64_t> sums[3] = {std::vector<uint64_t>(32768, 0), std::vector<uint64_t>(32768, 0),
                                     std::vector<uint64_t>(32768, 0)};
    struct CellSum {
        uint32_t n, r, g, b;
    };
    std::vector<CellSum> part(32768, CellSum{0, 0, 0, 0});
    // Each pixel adds at most 255 to a 32-bit sum, so about 16.8 million pixels fit before a
    // flush.
    constexpr int64_t kPartPixels = int64_t(UINT32_MAX / 255);
    auto flush = [&] {
        for (size_t i = 0; i < part.size(); ++i) {
            hist[i] += part[i].n;
            sums[0][i] += part[i].r;
            sums[1][i] += part[i].g;
            sums[2][i] += part[i].b;
            part[i] = CellSum{0, 0, 0, 0};
        }
    };
    int64_t inPart = 0;
    for (int y = 0; y < h; ++y) {
        // Flushes before a row that would pass the limit. At width 4000 this happens after 4210
        // rows, since 16,840,000 + 4000 exceeds 16,843,009.
        if (inPart + w > kPartPixels) {
            flush();
            inPart = 0;
        }
        inPart += w;
        const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t c = row[x];
            const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            CellSum &cs = part[size_t(cell(int(r >> 3), int(g >> 3), int(b >> 3)))];
            ++cs.n;
            cs.r += r;
            cs.g += g;
            cs.b += b;
        }
    }
    flush();
    const std::vector<QRgb> palette = medianCut(hist, sums);
    out.setColorTable(QList<QRgb>(palette.begin(), palette.end()));

    // Nearest palette entry for the centre of each cell.
    std::vector<uint8_t> lut(32768);
    for (int i = 0; i < 32768; ++i) {
        // The centre of a cell: cell value 31 gives 31 * 8 + 4 = 252. Nearness is by squared
        // distance, and the first entry wins ties.
        const int r = ((i >> 10) << 3) + 4, g = (((i >> 5) & 31) << 3) + 4, b = ((i & 31) << 3) + 4;
        int best = 0, bestD = 1 << 30;
        for (size_t p = 0; p < palette.size(); ++p) {
            const int dr = r - qRed(palette[p]), dg = g - qGreen(palette[p]), db = b - qBlue(palette[p]);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = int(p);
            }
        }
        lut[size_t(i)] = uint8_t(best);
    }
    int pr[256], pg[256], pb[256];
    for (size_t p = 0; p < palette.size(); ++p) {
        pr[p] = qRed(palette[p]);
        pg[p] = qGreen(palette[p]);
        pb[p] = qBlue(palette[p]);
    }

    // Floyd-Steinberg, errors in sixteenths. The row below gets its errors
    // through `below` (pixel x at x + 1); the error to the right and the two
    // not yet complete below are carried in registers.
    std::vector<int> above(size_t(w + 2) * 3, 0), below(size_t(w + 2) * 3, 0);
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    // Each buffer has slots for pixels -1 through w, so slot x + 1 is pixel x. Each row reads
    // above and fills below.
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
        uchar *dst = out.scanLine(y);
        // a starts at pixel 0's slot, and b writes one slot behind, at pixel x - 1.
        const int *a = above.data() + 3;
        int *b = below.data();
        int rightR = 0, rightG = 0, rightB = 0; // 7/16 of the last error
        int leftR = 0, leftG = 0, leftB = 0;    // pixel x - 1 below, so far
        int midR = 0, midG = 0, midB = 0;       // pixel x below, so far
        for (int x = 0; x < w; ++x, a += 3, b += 3) {
            const uint32_t c = row[x];
            // The incoming error is divided by 16 with truncation toward zero, and the result is
            // clamped to 0-255 before lookup.
            const int r = clamp(int((c >> 16) & 0xFF) + (a[0] + rightR) / 16);
            const int g = clamp(int((c >> 8) & 0xFF) + (a[1] + rightG) / 16);
            const int bl = clamp(int(c & 0xFF) + (a[2] + rightB) / 16);
            const uint8_t idx = lut[size_t(cell(r >> 3, g >> 3, bl >> 3))];
            dst[x] = idx;
            const int er = r - pr[idx], eg = g - pg[idx], eb = bl - pb[idx];
            rightR = er * 7;
            rightG = eg * 7;
            rightB = eb * 7;
            // Below-left gets 3/16, completing pixel x - 1's total, whose 1/16 and 5/16 came
            // earlier. Below gets 5/16 on top of pixel x - 1's 1/16, and below-right starts with
            // 1/16.
            b[0] = leftR + er * 3;
            b[1] = leftG + eg * 3;
            b[2] = leftB + eb * 3;
            leftR = midR + er * 5;
            leftG = midG + eg * 5;
            leftB = midB + eb * 5;
            midR = er;
            midG = eg;
            midB = eb;
        }
        // Stores the last pixel's below total. The 1/16 past the right edge is dropped, and so is
        // the 3/16 that pixel 0 wrote to the slot of pixel -1.
        b[0] = leftR;
        b[1] = leftG;
        b[2] = leftB;
        // Every slot from 0 to w of the new below is rewritten before it is read, so nothing stale
        // carries over.
        std::swap(above, below);
    }
    return out;
}

} // namespace codecs
