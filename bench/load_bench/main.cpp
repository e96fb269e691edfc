// load_bench: the first load of a photo in a fresh process against the peer
// decoders, each run as a process of its own.
//   load_bench              makes the files, prints "name ours_ms peer_ms ratio"
//   load_bench pane FILE    (child) loads FILE into the viewer's picture, prints ms
//   load_bench editor FILE  (child) loads FILE into the editor's picture, prints ms
//   load_bench clipboard    puts a photo on the clipboard and encodes it as PNG
#include "engine/cDIB.h"
#include "engine/cDIB32.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLoader.h"

#include <Magick++.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kRuns = 9;

// A photo-like picture: smooth light with grain and some edges.
QImage photo()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = int((seed >> 24) & 15) - 8;
            const int edge = ((x / 400 + y / 300) & 1) ? 40 : 0;
            row[x] = qRgb(std::clamp(x * 200 / kWidth + edge + grain, 0, 255),
                          std::clamp(y * 180 / kHeight + 30 + grain, 0, 255),
                          std::clamp((x + y) * 120 / (kWidth + kHeight) + 60 - edge / 2 + grain, 0, 255));
        }
    }
    return img;
}

// As the programs do: the editor reads a plain BMP straight into its
// picture, else loads in its picture's row order and hands the picture over;
// the pane keeps the picture and shows it in the viewer form.
double child(const QString &kind, const QString &file)
{
    QElapsedTimer t;
    t.start();
    if (kind == QLatin1String("editor")) {
        cDIB dib;
        const int direct = dib.CreateFromBmpFile(file);
        if (direct == 0)
            return -1;
        if (direct < 0) {
            gdi::StdPicture pic = codecs::loadPicture(file, nullptr, gdi::RowOrder::BottomUp);
            cDIBPal pal;
            cDIBDither dither;
            if (!dib.CreateFromStdPicture(std::move(pic), pal, dither))
                return -1;
        }
    } else {
        const gdi::StdPicture pic = codecs::loadPicture(file);
        cDIB32 dib(cDIB32::Form::Viewer);
        if (!dib.CreateFromStdPicture(&pic))
            return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Our side: the child's own time of its first load.
double ours(const QString &kind, const QString &file)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {kind, file});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().toDouble();
}

// The peer: the whole process, writing its output nowhere.
double peer(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e6;
}

// Medians of both sides, run in turns so that a change in the machine's
// load falls on both alike.
std::pair<double, double> sideBySide(const QString &kind, const QString &file, const QString &program,
                                       const QStringList &args)
{
    std::vector<double> a, b;
    for (int i = 0; i < kRuns; ++i) {
        a.push_back(ours(kind, file));
        b.push_back(peer(program, args));
    }
    return {median(a), median(b)};
}

void report(const char *name, double a, double b)
{
    std::printf("%s %.1f %.1f %.3f\n", name, a, b, b > 0 ? a / b : 0.0);
    std::fflush(stdout);
}

QString writeJpeg(const QImage &img, const QString &path, const char *sampling)
{
    Magick::Image m;
    m.read(size_t(img.width()), size_t(img.height()), "BGRP", Magick::CharPixel, img.constBits());
    m.quality(90);
    m.defineValue("jpeg", "sampling-factor", sampling);
    m.write(path.toStdString());
    return path;
}

int clipboardBench()
{
    const QImage img = photo();
    QElapsedTimer t;
    t.start();
    clipboard::setImage(img);
    const double put = double(t.nsecsElapsed()) / 1e6;
    clipboard::flushPersisted();
    t.restart();
    (void)codecs::encodePicture(img, codecs::PictureFormat::Png);
    report("clipboard_put_vs_png", put, double(t.nsecsElapsed()) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool gui = argc > 1 && qstrcmp(argv[1], "clipboard") == 0;
    std::unique_ptr<QCoreApplication> app(gui ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    const QStringList args = app->arguments();
    if (args.size() == 3) {
        std::printf("%.3f\n", child(args[1], args[2]));
        return 0;
    }
    if (gui)
        return clipboardBench();
    Magick::InitializeMagick(argv[0]);
    QTemporaryDir dir;
    const QImage img = photo();
    std::printf("# %dx%d, first load in a fresh process, median of %d runs in turns with the peer\n", kWidth, kHeight, kRuns);
    for (const auto &[name, sampling] : {std::pair{"jpeg420", "2x2,1x1,1x1"}, std::pair{"jpeg444", "1x1,1x1,1x1"}}) {
        const QString file = writeJpeg(img, dir.filePath(QString::fromLatin1(name) + ".jpg"), sampling);
        const QStringList djpeg{QStringLiteral("-outfile"), QProcess::nullDevice(), file};
        for (const char *kind : {"pane", "editor"}) {
            const auto [a, b] = sideBySide(QString::fromLatin1(kind), file, QStringLiteral("djpeg"), djpeg);
            report((std::string(name) + "_" + kind + "_vs_djpeg").c_str(), a, b);
        }
    }
    const QString bmp = dir.filePath(QStringLiteral("temp.bmp"));
    codecs::writePictureFile(img, bmp, codecs::PictureFormat::Bmp);
    const auto [a, b] = sideBySide(QStringLiteral("editor"), bmp, QStringLiteral("bmptopnm"), {bmp});
    report("bmp24_editor_vs_bmptopnm", a, b);
    return 0;
}
