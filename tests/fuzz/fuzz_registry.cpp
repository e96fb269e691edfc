// The registry store read from any file: lookups of keys and values.
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static bool set = [] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        return true;
    }();
    (void)set;
    const QString path = registry::storePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    using registry::HKEY_CLASSES_ROOT;
    for (const char *key : {".jpg", "vistrel.jpg", "vistrel.jpg\\shell\\open\\command", "a\\b", ""}) {
        (void)registry::KeyExists(HKEY_CLASSES_ROOT, QString::fromLatin1(key));
        for (const char *name : {"", "rxundo", "x"})
            (void)registry::QueryValue(HKEY_CLASSES_ROOT, QString::fromLatin1(key), QString::fromLatin1(name));
    }
    return 0;
}
