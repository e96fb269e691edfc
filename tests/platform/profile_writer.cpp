// Writes keys <prefix>0 .. <prefix>N-1 into a profile file, one write each.
#include "platform/profile/ProfileFile.h"

#include <QString>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int n = std::atoi(argv[3]);
    for (int i = 0; i < n; ++i)
        if (!profile::WritePrivateProfileString("QX-FLOWPOST", prefix + QString::number(i), QString::number(i), file))
            return 1;
    return 0;
}
