#pragma once
#include "engine/DIBSurface.h"
#include "engine/PixelView.h"
#include "platform/gdi/Gdi.h"

#include <QObject>
#include <cstdint>

namespace gdi {
class StdPicture;
}

// A 32-bit picture with top-down rows (stored row 0 is the top row). The
// reduced forms are the picture pane's copies in the viewer and the quick
// viewer: Create checks the size for overflow (error 6) and records the
// image size and Stretch always uses HALFTONE. Errors (overflow, no memory)
// reach the caller; the viewer's pane shows them.
// The pane never draws on its copy, so a reduced form made from a 32-bit
// top-down picture shows the picture's own pixel memory instead of a copy.
class cDIB32 : public QObject, public DIBSurface {
    Q_OBJECT
public:
    enum class Form {
        Editor,      // the full class
        Viewer,      // reduced form of the viewer's pane
        QuickViewer, // reduced form of the quick viewer's pane
    };

    explicit cDIB32(Form form = Form::Editor, QObject *parent = nullptr);

    Form form() const { return form_; }
    bool reduced() const { return form_ != Form::Editor; }

    bool Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor = 0);
    // Picture null = nothing. True when a bitmap was copied in; a reduced
    // form raises error 6 (overflow) for a picture too large for it.
    bool CreateFromStdPicture(const gdi::StdPicture *Picture);
    void LoadDIBBlt(cDIB32 &DIB);
    void Cls(gdi::COLORREF BackColor = 0);

    int32_t BytesPerScanLine() const;
    int32_t Height() const { return -header_.biHeight; }

    // Non-zero on success, 0 without a bitmap.
    int Stretch(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                int nSrcHeight, int StretchColorMode = gdi::COLORONCOLOR);
    void Orientation(bool Rotate90, bool FlipH, bool FlipV);

signals:
    void Progress(int Value);
    void ProgressEnd();

private:
    // Create's surface: a new one, or the given one when it fits.
    bool make(int NewWidth, int NewHeight, std::unique_ptr<gdi::Bitmap> surface);

    Form form_;
};
