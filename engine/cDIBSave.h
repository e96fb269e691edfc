#pragma once
#include "platform/paths/SafeFile.h"

#include <QString>
#include <cstdint>

class cDIB;
class cDIBPal;
class cDIBDither;

// Writes a picture as a BMP file at 1, 4, 8 or 24 bits per pixel. The file
// is written beside the target under a temporary name and renamed into
// place; failures raise forms::Error and leave an existing file untouched.
// An unsynced file (an undo snapshot) is not forced to the disk first.
class cDIBSave {
public:
    void Save_BMP(const QString &sFilename, cDIB &DIB, cDIBPal &Pal, cDIBDither &Dither, uint8_t bpp,
                  SafeFile::Durability durability = SafeFile::Durability::Synced);
};
