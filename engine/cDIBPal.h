#pragma once
#include "platform/gdi/Gdi.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cDIB;

// A palette entry: blue, green, red, reserved.
struct RGBQUAD {
    uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// A platform palette made from entries: red, green, blue, flags each.
struct PALETTEENTRY {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct LogPalette {
    uint16_t palVersion = 0x300;
    std::vector<PALETTEENTRY> entries;
};
using HPALETTE = const LogPalette *;

// The entry nearest to a colour (0x00BBGGRR): smallest squared RGB distance,
// the first such entry winning. 0xFFFFFFFF (CLR_INVALID) without a palette.
uint32_t GetNearestPaletteIndex(HPALETTE pal, gdi::COLORREF color);

// A palette of the picture engine: entries, a palette handle made from them
// and the builders that fill them.
class cDIBPal {
public:
    cDIBPal();
    ~cDIBPal();
    cDIBPal(const cDIBPal &other);
    cDIBPal &operator=(const cDIBPal &other);

    RGBQUAD *InitializePalette(int16_t nEntries);
    RGBQUAD *PalettePtr() { return entries_.data(); }
    const RGBQUAD *PalettePtr() const { return entries_.data(); }
    HPALETTE hPal() const { return hPal_.get(); }
    int32_t Count() const { return count_; }
    // Error 9 for an entry at or beyond Count.
    uint8_t rgbR(uint8_t PalEntry) const;
    uint8_t rgbG(uint8_t PalEntry) const;
    uint8_t rgbB(uint8_t PalEntry) const;
    void Clear();
    void ClosestColor(uint8_t r, uint8_t g, uint8_t b, uint8_t &cR, uint8_t &cG, uint8_t &cb, uint8_t &PalEntry) const;
    bool IsGreyScale() const;

    void CreateBlackAndWhite();
    void CreateEGA();
    void CreateHalftone();
    void CreateWebsafe();
    void CreateGreys_016();
    void CreateGreys_256();
    void CreateFastOptimal_016(cDIB &DIB);
    void CreateFastOptimal_256(cDIB &DIB);
    void CreateOptimal(cDIB &DIB, int PalSize, uint8_t nLevels, float RWeight, float GWeight, float BWeight);

private:
    struct OctNode {
        bool leaf = false;
        bool listed = false;
        int64_t sumR = 0, sumG = 0, sumB = 0;
        int32_t count = 0;
        std::array<int32_t, 8> child{};
        int32_t next = 0;
    };

    void resize(int n);
    void setColor(int i, int r, int g, int b);
    void SetLowSystemColors(int start);
    void SetHighSystemColors(int start);
    void CreateHPalette();
    void fastOptimal(cDIB &DIB, int side);
    void AddOctreeColor(int32_t node, int level, int rMin, int rMax, int gMin, int gMax, int bMin, int bMax,
                        int R, int G, int B);
    bool ReduceOctree();
    int32_t NewOctreeNode();
    void FreeOctreeNode(int32_t node);

    int32_t count_ = 0;
    std::vector<RGBQUAD> entries_;
    std::unique_ptr<LogPalette> hPal_;

    // Octree state of CreateOptimal.
    std::vector<OctNode> nodes_; // index 0 unused
    int32_t nodeCount_ = 0;
    int nLevels_ = 8;
    int32_t freeHead_ = 0;
    int32_t leafCount_ = 0;
    std::array<int32_t, 9> reducible_{};
    double rWeight_ = 1, gWeight_ = 1, bWeight_ = 1;
};
