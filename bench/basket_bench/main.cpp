// The Image Box converter against ImageMagick's `convert`, in one run:
// 20 JPEG photos of 6000 x 4000 converted to PNG and TIFF, each side at the
// same compression (PNG zlib level 4 with adaptive filters, TIFF LZW).
//
//   basket_bench [folder]      (default: $TMPDIR/vistrel-basket-bench)
//
// The photos are made once by a child run (--make). The converter runs in a
// child of its own (--convert), so the peak memory reported is the run's.
#include "viewer/dialogs/FrmBasket.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Responder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QThreadPool>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kFiles = 20, kWidth = 6000, kHeight = 4000;

// A smooth picture with some texture, different for every file.
QImage photo(int n)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = qRgb((x / 24 + n * 13) & 0xFF, (y / 16 + x / 97) & 0xFF, ((x ^ y) & 0x1F) + 0x60);
    }
    return img;
}

int make(const QString &basket)
{
    QDir().mkpath(basket);
    QThreadPool pool;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QStringLiteral("%1/photo%2.jpg").arg(basket).arg(i, 2, 10, QChar(u'0'));
        if (QFileInfo(path).size() > 0)
            continue;
        pool.start([i, path] {
            QImageWriter w(path, "jpeg");
            w.setQuality(85);
            w.write(photo(i));
        });
    }
    pool.waitForDone();
    return 0;
}

// Answers every question with Yes (there should be none).
class YesResponder : public forms::Responder {
public:
    int msgBox(const QString &prompt, int, const QString &) override
    {
        std::printf("message: %s\n", qPrintable(prompt));
        return forms::vbYes;
    }
    QString inputBox(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFiles(forms::FileDialogRequest &) override { return {}; }
    QString saveFile(forms::FileDialogRequest &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QColor chooseColor(const QColor &, const QString &) override { return {}; }
};

int convertRun(const QString &out)
{
    forms::setResponder(std::make_shared<YesResponder>());
    FrmBasket::showMode(FrmBasket::Converter);
    FrmBasket &d = FrmBasket::object();
    for (int i = 0; i < d.lstdata->count(); ++i) {
        QListWidgetItem *item = d.lstdata->item(i);
        item->setCheckState(item->text() == u"PNG" || item->text() == u"TIF" ? Qt::Checked : Qt::Unchecked);
    }
    d.ConvertoFolder->setText(out);
    d.Addok_Click();
    d.Addok_Click();
    QElapsedTimer t;
    t.start();
    d.Addok_Click(); // the run
    const double s = t.nsecsElapsed() / 1e9;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%.3f %ld\n", s, long(u.ru_maxrss));
    return d.Cmd_Close->isVisible() ? 0 : 1;
}

long childPeakKb()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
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
    if (args.size() > 2 && args[1] == u"--convert")
        return convertRun(args[2]);

    const QString root = args.size() > 1 ? args[1] : QDir::tempPath() + QStringLiteral("/vistrel-basket-bench");
    const QString basket = root + QStringLiteral("/basket");
    if (QProcess::execute(args[0], {QStringLiteral("--make"), basket}) != 0)
        return 1;
    const QStringList files = QDir(basket).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    std::printf("%lld JPEG files of %d x %d\n", qlonglong(files.size()), kWidth, kHeight);

    // The peer: one convert per file and format, one after the other.
    const QString peerOut = root + QStringLiteral("/convert");
    QDir(peerOut).removeRecursively();
    QDir().mkpath(peerOut);
    QElapsedTimer t;
    t.start();
    for (const QString &f : files) {
        const QString stem = QFileInfo(f).completeBaseName();
        const QString in = basket + u'/' + f;
        if (QProcess::execute(QStringLiteral("convert"), {in, QStringLiteral("-quality"), QStringLiteral("45"),
                                                          peerOut + u'/' + stem + QStringLiteral(".png")}) != 0 ||
            QProcess::execute(QStringLiteral("convert"), {in, QStringLiteral("-compress"), QStringLiteral("LZW"),
                                                          peerOut + u'/' + stem + QStringLiteral(".tif")}) != 0) {
            std::printf("convert failed on %s\n", qPrintable(f));
            return 1;
        }
    }
    const double peer = t.nsecsElapsed() / 1e9;
    const long peerPeak = childPeakKb();

    // Ours: the converter's run in a program folder holding the basket.
    const QString ourOut = root + QStringLiteral("/ours");
    QDir(ourOut).removeRecursively();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VISTREL_PROGRAM_DIR"), root);
    child.setProcessEnvironment(env);
    child.start(args[0], {QStringLiteral("--convert"), ourOut});
    child.waitForFinished(-1);
    const QStringList result = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u'\n').last().split(u' ');
    if (child.exitCode() != 0 || result.size() != 2) {
        std::printf("the converter's run failed: %s\n", qPrintable(result.join(u' ')));
        return 1;
    }
    const double ours = result[0].toDouble();
    std::printf("convert (PNG -quality 45, TIFF LZW): %.3f s, peak %ld MB\n", peer, peerPeak / 1024);
    std::printf("Image Box converter (PNG and TIF):  %.3f s (%.2f x), peak %ld MB\n", ours, ours / peer,
                result[1].toLong() / 1024);
    return 0;
}
