#pragma once
#include <QColor>
#include <cstdint>

// Colours passed between parts are 0x00BBGGRR. A value with the high bit set
// names a system colour by the index in its low bits.
namespace forms {

enum SystemColor : uint32_t {
    vbScrollBars = 0x80000000, vbDesktop = 0x80000001, vbActiveTitleBar = 0x80000002,
    vbInactiveTitleBar = 0x80000003, vbMenuBar = 0x80000004, vbWindowBackground = 0x80000005,
    vbWindowFrame = 0x80000006, vbMenuText = 0x80000007, vbWindowText = 0x80000008,
    vbTitleBarText = 0x80000009, vbActiveBorder = 0x8000000A, vbInactiveBorder = 0x8000000B,
    vbApplicationWorkspace = 0x8000000C, vbHighlight = 0x8000000D, vbHighlightText = 0x8000000E,
    vbButtonFace = 0x8000000F, vbButtonShadow = 0x80000010, vbGrayText = 0x80000011,
    vbButtonText = 0x80000012, vbInactiveCaptionText = 0x80000013, vb3DHighlight = 0x80000014,
    vb3DDKShadow = 0x80000015, vb3DLight = 0x80000016, vbInfoText = 0x80000017,
    vbInfoBackground = 0x80000018,
};

bool isSystemColor(uint32_t color);
// A colour value to a real 0x00BBGGRR colour (system colours through the palette).
uint32_t translateColor(uint32_t color);
QColor toQColor(uint32_t color);
uint32_t fromQColor(const QColor &c);
inline uint32_t RGB(int r, int g, int b)
{
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}

} // namespace forms
