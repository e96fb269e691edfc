// The thumbnail list against vipsthumbnail, in one run:
// - building the thumbnail pages of a folder of 200 JPEG photos of
//   6000 x 4000, until the last cell is drawn, against
//   `vipsthumbnail -s 128` on the same files;
// - exporting an HTML album of 100 of them, against vipsthumbnail making the
//   album's two sizes (200 and full size) of the same files.
//
//   thumbs_bench [folder]      (default: $TMPDIR/vistrel-thumbs-bench)
//
// The photos are made once by a child run of this program (--make), so the
// peak memory reported is that of the build alone. They stay at or below the
// size up to which the list decodes JPEG files.
#include "viewer/thumbnails/ThumbNailList.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>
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

double runVips(const QStringList &files, const QString &dir, int size, const QString &out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QStringList args{QStringLiteral("-s"), QString::number(size), QStringLiteral("-o"), out + QStringLiteral("/%s.jpg[Q=90]")};
    for (const QString &f : files)
        args << dir + u'/' + f;
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(QStringLiteral("vipsthumbnail"), args);
    if (rc != 0)
        std::printf("vipsthumbnail failed (%d)\n", rc);
    return t.nsecsElapsed() / 1e9;
}

// Swallows the request to open the finished album.
class NoBrowser : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &) {}
};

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
    // The build's program folder holds the album's decoration pictures.
    if (qEnvironmentVariableIsEmpty("VISTREL_PROGRAM_DIR"))
        qputenv("VISTREL_PROGRAM_DIR", VISTREL_BIN_DIR);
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
    const double vips = runVips(files, dir, 128, QDir::tempPath() + QStringLiteral("/vistrel-bench-vips"));

    const long before = peakKb();
    ThumbNailList list;
    list.resize(1200, 800);
    list.show();
    list.setThumbNailSize(128);
    list.setpath(dir);
    QElapsedTimer t;
    t.start();
    list.Makegallery();
    // The cells come in from the reader threads and are drawn from the event
    // loop: the build ends with the last one drawn (the timer only bounds a
    // build that would never end).
    QTimer bound;
    bound.start(100);
    while (list.Loading && t.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ours = t.nsecsElapsed() / 1e9;
    int drawn = 0;
    for (const ThumbNailList::Cell &c : std::as_const(list.CellTable))
        drawn += c.drawn;
    std::printf("vipsthumbnail -s 128: %.3f s\n", vips);
    std::printf("thumbnail pages:      %.3f s (%.2f x), %d pages, %d cells drawn, %d unreadable%s\n", ours,
                ours / vips, int(list.ThumbPage_.size()), drawn, list.UnreadableFiles,
                list.Loading ? " (NOT FINISHED)" : "");
    std::printf("peak memory: %ld MB before the build, %ld MB after\n", before / 1024, peakKb() / 1024);

    // The album: 100 of the photos, linked into a folder of their own.
    const QString albumSource = QDir::tempPath() + QStringLiteral("/vistrel-bench-album-source");
    QDir().mkpath(albumSource);
    const QStringList hundred = files.mid(0, 100);
    for (const QString &f : hundred)
        QFile::link(dir + u'/' + f, albumSource + u'/' + f);
    const double vipsAlbum = runVips(hundred, albumSource, 200, QDir::tempPath() + QStringLiteral("/vistrel-bench-vips")) +
                             runVips(hundred, albumSource, 6000, QDir::tempPath() + QStringLiteral("/vistrel-bench-vips"));
    const QString albumOut = QDir::tempPath() + QStringLiteral("/vistrel-bench-album");
    QDir(albumOut).removeRecursively();
    NoBrowser noBrowser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &noBrowser, "open");
    list.setpath(albumSource);
    QString root;
    t.restart();
    list.MakeHtmlGallery(root, QString(), QString(), albumOut, 90, QStringLiteral("Bench"));
    const double album = t.nsecsElapsed() / 1e9;
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    std::printf("vipsthumbnail -s 200 and -s 6000: %.3f s\n", vipsAlbum);
    std::printf("HTML album of 100:               %.3f s (%.2f x)\n", album, album / vipsAlbum);
    return 0;
}

#include "ThumbPagesBench.moc"
