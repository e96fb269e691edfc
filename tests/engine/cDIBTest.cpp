/*
 * Tests the surface classes cDIB and cDIB32: creating and destroying them, loading from pictures
 * and BMP files, turning and mirroring, best-fit geometry, painting and blitting, copying to the
 * clipboard, and replacing pixels only once a fill succeeds. Pixels are read and written through
 * fx::at, fx::fill and fx::pixels in top-down coordinates, while the checks on header().biHeight
 * and raw memory show that rows are stored bottom-up. Events records the Progress and ProgressEnd
 * signals so the orientation tests can check which progress values arrive and how often the end is
 * signalled. Two tests lower process limits (address space, file size) to force a failure, then
 * restore them before checking the outcome.
 */
#include "tests/engine/EngineFixtures.h"
#include "engine/cDIB.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "engine/cDIBSave.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/gdi/StdPicture.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

using fx::at;
using fx::bgrx;

namespace {

// Records every Progress value in order and counts ProgressEnd signals. It is a template so the
// same helper works for cDIB and cDIB32, and its lambdas capture this, so it is declared next to
// the surface and lives as long as it does.
struct Events {
    std::vector<int> progress;
    int ends = 0;
    template <class D>
    explicit Events(D &dib)
    {
        QObject::connect(&dib, &D::Progress, [this](int v) { progress.push_back(v); });
        QObject::connect(&dib, &D::ProgressEnd, [this] { ++ends; });
    }
};

} // namespace

TEST(cDIB, CreateFillsWithBackColorAsRed)
{
    cDIB dib;
    EXPECT_EQ(dib.Width(), 0);
    // The back colour 0x0000FF is red, and it lands in memory as bytes 00 00 FF 00: blue first,
    // red third, reserved byte zero.
    ASSERT_TRUE(dib.Create(3, 2, 0x0000FF));
    EXPECT_NE(dib.hDIB(), nullptr);
    // 3 x 2 pixels at 4 bytes each gives 24 bytes, and each row is 12 bytes.
    EXPECT_EQ(dib.Size(), 24);
    EXPECT_EQ(dib.BytesPerScanLine(), 12);
    EXPECT_EQ(dib.header().biHeight, 2); // bottom-up
    const uint8_t red[4] = {0x00, 0x00, 0xFF, 0x00};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0, std::memcmp(dib.DIBitsPtr() + i * 4, red, 4)) << i;
}

TEST(cDIB, DestroyKeepsSizeAndFailedCreateLeavesNoHandles)
{
    cDIB dib;
    ASSERT_TRUE(dib.Create(5, 4, 0));
    dib.Destroy();
    // A second Destroy on an already destroyed surface must be harmless.
    dib.Destroy();
    EXPECT_EQ(dib.hDIB(), nullptr);
    EXPECT_EQ(dib.hDIBDC(), nullptr);
    EXPECT_EQ(dib.DIBitsPtr(), nullptr);
    // Destroy frees the memory and device context but keeps the width and height.
    EXPECT_EQ(dib.Width(), 5);
    EXPECT_EQ(dib.Height(), 4);
    for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-2, 2}}) {
        // Zero or negative sizes make Create return false and leave no handles.
        EXPECT_FALSE(dib.Create(w, h, 0));
        EXPECT_EQ(dib.hDIB(), nullptr);
        EXPECT_EQ(dib.hDIBDC(), nullptr);
    }
}

TEST(cDIB, CreateFromStdPictureByKindAndDepth)
{
    // 4-bit source 3 x 2: indices top row 1 2 3, bottom row 15 0 7.
    std::vector<uint32_t> table16(16);
    for (int i = 0; i < 16; ++i)
        table16[size_t(i)] = bgrx(i * 16, 255 - i, i);
    // Each 4-bit row takes 2 bytes for 3 pixels and is padded to 4; 0xF0 0x70 gives 15, 0, 7 on
    // the bottom row.
    std::vector<uint8_t> rows4 = {0xF0, 0x70, 0, 0, 0x12, 0x30, 0, 0}; // bottom row first
    const gdi::StdPicture pic4 = gdi::StdPicture::fromIndexed(3, 2, 4, table16, rows4);
    // 0xA0 is binary 1010, so the three 1-bit pixels are 1, 0, 1.
    const std::vector<uint8_t> rows1 = {0xA0, 0, 0, 0}; // 3 x 1: 1 0 1
    const gdi::StdPicture pic1 = gdi::StdPicture::fromIndexed(3, 1, 1, {0, 0xFFFFFF}, rows1);
    std::vector<uint8_t> rows8 = {200, 3, 0, 0};
    std::vector<uint32_t> table256(256, 0);
    table256[200] = bgrx(1, 2, 3);
    table256[3] = bgrx(9, 8, 7);
    const gdi::StdPicture pic8 = gdi::StdPicture::fromIndexed(2, 1, 8, table256, rows8);
    const uint8_t px[8] = {10, 20, 30, 99, 40, 50, 60, 99};
    // The same eight bytes read at 16, 24 and 32 bits; all three come back as 24-bit surfaces in
    // the cases below.
    const gdi::StdPicture pic16 = gdi::StdPicture::fromPixels(2, 1, px, 16);
    const gdi::StdPicture pic24 = gdi::StdPicture::fromPixels(2, 1, px, 24);
    const gdi::StdPicture pic32 = gdi::StdPicture::fromPixels(2, 1, px, 32);
    QImage iconImage(2, 2, QImage::Format_ARGB32);
    iconImage.fill(Qt::red);
    const gdi::StdPicture icon = gdi::StdPicture::icon(iconImage);
    const gdi::StdPicture meta = gdi::StdPicture::metafile("data", iconImage);

    struct Case {
        const char *name;
        const gdi::StdPicture *pic;
        int result;
        int palCount;
    } cases[] = {
        {"nothing", nullptr, 0, -1},   {"icon", &icon, 0, -1},       {"metafile", &meta, 0, -1},
        {"1 bit", &pic1, 1, 2},         {"4 bit", &pic4, 4, 16},      {"8 bit", &pic8, 8, 256},
        {"16 bit", &pic16, 24, -1},     {"24 bit", &pic24, 24, -1},   {"32 bit", &pic32, 24, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cDIB dib;
        ASSERT_TRUE(dib.Create(7, 7, 0x123456));
        cDIBPal pal;
        pal.CreateEGA();
        cDIBDither dither;
        EXPECT_EQ(dib.CreateFromStdPicture(c.pic, pal, dither), c.result);
        // A result of 0 (no picture, an icon or a metafile) leaves the 7 x 7 surface and the EGA
        // palette untouched.
        if (c.result == 0) {
            EXPECT_EQ(dib.Width(), 7); // unchanged
            EXPECT_EQ(pal.Count(), 16);
            continue;
        }
        EXPECT_EQ(dib.Width(), c.pic->width());
        EXPECT_EQ(dib.Height(), c.pic->height());
        for (int y = 0; y < dib.Height(); ++y)
            for (int x = 0; x < dib.Width(); ++x)
                EXPECT_EQ(at(dib, x, y), c.pic->Handle()->pixel(x, y)) << x << "," << y;
        if (c.palCount > 0) {
            ASSERT_EQ(pal.Count(), c.palCount);
            for (int i = 0; i < c.palCount; ++i)
                EXPECT_EQ(bgrx(pal.rgbR(uint8_t(i)), pal.rgbG(uint8_t(i)), pal.rgbB(uint8_t(i))),
                          c.pic->colorTable()[size_t(i)]);
            // Indexed pictures also hand over their rows unchanged, and the dither records the
            // source depth.
            EXPECT_EQ(dither.PalID(), c.pic->indexRows());
            EXPECT_EQ(dither.PalIDBpp(), c.result);
        }
    }
    // The 4-bit picture expanded: top-left is index 1, bottom-left index 15.
    cDIB dib;
    cDIBPal pal;
    cDIBDither dither;
    dib.CreateFromStdPicture(&pic4, pal, dither);
    // Row 0 in top-down terms is the top row, whose first index is 1, while the bottom-left pixel
    // is 15 and the bottom-right is 7.
    EXPECT_EQ(at(dib, 0, 0), table16[1]);
    EXPECT_EQ(at(dib, 0, 1), table16[15]);
    EXPECT_EQ(at(dib, 2, 1), table16[7]);
}

namespace {

// The expected result of Orientation on a w x h numbered picture.
std::vector<uint32_t> expectedOrientation(int w, int h, bool rot, bool fh, bool fv, int &nw, int &nh)
{
    // Builds the expected picture as a function of the output coordinates, wrapping one closure
    // per step.
    std::function<uint32_t(int, int)> f = fx::numbered;
    nw = w;
    nh = h;
    if (rot) {
        // Counter-clockwise: the top-right corner goes to the top-left.
        f = [w](int x, int y) { return fx::numbered(w - 1 - y, x); };
        nw = h;
        nh = w;
    }
    // Mirrors use the turned size, so they are applied after the turn.
    const int W = nw, H = nh;
    if (fh)
        f = [f, W](int x, int y) { return f(W - 1 - x, y); };
    if (fv)
        f = [f, H](int x, int y) { return f(x, H - 1 - y); };
    std::vector<uint32_t> out;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            out.push_back(f(x, y));
    return out;
}

template <class D>
void checkOrientation()
{
    // The three bits of mask give all eight combinations of turn, horizontal mirror and vertical
    // mirror.
    for (int mask = 0; mask < 8; ++mask) {
        const bool rot = mask & 1, fh = mask & 2, fv = mask & 4;
        for (auto [w, h] : {std::pair{3, 2}, {1, 5}, {70, 131}}) {
            SCOPED_TRACE(testing::Message() << "rot " << rot << " fh " << fh << " fv " << fv << " " << w << "x" << h);
            D dib;
            fx::fill(dib, w, h, fx::numbered);
            Events ev(dib);
            dib.Orientation(rot, fh, fv);
            int nw, nh;
            const std::vector<uint32_t> want = expectedOrientation(w, h, rot, fh, fv, nw, nh);
            ASSERT_EQ(dib.Width(), nw);
            ASSERT_EQ(dib.Height(), nh);
            EXPECT_EQ(fx::pixels(dib), want);
            // A turn reports progress once per source row, 0 to h - 1, and mirrors alone report
            // none; ProgressEnd comes once either way.
            std::vector<int> cols;
            if (rot)
                for (int i = 0; i < h; ++i)
                    cols.push_back(i);
            EXPECT_EQ(ev.progress, cols);
            EXPECT_EQ(ev.ends, 1);
        }
    }
    D empty;
    Events ev(empty);
    // A surface with no picture returns without emitting any signal.
    empty.Orientation(true, true, true);
    EXPECT_TRUE(ev.progress.empty());
    EXPECT_EQ(ev.ends, 0);
}

} // namespace

TEST(cDIB, OrientationTurnsAndMirrors)
{
    checkOrientation<cDIB>();
}

TEST(cDIB32, OrientationTurnsAndMirrors)
{
    checkOrientation<cDIB32>();
}

TEST(cDIB, RotateKeepsReservedByteAndTopRightGoesTopLeft)
{
    cDIB dib;
    // Only the top-right pixel is set, with 0xAB in its reserved byte.
    fx::fill(dib, 3, 2, [](int x, int y) { return x == 2 && y == 0 ? 0xAB0000FFu : 0u; });
    dib.Orientation(true, false, false);
    // After the turn that pixel is top-left with its reserved byte intact, and 2 x 3 at 4 bytes is
    // still 24 bytes.
    EXPECT_EQ(at(dib, 0, 0), 0xAB0000FFu);
    EXPECT_EQ(dib.Size(), 24);
}

TEST(cDIB, GetBestFitInfo)
{
    struct Case {
        int w, h, dstW, dstH;
        bool stretch;
        int bfx, bfy, bfW, bfH;
    } cases[] = {
        {100, 50, 200, 100, false, 50, 25, 100, 50},
        {100, 50, 200, 100, true, 0, 0, 200, 100},
        {300, 200, 150, 150, false, 0, 25, 150, 100},
        {200, 300, 150, 150, false, 25, 0, 100, 150},
        // A tie takes the height: 100 x 100 into 50 x 50.
        {100, 100, 50, 50, false, 0, 0, 50, 50},
        // 5 x 2 into 2 x 2: cW = 0.4, bfH = 0.8 -> 1; bfy = (2 - 1) / 2 = 0.
        {5, 2, 2, 2, false, 0, 0, 2, 1},
        // 2 x 5 into 3 x 3: cH = 0.6, bfW = 1.2 -> 1; bfx = 1.
        {2, 5, 3, 3, false, 1, 0, 1, 3},
        // Halves to even: bfW = 0.5 x 3 = 1.5 -> 2.
        {3, 10, 10, 5, false, 4, 0, 2, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.dstW << "x" << c.dstH);
        cDIB dib;
        ASSERT_TRUE(dib.Create(c.w, c.h, 0));
        int bfx = -1, bfy = -1, bfW = -1, bfH = -1;
        dib.GetBestFitInfo(c.dstW, c.dstH, bfx, bfy, bfW, bfH, c.stretch);
        EXPECT_EQ(bfx, c.bfx);
        EXPECT_EQ(bfy, c.bfy);
        EXPECT_EQ(bfW, c.bfW);
        EXPECT_EQ(bfH, c.bfH);
    }
}

TEST(cDIB, PaintScalesAndZeroDrawsNothing)
{
    cDIB src;
    fx::fill(src, 2, 2, fx::numbered);
    for (double scale : {2.0, 0.0, 1.0}) {
        cDIB dst;
        ASSERT_TRUE(dst.Create(6, 6, 0xFFFFFF));
        // Draws the 2 x 2 source at (1, 1) of a white 6 x 6 surface at each scale.
        src.Paint(dst.hDIBDC(), 1, 1, scale);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // At scale 2 the drawn square is 4 pixels wide, each source pixel covering 2 x 2;
                // at scale 0 the width is 0, so every pixel stays white.
                const int n = int(scale * 2);
                const bool inside = x >= 1 && y >= 1 && x < 1 + n && y < 1 + n;
                const int div = scale > 0 ? int(scale) : 1;
                const uint32_t want = inside ? fx::numbered((x - 1) / div, (y - 1) / div) : 0x00FFFFFFu;
                EXPECT_EQ(at(dst, x, y), want) << scale << " " << x << "," << y;
            }
    }
}

TEST(cDIB, LoadDIBBltAndLoadBltCopy)
{
    cDIB src, same, half, part;
    fx::fill(src, 4, 4, fx::numbered);
    ASSERT_TRUE(same.Create(4, 4, 0));
    same.LoadDIBBlt(src);
    EXPECT_EQ(fx::pixels(same), fx::pixels(src));
    ASSERT_TRUE(half.Create(2, 2, 0));
    half.LoadDIBBlt(src);
    // Fitting 4 x 4 into 2 x 2 takes single source pixels: destination (1, 1) is source (2, 2).
    EXPECT_EQ(at(half, 1, 1), fx::numbered(2, 2)); // every other pixel, no averaging
    ASSERT_TRUE(part.Create(2, 2, 0));
    // Copies from the source's device context starting at source position (1, 2).
    part.LoadBlt(src.hDIBDC(), 1, 2);
    EXPECT_EQ(at(part, 0, 0), fx::numbered(1, 2));
    EXPECT_EQ(at(part, 1, 1), fx::numbered(2, 3));
}

TEST(cDIB, StretchRestoresModeAndMirrors)
{
    cDIB src, dst;
    fx::fill(src, 3, 1, fx::numbered);
    ASSERT_TRUE(dst.Create(3, 1, 0));
    gdi::SetStretchBltMode(dst.hDIBDC(), gdi::HALFTONE);
    // A width of -3 drawn at x 2 mirrors the row: destination 0 gets source 2 and destination 2
    // gets source 0.
    src.Stretch(dst.hDIBDC(), 2, 0, -3, 1, 0, 0, 3, 1, gdi::COLORONCOLOR);
    // The HALFTONE mode set before the call must be back in place after Stretch used COLORONCOLOR.
    EXPECT_EQ(gdi::GetStretchBltMode(dst.hDIBDC()), gdi::HALFTONE);
    EXPECT_EQ(at(dst, 0, 0), fx::numbered(2, 0));
    EXPECT_EQ(at(dst, 2, 0), fx::numbered(0, 0));
}

TEST(cDIB, CopyToClipboardPutsThePicture)
{
    // ProgramFolder provides a data folder for the persisted copy the clipboard write makes.
    testsupport::ProgramFolder folder; // the persisted copy goes to its data folder
    cDIB dib;
    fx::fill(dib, 3, 2, fx::numbered);
    dib.CopyToClipboard();
    const std::optional<QImage> img = clipboard::image();
    ASSERT_TRUE(img.has_value());
    ASSERT_EQ(img->size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img->pixel(x, y) & 0xFFFFFF, fx::numbered(x, y));
    // Nothing happens while the clipboard is held open elsewhere, or without a picture.
    ASSERT_TRUE(clipboard::OpenClipboard());
    cDIB other;
    fx::fill(other, 1, 1, fx::numbered);
    other.CopyToClipboard();
    clipboard::CloseClipboard();
    EXPECT_EQ(clipboard::image()->size(), QSize(3, 2));
    cDIB none;
    // An empty surface also leaves the clipboard unchanged.
    none.CopyToClipboard();
    EXPECT_EQ(clipboard::image()->size(), QSize(3, 2));
}

namespace {

// Current address-space size of this process in bytes.
long long addressSpace()
{
    // The first field of /proc/self/statm is the process size in pages, counted here as 4096 bytes
    // each; -1 means the file could not be read.
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toLongLong() * 4096;
}

} // namespace

TEST(cDIB, FailedTurnKeepsThePicture)
{
    // The turned picture is made before the old one goes: when it cannot be
    // made, the picture stays as it was (also unmirrored).
    cDIB dib;
    // 2000 x 1500 pixels at 4 bytes is 12,000,000 bytes.
    fx::fill(dib, 2000, 1500, fx::numbered); // 12 MB
    const std::vector<uint32_t> before = fx::pixels(dib);
    Events ev(dib);
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    const long long now = addressSpace();
    ASSERT_GT(now, 0);
    rlimit tight = old;
    // Only 4 MB of headroom, too little for the 12 MB turned copy, so the turn fails before
    // anything is replaced.
    tight.rlim_cur = rlim_t(now + 4 * 1024 * 1024);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    dib.Orientation(true, true, false);
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(dib.Width(), 2000);
    EXPECT_NE(dib.hDIB(), nullptr);
    EXPECT_EQ(fx::pixels(dib), before);
    // The failure happens before any progress is reported, yet ProgressEnd still comes once.
    EXPECT_TRUE(ev.progress.empty());
    EXPECT_EQ(ev.ends, 1);
}

TEST(cDIB, ReplacedPixelsTakeEffectOnlyWhenWritten)
{
    cDIB dib;
    fx::fill(dib, 6, 4, fx::numbered);
    const std::vector<uint32_t> before = fx::pixels(dib);
    // A failed fill, a size that cannot be made: the picture stays.
    EXPECT_FALSE(dib.replacePixels(3, 2, [](uint8_t *bits) {
        bits[0] = 0xAB;
        return false;
    }));
    // A zero width fails before the fill is ever called.
    EXPECT_FALSE(dib.replacePixels(0, 2, [](uint8_t *) { return true; }));
    EXPECT_EQ(dib.Width(), 6);
    EXPECT_EQ(dib.Height(), 4);
    EXPECT_EQ(fx::pixels(dib), before);
    // A fill that reads the old pixels while it writes the new ones.
    const cDIB &old = dib;
    ASSERT_TRUE(dib.replacePixels(3, 2, [&](uint8_t *bits) {
        // New pixel i takes old memory pixel 2i, i.e. old pixels 0, 2, 4 from each of the two
        // bottom stored rows.
        for (int i = 0; i < 6; ++i)
            std::memcpy(bits + i * 4, old.DIBitsPtr() + i * 8, 4);
        return true;
    }));
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 2);
    EXPECT_EQ(dib.Size(), 3 * 2 * 4);
    // New top row (1, 0) is stored row 1, which came from old stored row 1, top-down row 2, x 2;
    // likewise (2, 1) came from top-down row 3, x 4.
    EXPECT_EQ(at(dib, 1, 0), before[2 * 6 + 2]); // rows are stored bottom-up
    EXPECT_EQ(at(dib, 2, 1), before[3 * 6 + 4]);
}

TEST(cDIB, CreateFromBmpFileInPlaceOrNewAndOtherFiles)
{
    QTemporaryDir dir;
    cDIBPal pal;
    cDIBDither dither;
    cDIB source;
    fx::fill(source, 5, 3, fx::numbered);
    const QString file = dir.filePath(QStringLiteral("a.bmp"));
    // Saves at 24 bits; the empty palette and dither are not used at that depth.
    cDIBSave().Save_BMP(file, source, pal, dither, 24);
    const std::vector<uint32_t> expected = fx::pixels(source);

    // A picture of another size gets a new surface; one of the same size is
    // read in place: the same memory, the same pixels.
    cDIB dib;
    fx::fill(dib, 2, 2, fx::numbered);
    ASSERT_EQ(dib.CreateFromBmpFile(file), 24);
    EXPECT_EQ(dib.Width(), 5);
    EXPECT_EQ(dib.Height(), 3);
    EXPECT_EQ(fx::pixels(dib), expected);
    const uint8_t *bits = dib.DIBitsPtr();
    // Writes a zero pixel straight into the surface's memory through the bits view, so the re-read
    // below has something to restore.
    PixelView(BuildBitsArray(dib))(1, 1) = 0;
    ASSERT_EQ(dib.CreateFromBmpFile(file), 24);
    // The same size loads into the same memory: the pointer is unchanged and the zeroed pixel is
    // read back from the file.
    EXPECT_EQ(dib.DIBitsPtr(), bits);
    EXPECT_EQ(fx::pixels(dib), expected);

    // Another kind of file, or none, leaves the picture alone.
    const QString eight = dir.filePath(QStringLiteral("b.bmp"));
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3)});
    indexed.fill(0);
    ASSERT_TRUE(indexed.save(eight, "BMP"));
    // An 8-bit file and a missing file both return -1 and leave the surface as it was.
    EXPECT_EQ(dib.CreateFromBmpFile(eight), -1);
    EXPECT_EQ(dib.CreateFromBmpFile(dir.filePath(QStringLiteral("none.bmp"))), -1);
    EXPECT_EQ(fx::pixels(dib), expected);
}

// Handing a picture over: a 32-bit bottom-up surface of a true-colour
// picture becomes the DIB's own (the picture is left empty); any other is
// copied, with its palette, and the picture keeps its pixels.
TEST(cDIB, CreateFromAHandedOverPicture)
{
    // Takes the picture by value, writes a gradient through its surface handle and returns it, so
    // each case owns a filled picture.
    auto numbered = [](gdi::StdPicture pic) {
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                pic.Handle()->setPixel(x, y, bgrx(x * 40, y * 50, 7));
        return pic;
    };
    const std::vector<uint8_t> rows4 = {0x12, 0x30, 0, 0, 0xF0, 0x70, 0, 0};
    std::vector<uint32_t> table16(16);
    for (int i = 0; i < 16; ++i)
        table16[size_t(i)] = bgrx(i * 16, 0, 255 - i);
    struct Case {
        const char *name;
        gdi::StdPicture pic;
        bool takenOver;
        int result;
    } cases[] = {
        {"bottom-up", numbered(gdi::StdPicture::blank(3, 2, 24, gdi::RowOrder::BottomUp)), true, 24},
        {"top-down", numbered(gdi::StdPicture::blank(3, 2, 24)), false, 24},
        {"4 bit", gdi::StdPicture::fromIndexed(3, 2, 4, table16, rows4), false, 4},
    };
    // A non-const reference, because each case's picture is moved into the surface.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy taken before the move keeps the surface's expected pixels and index rows.
        const gdi::StdPicture before = c.pic;
        const gdi::HBITMAP surface = c.pic.Handle();
        cDIB dib;
        cDIBPal pal;
        cDIBDither dither;
        ASSERT_EQ(dib.CreateFromStdPicture(std::move(c.pic), pal, dither), c.result);
        // Only the bottom-up 24-bit picture gives up its own surface; the others are copied into a
        // new one.
        EXPECT_EQ(dib.hDIB() == surface, c.takenOver);
        EXPECT_EQ(c.pic.isNull(), c.takenOver);
        EXPECT_EQ(dib.Width(), 3);
        EXPECT_EQ(dib.Height(), 2);
        // A positive biHeight in every case: the surface is bottom-up even when the picture was
        // top-down.
        EXPECT_EQ(dib.header().biHeight, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(at(dib, x, y), before.Handle()->pixel(x, y)) << x << "," << y;
        if (c.result == 4)
            EXPECT_EQ(dither.PalID(), before.indexRows());
        // The DIB draws on its own surface, and is freed once.
        gdi::SetPixel(dib.hDIBDC(), 0, 0, 0x0000FF);
        if (!c.takenOver)
            EXPECT_EQ(c.pic.Handle()->pixel(0, 0), before.Handle()->pixel(0, 0));
    }
}
