// The registry store: any file as the store, then a value written into it
// and read back. Input: root byte, key, NUL, value name, NUL, text, NUL, then
// the store file's bytes. A key that could be stored is found with the text
// and a number under it; a second identical write leaves the file byte for
// byte as it was (the file reads back as what was written); a refused key
// leaves the file untouched.
#include "tests/fuzz/FuzzCheck.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {


QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static bool set = [] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        return true;
    }();
    (void)set;
    if (size < 1)
        return 0;
    using namespace registry;
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    const HKEY root = roots[data[0] % 4];
    QList<QByteArray> fields = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)).split('\0');
    while (fields.size() < 4)
        fields << QByteArray();
    const QString key = QString::fromUtf8(fields[0]), name = QString::fromUtf8(fields[1]),
                  text = QString::fromUtf8(fields[2]);
    const QByteArray store = QList<QByteArray>(fields.begin() + 3, fields.end()).join('\0');

    const QString path = storePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(store);
    }
    for (const char *k : {".jpg", "vistrel.jpg\\shell\\open\\command", ""})
        for (const char *n : {"", "x"})
            (void)QueryValue(root, QString::fromLatin1(k), QString::fromLatin1(n));

    bool storable = true;
    for (QChar c : {u'[', u']', u'\n', u'\r', u'\0'})
        storable = storable && !key.contains(c);
    Value v;
    v.type = REG_SZ;
    v.text = text;
    require(SetValue(root, key, name, v) == storable, "a key is stored unless its name would break the file");
    if (!storable) {
        require(fileBytes(path) == store, "a refused write leaves the file");
        return 0;
    }
    require(KeyExists(root, key), "the written key exists");
    const std::optional<Value> back = QueryValue(root, key, name);
    require(back && back->type == REG_SZ && back->text == text, "the text reads back");
    const QString number = name + QStringLiteral(" number");
    require(SetRegistryDword(root, key, number, uint32_t(size * 2654435761u)), "the number is written");
    const std::optional<Value> dword = QueryValue(root, key, number);
    require(dword && dword->type == REG_DWORD && dword->dword == uint32_t(size * 2654435761u), "the number reads back");
    require(GetRegistryString(root, key, name) == text.left(text.indexOf(QChar(0))), "the string reads back");

    const QByteArray written = fileBytes(path);
    require(SetValue(root, key, name, v), "the same write again succeeds");
    require(fileBytes(path) == written, "the file reads back as what was written");
    return 0;
}
