// Writes one file under a file-size limit, as on a full disk.
//   limited_writer LIMIT KIND PATH SIZE [nobody]
// KIND: config (a settings key of SIZE characters), picture (a SIZE x SIZE
// noisy PNG), tempbmp (a SIZE x SIZE 24-bit BMP through the editor's writer),
// snapshot (the same, written as an undo snapshot: not forced to the disk).
// "nobody": run as that user when started as root (folder rights then hold).
// Exit 0 when the write reported success, 1 when it reported failure.
#include "engine/cDIB.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "engine/cDIBSave.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/forms/Error.h"
#include "platform/profile/ProfileFile.h"

#include <QImage>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6)
        return 2;
    if (argc == 6 && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        return 2;
    const rlimit limit{rlim_t(std::atoll(argv[1])), rlim_t(std::atoll(argv[1]))};
    std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    const QString kind = QString::fromLatin1(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    const int size = std::atoi(argv[4]);
    if (kind == QLatin1String("config"))
        return profile::WritePrivateProfileString("QX-FLOWPOST", "key", QString(size, u'x'), path) ? 0 : 1;
    QImage img(size, size, QImage::Format_RGB32);
    uint32_t seed = 7;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            seed = seed * 1103515245u + 12345u;
            img.setPixel(x, y, seed >> 8);
        }
    if (kind == QLatin1String("picture"))
        return codecs::writePictureFile(img, path, codecs::PictureFormat::Png) ? 0 : 1;
    if (kind == QLatin1String("tempbmp") || kind == QLatin1String("snapshot")) {
        cDIB dib;
        dib.Create(size, size, 0);
        for (int y = 0; y < size; ++y)
            std::memcpy(dib.DIBitsPtr() + size_t(y) * size_t(size) * 4, img.constScanLine(y), size_t(size) * 4);
        cDIBPal pal;
        cDIBDither dither;
        cDIBSave save;
        try {
            save.Save_BMP(path, dib, pal, dither, 24,
                          kind == QLatin1String("snapshot") ? SafeFile::Durability::Unsynced
                                                            : SafeFile::Durability::Synced);
        } catch (const forms::Error &) {
            return 1;
        }
        return 0;
    }
    return 2;
}
