#include "platform/codecs/GifWriter.h"

#include "platform/codecs/CodecError.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace codecs {

namespace {

constexpr int kMaxBits = 12;
// The last code given out before the table starts again; one short of the
// 12-bit limit, which every decoder accepts.
constexpr int kLastCode = 4094;

// Codes packed least significant bit first, as GIF wants.
class CodeWriter
{
public:
    explicit CodeWriter(std::vector<uint8_t> &out) : m_out(out) {}
    void put(int code, int bits)
    {
        m_acc |= uint64_t(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_out.push_back(uint8_t(m_acc));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    void finish()
    {
        if (m_count > 0)
            m_out.push_back(uint8_t(m_acc));
        m_acc = 0;
        m_count = 0;
    }

private:
    std::vector<uint8_t> &m_out;
    uint64_t m_acc = 0;
    int m_count = 0;
};

// Strings already in the table, keyed by (prefix code, next index); open
// addressing over four times the table's size.
class StringTable
{
public:
    static constexpr int kBits = 14;
    void clear()
    {
        for (uint32_t slot : m_used)
            m_slots[slot] = 0;
        m_used.clear();
    }
    // The code of (prefix, index), or -1; `slot` is where it would go.
    int find(uint32_t key, uint32_t &slot) const
    {
        uint32_t h = (key * 2654435761u) >> (32 - kBits);
        for (;;) {
            const uint32_t e = m_slots[h];
            if (e == 0) {
                slot = h;
                return -1;
            }
            if ((e >> 12) == key)
                return int(e & 0xFFF);
            h = (h + 1) & ((1u << kBits) - 1);
        }
    }
    void add(uint32_t slot, uint32_t key, int code)
    {
        m_slots[slot] = (key << 12) | uint32_t(code);
        m_used.push_back(slot);
    }

private:
    // (key << 12) | code; codes given out are never 0, so 0 is an empty slot.
    std::array<uint32_t, 1u << kBits> m_slots{};
    std::vector<uint32_t> m_used; // slots to empty at the next clear
};

void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

} // namespace

QByteArray encodeGif(const QImage &indexed, QString *error)
{
    const int w = indexed.width(), h = indexed.height();
    const int colours = int(indexed.colorCount());
    if (indexed.format() != QImage::Format_Indexed8 || colours < 1 || colours > 256) {
        setError(error, QStringLiteral("Not an indexed picture"));
        return {};
    }
    if (w < 1 || h < 1 || w > 0xFFFF || h > 0xFFFF) {
        setError(error, QStringLiteral("The picture is too large for a GIF file"));
        return {};
    }
    int tableBits = 1;
    while ((1 << tableBits) < colours)
        ++tableBits;
    const int minBits = tableBits < 2 ? 2 : tableBits;
    const int clearCode = 1 << minBits, endCode = clearCode + 1;

    // The LZW stream first; it is cut into sub-blocks below.
    std::vector<uint8_t> lzw;
    lzw.reserve(size_t(w) * size_t(h) / 2 + 64);
    CodeWriter codes(lzw);
    auto table = std::make_unique<StringTable>();
    int bits = minBits + 1, next = endCode + 1;
    codes.put(clearCode, bits);

    const QList<QRgb> palette = indexed.colorTable();
    std::array<uint8_t, 256> index{};
    for (int i = 0; i < 256; ++i)
        index[size_t(i)] = uint8_t(i < colours ? i : 0);

    int prefix = index[indexed.constScanLine(0)[0]];
    int x = 1;
    for (int y = 0; y < h; ++y, x = 0) {
        const uchar *row = indexed.constScanLine(y);
        for (; x < w; ++x) {
            const int pixel = index[row[x]];
            const uint32_t key = (uint32_t(prefix) << 8) | uint32_t(pixel);
            uint32_t slot = 0;
            const int found = table->find(key, slot);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            codes.put(prefix, bits);
            if (next >= (1 << bits) && bits < kMaxBits)
                ++bits;
            if (next > kLastCode) {
                codes.put(clearCode, bits);
                table->clear();
                bits = minBits + 1;
                next = endCode + 1;
            } else {
                table->add(slot, key, next++);
            }
            prefix = pixel;
        }
    }
    codes.put(prefix, bits);
    if (next >= (1 << bits) && bits < kMaxBits)
        ++bits;
    codes.put(endCode, bits);
    codes.finish();

    QByteArray out;
    out.reserve(qsizetype(lzw.size() + lzw.size() / 255 + 800));
    out.append("GIF89a", 6);
    put16(out, w);
    put16(out, h);
    out.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1))); // global table, its size
    out.append(char(0)); // background index
    out.append(char(0)); // no aspect ratio
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb c = i < colours ? palette[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(char(0x2C)); // image descriptor
    put16(out, 0);
    put16(out, 0);
    put16(out, w);
    put16(out, h);
    out.append(char(0)); // no local table, not interlaced
    out.append(char(minBits));
    for (size_t at = 0; at < lzw.size(); at += 255) {
        const size_t n = lzw.size() - at < 255 ? lzw.size() - at : 255;
        out.append(char(n));
        out.append(reinterpret_cast<const char *>(lzw.data() + at), qsizetype(n));
    }
    out.append(char(0)); // end of the image data
    out.append(char(0x3B));
    return out;
}

} // namespace codecs
