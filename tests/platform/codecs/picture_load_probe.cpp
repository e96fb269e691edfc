// Loads picture files as the programs do, all at once, one thread each, and
// prints what came of each and then of the whole load:
//   loaded WxH | refused <error>      (one line a file)
//   ms <time the load took>
//   growth_kb <peak resident memory during the load less that before it>
//   child_kb <peak resident memory of any process the load started>
//   cpu_ms <processor time of the load, its processes included>
//   order <the files' numbers from 0, in the order their loads ended>
//   disk_bytes <bytes of temporary files its decodes may hold at once>
// Options before the files: --budget BASE_MS PIXELS_PER_MS sets the decode
// budget; --backstop MS, the wall-clock backstop's window; --in-turn starts
// each load once those before it hold or wait for their share of temporary
// files (or have ended).
#include "platform/codecs/DiskShares.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/codecs/PictureLoader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// A field of /proc/self/status in kB.
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

long long milliseconds(const rusage &u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000LL + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int first = 1;
    bool inTurn = false;
    for (;;) {
        if (argc > first + 2 && qstrcmp(argv[first], "--budget") == 0) {
            codecs::setDecodeBudget({QByteArray(argv[first + 1]).toLongLong(), QByteArray(argv[first + 2]).toLongLong()});
            first += 3;
        } else if (argc > first + 1 && qstrcmp(argv[first], "--backstop") == 0) {
            codecs::setDecodeBackstop(0, QByteArray(argv[first + 1]).toLongLong());
            first += 2;
        } else if (qstrcmp(argv[first], "--in-turn") == 0) {
            inTurn = true;
            ++first;
        } else {
            break;
        }
    }
    if (first >= argc)
        return 2;
    // Peak memory counts from here: the baseline is what the process holds now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 3;
    clear.close();
    const long before = statusKb("VmRSS:");
    rusage self0{};
    getrusage(RUSAGE_SELF, &self0);
    QElapsedTimer timer;
    timer.start();
    std::vector<QString> results(size_t(argc - first));
    std::vector<int> order(results.size());
    std::atomic<int> ended{0};
    std::vector<std::thread> loads;
    for (int i = first; i < argc; ++i)
        loads.emplace_back([&, i, path = QString::fromLocal8Bit(argv[i])] {
            const codecs::DiskShares &shares = codecs::DiskShares::ofDecodes();
            while (inTurn && shares.holding() + shares.waiting() + ended < i - first)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QString error;
            const gdi::StdPicture pic = codecs::loadPicture(path, &error);
            results[size_t(i - first)] =
                pic.isNull() ? QStringLiteral("refused ") + error
                             : QStringLiteral("loaded %1x%2").arg(pic.toImage().width()).arg(pic.toImage().height());
            order[size_t(ended++)] = i - first;
        });
    for (std::thread &t : loads)
        t.join();
    const qint64 ms = timer.elapsed();
    const long peak = statusKb("VmHWM:");
    for (const QString &r : results)
        std::printf("%s\n", qPrintable(r));
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("ms %lld\ngrowth_kb %ld\nchild_kb %ld\ncpu_ms %lld\norder", static_cast<long long>(ms), peak - before,
                children.ru_maxrss, milliseconds(self) - milliseconds(self0) + milliseconds(children));
    for (int i : order)
        std::printf(" %d", i);
    std::printf("\ndisk_bytes %lld\n", static_cast<long long>(codecs::DiskShares::ofDecodes().capacity()));
    return 0;
}
