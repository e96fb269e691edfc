#pragma once
#include <cstdint>

// Conversions between 8-bit red, green, blue and hue, saturation, lightness.
// Hue is in sextants: 0 red, 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta;
// RGBToHSL gives -1 ... 5, HSLToRGB takes -1 ... 5. S and L are 0 ... 1.
// Intermediate values are held in single precision.
namespace mHSL {

void RGBToHSL(uint8_t R, uint8_t G, uint8_t B, float &H, float &S, float &L);
// Channels are rounded half to even; values outside 0 ... 255 (arguments
// outside the domain) are clamped.
void HSLToRGB(float H, float S, float L, uint8_t &R, uint8_t &G, uint8_t &B);
float MaxOf3(float a, float b, float c);
float MinOf3(float a, float b, float c);
// A hue on the 0 ... 240 scale wrapped so that 201 ... 240 become -39 ... 0.
int32_t WrapHue(int32_t x);

} // namespace mHSL
