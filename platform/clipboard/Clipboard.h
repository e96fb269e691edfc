#pragma once
#include "platform/gdi/Gdi.h"
#include "platform/gdi/StdPicture.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

// The clipboard: the system clipboard plus a persisted copy of the last
// bitmap one of our programs put there, in a per-user file. The copy is read
// back when the system clipboard holds nothing, so a picture outlives the
// program that put it there.
namespace clipboard {

constexpr int CF_BITMAP = 2;
constexpr int CF_DIB = 8;

// Open/Close bracket Empty and SetClipboardData, as on the platform. Open
// fails while the clipboard is already open.
bool OpenClipboard();
bool CloseClipboard();
// Clears the system clipboard and the persisted copy. Needs Open.
bool EmptyClipboard();
// Hands a bitmap to the clipboard, which owns (and deletes) it from then on.
// Needs Open. Formats CF_BITMAP and CF_DIB.
bool SetClipboardData(int format, gdi::HBITMAP bitmap);
bool IsClipboardFormatAvailable(int format);

// Without Open/Close: put an image there (system + persisted copy). The
// persisted copy is written in the background.
bool setImage(QImage image);
// The same for a picture, with none of its pixels copied here: the system
// clipboard makes its image when one is asked for, and the persisted copy is
// written from the picture's own pixels. The picture must not change from
// here on (a shown picture is replaced, never changed).
bool setPicture(std::shared_ptr<const gdi::StdPicture> picture);
// Waits until the persisted copy of the last picture put is written; false
// when writing it failed.
bool flushPersisted();
// The system clipboard's image, else the persisted copy; nullopt for none.
std::optional<QImage> image();
bool hasImage();
// The clipboard's picture as a bitmap picture object (empty for none).
gdi::StdPicture picture();

// The per-user file of the persisted copy.
QString persistedFile();

} // namespace clipboard
