// Draws the frame samples (Frame/NN*.jpg) and the eight tiles of each frame
// style (Frame/FrameLib/plastic-{left,right,top,bottom,lt,rt,lb,rb}NN.jpg)
// into a program folder. Deterministic: the same files on every build.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QSaveFile>
#include <cstdio>

namespace {

struct Style {
    const char *code;
    const char *name;
    QColor dark, light;
};

const Style kStyles[] = {
    {"01", "wood", QColor(92, 52, 20), QColor(178, 120, 62)},
    {"02", "silver", QColor(90, 96, 104), QColor(224, 228, 234)},
    {"03", "ocean", QColor(14, 48, 110), QColor(90, 160, 220)},
    {"04", "jade", QColor(20, 80, 50), QColor(120, 200, 150)},
};

constexpr int kTile = 48;

// An edge tile: a bevel across the band, light towards the picture's edge
// for "in", so the frame reads as raised.
QImage edgeTile(const Style &s, Qt::Orientation across, bool reverse)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g = across == Qt::Horizontal ? QLinearGradient(0, 0, kTile, 0) : QLinearGradient(0, 0, 0, kTile);
    g.setColorAt(reverse ? 1 : 0, s.dark);
    g.setColorAt(0.5, s.light);
    g.setColorAt(reverse ? 0 : 1, s.dark.darker(130));
    p.fillRect(img.rect(), g);
    // A fine groove along the band.
    p.setPen(QPen(s.dark.darker(150), 2));
    if (across == Qt::Horizontal)
        p.drawLine(kTile * 2 / 3, 0, kTile * 2 / 3, kTile);
    else
        p.drawLine(0, kTile * 2 / 3, kTile, kTile * 2 / 3);
    return img;
}

QImage cornerTile(const Style &s)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(kTile / 2.0, kTile / 2.0, kTile * 0.7);
    g.setColorAt(0, s.light);
    g.setColorAt(1, s.dark);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(s.dark.darker(150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 6, kTile - 12, kTile - 12));
    return img;
}

// A 96 x 96 sample: the frame around a plain picture.
QImage sample(const Style &s)
{
    QImage img(96, 96, QImage::Format_RGB32);
    img.fill(QColor(236, 236, 236));
    QPainter p(&img);
    const int w = 16;
    const QImage left = edgeTile(s, Qt::Horizontal, false), right = edgeTile(s, Qt::Horizontal, true);
    const QImage top = edgeTile(s, Qt::Vertical, false), bottom = edgeTile(s, Qt::Vertical, true);
    for (int i = 0; i < 96; i += w) {
        p.drawImage(QRect(0, i, w, w), left);
        p.drawImage(QRect(96 - w, i, w, w), right);
        p.drawImage(QRect(i, 0, w, w), top);
        p.drawImage(QRect(i, 96 - w, w, w), bottom);
    }
    const QImage corner = cornerTile(s);
    for (QPoint c : {QPoint(0, 0), QPoint(96 - w, 0), QPoint(0, 96 - w), QPoint(96 - w, 96 - w)})
        p.drawImage(QRect(c, QSize(w, w)), corner);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_frame_art PROGRAMFOLDER\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Frame");
    if (!QDir().mkpath(root + QStringLiteral("/FrameLib")))
        return 1;
    // Each file appears whole (written beside its name, then renamed), and a
    // style's tiles are in place before its sample, so a program that lists
    // the samples while they are drawn never reads half a file or a sample
    // without its tiles.
    const auto put = [](const QImage &img, const QString &path) {
        QSaveFile f(path);
        return f.open(QIODevice::WriteOnly) && img.save(&f, "JPG", 92) && f.commit();
    };
    bool ok = true;
    for (const Style &s : kStyles) {
        const QString code = QString::fromLatin1(s.code);
        const QString lib = root + QStringLiteral("/FrameLib/plastic-");
        ok &= put(edgeTile(s, Qt::Horizontal, false), lib + QStringLiteral("left") + code + QStringLiteral(".jpg"));
        ok &= put(edgeTile(s, Qt::Horizontal, true), lib + QStringLiteral("right") + code + QStringLiteral(".jpg"));
        ok &= put(edgeTile(s, Qt::Vertical, false), lib + QStringLiteral("top") + code + QStringLiteral(".jpg"));
        ok &= put(edgeTile(s, Qt::Vertical, true), lib + QStringLiteral("bottom") + code + QStringLiteral(".jpg"));
        for (const char *c : {"lt", "rt", "lb", "rb"})
            ok &= put(cornerTile(s), lib + QString::fromLatin1(c) + code + QStringLiteral(".jpg"));
        ok &= put(sample(s), root + u'/' + code + QString::fromLatin1(s.name) + QStringLiteral(".jpg"));
    }
    return ok ? 0 : 1;
}
