// Reads one key of a profile file, then tries to write one, and prints:
//   read <value>
//   write ok | write refused
//   growth_kb <peak resident memory during both less that before them>
#include "platform/profile/ProfileFile.h"

#include <QFile>
#include <cstdio>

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
    if (argc != 2)
        return 2;
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 3;
    clear.close();
    const long before = statusKb("VmRSS:");
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString v = profile::GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("k"),
                                                       QStringLiteral("default"), 255, file);
    std::printf("read %s\n", qPrintable(v));
    const bool written = profile::WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("k"),
                                                            QStringLiteral("v"), file);
    std::printf("write %s\ngrowth_kb %ld\n", written ? "ok" : "refused", statusKb("VmHWM:") - before);
    return 0;
}
