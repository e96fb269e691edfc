/*
 * Builds pictures whose pixels always sit in a 32-bit Bitmap, from a QImage, from packed palette
 * indices, from raw BGRX rows or as new surfaces, and gives them back as a QImage. Palette sources
 * also keep their colour table and packed bottom-up index rows beside the expanded pixels. Long
 * conversions ask an optional givenUp callback between bands of rows, and a given-up or failed
 * conversion yields an empty picture. Copies duplicate the pixels, and takeHandle moves the
 * surface out and resets the picture.
 */
#include "platform/gdi/StdPicture.h"

#include "platform/gdi/PixelMemory.h"

#include <algorithm>
#include <cstring>

namespace gdi {

// The surface is copied with Bitmap's copy constructor, so the two pictures never share pixels.
StdPicture::StdPicture(const StdPicture &o)
    : type_(o.type_), pixels_(o.pixels_ ? std::make_unique<Bitmap>(*o.pixels_) : nullptr), sourceBpp_(o.sourceBpp_),
      colorTable_(o.colorTable_), indexRows_(o.indexRows_), metafileData_(o.metafileData_)
{
}

// The whole copy is made before anything is replaced, so a bad_alloc from copying the surface
// leaves this picture unchanged.
StdPicture &StdPicture::operator=(const StdPicture &o)
{
    if (this != &o) {
        StdPicture copy(o);
        *this = std::move(copy);
    }
    return *this;
}

StdPicture::~StdPicture() = default;

// Any type other than Bitmap or Metafile reports OBJ_ICON.
int StdPicture::objectType() const
{
    switch (type_) {
    case PictureType::Bitmap: return OBJ_BITMAP;
    case PictureType::Metafile: return OBJ_METAFILE;
    default: return OBJ_ICON;
    }
}

// Resetting to a default picture also drops the colour table, index rows and metafile data, so the
// caller becomes the surface's only owner.
std::unique_ptr<Bitmap> StdPicture::takeHandle()
{
    std::unique_ptr<Bitmap> surface = std::move(pixels_);
    *this = StdPicture();
    return surface;
}

// This is nonzero only for sources of 8 bits or fewer that still have a surface, and the width
// comes from the surface.
int StdPicture::indexStride() const
{
    return sourceBpp_ <= 8 && pixels_ ? packedStride(pixels_->width(), sourceBpp_) : 0;
}

namespace {

// Pixels copied between two looks at a conversion's givenUp.
constexpr qint64 kPixelsBetweenLooks = qint64(1) << 22;

// The image's pixels in a bitmap of our own; none once givenUp (when given)
// says so, which it is asked between bands of rows.
std::unique_ptr<Bitmap> surfaceFrom(const QImage &img, bool keepAlpha, bool (*givenUp)() = nullptr)
{
    // A null image or one with no area gives no surface.
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return nullptr;
    // After conversion each pixel reads as a 32-bit word 0xAARRGGBB, which is the Bitmap's own
    // pixel value, so rows copy word for word.
    const QImage src = img.convertToFormat(keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    auto b = std::make_unique<Bitmap>(src.width(), src.height(), 32, false);
    const int w = src.width();
    const uint32_t mask = keepAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // This is the number of rows between looks. For example, a width of 4096 gives 4194304 / 4096
    // = 1024 rows, and a width above 4194304 gives a look on every row.
    const int band = int(std::max<qint64>(1, kPixelsBetweenLooks / w));
    for (int y = 0; y < src.height(); ++y) {
        // The first look comes at row 0, so a conversion that is already given up copies nothing.
        if (givenUp && y % band == 0 && givenUp())
            return nullptr;
        const uint32_t *in = reinterpret_cast<const uint32_t *>(src.constScanLine(y));
        uint32_t *out = reinterpret_cast<uint32_t *>(b->scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = in[x] & mask;
    }
    return b;
}

// Gives the bits per pixel used when the caller passes none, and any unlisted format counts as 32.
int depthOf(const QImage &img)
{
    switch (img.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8: return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
    case QImage::Format_ARGB4444_Premultiplied: return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return 24;
    default: return 32;
    }
}

} // namespace

StdPicture StdPicture::fromImage(const QImage &image, int sourceBpp, bool (*givenUp)())
{
    StdPicture p;
    if (image.isNull())
        return p;
    const int bpp = sourceBpp ? sourceBpp : depthOf(image);
    // Only palette formats take this path. A 16-bit image passed with sourceBpp 8 goes to the
    // 32-bit path and records 32.
    if (bpp <= 8 && (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
                     image.format() == QImage::Format_MonoLSB)) {
        const QImage idx = image.convertToFormat(QImage::Format_Indexed8);
        // Indices are masked to n entries, so with bpp 4 an index of 200 becomes 8.
        const int n = 1 << bpp;
        std::vector<uint32_t> table(size_t(n), 0);
        const QList<QRgb> ct = idx.colorTable();
        for (int i = 0; i < n && i < ct.size(); ++i)
            table[size_t(i)] = ct[i] & 0x00FFFFFFu;
        const int w = idx.width(), h = idx.height(), stride = packedStride(w, bpp);
        std::vector<uint8_t> rows(size_t(stride) * h, 0);
        for (int y = 0; y < h; ++y) {
            // Index rows are stored bottom-up, so stored row 0 is the image's last row.
            const uchar *in = idx.constScanLine(h - 1 - y);
            uint8_t *out = &rows[size_t(y) * stride];
            for (int x = 0; x < w; ++x) {
                const int v = in[x] & (n - 1);
                // In the 4-bit form an even x fills the high nibble, and in the 1-bit form x = 0
                // fills bit 7.
                if (bpp == 8)
                    out[x] = uint8_t(v);
                else if (bpp == 4)
                    out[x / 2] |= uint8_t((x % 2 == 0) ? (v << 4) : v);
                else
                    out[x / 8] |= uint8_t(v << (7 - x % 8));
            }
        }
        return fromIndexed(w, h, bpp, std::move(table), std::move(rows));
    }
    p.pixels_ = surfaceFrom(image, false, givenUp);
    // A failed or given-up conversion returns a fresh empty picture.
    if (!p.pixels_)
        return StdPicture();
    p.type_ = PictureType::Bitmap;
    p.sourceBpp_ = bpp > 8 ? bpp : 32;
    return p;
}

StdPicture StdPicture::fromIndexed(int width, int height, int bpp, std::vector<uint32_t> colorTable,
                                   std::vector<uint8_t> indexRows)
{
    StdPicture p;
    // Only 1, 4 or 8 bits are accepted.
    if (width <= 0 || height <= 0 || (bpp != 1 && bpp != 4 && bpp != 8))
        return p;
    const int stride = packedStride(width, bpp);
    const size_t n = size_t(1) << bpp;
    // Short input is padded with zeros, so missing indices read as 0 and missing colours as black
    // instead of reading past the end.
    colorTable.resize(n, 0);
    indexRows.resize(size_t(stride) * height, 0);
    p.pixels_ = std::make_unique<Bitmap>(width, height, 32, false);
    for (int y = 0; y < height; ++y) {
        const uint8_t *in = &indexRows[size_t(height - 1 - y) * stride];
        uint32_t *out = reinterpret_cast<uint32_t *>(p.pixels_->scanLine(y));
        for (int x = 0; x < width; ++x) {
            int v;
            if (bpp == 8)
                v = in[x];
            else if (bpp == 4)
                v = (x % 2 == 0) ? (in[x / 2] >> 4) : (in[x / 2] & 0x0F);
            else
                v = (in[x / 8] >> (7 - x % 8)) & 1;
            out[x] = colorTable[size_t(v)] & 0x00FFFFFFu;
        }
    }
    p.type_ = PictureType::Bitmap;
    p.sourceBpp_ = bpp;
    p.colorTable_ = std::move(colorTable);
    p.indexRows_ = std::move(indexRows);
    return p;
}

// bgrx holds tightly packed top-down rows of width * 4 bytes, and each pixel's reserved byte is
// cleared.
StdPicture StdPicture::fromPixels(int width, int height, const uint8_t *bgrx, int sourceBpp)
{
    StdPicture p;
    if (width <= 0 || height <= 0 || !bgrx)
        return p;
    p.pixels_ = std::make_unique<Bitmap>(width, height, 32, false);
    for (int y = 0; y < height; ++y) {
        uint32_t *out = reinterpret_cast<uint32_t *>(p.pixels_->scanLine(y));
        std::memcpy(out, bgrx + size_t(y) * width * 4, size_t(width) * 4);
        for (int x = 0; x < width; ++x)
            out[x] &= 0x00FFFFFFu;
    }
    p.type_ = PictureType::Bitmap;
    p.sourceBpp_ = sourceBpp > 8 ? sourceBpp : 32;
    return p;
}

StdPicture StdPicture::blank(int width, int height, int sourceBpp, RowOrder rows)
{
    return made(width, height, sourceBpp, rows, PixelMemory::Contents::Zeroed);
}

// The pixels are undefined until the caller has written every one.
StdPicture StdPicture::unfilled(int width, int height, int sourceBpp, RowOrder rows)
{
    return made(width, height, sourceBpp, rows, PixelMemory::Contents::Overwritten);
}

// A surface that cannot be allocated gives an empty picture instead of throwing.
StdPicture StdPicture::made(int width, int height, int sourceBpp, RowOrder rows, PixelMemory::Contents contents)
{
    StdPicture p;
    if (width <= 0 || height <= 0)
        return p;
    try {
        p.pixels_ = std::make_unique<Bitmap>(width, height, 32, rows == RowOrder::BottomUp, contents);
    } catch (const std::bad_alloc &) {
        return p;
    }
    p.type_ = PictureType::Bitmap;
    p.sourceBpp_ = sourceBpp > 8 ? sourceBpp : 32;
    return p;
}

// Alpha is kept here, and toImage leaves icons' alpha as stored.
StdPicture StdPicture::icon(const QImage &image)
{
    StdPicture p;
    p.pixels_ = surfaceFrom(image, true);
    if (p.pixels_) {
        p.type_ = PictureType::Icon;
        p.sourceBpp_ = 32;
    }
    return p;
}

StdPicture StdPicture::metafile(const QByteArray &data, const QImage &rendering, bool (*givenUp)())
{
    StdPicture p;
    p.pixels_ = surfaceFrom(rendering, false, givenUp);
    // A rendering that yields no pixels is replaced by a 1x1 surface, unless givenUp reports the
    // work abandoned.
    if (!p.pixels_ && givenUp && givenUp())
        return StdPicture();
    if (!p.pixels_)
        p.pixels_ = std::make_unique<Bitmap>(1, 1, 32, false);
    p.type_ = PictureType::Metafile;
    p.sourceBpp_ = 32;
    p.metafileData_ = data;
    return p;
}

QImage StdPicture::toImage() const
{
    if (!pixels_)
        return {};
    // Qt's own memory, so that the caller's conversions can work in place.
    QImage img(pixels_->width(), pixels_->height(), QImage::Format_ARGB32);
    // Qt could not allocate the image, so the null image goes back as it is.
    if (img.isNull())
        return img;
    uchar *const bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    // Memory of 1 MB or more is advised for huge pages before the first write touches it.
    PixelMemory::adviseFresh(bits, size_t(img.sizeInBytes()));
    // Stored non-icon pixels have a zero reserved byte, so setting the top byte makes them opaque.
    const uint32_t opaque = type_ == PictureType::Icon ? 0u : 0xFF000000u;
    const int width = img.width(), height = img.height();
    for (int y = 0; y < height; ++y) {
        const uint32_t *in = reinterpret_cast<const uint32_t *>(pixels_->scanLine(y));
        uint32_t *out = reinterpret_cast<uint32_t *>(bits + y * stride);
        for (int x = 0; x < width; ++x)
            out[x] = in[x] | opaque;
    }
    return img;
}

} // namespace gdi
