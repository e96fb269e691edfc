/*
 * Defines cDIBSave::Save_BMP, taking a path, picture, palette, dither and byte.
 */
#include "cDIBSave.h"

#include "cDIB.h"
#include "cDIBDither.h"
#include "cDIBPal.h"

void cDIBSave::Save_BMP(const QString &, cDIB &, cDIBPal &, cDIBDither &, uint8_t) {}
