#pragma once
// Small BMP files for the editor's tests, written byte by byte.
#include "tests/support/TestSupport.h"
#include "platform/profile/ProfileFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QColor>
#include <cstdint>
#include <functional>
#include <vector>

namespace editortest {

// A colour as blue, green, red, 0 read as a little-endian number.
inline uint32_t bgr(int r, int g, int b)
{
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16);
}

// A BMP of the given depth. At 24 bits pixel(x, y) (y from the top) gives
// the colour; at 1, 4 or 8 bits it gives the index into palette.
inline QByteArray makeBmp(int w, int h, int bpp, const std::vector<uint32_t> &palette,
                          const std::function<uint32_t(int x, int y)> &pixel)
{
    const int stride = ((w * bpp + 31) / 32) * 4;
    const int palBytes = bpp <= 8 ? (1 << bpp) * 4 : 0;
    QByteArray b;
    auto u16 = [&](uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xFFFF)); u16(uint16_t(v >> 16)); };
    b.append("BM");
    u32(54 + palBytes + stride * h);
    u32(0);
    u32(54 + palBytes);
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(bpp);
    for (int i = 0; i < 6; ++i)
        u32(0);
    for (int i = 0; i < palBytes / 4; ++i)
        u32(i < int(palette.size()) ? palette[i] : 0);
    for (int row = h - 1; row >= 0; --row) {
        QByteArray line(stride, 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = pixel(x, row);
            if (bpp == 24) {
                line[x * 3] = char(v & 0xFF);
                line[x * 3 + 1] = char((v >> 8) & 0xFF);
                line[x * 3 + 2] = char((v >> 16) & 0xFF);
            } else {
                const int bit = x * bpp;
                const int shift = 8 - bpp - (bit % 8);
                line[bit / 8] = char(uint8_t(line[bit / 8]) | uint8_t(v << shift));
            }
        }
        b.append(line);
    }
    return b;
}

// The test picture: 8 x 6 of four colours with a few specks.
inline uint32_t fixtureIndex(int x, int y)
{
    if ((x == 2 && y == 2) || (x == 5 && y == 3))
        return 3; // specks
    return (x < 4) ? (y < 3 ? 0 : 1) : (y < 3 ? 2 : 1);
}
inline const std::vector<uint32_t> &fixturePalette()
{
    static const std::vector<uint32_t> p{bgr(0, 0, 0), bgr(255, 255, 255), bgr(200, 40, 30), bgr(20, 60, 220)};
    return p;
}
inline QByteArray fixtureBmp(int bpp)
{
    if (bpp == 24)
        return makeBmp(8, 6, 24, {}, [](int x, int y) { return fixturePalette()[fixtureIndex(x, y)]; });
    return makeBmp(8, 6, bpp, fixturePalette(), fixtureIndex);
}

// A program folder with temp.bmp and config.ini, the undo files in a folder
// of their own, and scripted message boxes.
struct Editor {
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    QTemporaryDir tmp;
    QByteArray oldTmp = qgetenv("TMP");

    Editor(const QByteArray &tempBmp, const QByteArray &filterLine)
    {
        qputenv("TMP", QFile::encodeName(tmp.path()));
        if (!tempBmp.isEmpty())
            folder.write("temp.bmp", tempBmp);
        folder.write("config.ini", "[QX-FLOWPOST]\n" + filterLine + "WinState=0\n");
    }
    ~Editor() { oldTmp.isEmpty() ? qunsetenv("TMP") : qputenv("TMP", oldTmp); }
    QString config(const QString &key) const
    {
        return profile::GetPrivateProfileString("QX-FLOWPOST", key, "ERROR", 255, folder.file("config.ini"));
    }
    QStringList undoFiles() const { return QDir(tmp.path()).entryList(QDir::Files, QDir::Name); }
};

} // namespace editortest
