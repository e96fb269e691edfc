// The DDE source's reading of a message on any bytes.
#include "platform/dde/Dde.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString cmd;
    qint64 used = 0;
    if (dde::readFrame(bytes, &cmd, &used) == dde::Frame::Complete && (used > bytes.size() || used < 8))
        __builtin_trap();
    return 0;
}
