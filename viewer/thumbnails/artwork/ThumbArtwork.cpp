// Draws the pictures the thumbnail list ships, into a program folder: the
// placeholder icons (Images/*.ico, a 32 x 32 tile per kind of file with a
// short label in a built-in 5 x 5 pixel font) and the album decorations
// (bg-tile.jpg, masthead.jpg). Everything is drawn pixel by pixel, so the
// output is the same on every machine.
#include <QDir>
#include <QImage>
#include <QString>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Rows of 5 bits, high bit left.
const std::map<char, std::array<unsigned char, 5>> &font()
{
    static const std::map<char, std::array<unsigned char, 5>> glyphs = {
        {'A', {0x0E, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x1E, 0x11, 0x1E}},
        {'C', {0x0F, 0x10, 0x10, 0x10, 0x0F}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x1E, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x1E, 0x10, 0x10}},
        {'G', {0x0F, 0x10, 0x13, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x1F, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x11, 0x11}}, {'P', {0x1E, 0x11, 0x1E, 0x10, 0x10}},
        {'R', {0x1E, 0x11, 0x1E, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x0E, 0x01, 0x1E}},
        {'T', {0x1F, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'V', {0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x15, 0x1B, 0x11}},
        {'X', {0x11, 0x0A, 0x04, 0x0A, 0x11}}, {'3', {0x1E, 0x01, 0x0E, 0x01, 0x1E}},
        {'?', {0x0E, 0x11, 0x06, 0x00, 0x04}},
    };
    return glyphs;
}

void fill(QImage &img, int x0, int y0, int x1, int y1, QRgb c)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            img.setPixel(x, y, c);
}

void text(QImage &img, const char *label, int top, QRgb c)
{
    const int n = int(std::strlen(label));
    int x = (32 - (n * 6 - 1)) / 2;
    for (const char *p = label; *p; ++p, x += 6) {
        const auto &g = font().at(*p);
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 5; ++b)
                if (g[r] & (0x10 >> b))
                    img.setPixel(x + b, top + r, c);
    }
}

// A page with a folded corner, a coloured band and the label.
QImage tile(const char *label, QRgb band)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(0);
    const QRgb edge = qRgb(0x30, 0x30, 0x30), paper = qRgb(0xF4, 0xF4, 0xF0);
    fill(img, 4, 1, 27, 30, edge);
    fill(img, 5, 2, 26, 29, paper);
    for (int i = 0; i < 6; ++i) // folded corner
        fill(img, 27 - 6 + i, 1, 27, 1 + i, 0);
    for (int i = 0; i < 6; ++i)
        img.setPixel(21 + i, 1 + i, edge);
    fill(img, 5, 8, 26, 18, band);
    text(img, label, 11, qRgb(0xFF, 0xFF, 0xFF));
    fill(img, 8, 22, 23, 22, edge);
    fill(img, 8, 25, 19, 25, edge);
    return img;
}

// A seamless tile of soft diagonal weave for the album's masthead row.
QImage backgroundTile()
{
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int d = ((x + y) % 16 < 8 ? 6 : 0) + ((x - y + 64) % 16 < 8 ? 4 : 0);
            img.setPixel(x, y, qRgb(0x2A + d, 0x2A + d, 0x33 + d));
        }
    return img;
}

// 306 x 60: a band fading from plum to the page colour, with a row of
// little picture frames and the word ALBUM.
QImage masthead()
{
    QImage img(306, 60, QImage::Format_RGB32);
    for (int x = 0; x < 306; ++x) {
        const int k = x * 255 / 305;
        const QRgb c = qRgb(0x99 - (0x99 - 0x35) * k / 255, 0x00 + 0x35 * k / 255, 0x33 + (0x35 - 0x33) * k / 255);
        for (int y = 0; y < 60; ++y)
            img.setPixel(x, y, c);
    }
    for (int i = 0; i < 4; ++i) {
        const int x0 = 12 + i * 30, y0 = 16 + (i % 2) * 4;
        fill(img, x0, y0, x0 + 22, y0 + 18, qRgb(0xF0, 0xF0, 0xE8));
        fill(img, x0 + 2, y0 + 2, x0 + 20, y0 + 16, qRgb(0x40 + i * 30, 0x70, 0xA0 - i * 20));
    }
    // ALBUM in the 5 x 5 font at three times its size.
    const char *word = "ALBUM";
    int x = 150;
    for (const char *p = word; *p; ++p, x += 18) {
        const auto &g = font().at(*p);
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 5; ++b)
                if (g[r] & (0x10 >> b))
                    fill(img, x + b * 3, 22 + r * 3, x + b * 3 + 2, 22 + r * 3 + 2, qRgb(0xFF, 0xFF, 0xFF));
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ThumbArtwork <program folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString dir = root + QStringLiteral("/Images");
    QDir().mkpath(dir);
    struct Icon { const char *file, *label; QRgb band; };
    const Icon icons[] = {
        {"rm", "RM", qRgb(0x20, 0x40, 0x90)},       {"flashbg", "SWF", qRgb(0xB0, 0x20, 0x20)},
        {"htmlbg", "HTM", qRgb(0x20, 0x70, 0xB0)},  {"mpeg", "MPG", qRgb(0x60, 0x30, 0x90)},
        {"mp3", "MP3", qRgb(0x20, 0x80, 0x40)},     {"avi", "AVI", qRgb(0x70, 0x30, 0x90)},
        {"asf", "ASF", qRgb(0x50, 0x40, 0xA0)},     {"dat", "DAT", qRgb(0x50, 0x50, 0x50)},
        {"mid", "MID", qRgb(0x20, 0x90, 0x70)},     {"midi", "MID", qRgb(0x20, 0x90, 0x70)},
        {"wm", "WM", qRgb(0x30, 0x50, 0xA0)},       {"wma", "WMA", qRgb(0x20, 0x70, 0x50)},
        {"wmv", "WMV", qRgb(0x40, 0x30, 0xA0)},     {"wav", "WAV", qRgb(0x30, 0x80, 0x30)},
        {"au", "AU", qRgb(0x30, 0x70, 0x30)},       {"asx", "ASX", qRgb(0x50, 0x40, 0xA0)},
        {"vcddvdbg", "VCD", qRgb(0x80, 0x50, 0x10)}, {"bigimage", "BIG", qRgb(0xC0, 0x80, 0x00)},
        {"badpic", "?", qRgb(0x90, 0x90, 0x90)},
    };
    for (const Icon &i : icons) {
        const QString path = dir + u'/' + QLatin1String(i.file) + QStringLiteral(".ico");
        if (!tile(i.label, i.band).save(path, "ICO")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (!backgroundTile().save(root + QStringLiteral("/bg-tile.jpg"), "JPEG", 90) ||
        !masthead().save(root + QStringLiteral("/masthead.jpg"), "JPEG", 90)) {
        std::fprintf(stderr, "cannot write the album pictures\n");
        return 1;
    }
    return 0;
}
