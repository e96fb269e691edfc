// open_bench: the viewer's road from the address box to a painted picture
// for a 6000 x 4000 JPEG, and from a click on its thumbnail in the strip to
// the painted picture, each against djpeg decoding the same file in the same
// run; and stepping forward through a folder of 200 pictures.
//   open_bench    prints "name ours_ms peer_ms ratio" and the stepping time
#include "viewer/main/Form1.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "platform/forms/FileListBox.h"
#include "controls/qrxPicViewer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kRuns = 5, kFolderFiles = 200;

// Smooth light with grain and some edges, as a photo has.
QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = int((seed >> 24) & 15) - 8;
            const int edge = ((x / 400 + y / 300) & 1) ? 40 : 0;
            row[x] = qRgb(std::clamp(x * 200 / w + edge + grain, 0, 255), std::clamp(y * 180 / h + 30 + grain, 0, 255),
                          std::clamp((x + y) * 120 / (w + h) + 60 - edge / 2 + grain, 0, 255));
        }
    }
    return img;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double djpegMs(const QString &jpeg)
{
    QProcess djpeg;
    QElapsedTimer t;
    t.start();
    djpeg.start("djpeg", {"-outfile", "/dev/null", jpeg});
    djpeg.waitForFinished(60000);
    return t.nsecsElapsed() / 1e6;
}

// Lets the interface thread run for a while (the strip builds its thumbnails).
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    qputenv("VISTREL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString jpeg = dir.filePath("photo.jpg");
    photo(kWidth, kHeight).save(jpeg, "JPEG", 90);

    Form1 form;
    form.Show();
    form.SetLoad();
    form.show();
    QApplication::processEvents();

    std::vector<double> ours, peer;
    for (int i = 0; i < kRuns; ++i) {
        form.PS1->Clear();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        form.Xiala->setEditText(jpeg);
        form.OpenAddressPath();
        form.PS1->repaint();
        ours.push_back(t.nsecsElapsed() / 1e6);
        peer.push_back(djpegMs(jpeg));
    }
    const double o = median(ours), p = median(peer);
    std::printf("open-6000x4000-jpeg %.1f %.1f %.2f\n", o, p, o / p);

    // A left click on the photo's thumbnail in the folder strip.
    const QString clickFolder = dir.filePath("click");
    QDir().mkpath(clickFolder);
    const QString clicked = clickFolder + QStringLiteral("/photo.jpg");
    QFile::copy(jpeg, clicked);
    form.setFile1Path(clickFolder);
    settle(3000);
    auto *strip = static_cast<ThumbNailList *>(form.ThumBottom.widget());
    ours.clear();
    peer.clear();
    for (int i = 0; i < kRuns; ++i) {
        form.PS1->Clear();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        emit strip->ThumbClick(0, 1, clicked);
        form.PS1->repaint();
        ours.push_back(t.nsecsElapsed() / 1e6);
        peer.push_back(djpegMs(clicked));
    }
    const double co = median(ours), cp = median(peer);
    std::printf("thumbclick-6000x4000-jpeg %.1f %.1f %.2f\n", co, cp, co / cp);

    // Stepping: the folder is listed once when chosen, never per step.
    const QString folder = dir.filePath("folder");
    QDir().mkpath(folder);
    const QImage small = photo(64, 48);
    for (int i = 0; i < kFolderFiles; ++i)
        small.save(QStringLiteral("%1/p%2.bmp").arg(folder).arg(i, 3, 10, QLatin1Char('0')));
    form.setFile1Path(folder);
    QElapsedTimer t;
    t.start();
    int steps = 0;
    while (form.File1->ListIndex() < form.File1->ListCount() - 1 && steps < kFolderFiles) {
        form.nextpic();
        ++steps;
    }
    std::printf("step-%d-files %.3f ms per step\n", steps, t.nsecsElapsed() / 1e6 / std::max(1, steps));
    form.close();
    return 0;
}
