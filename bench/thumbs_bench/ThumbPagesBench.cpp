// Building the thumbnail pages of a folder of 200 JPEG photos of 6000 x 4000,
// side by side with `vipsthumbnail -s 128` on the same files in the same run.
//
//   thumbs_bench [folder]      (default: $TMPDIR/vistrel-thumbs-bench)
//
// The photos are made once by a child run of this program (--make), so the
// peak memory reported is that of the build alone. They stay at or below the
// size up to which the list decodes JPEG files.
#include "ThumbNailList.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QThreadPool>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kFiles = 200, kWidth = 6000, kHeight = 4000;

// A smooth landscape with some texture, different for every file.
QImage photo(int n)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int r = (x * 255 / kWidth + n * 37) & 0xFF;
            const int g = (y * 255 / kHeight + n * 11) & 0xFF;
            const int b = ((x / 40 + y / 40 + n) & 1) ? 0x70 : 0x90;
            row[x] = qRgb(r, g, b);
        }
    }
    return img;
}

int make(const QString &dir)
{
    QDir().mkpath(dir);
    QThreadPool pool;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QStringLiteral("%1/photo%2.jpg").arg(dir).arg(i, 3, 10, QChar(u'0'));
        if (QFileInfo(path).size() > 0)
            continue;
        pool.start([i, path] {
            QImageWriter w(path, "jpeg");
            w.setQuality(80);
            w.write(photo(i));
        });
    }
    pool.waitForDone();
    return 0;
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && args[1] == u"--make")
        return make(args[2]);
    const QString dir = args.size() > 1 ? args[1] : QDir::tempPath() + QStringLiteral("/vistrel-thumbs-bench");

    if (QProcess::execute(args[0], {QStringLiteral("--make"), dir}) != 0)
        return 1;
    QStringList files = QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    qint64 biggest = 0;
    for (const QString &f : files)
        biggest = std::max(biggest, QFileInfo(dir + u'/' + f).size());
    std::printf("%lld files of %d x %d, largest %lld bytes\n", qlonglong(files.size()), kWidth, kHeight,
                qlonglong(biggest));

    // The peer: one run over all the files.
    const QString out = dir + QStringLiteral("/vips");
    QDir().mkpath(out);
    QStringList vipsArgs{QStringLiteral("-s"), QStringLiteral("128"), QStringLiteral("-o"), out + QStringLiteral("/%s.jpg")};
    for (const QString &f : files)
        vipsArgs << dir + u'/' + f;
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(QStringLiteral("vipsthumbnail"), vipsArgs);
    const double vips = t.nsecsElapsed() / 1e9;
    if (rc != 0)
        std::printf("vipsthumbnail failed (%d)\n", rc);

    const long before = peakKb();
    ThumbNailList list;
    list.resize(1200, 800);
    list.show();
    list.setThumbNailSize(128);
    list.setpath(dir);
    t.restart();
    list.Makegallery();
    const double ours = t.nsecsElapsed() / 1e9;
    std::printf("vipsthumbnail -s 128: %.3f s\n", vips);
    std::printf("thumbnail pages:      %.3f s (%.2f x), %d pages, %d unreadable\n", ours, ours / vips,
                int(list.ThumbPage_.size()), list.UnreadableFiles);
    std::printf("peak memory: %ld MB before the build, %ld MB after\n", before / 1024, peakKb() / 1024);
    return 0;
}
