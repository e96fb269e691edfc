/*
 * Checks the three forms of cDIB32 (Editor, Viewer and QuickViewer) against one another. Each form
 * stores its picture top-down and reports a negative header height. Cls paints every pixel, and
 * reduced-form Create raises errOverflow only after it has released the old picture. Viewer
 * ignores the stretch mode passed in and averages, while Editor keeps the mode.
 * CreateFromStdPicture refuses a null pointer or an icon and leaves the current picture as it was.
 */
#include "tests/engine/EngineFixtures.h"
#include "engine/cDIB32.h"
#include "platform/forms/Error.h"
#include "platform/gdi/StdPicture.h"

#include <gtest/gtest.h>

using fx::at;

TEST(cDIB32, CreateIsTopDownInEveryForm)
{
    for (cDIB32::Form form : {cDIB32::Form::Editor, cDIB32::Form::Viewer, cDIB32::Form::QuickViewer}) {
        cDIB32 dib(form);
        ASSERT_TRUE(dib.Create(3, 2, 0x0000FF));
        EXPECT_EQ(dib.Height(), 2);
        EXPECT_EQ(dib.header().biHeight, -2);
        // The colour 0x0000FF lands in the third byte of the first pixel, so Create turns its
        // colour argument into BGRX byte order.
        const uint8_t red[4] = {0x00, 0x00, 0xFF, 0x00};
        EXPECT_EQ(0, std::memcmp(dib.DIBitsPtr(), red, 4));
        // Three pixels of 4 bytes make 12 bytes, which needs no padding. Size() of the reduced
        // forms is 12 x 2 = 24.
        EXPECT_EQ(dib.BytesPerScanLine(), 12);
        // Only the reduced forms record the image size.
        EXPECT_EQ(dib.Size(), form == cDIB32::Form::Editor ? 0 : 24);
        // Destroy frees the handle but keeps the recorded width and height.
        dib.Destroy();
        EXPECT_EQ(dib.hDIB(), nullptr);
        EXPECT_EQ(dib.Width(), 3);
        EXPECT_EQ(dib.Height(), 2);
    }
}

TEST(cDIB32, ClsFillsTheWholePicture)
{
    cDIB32 dib;
    fx::fill(dib, 4, 3, fx::numbered);
    dib.Cls(0x00FF00);
    for (uint32_t p : fx::pixels(dib))
        EXPECT_EQ(p, fx::bgrx(0, 255, 0));
    cDIB32 none;
    none.Cls(0); // no picture: nothing happens
}

TEST(cDIB32, ReducedCreateRaisesOverflowAfterDestroying)
{
    for (cDIB32::Form form : {cDIB32::Form::Viewer, cDIB32::Form::QuickViewer}) {
        cDIB32 dib(form);
        ASSERT_TRUE(dib.Create(2, 2, 0));
        try {
            // At 40000 x 20000 x 4 the picture needs 3.2e9 bytes, which is past the signed 32-bit
            // range. The old 2 x 2 picture must already be gone when the error arrives.
            dib.Create(40000, 20000, 0);
            FAIL() << "no overflow";
        } catch (const forms::Error &e) {
            EXPECT_EQ(e.number(), forms::errOverflow);
        }
        EXPECT_EQ(dib.hDIB(), nullptr);
        // 600000000 x 4 = 2.4e9, so the overflow comes from the scan line before any height is
        // applied.
        EXPECT_THROW(dib.Create(600000000, 1, 0), forms::Error); // width x 4 alone overflows
    }
}

TEST(cDIB32, ReducedStretchIsAlwaysHalftone)
{
    // A 2 x 1 picture of black and white shrunk to one pixel: halftone averages.
    for (cDIB32::Form form : {cDIB32::Form::Editor, cDIB32::Form::Viewer}) {
        cDIB32 src(form), dst;
        fx::fill(src, 2, 1, [](int x, int) { return x ? 0x00FFFFFFu : 0u; });
        ASSERT_TRUE(dst.Create(1, 1, 0x123456));
        gdi::SetStretchBltMode(dst.hDIBDC(), gdi::BLACKONWHITE);
        // COLORONCOLOR is passed, yet Viewer still averages. The destination's own mode must come
        // back unchanged.
        EXPECT_EQ(src.Stretch(dst.hDIBDC(), 0, 0, 1, 1, 0, 0, 2, 1, gdi::COLORONCOLOR), 1);
        EXPECT_EQ(gdi::GetStretchBltMode(dst.hDIBDC()), gdi::BLACKONWHITE);
        if (form == cDIB32::Form::Editor)
            EXPECT_EQ(at(dst, 0, 0), 0u); // the first pixel
        else
            EXPECT_EQ(at(dst, 0, 0), 0x00808080u); // the average
    }
    cDIB32 none(cDIB32::Form::Viewer), dst;
    ASSERT_TRUE(dst.Create(1, 1, 0));
    // A source with no picture draws nothing and returns 0.
    EXPECT_EQ(none.Stretch(dst.hDIBDC(), 0, 0, 1, 1, 0, 0, 1, 1, 3), 0);
}

TEST(cDIB32, CreateFromStdPicture)
{
    const uint8_t px[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    const gdi::StdPicture pic = gdi::StdPicture::fromPixels(1, 2, px, 24);
    QImage iconImage(2, 2, QImage::Format_ARGB32);
    iconImage.fill(Qt::blue);
    const gdi::StdPicture icon = gdi::StdPicture::icon(iconImage);
    for (cDIB32::Form form : {cDIB32::Form::Editor, cDIB32::Form::Viewer, cDIB32::Form::QuickViewer}) {
        cDIB32 dib(form);
        ASSERT_TRUE(dib.Create(5, 5, 0x0000FF));
        EXPECT_FALSE(dib.CreateFromStdPicture(nullptr));
        EXPECT_FALSE(dib.CreateFromStdPicture(&icon));
        EXPECT_EQ(dib.Width(), 5); // kept
        ASSERT_TRUE(dib.CreateFromStdPicture(&pic));
        EXPECT_EQ(dib.Width(), 1);
        EXPECT_EQ(dib.Height(), 2);
        // Bytes 1, 2, 3 of a row are read back as the word 0x00030201, with the fourth byte zero.
        EXPECT_EQ(at(dib, 0, 0), 0x00030201u);
        EXPECT_EQ(at(dib, 0, 1), 0x00060504u);
    }
}

// The pane's reduced forms show the picture's own pixel memory, which stays
// theirs after the picture is gone; the editor's form draws on a copy.
TEST(cDIB32, ReducedFormsShowThePicturesOwnPixels)
{
    for (cDIB32::Form form : {cDIB32::Form::Editor, cDIB32::Form::Viewer, cDIB32::Form::QuickViewer}) {
        // Failures are labelled with the form's number.
        SCOPED_TRACE(int(form));
        cDIB32 dib(form);
        const uint8_t *memory = nullptr;
        {
            const uint8_t px[8] = {1, 2, 3, 0, 4, 5, 6, 0};
            const gdi::StdPicture pic = gdi::StdPicture::fromPixels(2, 1, px, 24);
            memory = pic.Handle()->bits();
            ASSERT_TRUE(dib.CreateFromStdPicture(&pic));
            // Only the reduced forms point straight at the picture's memory.
            EXPECT_EQ(dib.DIBitsPtr() == memory, dib.reduced());
        }
        // The picture has left scope here, so the reduced forms must still own those pixels.
        EXPECT_EQ(at(dib, 0, 0), 0x00030201u);
        EXPECT_EQ(at(dib, 1, 0), 0x00060504u);
        cDIB32 target;
        ASSERT_TRUE(target.Create(2, 1, 0));
        EXPECT_EQ(dib.Stretch(target.hDIBDC(), 0, 0, 2, 1, 0, 0, 2, 1), 1);
        EXPECT_EQ(at(target, 1, 0), 0x00060504u);
    }
}
