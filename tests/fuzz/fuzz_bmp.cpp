// The BMP reader on any bytes.
#include "platform/codecs/BmpFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)codecs::readBmp(bytes);
    return 0;
}
