#include "platform/codecs/JpegFile.h"

#include "platform/codecs/PictureLimits.h"
#include "platform/codecs/PictureFormat.h"

#include "platform/gdi/PixelPrefault.h"

#include <QIODevice>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <memory>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace codecs {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr, int) {}

// The surface's reserved byte is 0 where libjpeg writes 0xFF.
void clearReserved(uint8_t *row, JDIMENSION width)
{
    JDIMENSION x = 0;
#ifdef __SSE2__
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= width; x += 4) {
        auto *q = reinterpret_cast<__m128i *>(row + size_t(x) * 4);
        _mm_storeu_si128(q, _mm_and_si128(_mm_loadu_si128(q), keep));
    }
#endif
    for (; x < width; ++x)
        row[size_t(x) * 4 + 3] = 0;
}

// A file read in chunks as the decoder asks, as libjpeg's own file source
// does: its end, early or not, reads as an end-of-image marker.
struct DeviceSource {
    jpeg_source_mgr pub;
    QIODevice *device;
    JOCTET chunk[64 * 1024];
};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<DeviceSource *>(cinfo->src);
    qint64 n = src->device->read(reinterpret_cast<char *>(src->chunk), sizeof src->chunk);
    if (n <= 0) {
        src->chunk[0] = 0xFF;
        src->chunk[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->chunk;
    src->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skipSource(j_decompress_ptr cinfo, long count)
{
    auto *src = reinterpret_cast<DeviceSource *>(cinfo->src);
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        fillSource(cinfo);
    }
    if (count > 0) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
    }
}

// The decode from a source that setSource installs; fileBytes is the size
// of the whole file.
JpegResult decode(const std::function<void(j_decompress_ptr)> &setSource, qint64 fileBytes,
                  gdi::StdPicture *picture, QString *error, int halveAbove, gdi::RowOrder rows)
{
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    // Faults the surface in beside the decode; made before the jump point,
    // so a longjmp leaves it alive to be stopped before the surface goes.
    gdi::PixelPrefault prefault;
    // Nothing below the jump point holds anything with a destructor: a
    // longjmp back here leaves only libjpeg's state, which jpeg_destroy frees,
    // and the picture, which is filled in place.
    if (setjmp(err.jump)) {
        prefault.finish();
        jpeg_destroy_decompress(&cinfo);
        *picture = gdi::StdPicture();
        if (error)
            *error = QString::fromLatin1(err.message);
        return JpegResult::Failed;
    }
    jpeg_create_decompress(&cinfo);
    setSource(&cinfo);
    jpeg_read_header(&cinfo, TRUE);
    const qint64 w = cinfo.image_width, h = cinfo.image_height;
    const J_COLOR_SPACE in = cinfo.jpeg_color_space;
    const char *refusal = nullptr;
    if (in != JCS_YCbCr && in != JCS_RGB && in != JCS_GRAYSCALE)
        refusal = "";
    else if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
        refusal = "Picture too large or empty";
    else if (!holdsDeclaredSize(PictureFormat::Jpeg, fileBytes, w, h))
        refusal = "Damaged file: too small for the picture it declares";
    if (!refusal) {
        if (halveAbove > 0 && (w > halveAbove || h > halveAbove) && w % 2 == 0 && h % 2 == 0) {
            cinfo.scale_num = 1;
            cinfo.scale_denom = 2;
        }
        cinfo.out_color_space = JCS_EXT_BGRX;
        jpeg_calc_output_dimensions(&cinfo);
        // Every row is written below; a failure drops the picture.
        *picture = gdi::StdPicture::unfilled(int(cinfo.output_width), int(cinfo.output_height), 32, rows);
        if (picture->isNull())
            refusal = "Out of memory";
    }
    if (refusal) {
        jpeg_destroy_decompress(&cinfo);
        if (!*refusal)
            return JpegResult::NotHandled;
        if (error)
            *error = QString::fromLatin1(refusal);
        return JpegResult::Failed;
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    gdi::Bitmap &surface = *picture->Handle();
    prefault.start(surface.bits(), surface.byteSize(), surface.bottomUp());
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = surface.scanLine(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        clearReserved(row, cinfo.output_width); // still in the cache
    }
    prefault.finish();
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JpegResult::Done;
}

} // namespace

JpegResult readJpeg(const QByteArray &bytes, gdi::StdPicture *picture, QString *error, int halveAbove,
                    gdi::RowOrder rows)
{
    const auto fromMemory = [&bytes](j_decompress_ptr cinfo) {
        jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
    };
    return decode(fromMemory, bytes.size(), picture, error, halveAbove, rows);
}

JpegResult readJpeg(QIODevice &file, qint64 fileBytes, gdi::StdPicture *picture, QString *error, int halveAbove,
                    gdi::RowOrder rows)
{
    auto source = std::make_unique<DeviceSource>();
    source->pub.init_source = startSource;
    source->pub.fill_input_buffer = fillSource;
    source->pub.skip_input_data = skipSource;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = endSource;
    source->device = &file;
    const auto fromFile = [&source](j_decompress_ptr cinfo) { cinfo->src = &source->pub; };
    return decode(fromFile, fileBytes, picture, error, halveAbove, rows);
}

} // namespace codecs
