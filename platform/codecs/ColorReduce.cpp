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
    constexpr int kSlots = 1024;
    std::array<uint32_t, kSlots> keys;
    std::array<bool, kSlots> used{};
    std::vector<uint32_t> found;
    for (int y = 0; y < img.height(); ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
        uint32_t last = 0xFFFFFFFFu;
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t c = row[x] & 0xFFFFFFu;
            if (c == last)
                continue;
            last = c;
            uint32_t h = (c * 2654435761u) >> 22;
            while (used[h] && keys[h] != c)
                h = (h + 1) & (kSlots - 1);
            if (!used[h]) {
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

constexpr int cell(int r, int g, int b) { return (r << 10) | (g << 5) | b; }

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
    while (boxes.size() < 256) {
        // Split the box with the most pixels times its longest side.
        int best = -1;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box &b = boxes[i];
            const int side = std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
            const uint64_t score = b.count * uint64_t(side);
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
    if (img.isNull() || out.isNull())
        return {};

    const std::vector<uint32_t> exact = fewColors(img);
    if (!exact.empty()) {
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
                dst[x] = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(c, uint8_t(0)))->second;
            }
        }
        return out;
    }

    // Histogram over 15-bit cells with channel sums for the box means.
    std::vector<uint32_t> hist(32768, 0);
    std::vector<uint64_t> sums[3] = {std::vector<uint64_t>(32768, 0), std::vector<uint64_t>(32768, 0),
                                     std::vector<uint64_t>(32768, 0)};
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t c = row[x];
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            const size_t i = size_t(cell(r >> 3, g >> 3, b >> 3));
            ++hist[i];
            sums[0][i] += uint64_t(r);
            sums[1][i] += uint64_t(g);
            sums[2][i] += uint64_t(b);
        }
    }
    const std::vector<QRgb> palette = medianCut(hist, sums);
    out.setColorTable(QList<QRgb>(palette.begin(), palette.end()));

    // Nearest palette entry for the centre of each cell.
    std::vector<uint8_t> lut(32768);
    for (int i = 0; i < 32768; ++i) {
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

    // Floyd-Steinberg: errors in sixteenths, two rows of them.
    std::vector<int> errCur(size_t(w + 2) * 3, 0), errNext(size_t(w + 2) * 3, 0);
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
        uchar *dst = out.scanLine(y);
        std::fill(errNext.begin(), errNext.end(), 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = row[x];
            int *e = &errCur[size_t(x + 1) * 3];
            const int r = clamp(int((c >> 16) & 0xFF) + e[0] / 16);
            const int g = clamp(int((c >> 8) & 0xFF) + e[1] / 16);
            const int b = clamp(int(c & 0xFF) + e[2] / 16);
            const uint8_t idx = lut[size_t(cell(r >> 3, g >> 3, b >> 3))];
            dst[x] = idx;
            const int er = r - pr[idx], eg = g - pg[idx], eb = b - pb[idx];
            const int errs[3] = {er, eg, eb};
            int *right = &errCur[size_t(x + 2) * 3];
            int *dl = &errNext[size_t(x) * 3];
            int *d = &errNext[size_t(x + 1) * 3];
            int *dr = &errNext[size_t(x + 2) * 3];
            for (int k = 0; k < 3; ++k) {
                right[k] += errs[k] * 7;
                dl[k] += errs[k] * 3;
                d[k] += errs[k] * 5;
                dr[k] += errs[k];
            }
        }
        std::swap(errCur, errNext);
    }
    return out;
}

} // namespace codecs
