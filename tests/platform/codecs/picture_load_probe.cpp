// Loads one picture file as the programs do and prints what came of it:
//   loaded WxH | refused <error>
//   ms <time the load took>
//   growth_kb <peak resident memory during the load less that before it>
//   child_kb <peak resident memory of any process the load started>
#include "platform/codecs/PictureLoader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <sys/resource.h>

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    // Peak memory counts from here: the baseline is what the process holds now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 3;
    clear.close();
    const long before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    QString error;
    const gdi::StdPicture pic = codecs::loadPicture(QString::fromLocal8Bit(argv[1]), &error);
    const qint64 ms = timer.elapsed();
    const long peak = statusKb("VmHWM:");
    if (pic.isNull())
        std::printf("refused %s\n", qPrintable(error));
    else
        std::printf("loaded %dx%d\n", pic.toImage().width(), pic.toImage().height());
    struct rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("ms %lld\ngrowth_kb %ld\nchild_kb %ld\n", static_cast<long long>(ms), peak - before,
                children.ru_maxrss);
    return 0;
}
