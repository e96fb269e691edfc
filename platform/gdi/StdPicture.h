#pragma once
#include "platform/gdi/Gdi.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

namespace gdi {

// Kinds of picture object (the values a picture's Type reports).
enum class PictureType : int { None = 0, Bitmap = 1, Metafile = 2, Icon = 3 };

// Object types of handles.
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_ICON = 0;       // not a GDI object
constexpr int OBJ_METAFILE = 9;

// Row order of a picture's surface: readers that fill a surface themselves
// can fill it in the order of the picture class that takes it over.
enum class RowOrder { TopDown, BottomUp };

// A platform picture object: a bitmap, an icon or a metafile, with its
// pixels as a 32-bit surface (blue, green, red, reserved; for an icon the
// reserved byte is the alpha), top-down unless made bottom-up, the bits per
// pixel of its source and, for sources of 8 bits or fewer, the colour table
// and the packed index rows (bottom-up, rows padded to 4 bytes, packed from
// the high bits).
class StdPicture {
public:
    StdPicture() = default;
    StdPicture(const StdPicture &other);
    StdPicture &operator=(const StdPicture &other);
    StdPicture(StdPicture &&) noexcept = default;
    StdPicture &operator=(StdPicture &&) noexcept = default;
    ~StdPicture();

    // A bitmap from an image; sourceBpp 0 takes it from the image's format
    // (mono 1, indexed 8, 16, 24, else 32). An indexed image with sourceBpp
    // 1, 4 or 8 keeps its colour table and indices at that depth. A
    // conversion of a picture being loaded asks givenUp (when given) as it
    // goes, and stops with an empty picture once it says so.
    static StdPicture fromImage(const QImage &image, int sourceBpp = 0, bool (*givenUp)() = nullptr);
    // A bitmap of 1, 4 or 8 bits per pixel from a colour table (BGRX, one
    // per index) and packed bottom-up index rows; pixels are expanded.
    static StdPicture fromIndexed(int width, int height, int bpp, std::vector<uint32_t> colorTable,
                                  std::vector<uint8_t> indexRows);
    // A bitmap from 32-bit BGRX top-down pixels (width * 4 bytes a row).
    static StdPicture fromPixels(int width, int height, const uint8_t *bgrx, int sourceBpp = 32);
    // A bitmap of width x height black pixels, to be filled through Handle();
    // empty when the memory cannot be had.
    static StdPicture blank(int width, int height, int sourceBpp = 32, RowOrder rows = RowOrder::TopDown);
    // The same for a decoder that writes every pixel before the picture is
    // used: its pixels start undefined.
    static StdPicture unfilled(int width, int height, int sourceBpp = 32, RowOrder rows = RowOrder::TopDown);
    // An icon from its image (alpha kept).
    static StdPicture icon(const QImage &image);
    // A metafile: its data and a rendering of it (givenUp as for fromImage).
    static StdPicture metafile(const QByteArray &data, const QImage &rendering, bool (*givenUp)() = nullptr);

    bool isNull() const { return type_ == PictureType::None; }
    PictureType Type() const { return type_; }
    // The object type of the handle: OBJ_BITMAP for bitmaps.
    int objectType() const;
    // The pixel surface (null for an empty picture).
    HBITMAP Handle() const { return pixels_.get(); }
    // Takes the pixel surface out of a bitmap, leaving an empty picture.
    std::unique_ptr<Bitmap> takeHandle();
    int width() const { return pixels_ ? pixels_->width() : 0; }
    int height() const { return pixels_ ? pixels_->height() : 0; }
    int sourceBpp() const { return sourceBpp_; }
    // Colour table entries, BGRX (0x00RRGGBB read as a number); empty above 8 bpp.
    const std::vector<uint32_t> &colorTable() const { return colorTable_; }
    const std::vector<uint8_t> &indexRows() const { return indexRows_; }
    int indexStride() const;
    const QByteArray &metafileData() const { return metafileData_; }
    // A top-down ARGB32 copy (opaque for bitmaps).
    QImage toImage() const;

private:
    static StdPicture made(int width, int height, int sourceBpp, RowOrder rows, PixelMemory::Contents contents);
    PictureType type_ = PictureType::None;
    std::unique_ptr<Bitmap> pixels_;
    int sourceBpp_ = 0;
    std::vector<uint32_t> colorTable_;
    std::vector<uint8_t> indexRows_;
    QByteArray metafileData_;
};

// Row stride in bytes of packed rows: ((width * bpp + 31) / 32) * 4.
inline int packedStride(int width, int bpp)
{
    return int(((int64_t(width) * bpp + 31) / 32) * 4);
}

} // namespace gdi
