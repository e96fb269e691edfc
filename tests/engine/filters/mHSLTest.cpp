/*
 * Checks the HSL helpers against fixed tables. RGBToHSL turns 8-bit channels into a hue on a
 * six-step scale (red 0, yellow 1, blue 4, magenta -1), with saturation and lightness in 0..1.
 * HSLToRGB turns such a triple back into bytes, rounding halves to even and clamping anything
 * outside the domain. A round trip over stepped pure hues must give back the exact bytes, and the
 * small max, min and hue-wrap helpers are checked on their own.
 */
#include "engine/mHSL.h"

#include <array>
#include <gtest/gtest.h>

using namespace mHSL;

// Each case lists the expected hue, saturation and lightness. When two channels share the maximum,
// the hue follows the earlier channel in R, G, B order.
TEST(mHSL, RGBToHSL)
{
    struct Case {
        uint8_t R, G, B;
        float H, S, L;
    } cases[] = {
        {255, 0, 0, 0.0f, 1.0f, 0.5f},
        {255, 0, 255, -1.0f, 1.0f, 0.5f}, // red wins the tie for the maximum
        {0, 0, 255, 4.0f, 1.0f, 0.5f},
        {0, 255, 255, 3.0f, 1.0f, 0.5f},  // green wins over blue
        {255, 255, 0, 1.0f, 1.0f, 0.5f},
        {128, 128, 128, 0.0f, 0.0f, float(128 / 255.0)},
        {0, 0, 0, 0.0f, 0.0f, 0.0f},
        {255, 255, 255, 0.0f, 0.0f, 1.0f},
        {200, 100, 50, float((100 / 255.0f - 50 / 255.0f) / (200 / 255.0f - 50 / 255.0f)), 0.6f, 0.490196f},
    };
    for (const auto &c : cases) {
        float H, S, L;
        RGBToHSL(c.R, c.G, c.B, H, S, L);
        // The channels are printed as ints so that a failure names the colour rather than raw
        // bytes.
        EXPECT_FLOAT_EQ(H, c.H) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        // The 1e-6 tolerance covers the brown case: L is (200 + 50) / 2 / 255 = 0.490196, and S is
        // (150 / 255) / (1 - |2L - 1|) = 0.6.
        EXPECT_NEAR(S, c.S, 1e-6);
        EXPECT_NEAR(L, c.L, 1e-6);
    }
}

// Each case maps a hue, saturation and lightness to the expected bytes. The check compares int
// arrays so that the failure printout shows numbers.
TEST(mHSL, HSLToRGB)
{
    struct Case {
        float H, S, L;
        std::array<int, 3> rgb;
    } cases[] = {
        {0.5f, 0.25f, 0.5f, {159, 128, 96}}, // G 127.5 rounds to even 128
        {3.0f, 0.7f, 0.0f, {0, 0, 0}},
        {1.5f, 0.3f, 1.0f, {255, 255, 255}},
        {-1.0f, 1.0f, 0.5f, {255, 0, 255}},
        {5.0f, 1.0f, 0.5f, {255, 0, 255}},
        {0.0f, 1.0f, 0.5f, {255, 0, 0}},
        {2.0f, 1.0f, 0.5f, {0, 255, 0}},
        {4.0f, 1.0f, 0.5f, {0, 0, 255}},
        {2.5f, 0.0f, 0.25f, {64, 64, 64}}, // S 0: grey, 63.75 rounds to 64
        {-0.5f, 1.0f, 0.5f, {255, 0, 128}}, // 127.5 to even
        // Outside the domain: clamped, never wrapped.
        {0.0f, 0.0f, 1.5f, {255, 255, 255}},
        {0.0f, 0.0f, -0.5f, {0, 0, 0}},
        {7.0f, 1.0f, 0.5f, {255, 0, 255}},
        {-3.0f, 1.0f, 0.5f, {255, 0, 255}},
    };
    for (const auto &c : cases) {
        uint8_t R, G, B;
        HSLToRGB(c.H, c.S, c.L, R, G, B);
        EXPECT_EQ((std::array<int, 3>{R, G, B}), c.rgb) << c.H << " " << c.S << " " << c.L;
    }
}

TEST(mHSL, RoundTripOfPureHues)
{
    // v runs 0, 15, ... 255 along all six edges of the colour wheel, where one channel is 255, one
    // is 0 and one is v.
    for (int v = 0; v < 256; v += 15) {
        for (auto rgb : {std::array<uint8_t, 3>{255, uint8_t(v), 0}, {uint8_t(v), 255, 0}, {0, 255, uint8_t(v)},
                         {0, uint8_t(v), 255}, {uint8_t(v), 0, 255}, {255, 0, uint8_t(v)}}) {
            float H, S, L;
            RGBToHSL(rgb[0], rgb[1], rgb[2], H, S, L);
            uint8_t R, G, B;
            HSLToRGB(H, S, L, R, G, B);
            EXPECT_EQ((std::array<uint8_t, 3>{R, G, B}), rgb) << v;
        }
    }
}

TEST(mHSL, MaxMinAndWrapHue)
{
    EXPECT_EQ(MaxOf3(0.1f, 0.7f, 0.3f), 0.7f);
    EXPECT_EQ(MaxOf3(0.1f, 0.3f, 0.7f), 0.7f);
    EXPECT_EQ(MinOf3(0.4f, 0.7f, 0.3f), 0.3f);
    EXPECT_EQ(MinOf3(0.2f, 0.7f, 0.3f), 0.2f);
    // WrapHue leaves values up to 200 unchanged and takes 240 off larger ones, so 201 gives -39
    // and 240 gives 0.
    EXPECT_EQ(WrapHue(0), 0);
    EXPECT_EQ(WrapHue(200), 200);
    EXPECT_EQ(WrapHue(201), -39);
    EXPECT_EQ(WrapHue(202), -38);
    EXPECT_EQ(WrapHue(240), 0);
}
