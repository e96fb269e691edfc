#pragma once
#include "platform/gdi/StdPicture.h"

#include <QString>
#include <array>
#include <cstdint>

class cDIB;

// The editor's bridge to the picture codecs: loading any picture file,
// saving a picture as GIF, JPEG or PNG, and resampling a picture.
namespace mGDIpEx {

// A 16-byte class identifier.
struct CLSID {
    std::array<uint8_t, 16> bytes{};
    bool operator==(const CLSID &) const = default;
};

// Save formats.
enum : int32_t { FormatGIF = 0, FormatJPEG = 1, FormatPNG = 2 };

// The file's picture as a bitmap (transparent parts black), or an empty
// picture when the file cannot be read.
gdi::StdPicture LoadPictureGdip(const QString &FileName);

// Writes the picture: Format 0 GIF, 1 JPEG (with Quality), 2 PNG. True when
// the file was written. The file is replaced only by a complete new one: on
// failure an existing file stays as it was.
bool SavePictureGdip(cDIB &DIB, const QString &FileName, int32_t Format, int32_t Quality);

// Resamples the picture to exactly NewWidth x NewHeight, high-quality
// bicubic or nearest pixel. False (and the picture unchanged) when the
// picture has no bitmap or the new one cannot be made.
bool ResampleDIB(cDIB &DIB, int32_t NewWidth, int32_t NewHeight, bool HighQuality);

// The position (from 1) of the encoder for a MIME type (case ignored) and
// its identifier, or -1 with Clsid unchanged.
int32_t GetEncoderClsid(const QString &MimeType, CLSID &Clsid);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" to its 16 bytes (the first three
// groups little-endian); all zero for a malformed text.
CLSID TextToClsid(const QString &Text);

// A zero-terminated UTF-16 string (empty for null).
QString WideToString(const char16_t *Text);

} // namespace mGDIpEx
