/*
 * Keeps a palette as a table of RGBQUAD entries plus a handle built from them, fills it from fixed
 * schemes or from an image, and matches colours against it. Each Create method sizes and fills the
 * entries through resize and setColor, then calls CreateHPalette, which rebuilds hPal_ from
 * exactly count_ entries; ClosestColor searches that handle, so entries changed after the last
 * CreateHPalette are not seen by it. CreateOptimal grows a colour octree in nodes_, an
 * index-linked pool where slot 0 means no node and slot 1 is the root, and merges the deepest
 * reducible node whenever there are more leaves than PalSize.
 */
#include "engine/cDIBPal.h"

#include "engine/cDIB.h"
#include "platform/forms/Error.h"
#include "platform/forms/Numbers.h"

#include <algorithm>
#include <cstring>

// Picks the entry with the smallest squared distance over the three channels; on a tie the lower
// index wins, since only a strictly smaller distance replaces best. A null or empty palette gives
// 0xFFFFFFFF.
uint32_t GetNearestPaletteIndex(HPALETTE pal, gdi::COLORREF color)
{
    if (!pal || pal->entries.empty())
        return 0xFFFFFFFFu;
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    uint32_t best = 0;
    int bestD = 0x7FFFFFFF;
    for (size_t i = 0; i < pal->entries.size(); ++i) {
        const PALETTEENTRY &e = pal->entries[i];
        const int dr = r - e.peRed, dg = g - e.peGreen, db = b - e.peBlue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = uint32_t(i);
        }
    }
    return best;
}

cDIBPal::cDIBPal() = default;
cDIBPal::~cDIBPal() = default;

// The handle is copied deeply, so each palette owns its own LogPalette; a missing handle stays
// missing.
cDIBPal::cDIBPal(const cDIBPal &o)
    : count_(o.count_), entries_(o.entries_), hPal_(o.hPal_ ? std::make_unique<LogPalette>(*o.hPal_) : nullptr)
{
}

cDIBPal &cDIBPal::operator=(const cDIBPal &o)
{
    if (this != &o) {
        count_ = o.count_;
        entries_ = o.entries_;
        hPal_ = o.hPal_ ? std::make_unique<LogPalette>(*o.hPal_) : nullptr;
    }
    return *this;
}

RGBQUAD *cDIBPal::InitializePalette(int16_t nEntries)
{
    resize(nEntries);
    return entries_.data();
}

// A negative or zero size gives an empty table; every entry starts as zeros, so slots a scheme
// leaves unset are black.
void cDIBPal::resize(int n)
{
    count_ = n > 0 ? n : 0;
    entries_.assign(size_t(count_), RGBQUAD{});
}

uint8_t cDIBPal::rgbR(uint8_t i) const
{
    // An index at or past count_ raises an error instead of reading the table; rgbG and rgbB check
    // the same way.
    if (i >= count_)
        forms::raiseBadIndex(QStringLiteral("cDIBPal"));
    return entries_[i].rgbRed;
}

uint8_t cDIBPal::rgbG(uint8_t i) const
{
    if (i >= count_)
        forms::raiseBadIndex(QStringLiteral("cDIBPal"));
    return entries_[i].rgbGreen;
}

uint8_t cDIBPal::rgbB(uint8_t i) const
{
    if (i >= count_)
        forms::raiseBadIndex(QStringLiteral("cDIBPal"));
    return entries_[i].rgbBlue;
}

void cDIBPal::Clear()
{
    count_ = 0;
    entries_.clear();
    hPal_.reset();
}

void cDIBPal::ClosestColor(uint8_t r, uint8_t g, uint8_t b, uint8_t &cR, uint8_t &cG, uint8_t &cb,
                           uint8_t &PalEntry) const
{
    // The handle holds each entry with red and blue exchanged; so is the colour asked for.
    const uint32_t i = GetNearestPaletteIndex(hPal(), gdi::COLORREF(b) | (gdi::COLORREF(g) << 8) | (gdi::COLORREF(r) << 16));
    // Any index not below count_ lands here, including 0xFFFFFFFF from a missing or empty handle.
    if (i >= uint32_t(count_)) {
        // No handle for the present entries: nothing to match against.
        PalEntry = 0;
        cR = cG = cb = 0;
        return;
    }
    PalEntry = uint8_t(i);
    cR = entries_[i].rgbRed;
    cG = entries_[i].rgbGreen;
    cb = entries_[i].rgbBlue;
}

bool cDIBPal::IsGreyScale() const
{
    if (count_ < 1)
        return false;
    for (int i = 0; i < count_; ++i) {
        const RGBQUAD &e = entries_[size_t(i)];
        if (e.rgbRed != e.rgbGreen || e.rgbGreen != e.rgbBlue)
            return false;
    }
    return true;
}

void cDIBPal::setColor(int i, int r, int g, int b)
{
    // No bounds check here: callers must keep i below count_.
    RGBQUAD &e = entries_[size_t(i)];
    e.rgbRed = uint8_t(r);
    e.rgbGreen = uint8_t(g);
    e.rgbBlue = uint8_t(b);
    e.rgbReserved = 0;
}

void cDIBPal::SetLowSystemColors(int s)
{
    setColor(s + 0, 0, 0, 0);
    setColor(s + 1, 128, 0, 0);
    setColor(s + 2, 0, 128, 0);
    setColor(s + 3, 128, 128, 0);
    setColor(s + 4, 0, 0, 128);
    setColor(s + 5, 128, 0, 128);
    setColor(s + 6, 0, 128, 128);
    setColor(s + 7, 192, 192, 192);
}

void cDIBPal::SetHighSystemColors(int s)
{
    setColor(s + 0, 128, 128, 128);
    setColor(s + 1, 255, 0, 0);
    setColor(s + 2, 0, 255, 0);
    setColor(s + 3, 255, 255, 0);
    setColor(s + 4, 0, 0, 255);
    setColor(s + 5, 255, 0, 255);
    setColor(s + 6, 0, 255, 255);
    setColor(s + 7, 255, 255, 255);
}

// The handle is made from exactly the entries there are, whatever their
// count, so no entry beyond Count is ever read.
void cDIBPal::CreateHPalette()
{
    hPal_.reset();
    if (count_ <= 0)
        return;
    auto pal = std::make_unique<LogPalette>();
    pal->palVersion = 0x300;
    pal->entries.resize(size_t(count_));
    for (int i = 0; i < count_; ++i) {
        const RGBQUAD &e = entries_[size_t(i)];
        // Byte for byte: the entry's blue lands in the handle's red.
        pal->entries[size_t(i)] = PALETTEENTRY{e.rgbBlue, e.rgbGreen, e.rgbRed, e.rgbReserved};
    }
    hPal_ = std::move(pal);
}

void cDIBPal::CreateBlackAndWhite()
{
    resize(2);
    setColor(1, 255, 255, 255);
    CreateHPalette();
}

void cDIBPal::CreateEGA()
{
    resize(16);
    SetLowSystemColors(0);
    SetHighSystemColors(8);
    CreateHPalette();
}

void cDIBPal::CreateHalftone()
{
    resize(256);
    int i = 0;
    // Steps of 64 up to 256, capped at 255, give five levels per channel (0, 64, 128, 192, 255),
    // so 125 entries with red varying fastest; entries 125 to 255 stay black.
    for (int b = 0; b <= 256; b += 64)
        for (int g = 0; g <= 256; g += 64)
            for (int r = 0; r <= 256; r += 64)
                setColor(i++, std::min(r, 255), std::min(g, 255), std::min(b, 255));
    CreateHPalette();
}

void cDIBPal::CreateWebsafe()
{
    resize(256);
    SetLowSystemColors(0);
    SetHighSystemColors(248);
    int i = 8;
    // The 6 x 6 x 6 grid of multiples of 51, less the eight colours the system entries already
    // hold (black, white, the three with two channels at 255 and the three with one), leaves 208
    // colours at indices 8 to 215.
    for (int b = 0; b <= 255; b += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int r = 0; r <= 255; r += 51) {
                const int s = r + g + b;
                const int zeros = (r == 0) + (g == 0) + (b == 0);
                if (s == 0 || s == 765 || (s == 510 && zeros == 1) || (s == 255 && zeros == 2))
                    continue;
                setColor(i++, r, g, b);
            }
    // Greys 8 to 248 in steps of 8 fill indices 217 to 247; index 216 keeps the black from resize.
    for (int k = 1; k <= 31; ++k)
        setColor(216 + k, 8 * k, 8 * k, 8 * k);
    CreateHPalette();
}

void cDIBPal::CreateGreys_016()
{
    resize(16);
    // 17 x 15 = 255, so the sixteen greys run evenly from 0 to 255.
    for (int i = 0; i < 16; ++i)
        setColor(i, 17 * i, 17 * i, 17 * i);
    CreateHPalette();
}

void cDIBPal::CreateGreys_256()
{
    resize(256);
    for (int i = 0; i < 256; ++i)
        setColor(i, i, i, i);
    CreateHPalette();
}

void cDIBPal::fastOptimal(cDIB &DIB, int side)
{
    cDIB small;
    resize(side * side);
    if (small.Create(side, side, 0)) {
        small.LoadDIBBlt(DIB);
        // The small image's pixels are taken byte for byte, each four-byte pixel becoming one
        // entry: side 4 gives 16 entries, side 16 gives 256. If Create fails the entries stay
        // black.
        std::memcpy(static_cast<void *>(entries_.data()), small.DIBitsPtr(), size_t(side) * side * 4);
    }
    CreateHPalette();
}

void cDIBPal::CreateFastOptimal_016(cDIB &DIB)
{
    fastOptimal(DIB, 4);
}

void cDIBPal::CreateFastOptimal_256(cDIB &DIB)
{
    fastOptimal(DIB, 16);
}

void cDIBPal::CreateOptimal(cDIB &DIB, int PalSize, uint8_t nLevels, float RWeight, float GWeight, float BWeight)
{
    // The pool starts with 51 slots; slot 0 is the null link and the root is slot 1, hence
    // nodeCount_ = 1.
    nLevels_ = std::clamp(int(nLevels), 1, 8);
    rWeight_ = RWeight;
    gWeight_ = GWeight;
    bWeight_ = BWeight;
    nodes_.assign(51, OctNode{});
    reducible_.fill(0);
    nodeCount_ = 1;
    freeHead_ = 0;
    leafCount_ = 0;

    const PixelView v = BuildBitsArray(DIB);
    for (int y = 0; y < v.Height; ++y) {
        const BGRX *row = reinterpret_cast<const BGRX *>(v.row(y));
        for (int x = 0; x < v.Width; ++x) {
            AddOctreeColor(1, 1, 0, 255, 0, 255, 0, 255, row[x].R, row[x].G, row[x].B);
            // Reducing after each pixel keeps the leaf count at or below PalSize, unless no
            // reducible node is left.
            while (leafCount_ > PalSize)
                if (!ReduceOctree())
                    break;
        }
    }

    // Order the table by count, largest first.
    const size_t n = nodes_.size() - 1;
    // An exchange sort over slots 1 to n, free and unused slots included; it moves whole nodes, so
    // child links mean nothing afterwards and only leaf, count and sums are read below.
    for (size_t i = 1; i < n; ++i)
        for (size_t j = i; j <= n; ++j)
            if (nodes_[i].count < nodes_[j].count)
                std::swap(nodes_[i], nodes_[j]);

    // The entries: one per leaf, never more than PalSize of them.
    resize(std::max(PalSize, 0));
    int k = 0;
    for (size_t i = 1; i <= n && k < count_; ++i) {
        const OctNode &nd = nodes_[i];
        if (!nd.leaf)
            continue;
        // A leaf with no pixels still takes a slot, which stays black.
        if (nd.count > 0)
            setColor(k, forms::roundEven(double(nd.sumR) / nd.count), forms::roundEven(double(nd.sumG) / nd.count),
                     forms::roundEven(double(nd.sumB) / nd.count));
        ++k;
    }
    CreateHPalette();
}

void cDIBPal::AddOctreeColor(int32_t node, int level, int rMin, int rMax, int gMin, int gMax, int bMin, int bMax,
                             int R, int G, int B)
{
    // Keeps the half of the range the weighted value falls in; e.g. R = 200, weight 1, range 0 to
    // 255: mid = 128, 200 > 128, so bit 1 and the range becomes 128 to 255.
    auto split = [](int v, double w, int &lo, int &hi) {
        const int mid = forms::roundEven(lo / 2.0 + hi / 2.0);
        if (forms::single(v * w) > mid) {
            lo = mid;
            return 1;
        }
        hi = mid;
        return 0;
    };
    const int rb = split(R, rWeight_, rMin, rMax);
    const int gb = split(G, gWeight_, gMin, gMax);
    const int bb = split(B, bWeight_, bMin, bMax);
    // Red is bit 0, green bit 1 and blue bit 2 of the child index, one of eight.
    const int k = rb + 2 * gb + 4 * bb;
    int32_t child = nodes_[size_t(node)].child[size_t(k)];
    if (!child) {
        child = NewOctreeNode();
        nodes_[size_t(node)].child[size_t(k)] = child;
        // A parent's count tallies the children made under it, while a leaf's count tallies its
        // pixels.
        nodes_[size_t(node)].count += 1;
        OctNode &c = nodes_[size_t(child)];
        c.leaf = level == nLevels_;
        c.sumR = c.sumG = c.sumB = 0;
        c.count = 0;
        c.next = 0;
    }
    OctNode &c = nodes_[size_t(child)];
    if (!c.leaf) {
        // The listed flag keeps an interior node from entering its level's reducible list twice.
        if (!c.listed) {
            c.next = reducible_[size_t(level)];
            reducible_[size_t(level)] = child;
            c.listed = true;
        }
        AddOctreeColor(child, level + 1, rMin, rMax, gMin, gMax, bMin, bMax, R, G, B);
    } else {
        // A leaf enters leafCount_ once, on its first pixel.
        if (c.count == 0)
            ++leafCount_;
        c.count += 1;
        c.sumR += R;
        c.sumG += G;
        c.sumB += B;
    }
}

bool cDIBPal::ReduceOctree()
{
    // Searching from the deepest level merges the finest splits first; false when every list is
    // empty, which ends the caller's loop.
    int level = nLevels_;
    while (level >= 1 && reducible_[size_t(level)] == 0)
        --level;
    if (level < 1)
        return false;
    const int32_t node = reducible_[size_t(level)];
    reducible_[size_t(level)] = nodes_[size_t(node)].next;
    int64_t r = 0, g = 0, b = 0;
    int32_t count = 0;
    // The children's sums and counts move into the node, which then stands as one leaf in their
    // place: leafCount_ drops by each child and rises by one.
    for (int k = 0; k < 8; ++k) {
        const int32_t c = nodes_[size_t(node)].child[size_t(k)];
        if (!c)
            continue;
        r += nodes_[size_t(c)].sumR;
        g += nodes_[size_t(c)].sumG;
        b += nodes_[size_t(c)].sumB;
        count += nodes_[size_t(c)].count;
        FreeOctreeNode(c);
        --leafCount_;
        nodes_[size_t(node)].child[size_t(k)] = 0;
    }
    OctNode &nd = nodes_[size_t(node)];
    nd.sumR = r;
    nd.sumG = g;
    nd.sumB = b;
    nd.count = count;
    nd.leaf = true;
    ++leafCount_;
    return true;
}

int32_t cDIBPal::NewOctreeNode()
{
    ++nodeCount_;
    // Freed slots are reused first with their child links cleared; AddOctreeColor sets the other
    // fields.
    if (freeHead_) {
        const int32_t n = freeHead_;
        freeHead_ = nodes_[size_t(n)].next;
        nodes_[size_t(n)].child.fill(0);
        return n;
    }
    // With the free list empty the live slots are exactly 1 to nodeCount_ - 1, so nodeCount_ is
    // the next fresh index. Growth is about a tenth: n = 51 gives roundEven(56.1) + 1 = 57 slots.
    const int32_t n = nodeCount_;
    if (size_t(n) >= nodes_.size())
        nodes_.resize(size_t(std::max(forms::roundEven(n * 1.1), n)) + 1, OctNode{});
    return n;
}

void cDIBPal::FreeOctreeNode(int32_t node)
{
    // The slot joins the free list through its next link; leaf and listed are cleared so a reused
    // slot starts as an unlisted interior node.
    OctNode &nd = nodes_[size_t(node)];
    nd.next = freeHead_;
    freeHead_ = node;
    nd.leaf = false;
    nd.listed = false;
    --nodeCount_;
}
