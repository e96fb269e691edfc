#include "platform/codecs/JpegFile.h"

#include "platform/codecs/PictureLimits.h"
#include "platform/codecs/PictureFormat.h"

#include "platform/gdi/Cpu.h"
#include "platform/gdi/PixelPrefault.h"
#include "platform/threads/Thread.h"

#include <QFileDevice>
#include <QIODevice>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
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
    for (const bool sse2 = gdi::hasSse2(); sse2 && x + 4 <= width; x += 4) {
        auto *q = reinterpret_cast<__m128i *>(row + size_t(x) * 4);
        _mm_storeu_si128(q, _mm_and_si128(_mm_loadu_si128(q), keep));
    }
#endif
    for (; x < width; ++x)
        row[size_t(x) * 4 + 3] = 0;
}

// A file read in chunks as the decoder asks, as libjpeg's own file source
// does: its end, early or not, reads as an end-of-image marker.
struct ChunkSource {
    jpeg_source_mgr pub;
    // Up to `size` bytes into `to`: how many, 0 at the end, -1 on failure.
    std::function<qint64(char *to, qint64 size)> read;
    JOCTET chunk[64 * 1024];
};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<ChunkSource *>(cinfo->src);
    qint64 n = src->read(reinterpret_cast<char *>(src->chunk), sizeof src->chunk);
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
    auto *src = reinterpret_cast<ChunkSource *>(cinfo->src);
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        fillSource(cinfo);
    }
    if (count > 0) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
    }
}

std::unique_ptr<ChunkSource> chunkSource(std::function<qint64(char *, qint64)> read)
{
    auto source = std::make_unique<ChunkSource>();
    source->pub.init_source = startSource;
    source->pub.fill_input_buffer = fillSource;
    source->pub.skip_input_data = skipSource;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = endSource;
    source->read = std::move(read);
    return source;
}

// Where the decoders of one file read it from: the whole of it in memory,
// or an open file, read as the decode goes by the first decoder and, where
// it has a descriptor, from its start by each further one.
struct Input {
    const QByteArray *bytes = nullptr;
    QIODevice *device = nullptr;
    int fd = -1;
    qint64 start = 0;
    qint64 fileBytes = 0;

    bool moreDecoders() const { return bytes || fd >= 0; }

    // The chunks a decoder of the file reads: the first one reads the
    // device as the decode goes, each further one the descriptor from the
    // file's start. None for the file in memory.
    std::unique_ptr<ChunkSource> source(bool first) const
    {
        if (bytes)
            return nullptr;
        if (first)
            return chunkSource([from = device](char *to, qint64 size) { return from->read(to, size); });
        return chunkSource([fd = fd, at = start](char *to, qint64 size) mutable {
            ssize_t n;
            do
                n = ::pread(fd, to, size_t(size), off_t(at));
            while (n < 0 && errno == EINTR);
            if (n > 0)
                at += n;
            return qint64(n);
        });
    }

    // Points the decoder at the file in memory, or at its source.
    void attach(j_decompress_ptr cinfo, ChunkSource *chunks) const
    {
        if (chunks)
            cinfo->src = &chunks->pub;
        else
            jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char *>(bytes->constData()),
                         static_cast<unsigned long>(bytes->size()));
    }
};

void startDecoder(jpeg_decompress_struct &cinfo, ErrorManager &err)
{
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    jpeg_create_decompress(&cinfo);
}

// The output settings every decoder of one file uses.
void setOutput(jpeg_decompress_struct &cinfo, bool halve)
{
    if (halve) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = 2;
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&cinfo);
}

// Output rows [first, end) into the surface, after jpeg_start_decompress.
// The rows above are skipped: their data is still read, but not turned
// into pixels.
void readRows(jpeg_decompress_struct &cinfo, int first, int end, gdi::Bitmap &surface)
{
    if (first > 0)
        jpeg_skip_scanlines(&cinfo, JDIMENSION(first));
    while (int(cinfo.output_scanline) < end) {
        JSAMPROW row = surface.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
        clearReserved(row, cinfo.output_width); // still in the cache
    }
}

// Most bands a picture is decoded in, and the fewest pixels that pays for it.
constexpr int kMaxBands = 4;
constexpr qint64 kMinBandedPixels = qint64(1) << 20;

// Rows of output each step of the decoder gives.
int rowsPerStep(const jpeg_decompress_struct &cinfo)
{
    return std::max(1, cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size);
}

// How many bands of rows to decode at once, each by a decoder of its own:
// 1 for a progressive file, whose every scan covers the whole picture, and
// for arithmetic coding, whose reading is nearly all of the decode.
int bandCount(const jpeg_decompress_struct &cinfo, int threads)
{
    if (cinfo.progressive_mode || cinfo.arith_code || cinfo.buffered_image || threads == 1)
        return 1;
    int bands = threads;
    if (threads <= 0) {
        if (qint64(cinfo.output_width) * cinfo.output_height < kMinBandedPixels)
            return 1;
        bands = std::min(kMaxBands, QThread::idealThreadCount());
    }
    return std::max(1, std::min(bands, int(cinfo.output_height) / rowsPerStep(cinfo)));
}

// Where each band starts, and the end. A decoder reads the data of every row
// above its band, which costs about half the work of decoding them: the
// first band is the largest and each next one half the one before, so that
// all end at about the same time. Starts are whole steps of the decoder's
// rows, so that no step is decoded twice.
std::vector<int> bandStarts(int height, int bands, int step)
{
    std::vector<int> starts{0};
    const double whole = 1.0 - std::ldexp(1.0, -bands);
    for (int k = 1; k < bands; ++k) {
        const double at = (1.0 - std::ldexp(1.0, -k)) / whole * height;
        const int row = int(at / step) * step;
        if (row > starts.back() && row < height)
            starts.push_back(row);
    }
    starts.push_back(height);
    return starts;
}

// One band of the picture by a decoder of its own. Empty on success, else
// libjpeg's message.
std::string decodeBand(const Input &input, bool halve, int first, int end, gdi::Bitmap &surface)
{
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    const std::unique_ptr<ChunkSource> source = input.source(false);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.message[0] ? std::string(err.message) : std::string("Cannot decode the picture");
    }
    startDecoder(cinfo, err);
    input.attach(&cinfo, source.get());
    jpeg_read_header(&cinfo, TRUE);
    setOutput(cinfo, halve);
    jpeg_start_decompress(&cinfo);
    readRows(cinfo, first, end, surface);
    jpeg_destroy_decompress(&cinfo);
    return {};
}

// The picture in bands decoded at once, one here and each other on a thread
// of its own. Each band's decoder faults in its own rows. A failure drops the
// picture, with the message of the first band that failed.
JpegResult decodeInBands(const Input &input, bool halve, const std::vector<int> &starts, gdi::StdPicture *picture,
                         QString *error)
{
    gdi::Bitmap &surface = *picture->Handle();
    const int bands = int(starts.size()) - 1;
    std::vector<std::string> messages(static_cast<size_t>(bands));
    threads::forEach(bands, bands, [&](int k) {
        messages[size_t(k)] = decodeBand(input, halve, starts[size_t(k)], starts[size_t(k) + 1], surface);
    });
    for (const std::string &m : messages)
        if (!m.empty()) {
            *picture = gdi::StdPicture();
            if (error)
                *error = QString::fromStdString(m);
            return JpegResult::Failed;
        }
    return JpegResult::Done;
}

JpegResult decode(const Input &input, gdi::StdPicture *picture, QString *error, int halveAbove, gdi::RowOrder rows,
                  int threads)
{
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    const std::unique_ptr<ChunkSource> source = input.source(true);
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
    startDecoder(cinfo, err);
    input.attach(&cinfo, source.get());
    jpeg_read_header(&cinfo, TRUE);
    const qint64 w = cinfo.image_width, h = cinfo.image_height;
    const J_COLOR_SPACE in = cinfo.jpeg_color_space;
    const bool halve = halveAbove > 0 && (w > halveAbove || h > halveAbove) && w % 2 == 0 && h % 2 == 0;
    const char *refusal = nullptr;
    if (in != JCS_YCbCr && in != JCS_RGB && in != JCS_GRAYSCALE)
        refusal = "";
    else if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
        refusal = "Picture too large or empty";
    else if (!holdsDeclaredSize(PictureFormat::Jpeg, input.fileBytes, w, h))
        refusal = "Damaged file: too small for the picture it declares";
    if (!refusal) {
        setOutput(cinfo, halve);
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
    gdi::Bitmap &surface = *picture->Handle();
    const int height = int(cinfo.output_height);
    const int bands = input.moreDecoders() ? bandCount(cinfo, threads) : 1;
    if (bands > 1) {
        const int step = rowsPerStep(cinfo);
        jpeg_destroy_decompress(&cinfo);
        return decodeInBands(input, halve, bandStarts(height, bands, step), picture, error);
    }
    prefault.start(surface.bits(), surface.byteSize(), surface.bottomUp());
    jpeg_start_decompress(&cinfo);
    readRows(cinfo, 0, height, surface);
    prefault.finish();
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JpegResult::Done;
}

} // namespace

JpegResult readJpeg(const QByteArray &bytes, gdi::StdPicture *picture, QString *error, int halveAbove,
                    gdi::RowOrder rows, int threads)
{
    Input input;
    input.bytes = &bytes;
    input.fileBytes = bytes.size();
    return decode(input, picture, error, halveAbove, rows, threads);
}

JpegResult readJpeg(QIODevice &file, qint64 fileBytes, gdi::StdPicture *picture, QString *error, int halveAbove,
                    gdi::RowOrder rows, int threads)
{
    Input input;
    input.device = &file;
    input.fileBytes = fileBytes;
    if (auto *f = qobject_cast<QFileDevice *>(&file); f && !f->isSequential()) {
        input.fd = f->handle();
        input.start = f->pos();
    }
    return decode(input, picture, error, halveAbove, rows, threads);
}

} // namespace codecs
