// Reads one key of a profile file, then tries to write one, and prints:
//   read <value>
//   write ok | write refused
//   peak_kb <the process's peak resident memory>
#include "platform/profile/ProfileFile.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {
// This process's peak resident memory in kB.
long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    long kb = -1;
    while (status >> word)
        if (word == "VmHWM:" && status >> kb)
            break;
    return kb;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString v = profile::GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("k"),
                                                       QStringLiteral("default"), 255, file);
    std::printf("read %s\n", qPrintable(v));
    const bool written = profile::WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("k"),
                                                            QStringLiteral("v"), file);
    std::printf("write %s\npeak_kb %ld\n", written ? "ok" : "refused", peakKb());
    return 0;
}
