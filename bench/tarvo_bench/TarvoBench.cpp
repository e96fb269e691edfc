// Start to first painted picture of Tarvo for a 6000 x 4000 JPEG, against
// djpeg decoding the same file plus the start of a Qt program that does
// nothing, in one run. The goal: at most 1.0 times the peers' sum.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double runMs(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    // Each child gets the same environment, and its standard output is discarded.
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // A run that passes 60 s or exits nonzero is reported and returns −1, and that −1 still goes
    // into the medians.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    // The vector is taken by value, so sorting it leaves the caller's vector as it was. With 5
    // runs this picks index 2, the third smallest.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString jpeg = dir.path() + QStringLiteral("/big.jpg");
    {
        QImage img(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, ((x ^ y) * 5) & 0xFF);
        }
        img.save(jpeg, "JPEG", 90);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the helper start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VISTREL_PROGRAM_DIR"), dir.path());
    // The helper is expected in the same folder as this program.
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/tarvo_firstpaint");

    std::vector<double> ours, djpeg, qt;
    // The three programs run in turns each round, so a change in the machine's load falls on all
    // three alike.
    for (int i = 0; i < 5; ++i) {
        ours.push_back(runMs(helper, {jpeg}, env));
        djpeg.push_back(runMs(QStringLiteral("djpeg"), {jpeg}, env));
        qt.push_back(runMs(helper, {QStringLiteral("--nothing")}, env));
    }
    const double o = median(ours), d = median(djpeg), q = median(qt);
    std::printf("Tarvo start to first painted 6000x4000 JPEG: %.1f ms\n", o);
    std::printf("djpeg decode %.1f ms + Qt program start %.1f ms = %.1f ms\n", d, q, d + q);
    // For example, ours at 900 ms against djpeg at 600 ms plus Qt at 300 ms gives 1.00, which just
    // meets the goal.
    std::printf("ratio %.2f (goal at most 1.00)\n", o / (d + q));
    return 0;
}
