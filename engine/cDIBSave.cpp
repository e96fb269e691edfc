/*
 * Writes a picture as an uncompressed BMP: a 54-byte header with the palette after it, then pixel
 * rows bottom-up, each padded to a multiple of four bytes. At 1, 4 or 8 bits per pixel the rows
 * come ready-made from the dither's index buffer, which must match the picture's width, height,
 * depth and stride. At 24 bits they are packed here from the picture's 32-bit pixels, about a
 * megabyte at a time. Output goes through SafeFile, whose commit puts the finished file in place,
 * and every failure is raised as forms::Error.
 */
#include "engine/cDIBSave.h"

#include "engine/cDIB.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "platform/forms/Error.h"

#include <QDir>
#include <QFileInfo>
#include "platform/paths/SafeFile.h"
#include <cstring>
#include <vector>

namespace {

// Stores v little-endian, as every BMP header field is stored; put16 keeps only the low two bytes.
void put16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

[[noreturn]] void fail(int number, const QString &what)
{
    throw forms::Error(number, QStringLiteral("cDIBSave"), what);
}

} // namespace

void cDIBSave::Save_BMP(const QString &sFilename, cDIB &DIB, cDIBPal &Pal, cDIBDither &Dither, uint8_t bpp,
                        SafeFile::Durability durability)
{
    if (!DIB.hDIB())
        return;
    const int W = DIB.Width(), H = DIB.Height();
    // Row stride is rounded up to whole 32-bit words: W=10 at 4 bpp gives (40+31)/32 = 2 words, so
    // 8 bytes per row.
    const int64_t S = ((int64_t(W) * bpp + 31) / 32) * 4;
    // Indexed depths carry 2^bpp palette entries (16 at 4 bpp); 24 bpp carries none.
    const int nColors = bpp <= 8 ? (1 << bpp) : 0;
    const int64_t P = int64_t(nColors) * 4;
    const int64_t fileSize = 54 + P + S * H;
    // The header's file-size field is 32 bits wide, so a larger total cannot be described.
    if (fileSize > 0xFFFFFFFFll)
        fail(forms::errOverflow, QStringLiteral("The picture is too large for a BMP file"));

    // The indices must be this picture's rows at this depth.
    if (bpp <= 8) {
        if (Pal.Count() < nColors)
            fail(forms::errSubscript, QStringLiteral("The palette has fewer than %1 entries").arg(nColors));
        if (Dither.PalIDWidth() != W || Dither.PalIDHeight() != H || Dither.PalIDBpp() != bpp ||
            Dither.PalIDStride() != S)
            fail(forms::errInvalidProcedureCall,
                 QStringLiteral("The index rows do not match the picture at %1 bits per pixel").arg(bpp));
    }

    // One zero-filled buffer holds the 14-byte file header, the 40-byte info header and the
    // palette; the fields not set below (compression, image size, resolution, colour counts) stay
    // 0.
    std::vector<uint8_t> head(size_t(54 + P), 0);
    uint8_t *h = head.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, uint32_t(fileSize));
    // Offset of the pixel data, just past the header and palette.
    put32(h + 10, uint32_t(54 + P));
    put32(h + 14, 40);
    put32(h + 18, uint32_t(W));
    // A positive height marks the rows as stored bottom-up.
    put32(h + 22, uint32_t(H));
    put16(h + 26, 1);
    put16(h + 28, bpp);
    for (int i = 0; i < nColors; ++i) {
        uint8_t *e = h + 54 + i * 4;
        // Each palette entry is written blue, green, red, reserved; Pal.Count() was checked above,
        // so every index is in range.
        e[0] = Pal.rgbB(uint8_t(i));
        e[1] = Pal.rgbG(uint8_t(i));
        e[2] = Pal.rgbR(uint8_t(i));
        e[3] = 0;
    }

    // Written beside the target and renamed into place, so a failed write
    // leaves the old file as it was.
    if (!QFileInfo(sFilename).absoluteDir().exists())
        fail(76, QStringLiteral("Path not found: %1").arg(sFilename));
    SafeFile out(sFilename, durability);
    if (!out.open())
        fail(75, QStringLiteral("Path/File access error: %1").arg(out.errorString()));
    // On a short write the error text is read first, then commit is called before the error is
    // raised.
    auto write = [&](const uint8_t *data, int64_t n) {
        if (!out.write(reinterpret_cast<const char *>(data), n)) {
            const QString why = out.errorString();
            out.commit(); // discards what was written
            fail(61, QStringLiteral("Cannot write the file: %1").arg(why));
        }
    };
    write(head.data(), int64_t(head.size()));

    if (bpp == 1 || bpp == 4 || bpp == 8) {
        write(Dither.PalIDPtr(), S * H);
    } else if (bpp == 24) {
        // Rows bottom-up as the picture stores them: blue, green, red, padded.
        const int rowsPerChunk = int(std::max<int64_t>(1, (1 << 20) / std::max<int64_t>(S, 1)));
        std::vector<uint8_t> chunk(size_t(S * std::min(rowsPerChunk, H)), 0);
        const uint8_t *bits = DIB.DIBitsPtr();
        for (int y0 = 0; y0 < H; y0 += rowsPerChunk) {
            const int n = std::min(rowsPerChunk, H - y0);
            for (int k = 0; k < n; ++k) {
                // Source rows are W*4 bytes with no padding, in the same bottom-up order as the
                // file.
                const uint8_t *in = bits + size_t(y0 + k) * size_t(W) * 4;
                uint8_t *o = chunk.data() + size_t(k) * size_t(S);
                int x = 0;
                // Four pixels at a time: 16 bytes in, 12 out.
                for (; x + 4 <= W; x += 4, in += 16, o += 12) {
                    uint32_t a, b, c, d;
                    std::memcpy(&a, in, 4);
                    std::memcpy(&b, in + 4, 4);
                    std::memcpy(&c, in + 8, 4);
                    std::memcpy(&d, in + 12, 4);
                    // The words are read little-endian: w0 holds a's blue, green, red plus b's
                    // blue; w1 holds b's green and red plus c's blue and green; w2 holds c's red
                    // plus d's three colour bytes.
                    const uint32_t w0 = (a & 0xFFFFFF) | (b << 24);
                    const uint32_t w1 = ((b >> 8) & 0xFFFF) | (c << 16);
                    const uint32_t w2 = ((c >> 16) & 0xFF) | (d << 8);
                    std::memcpy(o, &w0, 4);
                    std::memcpy(o + 4, &w1, 4);
                    std::memcpy(o + 8, &w2, 4);
                }
                // The remaining 1 to 3 pixels are copied byte by byte; row padding is never
                // written, so it keeps the chunk's initial zeros.
                for (; x < W; ++x, in += 4, o += 3) {
                    o[0] = in[0];
                    o[1] = in[1];
                    o[2] = in[2];
                }
            }
            write(chunk.data(), S * n);
        }
    } else {
        const std::vector<uint8_t> zeros(size_t(S), 0);
        for (int y = 0; y < H; ++y)
            write(zeros.data(), S);
    }
    // Only a successful commit replaces the target.
    if (!out.commit())
        fail(61, QStringLiteral("Cannot write the file: %1").arg(out.errorString()));
}
