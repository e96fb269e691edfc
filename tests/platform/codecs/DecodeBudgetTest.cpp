#include "platform/codecs/MagickIo.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureFormat.h"
#include "platform/codecs/PictureLimits.h"
#include "tests/platform/codecs/CodecFixtures.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <iostream>
#include <sys/resource.h>

using namespace codecs;

namespace {

// Processor time of this process's ended children, in milliseconds.
qint64 childrenMilliseconds()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

} // namespace

// A layered file's budget counts the pixels of its layers with its picture's,
// as far as the file holds their records and their data.
TEST(DecodeBudget, LayeredFilesCountTheirLayers)
{
    constexpr int w = 100, h = 40;
    const QByteArray three = fixtures::layeredPsd(w, h, 8, 3, true);
    // The layer information at its usual place, after the picture's header
    // and the two empty sections: its length, then the layers.
    const qint64 info = qFromBigEndian<quint32>(three.constData() + 38);
    // The same layers, 16 bits a channel, in the block such files may keep
    // them in after the global layer mask.
    const QByteArray deep = fixtures::layeredPsd(w, h, 16, 2, true);
    const qint64 deepInfo = qFromBigEndian<quint32>(deep.constData() + 38);
    QByteArray block;
    fixtures::putBe32(block, 0); // no layer information
    fixtures::putBe32(block, 0); // no global mask
    block.append("8BIMLr16", 8);
    fixtures::putBe32(block, deepInfo);
    block += deep.mid(42, deepInfo);
    QByteArray inBlock = deep.left(34);
    fixtures::putBe32(inBlock, block.size());
    inBlock += block + deep.mid(42 + deepInfo + 4);
    // A layer whose record claims a 3000 x 3000 area its data cannot hold.
    QByteArray oversized = three;
    qToBigEndian<quint32>(3000, oversized.data() + 44 + 8);
    qToBigEndian<quint32>(3000, oversized.data() + 44 + 12);

    const struct {
        const char *name;
        QByteArray bytes;
        PictureFormat format;
        qint64 pixels;
    } cases[] = {
        {"one layer, raw", fixtures::layeredPsd(w, h, 8, 1, false), PictureFormat::Psd, w * h},
        {"three layers, run-length", three, PictureFormat::Psd, 3 * w * h},
        {"two layers of 16 bits in their own block", inBlock, PictureFormat::Psd, 2 * w * h},
        {"no layers", fixtures::bandedPsd(w, h, 8), PictureFormat::Psd, 0},
        {"the last layer's data cut off", three.left(42 + info - 10), PictureFormat::Psd, 2 * w * h},
        {"the records cut off", three.left(42 + 100), PictureFormat::Psd, 0},
        {"a layer larger than its data", oversized, PictureFormat::Psd, 2 * w * h},
        {"not a PSD", three, PictureFormat::Pcx, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(layerPixels(c.format, c.bytes), c.pixels) << c.name;
}

// Photo-sized PSDs as image editors write them, a picture and one layer
// raw or three layers run-length, at 8 and 16 bits a channel: each decodes
// through the system's picture library in at most half the processor time
// its budget gives it, so that it decodes on a machine half as fast. The
// raw files are hundreds of megabytes, made in memory: a copy of them took
// the decoding process past its base budget before it declared the size.
TEST(DecodeBudget, LayeredPhotosDecodeInHalfTheirBudget)
{
    const struct {
        int w, h, depth, layers;
        bool runLength;
    } cases[] = {
        {6000, 4000, 8, 1, false}, {6000, 4000, 16, 1, false}, {8000, 7000, 8, 1, false}, {8000, 7000, 16, 1, false},
        {6000, 4000, 8, 3, true},  {6000, 4000, 16, 3, true},  {8000, 7000, 8, 3, true},  {8000, 7000, 16, 3, true},
    };
    for (const auto &c : cases) {
        const std::string name = std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.depth) +
                                 " bits, " + std::to_string(c.layers) + (c.runLength ? " run-length" : " raw");
        SCOPED_TRACE(name);
        const QByteArray bytes = fixtures::layeredPsd(c.w, c.h, c.depth, c.layers, c.runLength);
        const qint64 pixels = qint64(c.w) * c.h;
        EXPECT_EQ(layerPixels(PictureFormat::Psd, bytes), c.layers * pixels);
        const qint64 budget = magickDecodeMilliseconds(PictureFormat::Psd, c.w, c.h, c.layers * pixels);
        const qint64 before = childrenMilliseconds();
        QString error;
        const QImage picture = decodePicture(bytes, PictureFormat::Psd, &error);
        const qint64 used = childrenMilliseconds() - before;
        std::cout << name << ": " << bytes.size() / (1 << 20) << " MB, " << used << " ms of processor time of "
                  << budget << "\n";
        EXPECT_TRUE(picture.size() == QSize(c.w, c.h)) << error.toStdString();
        EXPECT_LE(used, budget / 2);
    }
}
