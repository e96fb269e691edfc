/*
 * Converts between 8-bit RGB and hue-saturation-lightness using the maximum and minimum channel.
 * Channels are scaled to 0 to 1 first and rounded back to bytes at the end. Hue stays in sextant
 * units and is never wrapped into a positive range.
 */
#include "engine/mHSL.h"

#include "platform/forms/Numbers.h"

namespace mHSL {

float MaxOf3(float a, float b, float c)
{
    float m = a;
    if (b > m)
        m = b;
    if (c > m)
        m = c;
    return m;
}

float MinOf3(float a, float b, float c)
{
    float m = a;
    if (b < m)
        m = b;
    if (c < m)
        m = c;
    return m;
}

int32_t WrapHue(int32_t x)
{
    // With 230 the result is -10; 200 stays 200.
    return x <= 200 ? x : x - 240;
}

void RGBToHSL(uint8_t R, uint8_t G, uint8_t B, float &H, float &S, float &L)
{
    const float r = static_cast<float>(R / 255.0);
    const float g = static_cast<float>(G / 255.0);
    const float b = static_cast<float>(B / 255.0);
    const float mx = MaxOf3(r, g, b);
    const float mn = MinOf3(r, g, b);
    L = static_cast<float>((double(mx) + mn) / 2.0);
    // For a grey, max equals min, so saturation and hue are 0; without this return the divisions
    // below would divide by zero.
    if (mx == mn) {
        S = 0.0f;
        H = 0.0f;
        return;
    }
    // The spread is divided by max+min on the dark side and by 2-max-min on the light side, so
    // both ends can reach 1.
    if (L <= 0.5f)
        S = static_cast<float>((double(mx) - mn) / (double(mx) + mn));
    else
        S = static_cast<float>((double(mx) - mn) / (2.0 - mx - mn));
    const float d = static_cast<float>(double(mx) - mn);
    // Hue comes from whichever channel is largest: red gives -1 to 1, green 1 to 3, blue 3 to 5.
    // With R=255, G=0, B=128: r is the max and d=1, so H = (0-0.502)/1 ≈ -0.502.
    if (r == mx)
        H = static_cast<float>((double(g) - b) / d);
    else if (g == mx)
        H = static_cast<float>(2.0 + (double(b) - r) / d);
    else
        H = static_cast<float>(4.0 + (double(r) - g) / d);
}

void HSLToRGB(float H, float S, float L, uint8_t &R, uint8_t &G, uint8_t &B)
{
    float r, g, b;
    if (S == 0.0f) {
        r = g = b = L;
    } else {
        float m1;
        // m1 becomes the lowest channel and m2 the highest, with k the spread between them; for
        // L=0.5 and S=1, m1=0 and m2=1.
        if (L <= 0.5f)
            m1 = static_cast<float>((1.0 - S) * L);
        else
            m1 = static_cast<float>(L - (1.0 - L) * S);
        const float m2 = static_cast<float>(2.0 * L - m1);
        const float k = static_cast<float>(double(m2) - m1);
        // Each hue range pins one channel at m2 and one at m1 and moves the third linearly with H;
        // for example H=-0.5 gives r=m2, g=m1 and b=m1+0.5k.
        if (H < 1.0f) {
            r = m2;
            if (H < 0.0f) {
                g = m1;
                b = static_cast<float>(m1 - double(H) * k);
            } else {
                g = static_cast<float>(m1 + double(H) * k);
                b = m1;
            }
        } else if (H < 3.0f) {
            g = m2;
            if (H < 2.0f) {
                r = static_cast<float>(m1 - (double(H) - 2.0) * k);
                b = m1;
            } else {
                r = m1;
                b = static_cast<float>(m1 + (double(H) - 2.0) * k);
            }
        } else {
            b = m2;
            if (H < 4.0f) {
                r = m1;
                g = static_cast<float>(m1 - (double(H) - 4.0) * k);
            } else {
                g = m1;
                r = static_cast<float>(m1 + (double(H) - 4.0) * k);
            }
        }
    }
    // Values are scaled back to 0 to 255 and rounded to bytes.
    R = forms::roundByte(double(r) * 255.0);
    G = forms::roundByte(double(g) * 255.0);
    B = forms::roundByte(double(b) * 255.0);
}

} // namespace mHSL
