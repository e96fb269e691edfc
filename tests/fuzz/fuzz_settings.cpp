// The settings reader on any file: every key of a few sections, and a write.
#include "platform/profile/ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One temporary directory, made on the first input, holds the file for every run.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config.ini"));
    {
        // The scope closes the file, so its bytes are on disk before the profile functions open it
        // by path.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // Results are dropped, so only a crash or a sanitizer report counts. The reads cover four
    // sections and five keys, including empty ones and a key holding '=', each with ERROR as the
    // default.
    for (const char *section : {"QX-FLOWPOST", "Forms", "", "x"})
        for (const char *key : {"winstate", "lang", "atob", "", "a=b"})
            (void)profile::GetPrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                   QStringLiteral("ERROR"), 255, file);
    (void)profile::WritePrivateProfileString(QStringLiteral("QX-FLOWPOST"), QStringLiteral("lang"),
                                             QStringLiteral("1"), file);
    (void)profile::WritePrivateProfileString(QStringLiteral("Forms"), QStringLiteral("atob"), std::nullopt, file);
    return 0;
}
