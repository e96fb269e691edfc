/*
 * Tests CDIBb, a picture of 3-byte pixels whose rows are padded to a stride and stored bottom row
 * first. The helpers reach the pixels through MapArray, which fills a byte view and returns the
 * stride, and UnMapArray, which hands the view back before the picture is used again. make fills
 * every padding byte with kPad so that paddingIntact can show whether an effect wrote past a row's
 * pixels. Whole-buffer copies from bytes compare pictures before and after an effect. Other tests
 * paint to and from GDI device contexts, covering zoom, cloning, text placement, the tables of
 * colour effects, turns and blends.
 */
#include "engine/CDIBb.h"

#include "platform/gdi/StdPicture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <climits>
#include <functional>
#include <vector>

namespace {

using BGR = std::array<uint8_t, 3>;
// Marker for the padding bytes at the end of each stored row; make writes it and paddingIntact
// checks for it.
constexpr uint8_t kPad = 0xAB;

// Pixel (x, stored row y) through the byte view.
BGR get(CDIBb &d, int x, int y)
{
    // Pixels are 3 bytes each in blue, green, red order: CloneScales reads qRgb(10, 20, 30) back
    // as {30, 20, 10}.
    ByteArrayView a;
    const int s = d.MapArray(a);
    const uint8_t *p = a.data + y * s + x * 3;
    BGR v{p[0], p[1], p[2]};
    d.UnMapArray(a);
    return v;
}

// A picture whose pixel (x, stored row y) is f(x, y), padding bytes kPad.
void make(CDIBb &d, int w, int h, const std::function<BGR(int, int)> &f)
{
    // Create gives a zeroed buffer of the new size; for width 5, each 15-byte row is padded to a
    // 16-byte stride, so byte 15 of every row gets kPad.
    d.Create(w, h);
    ByteArrayView a;
    const int s = d.MapArray(a);
    for (int y = 0; y < h; ++y) {
        for (int b = w * 3; b < s; ++b)
            a[size_t(y * s + b)] = kPad;
        for (int x = 0; x < w; ++x) {
            const BGR v = f(x, y);
            std::copy(v.begin(), v.end(), a.data + y * s + x * 3);
        }
    }
    d.UnMapArray(a);
}

std::vector<uint8_t> bytes(CDIBb &d)
{
    ByteArrayView a;
    d.MapArray(a);
    // Copies the whole buffer, padding included, so equality also covers padding bytes.
    std::vector<uint8_t> v(a.data, a.data + a.size);
    d.UnMapArray(a);
    return v;
}

bool paddingIntact(CDIBb &d)
{
    ByteArrayView a;
    const int s = d.MapArray(a);
    bool ok = true;
    // Only bytes from Width() * 3 up to the stride are checked; when a row fills its stride
    // exactly the inner loop is empty and the result stays true.
    for (int y = 0; y < d.Height(); ++y)
        for (int b = d.Width() * 3; b < s; ++b)
            ok = ok && a[size_t(y * s + b)] == kPad;
    d.UnMapArray(a);
    return ok;
}

BGR varied(int x, int y)
{
    // The uint8_t casts wrap the arithmetic and give each channel its own value, for example
    // varied(1, 1) = {48, 158, 22}.
    return {uint8_t(x * 37 + y * 11), uint8_t(200 - x * 13 - y * 29), uint8_t(x * y * 17 + 5)};
}

// Pixels drawn onto a 32-bit surface that differ from its fill.
int paintedCount(gdi::HDC dc, int *w, int *h)
{
    // The surface is filled with 0x0000FF before painting, so any other colour was painted. w and
    // h come back as the largest painted column and row plus one, which equals the painted size
    // only when painting starts at (0, 0); with nothing painted both are 0.
    int n = 0, maxX = -1, maxY = -1;
    for (int y = 0; y < dc->bitmap->height(); ++y)
        for (int x = 0; x < dc->bitmap->width(); ++x)
            if (gdi::GetPixel(dc, x, y) != 0x0000FF) {
                ++n;
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    *w = maxX + 1;
    *h = maxY + 1;
    return n;
}

} // namespace

TEST(CDIBb, CreateSizesFromStrideAndStartsBlack)
{
    CDIBb d;
    // Before Create there is neither a buffer nor a device context.
    EXPECT_EQ(d.RGBSize(), 0);
    EXPECT_EQ(d.hdc(), nullptr);
    d.Create(5, 2);
    ASSERT_TRUE(d.hasBitmap());
    // 5 pixels take 15 bytes padded to a 16-byte stride, and 16 * 2 rows = 32; a new buffer is all
    // zero.
    EXPECT_EQ(d.RGBSize(), 32);
    ByteArrayView a;
    EXPECT_EQ(d.MapArray(a), 16);
    ASSERT_EQ(a.size, 32u);
    for (size_t i = 0; i < a.size; ++i)
        EXPECT_EQ(a[i], 0);
    d.UnMapArray(a);
    EXPECT_TRUE(a.empty());

    // 4 pixels fill 12 bytes exactly, so there is no padding: 12 * 3 = 36.
    d.Create(4, 3);
    EXPECT_EQ(d.MapArray(a), 12);
    EXPECT_EQ(d.RGBSize(), 36);
    d.UnMapArray(a); // the view goes before the picture
}

TEST(CDIBb, RecreateTakesBackAGivenView)
{
    CDIBb d;
    d.Create(3, 3);
    ByteArrayView a;
    d.MapArray(a);
    // Creating again while a view is mapped takes the view back and leaves it empty.
    d.Create(2, 2);
    EXPECT_TRUE(a.empty());
}

TEST(CDIBb, FailuresAreReportedAndLeaveNoBitmap)
{
    CDIBb never;
    gdi::StdPicture pic = gdi::StdPicture::fromImage(QImage(4, 4, QImage::Format_RGB32));
    // Clone before any Create leaves no bitmap and reports -1.
    never.Clone(pic);
    EXPECT_FALSE(never.hasBitmap());
    EXPECT_EQ(never.lastReport().number, -1);
    EXPECT_EQ(never.lastReport().description, "DIB has to be created first");

    // Too large for a Long image size: refused, the header keeps the size.
    CDIBb big;
    // 40000 * 40000 * 3 bytes is about 4.8e9, past INT32_MAX, so the bitmap is refused with report
    // 825. Width and Height keep the requested size, and RGBSize is held at INT32_MAX.
    big.Create(40000, 40000);
    EXPECT_FALSE(big.hasBitmap());
    EXPECT_EQ(big.lastReport().number, 825);
    EXPECT_EQ(big.lastReport().description, "DIB failed to create\r\nPlease restart your system and try again");
    EXPECT_EQ(big.Width(), 40000);
    EXPECT_EQ(big.Height(), 40000);
    EXPECT_EQ(big.RGBSize(), INT32_MAX);
    ByteArrayView a;
    // Without a bitmap MapArray returns stride 0 and an empty view.
    EXPECT_EQ(big.MapArray(a), 0);
    EXPECT_TRUE(a.empty());
    // Effects and Cls on a picture without a bitmap do nothing.
    big.Cls();
    big.Greyscale();
    big.FastBlur();
    big.ScanLines(50);
}

TEST(CDIBb, PaintZoomRoundsHalvesToEven)
{
    struct Case { int w, h, ratio, paintedW, paintedH; };
    // A black picture is painted on red at a ratio in percent. 5 * 50% = 2.5 and 3 * 50% = 1.5
    // both round to 2, 3 * 150% = 4.5 rounds to 4, and 100% keeps 4 x 2.
    for (const Case c : {Case{5, 3, 50, 2, 2}, Case{3, 3, 150, 4, 4}, Case{4, 2, 100, 4, 2}}) {
        CDIBb d;
        d.Create(c.w, c.h);
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        gdi::HBITMAP bm = gdi::CreateCompatibleBitmap(dc, 10, 10);
        gdi::HBITMAP old = gdi::SelectObject(dc, bm);
        gdi::HBRUSH red = gdi::CreateSolidBrush(0x0000FF);
        gdi::FillRect(dc, {0, 0, 10, 10}, red);
        d.PaintZoom(dc, 0, 0, c.ratio, gdi::SRCCOPY);
        int w, h;
        EXPECT_EQ(paintedCount(dc, &w, &h), c.paintedW * c.paintedH) << c.ratio;
        EXPECT_EQ(w, c.paintedW);
        EXPECT_EQ(h, c.paintedH);
        gdi::DeleteObject(red);
        gdi::DeleteObject(gdi::SelectObject(dc, old));
        gdi::DeleteDC(dc);
    }
}

TEST(CDIBb, PaintToAndCloneHDCRoundTrip)
{
    CDIBb a, b;
    make(a, 5, 3, varied);
    b.Create(5, 3);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bm = gdi::CreateCompatibleBitmap(dc, 8, 8);
    gdi::HBITMAP old = gdi::SelectObject(dc, bm);
    // Painting a at (2, 1) and cloning from the same offset into b must give back every pixel of
    // a.
    a.PaintTo(dc, 2, 1, gdi::SRCCOPY);
    b.CloneHDC(dc, gdi::SRCCOPY, 2, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(get(b, x, y), get(a, x, y));
    gdi::DeleteObject(gdi::SelectObject(dc, old));
    gdi::DeleteDC(dc);
}

TEST(CDIBb, CloneScalesOrTakesTheSourceSize)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    img.setPixel(19, 0, qRgb(200, 100, 50)); // top-right
    const gdi::StdPicture pic = gdi::StdPicture::fromImage(img);

    CDIBb d;
    d.Create(10, 10);
    // Clone without the second argument scales the 20 x 20 source into the existing 10 x 10
    // picture; stored pixel (0, 0) holds the fill colour.
    d.Clone(pic);
    EXPECT_EQ(d.Width(), 10);
    EXPECT_EQ(get(d, 0, 0), (BGR{30, 20, 10}));
    EXPECT_EQ(d.lastReport().number, 0);

    // With true the picture takes the source's size, and the source's top-right pixel lands in the
    // last stored row.
    d.Clone(pic, true);
    EXPECT_EQ(d.Width(), 20);
    EXPECT_EQ(d.Height(), 20);
    EXPECT_EQ(get(d, 19, 19), (BGR{50, 100, 200})); // top row is stored last
}

TEST(CDIBb, PrintTxtSetsItsRectangleAndDrawsInsideIt)
{
    CDIBb d;
    d.Create(120, 90);
    gdi::HDC dc = d.hdc();
    // White text with background mode 1, which GDI defines as transparent, so only glyph pixels
    // change from the black start.
    dc->textColor = 0xFFFFFF;
    dc->bkMode = 1;
    d.PrintTxt(QStringLiteral("WWW"), 10, 20);
    // PrintTxt records the rectangle it drew into; the count below checks that every lit pixel
    // lies inside it.
    const gdi::RECT r = d.textRect();
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Right, 58);
    EXPECT_EQ(r.Bottom, 70);
    int inside = 0, outside = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool lit = gdi::GetPixel(dc, x, y) != 0;
            const bool in = x >= 10 && x < 58 && y >= 20 && y < 70;
            (in ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// One table of per-pixel effects on a 5-wide picture, whose rows are padded.
TEST(CDIBbEffects, PerPixelLooks)
{
    struct Case {
        const char *name;
        std::function<void(CDIBb &)> run;
        BGR in, out;
    };
    // Each case fills a 5 x 2 picture, whose rows carry one padding byte each, with a single
    // colour. Greyscale gives (10 + 20 + 31) / 3 = 20. ShiftColors(10, -30, 300) takes blue 5 to
    // 255, green 20 to 0 and red 250 to 255, clamped. Brightness(-50) subtracts 50 and stops at 0.
    // ShiftColorsEx spares pixels equal to 0x030201, whose red 1, green 2 and blue 3 are the
    // stored {3, 2, 1}, and adds 9 to every other pixel.
    const std::vector<Case> cases = {
        {"Greyscale", [](CDIBb &d) { d.Greyscale(); }, {10, 20, 31}, {20, 20, 20}},
        {"Flame", [](CDIBb &d) { d.Flame(); }, {100, 100, 200}, {0, 100, 255}},
        {"Freeze strong", [](CDIBb &d) { d.Freeze(true); }, {0, 0, 100}, {255, 255, 180}},
        {"Freeze", [](CDIBb &d) { d.Freeze(false); }, {0, 0, 100}, {255, 225, 150}},
        {"Brown", [](CDIBb &d) { d.Brown(); }, {255, 255, 255}, {251, 253, 254}},
        {"Aqua", [](CDIBb &d) { d.Aqua(); }, {0, 255, 77}, {0, 0, 2}},
        {"NightShade", [](CDIBb &d) { d.NightShade(); }, {90, 80, 10}, {10, 10, 54}},
        {"PurpleStain", [](CDIBb &d) { d.PurpleStain(); }, {100, 50, 200}, {200, 125, 150}},
        {"Spooky", [](CDIBb &d) { d.Spooky(); }, {100, 50, 200}, {250, 225, 200}},
        {"Psycho", [](CDIBb &d) { d.Psycho(); }, {0, 0, 0}, {221, 71, 115}},
        {"Monochrome 0", [](CDIBb &d) { d.Monochrome(0); }, {0, 0, 0}, {255, 255, 255}},
        {"Monochrome below", [](CDIBb &d) { d.Monochrome(100); }, {99, 99, 99}, {0, 0, 0}},
        {"FilterOutColors red", [](CDIBb &d) { d.FilterOutColors(true, false, false); }, {1, 2, 3}, {0, 0, 3}},
        {"InvertColors", [](CDIBb &d) { d.InvertColors(); }, {0, 100, 255}, {255, 155, 0}},
        {"ShiftColors clamps", [](CDIBb &d) { d.ShiftColors(10, -30, 300); }, {5, 20, 250}, {255, 0, 255}},
        {"Brightness", [](CDIBb &d) { d.Brightness(-50); }, {40, 60, 255}, {0, 10, 205}},
        {"ShiftColorsEx spares", [](CDIBb &d) { d.ShiftColorsEx(9, 9, 9, 0x030201); }, {3, 2, 1}, {3, 2, 1}},
        {"ShiftColorsEx others", [](CDIBb &d) { d.ShiftColorsEx(9, 9, 9, 0x030201); }, {1, 2, 3}, {10, 11, 12}},
        {"ExchangeRGB 1", [](CDIBb &d) { d.ExchangeRGB(1); }, {1, 2, 3}, {2, 3, 1}},
        {"ExchangeRGB 2", [](CDIBb &d) { d.ExchangeRGB(2); }, {1, 2, 3}, {3, 1, 2}},
        {"ExchangeRGB 3", [](CDIBb &d) { d.ExchangeRGB(3); }, {1, 2, 3}, {3, 2, 1}},
        {"ExchangeRGB other", [](CDIBb &d) { d.ExchangeRGB(4); }, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        CDIBb d;
        make(d, 5, 2, [&](int, int) { return c.in; });
        c.run(d);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(get(d, x, y), c.out) << c.name << " at " << x << "," << y;
        // Every effect must leave each row's padding byte at kPad.
        EXPECT_TRUE(paddingIntact(d)) << c.name;
    }
}

TEST(CDIBbEffects, InvolutionsGiveTheOriginal)
{
    struct Case {
        const char *name;
        int w, h;
        std::function<void(CDIBb &)> run;
    };
    const std::vector<Case> cases = {
        {"FlipHorZ twice", 5, 3, [](CDIBb &d) { d.FlipHorZ(); d.FlipHorZ(); }},
        {"FlipVert twice", 5, 3, [](CDIBb &d) { d.FlipVert(); d.FlipVert(); }},
        {"FastRot twice", 5, 3, [](CDIBb &d) { d.FastRot(); d.FastRot(); }},
        {"ExchangeRGB 1 then 2", 5, 3, [](CDIBb &d) { d.ExchangeRGB(1); d.ExchangeRGB(2); }},
        {"ExchangeRGB 3 twice", 5, 3, [](CDIBb &d) { d.ExchangeRGB(3); d.ExchangeRGB(3); }},
        {"RotatePic four times", 5, 5, [](CDIBb &d) { for (int i = 0; i < 4; ++i) d.RotatePic(); }},
        {"RotatePic four times, even", 4, 4, [](CDIBb &d) { for (int i = 0; i < 4; ++i) d.RotatePic(); }},
    };
    // ExchangeRGB 1 turns {1, 2, 3} into {2, 3, 1} and 2 turns it back. RotatePic four times must
    // restore square pictures of both odd and even size. Whole buffers are compared, padding
    // included.
    for (const Case &c : cases) {
        CDIBb d;
        make(d, c.w, c.h, varied);
        const std::vector<uint8_t> before = bytes(d);
        c.run(d);
        EXPECT_EQ(bytes(d), before) << c.name;
    }
}

TEST(CDIBbEffects, TurnsAndMirrorsPlacePixels)
{
    CDIBb d;
    make(d, 3, 2, varied);
    // FlipHorZ mirrors the columns within each row, so stored (0, 1) takes the old (2, 1).
    d.FlipHorZ();
    EXPECT_EQ(get(d, 0, 1), varied(2, 1));
    EXPECT_EQ(get(d, 1, 1), varied(1, 1));
    make(d, 3, 2, varied);
    // FlipVert swaps stored rows 0 and 1.
    d.FlipVert();
    EXPECT_EQ(get(d, 2, 0), varied(2, 1));
    EXPECT_TRUE(paddingIntact(d));
    make(d, 3, 2, varied);
    // FastRot is a half turn: (x, y) takes the old (2 - x, 1 - y).
    d.FastRot();
    EXPECT_EQ(get(d, 0, 0), varied(2, 1));
    EXPECT_EQ(get(d, 2, 1), varied(0, 0));

    // A quarter turn counter-clockwise: the top-right corner goes top-left,
    // the top-left goes bottom-left.
    make(d, 3, 3, varied);
    d.RotatePic();
    // Stored row 2 is the top as shown; target (x, y) takes source (y, 2 - x).
    EXPECT_EQ(get(d, 0, 2), varied(2, 2));
    EXPECT_EQ(get(d, 0, 0), varied(0, 2));
    EXPECT_EQ(get(d, 2, 0), varied(0, 0));
}

TEST(CDIBbEffects, RotatePicOnAPictureThatIsNotSquareStaysInside)
{
    // Targets whose source lies outside the picture keep their value.
    for (const auto &[w, h] : {std::pair{3, 2}, std::pair{2, 3}, std::pair{1, 4}, std::pair{4, 1}}) {
        CDIBb d;
        make(d, w, h, varied);
        d.RotatePic();
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // For 3 x 2, target (0, 0) would take source (0, 2), which lies outside the 2
                // rows, so it keeps varied(0, 0).
                const int sr = w - 1 - c;
                const BGR want = r < w && sr < h ? varied(r, sr) : varied(c, r);
                EXPECT_EQ(get(d, c, r), want) << w << "x" << h << " at " << c << "," << r;
            }
        EXPECT_TRUE(paddingIntact(d));
    }
}

TEST(CDIBbEffects, ScanLinesBlackensEveryStepthStoredRow)
{
    struct Case { int percent; std::vector<int> rows; };
    const std::vector<Case> cases = {
        {50, {0, 2, 4}}, {40, {0, 2, 4}}, {30, {0, 3}}, {100, {0, 1, 2, 3, 4}},
        {199, {0, 1, 2, 3, 4}}, {0, {}}, {200, {}}, {255, {}},
    };
    for (const Case &c : cases) {
        CDIBb d;
        make(d, 5, 5, [](int, int) { return BGR{9, 9, 9}; });
        d.ScanLines(uint8_t(c.percent));
        ByteArrayView a;
        const int s = d.MapArray(a);
        for (int y = 0; y < 5; ++y) {
            const bool black = std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
            for (int b = 0; b < s; ++b) {
                // A blackened row is zero across its whole stride, padding included; every other
                // row keeps 15 bytes of 9 and kPad at byte 15.
                const uint8_t want = black ? 0 : (b < 15 ? 9 : kPad);
                ASSERT_EQ(a[size_t(y * s + b)], want) << c.percent << " row " << y << " byte " << b;
            }
        }
        d.UnMapArray(a);
    }
}

TEST(CDIBbEffects, NeighbourEffectsOnOneColourAndAlongTheSequence)
{
    const auto flat = [](int, int) { return BGR{80, 120, 160}; };
    CDIBb d;
    for (auto run : {std::function<void(CDIBb &)>([](CDIBb &x) { x.FastBlur(); }),
                     std::function<void(CDIBb &)>([](CDIBb &x) { x.Sharpen(); }),
                     std::function<void(CDIBb &)>([](CDIBb &x) { x.DynamicBlur(255, 50); })}) {
        // On a single colour everywhere, both blurs and sharpening must give back the same bytes.
        make(d, 5, 4, flat);
        const std::vector<uint8_t> before = bytes(d);
        run(d);
        EXPECT_EQ(bytes(d), before);
    }

    // Emboss: every pixel but the last k becomes Clamp(embFactor).
    for (const bool ext : {false, true}) {
        make(d, 5, 3, flat);
        d.MakeEmboss(300, ext);
        // With ext the last 6 pixels in stored order keep their colour, otherwise only the last
        // one; the factor 300 clamps to 255, which gives white.
        const int k = ext ? 6 : 1;
        for (int p = 0; p < 15; ++p) {
            const BGR want = p < 15 - k ? BGR{255, 255, 255} : flat(0, 0);
            EXPECT_EQ(get(d, p % 5, p / 5), want) << ext << " " << p;
        }
        EXPECT_TRUE(paddingIntact(d));
    }

    // The partner of a row's last pixel is the first pixel of the next row.
    make(d, 5, 2, [](int x, int y) { return BGR{uint8_t(10 * (x + 5 * y)), 0, 0}; });
    d.MakeEmboss(100, false, true);
    // Blue 40 - 50 + 100 = 90, green and red 100: grey (90 + 100 + 100) div 3.
    EXPECT_EQ(get(d, 4, 0), (BGR{96, 96, 96}));
}

TEST(CDIBbEffects, DynamicBlurWeightsTheChosenNeighbours)
{
    CDIBb d;
    // Above only, full strength: the pixel above in the copy.
    make(d, 5, 4, varied);
    d.DynamicBlur(2, 100);
    for (int p = 6; p <= 20 - 5 - 2; ++p)
        EXPECT_EQ(get(d, p % 5, p / 5), varied(p % 5, p / 5 + 1)) << p;
    EXPECT_EQ(get(d, 0, 0), varied(0, 0));
    EXPECT_EQ(get(d, 4, 3), varied(4, 3));

    // All eight at strength 50: cw 8, m 1/16.
    make(d, 3, 3, [](int x, int y) { return BGR{uint8_t(x == 1 && y == 1 ? 100 : 4 * (x + 3 * y)), 0, 0}; });
    d.DynamicBlur(255, 50);
    // Neighbours 0+4+8+12+20+24+28+32 = 128; (100 * 8 + 128) / 16 = 58.
    EXPECT_EQ(get(d, 1, 1)[0], 58);

    // Out of range: nothing happens.
    make(d, 4, 4, varied);
    const std::vector<uint8_t> before = bytes(d);
    d.DynamicBlur(0, 50);
    d.DynamicBlur(3, 0);
    d.DynamicBlur(3, 101);
    EXPECT_EQ(bytes(d), before);
}

TEST(CDIBbEffects, FastBlurAveragesFivePoints)
{
    CDIBb d;
    make(d, 3, 3, [](int x, int y) { return BGR{uint8_t(x == 1 && y == 1 ? 60 : 0), 0, 0}; });
    d.FastBlur();
    EXPECT_EQ(get(d, 1, 1)[0], 20);
    EXPECT_EQ(get(d, 0, 0)[0], 0);
}

TEST(CDIBbEffects, AlphaBlendPlacesClipsAndSparesTheTransparentColour)
{
    const auto base = [](int, int) { return BGR{0, 0, 0}; };
    CDIBb over;
    // 2 x 2, top-left as shown (stored row 1, column 0) transparent white.
    make(over, 2, 2, [](int x, int y) { return x == 0 && y == 1 ? BGR{255, 255, 255} : BGR{200, 100, 50}; });

    CDIBb d;
    make(d, 4, 3, base);
    // At column 1 and row 0 from the top, with visibility 100, over's top row lands on d's stored
    // row 2 and its bottom row on stored row 1, in columns 1 and 2. The white pixel leaves d's
    // black untouched, and nothing outside that 2 x 2 area changes.
    d.AlphaBlend(over, 1, 0, 100, 0xFFFFFF);
    // Top row as shown is stored row 2.
    EXPECT_EQ(get(d, 1, 2), (BGR{0, 0, 0}));       // transparent
    EXPECT_EQ(get(d, 2, 2), (BGR{200, 100, 50}));
    EXPECT_EQ(get(d, 1, 1), (BGR{200, 100, 50}));
    EXPECT_EQ(get(d, 3, 2), (BGR{0, 0, 0}));
    EXPECT_EQ(get(d, 1, 0), (BGR{0, 0, 0}));
    EXPECT_TRUE(paddingIntact(d));

    // Partly beyond the top-left corner, half visible.
    make(d, 4, 3, base);
    // At (-1, -1) only over's bottom-right pixel reaches d, at its top-left corner; half of {200,
    // 100, 50} over black gives {100, 50, 25}.
    d.AlphaBlend(over, -1, -1, 50, 0xFFFFFF);
    EXPECT_EQ(get(d, 0, 2), (BGR{100, 50, 25}));
    EXPECT_EQ(get(d, 1, 2), (BGR{0, 0, 0}));
    EXPECT_EQ(get(d, 0, 1), (BGR{0, 0, 0}));

    // Positions that no pixel reaches, and arguments out of range.
    struct Case { int x, y, vis; };
    // Each placement lies wholly outside the 4 x 3 picture or uses visibility 0 or 101. The
    // INT_MIN positions must not wrap into range either. Every case must leave all bytes
    // unchanged.
    for (const Case c : {Case{4, 0, 100}, Case{0, 3, 100}, Case{INT_MIN, INT_MIN, 100}, Case{INT_MIN, 0, 100},
                         Case{-2, 0, 100}, Case{0, 0, 0}, Case{0, 0, 101}, Case{5, 0, 100}}) {
        make(d, 4, 3, base);
        const std::vector<uint8_t> before = bytes(d);
        d.AlphaBlend(over, c.x, c.y, c.vis, 0xFFFFFF);
        EXPECT_EQ(bytes(d), before) << c.x << "," << c.y << " " << c.vis;
    }
}
