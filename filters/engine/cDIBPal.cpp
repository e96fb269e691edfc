/*
 * Holds a palette as a count and a vector of RGBQUAD entries, with an optional owned LogPalette
 * that copies duplicate rather than share. GetNearestPaletteIndex picks the logical palette entry
 * nearest to a colour by squared RGB distance.
 */
#include "cDIBPal.h"

#include "cDIB.h"
#include "forms/Error.h"

uint32_t GetNearestPaletteIndex(HPALETTE pal, gdi::COLORREF color)
{
    // With no palette or no entries the all-ones value is returned instead of an index.
    if (!pal || pal->entries.empty())
        return 0xFFFFFFFFu;
    // The COLORREF is read as red in the low byte, then green, then blue.
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    uint32_t best = 0;
    int bestD = 0x7FFFFFFF;
    for (size_t i = 0; i < pal->entries.size(); ++i) {
        const PALETTEENTRY &e = pal->entries[i];
        const int dr = r - e.peRed, dg = g - e.peGreen, db = b - e.peBlue;
        const int d = dr * dr + dg * dg + db * db;
        // Strict comparison keeps the first of equally near entries, so two identical entries
        // resolve to the lower index.
        if (d < bestD) {
            bestD = d;
            best = uint32_t(i);
        }
    }
    return best;
}

cDIBPal::cDIBPal() = default;
cDIBPal::~cDIBPal() = default;

// The LogPalette is deep-copied, so each cDIBPal owns its own.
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
    // Earlier entries are discarded and every new one starts zeroed.
    resize(nEntries);
    return entries_.data();
}

void cDIBPal::resize(int n)
{
    // A negative count becomes 0 and leaves the palette empty.
    count_ = n > 0 ? n : 0;
    entries_.assign(size_t(count_), RGBQUAD{});
}

uint8_t cDIBPal::rgbR(uint8_t i) const
{
    // Indices from count_ upward raise; example: with 16 entries, index 16 raises.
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
    // Clear also drops the LogPalette, not just the entries.
    hPal_.reset();
}

void cDIBPal::ClosestColor(uint8_t, uint8_t, uint8_t, uint8_t &, uint8_t &, uint8_t &, uint8_t &) const {}
bool cDIBPal::IsGreyScale() const { return false; }
void cDIBPal::setColor(int, int, int, int) {}
void cDIBPal::SetLowSystemColors(int) {}
void cDIBPal::SetHighSystemColors(int) {}
void cDIBPal::CreateHPalette() {}
void cDIBPal::CreateBlackAndWhite() {}
void cDIBPal::CreateEGA() {}
void cDIBPal::CreateHalftone() {}
void cDIBPal::CreateWebsafe() {}
void cDIBPal::CreateGreys_016() {}
void cDIBPal::CreateGreys_256() {}
void cDIBPal::fastOptimal(cDIB &, int) {}
void cDIBPal::CreateFastOptimal_016(cDIB &) {}
void cDIBPal::CreateFastOptimal_256(cDIB &) {}
void cDIBPal::CreateOptimal(cDIB &, int, uint8_t, float, float, float) {}
void cDIBPal::AddOctreeColor(int32_t, int, int, int, int, int, int, int, int, int, int) {}
bool cDIBPal::ReduceOctree() { return false; }
int32_t cDIBPal::NewOctreeNode() { return 0; }
void cDIBPal::FreeOctreeNode(int32_t) {}
