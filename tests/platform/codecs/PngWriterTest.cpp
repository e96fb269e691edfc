#include "platform/codecs/MagickIo.h"
#include "platform/codecs/PngWriter.h"
#include "platform/threads/Thread.h"

#include <Magick++.h>
#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

using namespace codecs;
using namespace Qt::StringLiterals;

namespace {

// A picture with texture (so every row filter gets chosen somewhere) in the
// given format; with alpha, the alpha runs through every value.
QImage texturedPicture(int w, int h, QImage::Format format)
{
    QImage img(w, h, QImage::Format_ARGB32);
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = qRgba((x * 255) / std::max(1, w - 1), (y * 7 + (seed >> 29)) & 0xFF,
                           ((x ^ y) & 0xFF) ^ int((seed >> 24) & 0x0F), (x + 3 * y) & 0xFF);
        }
    }
    if (format == QImage::Format_ARGB32)
        return img;
    return img.convertToFormat(QImage::Format_RGB32).convertToFormat(format);
}

// The PNG bytes decoded by ImageMagick, which checks every chunk's CRC and
// the stream's check value, as 32-bit BGRA.
QImage magickDecode(const QByteArray &png, bool alpha)
{
    initMagick();
    Magick::Image m;
    m.read(Magick::Blob(png.constData(), size_t(png.size())));
    QImage out(int(m.columns()), int(m.rows()), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    m.write(0, 0, m.columns(), m.rows(), alpha ? "BGRA" : "BGRP", Magick::CharPixel, out.bits());
    if (!alpha)
        out = out.convertToFormat(QImage::Format_RGB32); // the padding byte reads as opaque
    return out;
}

QByteArray qtPng(const QImage &img)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(50); // zlib level 4
    writer.write(img);
    return out;
}

} // namespace

// Pictures of one row, one column, odd widths, and ones long enough for
// several independently compressed pieces come back pixel for pixel, read by
// Qt and by ImageMagick.
TEST(PngWriter, PicturesComeBackExactly)
{
    struct Case {
        int w, h;
        QImage::Format format;
    };
    const int pieceRows = kPngPieceBytes / (333 * 4 + 1);
    const Case cases[] = {
        {1, 1, QImage::Format_RGB32},       {1, 9, QImage::Format_ARGB32},
        {17, 1, QImage::Format_RGB32},      {333, 3 * pieceRows + 5, QImage::Format_RGB32},
        {333, 2 * pieceRows, QImage::Format_ARGB32},
        {7, 5, QImage::Format_Indexed8},    {9, 4, QImage::Format_RGB888},
        {5, 6, QImage::Format_Grayscale8},  {6, 3, QImage::Format_ARGB32_Premultiplied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << int(c.format));
        const QImage src = texturedPicture(c.w, c.h, c.format);
        const bool alpha = src.hasAlphaChannel();
        const QImage expected = src.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        QString error;
        const QByteArray png = encodePng(src, 4, &error);
        ASSERT_FALSE(png.isEmpty()) << error.toStdString();
        const QImage byQt = QImage::fromData(png, "png");
        ASSERT_FALSE(byQt.isNull());
        EXPECT_EQ(byQt.convertToFormat(expected.format()), expected);
        EXPECT_EQ(magickDecode(png, alpha), expected);
    }
}

// Compressing in pieces costs almost nothing against one stream at the same
// level, and every zlib level gives a readable file.
TEST(PngWriter, PiecesCompressAsWellAsOneStream)
{
    const QImage img = texturedPicture(1200, 1000, QImage::Format_RGB32);
    const QByteArray ours = encodePng(img, 4);
    const QByteArray whole = qtPng(img);
    ASSERT_GT(ours.size(), 0);
    EXPECT_LT(std::abs(double(ours.size()) / double(whole.size()) - 1.0), 0.01)
        << ours.size() << " bytes against " << whole.size();
    for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(QImage::fromData(encodePng(img, level), "png").convertToFormat(QImage::Format_RGB32), img);
    }
}

// With no thread to be had the pieces are compressed here, into the same bytes.
TEST(PngWriter, WithoutThreadsTheSameFile)
{
    const QImage img = texturedPicture(700, 3 * (kPngPieceBytes / (700 * 3 + 1)) + 9, QImage::Format_RGB32);
    const QByteArray threaded = encodePng(img, 6);
    threads::refuseThreadsForTests(true);
    const QByteArray here = encodePng(img, 6);
    threads::refuseThreadsForTests(false);
    ASSERT_FALSE(here.isEmpty());
    EXPECT_EQ(here, threaded);
    EXPECT_EQ(QImage::fromData(here, "png").convertToFormat(QImage::Format_RGB32), img);
}

// The resolution, the text keys and the colour profile are kept.
TEST(PngWriter, KeepsResolutionTextAndProfile)
{
    QImage img = texturedPicture(4, 3, QImage::Format_RGB32);
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(5906);
    img.setText(QStringLiteral("Title"), QStringLiteral("Harbour at dusk"));
    img.setText(QStringLiteral("Comment"), QStringLiteral("Κύμα"));
    img.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage back = QImage::fromData(encodePng(img, 4), "png");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.dotsPerMeterX(), 11811);
    EXPECT_EQ(back.dotsPerMeterY(), 5906);
    EXPECT_EQ(back.text(QStringLiteral("Title")), QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(back.text(QStringLiteral("Comment")), QStringLiteral("Κύμα"));
    EXPECT_EQ(back.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

// Text keys and values taken from another file as they came: runs of spaces
// are closed up and keys with a character a PNG key may not hold are left
// out; values keep their line breaks as single line feeds and lose every
// other control character (a NUL too), in Latin-1 and UTF-8 texts alike; so
// pngcheck takes the file, its text checks included.
TEST(PngWriter, TextKeysFollowTheKeywordRules)
{
    const struct {
        QString key;
        QString written; // null: left out
    } cases[] = {
        {"Title", "Title"},
        {" Lead and trail ", "Lead and trail"},
        {"Two  spaces", "Two spaces"},
        {u"Caf\u00e9 \u00a1\u00ff"_s, u"Caf\u00e9 \u00a1\u00ff"_s},
        {u"Del\u007f"_s, {}},
        {u"No\u00a0break"_s, {}},
        {u"Next\u0085line"_s, {}},
        {"Tab\there", {}},
        {"   ", {}},
        {u"Omega \u03a9"_s, {}},
        {QString(79, u'k'), QString(79, u'k')},
        {QString(80, u'l'), {}},
    };
    QImage img = texturedPicture(3, 2, QImage::Format_RGB32);
    QStringList expected{"Note"};
    for (const auto &c : cases) {
        img.setText(c.key, "value of " + c.key.trimmed());
        if (!c.written.isNull())
            expected << c.written;
    }
    img.setText("Note", QString::fromLatin1("a\0b", 3));
    const struct {
        const char *key;
        QString value;
        QString written;
    } values[] = {
        {"Windows lines", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"Old Mac lines", "one\rtwo", "one\ntwo"},
        {"Line feeds", "one\n\ntwo", "one\n\ntwo"},
        {"Tab and bell", "a\tb\u0007c", "abc"},
        {"Escape and delete", "x\u001b[1my\u007f", "x[1my"},
        {"C1 controls", u"a\u0085b\u009fc"_s, "abc"},
        {"Latin-1 kept", u"caf\u00e9\u00a0\u00ff"_s, u"caf\u00e9\u00a0\u00ff"_s},
        {"UTF-8 with a CR", u"\u03a9\r\n\u0001end"_s, u"\u03a9\nend"_s},
    };
    for (const auto &v : values) {
        img.setText(QString::fromLatin1(v.key), v.value);
        expected << QString::fromLatin1(v.key);
    }
    const QByteArray png = encodePng(img, 4);
    const QImage back = QImage::fromData(png, "png");
    ASSERT_FALSE(back.isNull());
    QStringList keys = back.textKeys();
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(back.text("Lead and trail"), "value of Lead and trail");
    EXPECT_EQ(back.text("Note"), "ab");
    for (const auto &v : values)
        EXPECT_EQ(back.text(QString::fromLatin1(v.key)), v.written) << v.key;

    if (QStandardPaths::findExecutable("pngcheck").isEmpty())
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath("keys.png");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    QProcess check;
    check.start("pngcheck", {"-vt", file});
    ASSERT_TRUE(check.waitForFinished(20000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

TEST(PngWriter, NullPictureIsRefused)
{
    QString error;
    EXPECT_TRUE(encodePng(QImage(), 4, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
