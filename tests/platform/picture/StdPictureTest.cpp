/*
 * Checks how gdi::StdPicture is built from QImages, raw pixels or a blank size: the kind and
 * object type each build reports, the packed rows and colour table kept from indexed sources, deep
 * copies, taking the surface out, and conversions that give up between bands of rows. Handle()
 * shows the stored surface, and toImage() shows the converted QImage.
 */
#include "platform/gdi/StdPicture.h"

#include <gtest/gtest.h>

TEST(StdPicture, KindsAndObjectTypes)
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 128));
    // The empty picture reports OBJ_ICON, so objectType() is checked even when no type is set.
    struct Case {
        const char *name;
        gdi::StdPicture pic;
        gdi::PictureType type;
        int objectType;
    } cases[] = {
        {"empty", gdi::StdPicture(), gdi::PictureType::None, gdi::OBJ_ICON},
        {"bitmap", gdi::StdPicture::fromImage(img), gdi::PictureType::Bitmap, gdi::OBJ_BITMAP},
        {"icon", gdi::StdPicture::icon(img), gdi::PictureType::Icon, gdi::OBJ_ICON},
        {"metafile", gdi::StdPicture::metafile("x", img), gdi::PictureType::Metafile, gdi::OBJ_METAFILE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pic.Type(), c.type);
        EXPECT_EQ(c.pic.objectType(), c.objectType);
        EXPECT_EQ(c.pic.isNull(), c.type == gdi::PictureType::None);
    }
    // A bitmap's reserved byte is 0; an icon keeps its alpha.
    EXPECT_EQ(cases[1].pic.Handle()->pixel(0, 0), 0x000A141Eu);
    // The icon's image keeps alpha 128 in its top byte, while the bitmap's comes back opaque,
    // matching qRgb's alpha of 255.
    EXPECT_EQ(cases[2].pic.toImage().pixel(0, 0) >> 24, 128u);
    EXPECT_EQ(cases[1].pic.toImage().pixel(0, 0), qRgb(10, 20, 30));
}

TEST(StdPicture, FromImageKeepsIndexedSources)
{
    QImage mono(10, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(1, 0, 1); // top row, pixel 1
    const gdi::StdPicture p = gdi::StdPicture::fromImage(mono);
    EXPECT_EQ(p.sourceBpp(), 1);
    // Ten one-bit pixels need two bytes, and a stride of 4 pads each row to four bytes, so two
    // rows take 8 bytes.
    EXPECT_EQ(p.indexStride(), 4);
    ASSERT_EQ(p.indexRows().size(), 8u);
    // Rows are stored bottom-up, so bytes 4 to 7 are the top row; pixel 1 is the second bit from
    // the top of its byte, 0x40.
    EXPECT_EQ(p.indexRows()[4], 0x40); // the top row is stored last
    EXPECT_EQ(p.indexRows()[0], 0x00);
    EXPECT_EQ(p.Handle()->pixel(1, 0), 0xFFFFFFu);

    QImage rgb(2, 2, QImage::Format_RGB888);
    rgb.fill(Qt::red);
    const gdi::StdPicture q = gdi::StdPicture::fromImage(rgb);
    EXPECT_EQ(q.sourceBpp(), 24);
    EXPECT_TRUE(q.colorTable().empty());
    // A source with no palette keeps no colour table, and red is stored as 0x00FF0000.
    EXPECT_EQ(q.Handle()->pixel(1, 1), 0x00FF0000u);
}

TEST(StdPicture, CopiesAreDeep)
{
    const uint8_t px[4] = {1, 2, 3, 0};
    gdi::StdPicture a = gdi::StdPicture::fromPixels(1, 1, px);
    gdi::StdPicture b = a;
    b.Handle()->setPixel(0, 0, 0x00FFFFFF);
    // The bytes 1, 2, 3, 0 come back as 0x00030201, lowest byte first; the copy's write leaves
    // this surface unchanged.
    EXPECT_EQ(a.Handle()->pixel(0, 0), 0x00030201u);
    EXPECT_NE(a.Handle(), b.Handle());
}

TEST(StdPicture, IndexedImagesAtAChosenDepth)
{
    QImage idx(3, 1, QImage::Format_Indexed8);
    idx.setColorTable({qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3)});
    idx.setPixel(0, 0, 2);
    idx.setPixel(1, 0, 0);
    idx.setPixel(2, 0, 1);
    const gdi::StdPicture eight = gdi::StdPicture::fromImage(idx);
    EXPECT_EQ(eight.sourceBpp(), 8);
    EXPECT_EQ(eight.colorTable().size(), 256u);
    // The palette is padded to 256 entries; the indices 2, 0, 1 plus one zero byte fill the
    // four-byte row.
    EXPECT_EQ(eight.indexRows(), (std::vector<uint8_t>{2, 0, 1, 0}));
    const gdi::StdPicture four = gdi::StdPicture::fromImage(idx, 4);
    EXPECT_EQ(four.sourceBpp(), 4);
    EXPECT_EQ(four.colorTable().size(), 16u);
    // At four bits, two indices share a byte, high nibble first: 2 and 0 give 0x20, and 1 and
    // padding give 0x10.
    EXPECT_EQ(four.indexRows(), (std::vector<uint8_t>{0x20, 0x10, 0, 0}));
    EXPECT_EQ(four.Handle()->pixel(0, 0), 0x00030303u);
}

// A blank bitmap in either row order; taking its surface out leaves no picture.
TEST(StdPicture, BlankInARowOrderAndTakingTheSurface)
{
    for (gdi::RowOrder rows : {gdi::RowOrder::TopDown, gdi::RowOrder::BottomUp}) {
        gdi::StdPicture pic = gdi::StdPicture::blank(3, 2, 24, rows);
        ASSERT_EQ(pic.Type(), gdi::PictureType::Bitmap);
        EXPECT_EQ(pic.sourceBpp(), 24);
        EXPECT_EQ(pic.Handle()->bottomUp(), rows == gdi::RowOrder::BottomUp);
        pic.Handle()->setPixel(0, 0, 0x00ABCDEF);
        EXPECT_EQ(pic.toImage().pixel(0, 0), 0xFFABCDEFu); // row order is the surface's concern
        const std::unique_ptr<gdi::Bitmap> surface = pic.takeHandle();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->pixel(0, 0), 0x00ABCDEFu);
        EXPECT_TRUE(pic.isNull());
        EXPECT_EQ(pic.Handle(), nullptr);
        EXPECT_EQ(pic.width(), 0);
        EXPECT_EQ(pic.sourceBpp(), 0);
    }
}

namespace {
int looks = 0;
int looksBeforeGivingUp = 0;
// Answers yes once the count passes looksBeforeGivingUp, so a limit of 0 gives up at the first
// question and a limit of 1 at the second.
bool givenUpAfterSomeLooks()
{
    return ++looks > looksBeforeGivingUp;
}
} // namespace

// The conversion of a picture being loaded asks whether to give up as it
// goes, a band of rows at a time: a large one stops part of the way with an
// empty picture; one never given up is whole, as without the question.
TEST(StdPicture, AConversionBeingLoadedGivesUpPartOfTheWay)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    const struct {
        const char *what;
        int looksBeforeGivingUp;
        bool whole;
    } cases[] = {{"given up at once", 0, false}, {"given up part of the way", 1, false}, {"never given up", 1 << 30, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The count is reset for each case but not between the two conversions, so with a limit of
        // 1 the bitmap stops at its second question and the metafile stops at its first.
        looks = 0;
        looksBeforeGivingUp = c.looksBeforeGivingUp;
        for (const bool metafile : {false, true}) {
            const gdi::StdPicture p = metafile ? gdi::StdPicture::metafile("EMF", image, givenUpAfterSomeLooks)
                                               : gdi::StdPicture::fromImage(image, 32, givenUpAfterSomeLooks);
            EXPECT_EQ(p.isNull(), !c.whole);
            if (c.whole)
                EXPECT_EQ(p.toImage().pixel(3999, 2999), qRgb(10, 20, 30));
        }
        // Asked more than once on a picture of several bands.
        EXPECT_GT(looks, c.whole ? 2 : c.looksBeforeGivingUp);
    }
}
