#pragma once
#include "filters/editor/MenuTable.h"

#include <cstdint>

class cDIBFilter;
class fTexturize;
class ucCanvas;

// What the editor's dialogs reach in the main window: the canvas with the
// picture, its depth and palette, the filter engine, the progress and undo
// steps that follow a change, and the settings of the Save as panel. The
// main window implements it.
class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The canvas that shows the picture (its DIB).
    virtual ucCanvas &canvas() = 0;
    // Bits per pixel of the picture: 1, 4, 8 or 24.
    virtual int pictureDepth() const = 0;
    // True when the picture's palette holds only greys.
    virtual bool greyPalette() const = 0;
    // The number of colours the picture uses; -1 when there is none to count.
    virtual int32_t colorsUsed() = 0;
    // The engine the main picture is filtered with; null once unloaded.
    virtual cDIBFilter *filterEngine() = 0;

    // The picture took another size or turned: the canvas, the progress
    // range and the size shown follow it.
    virtual void pictureResized() = 0;
    // A filter's progress on the main picture; its end takes the undo
    // snapshot unless a dialog previews.
    virtual void DIBFilter_Progress(int32_t &p) = 0;
    virtual void DIBFilter_ProgressEnd() = 0;
    // A change of the picture's pixels ended: true colour and a snapshot.
    virtual void Canvas_DIBProgressEnd() = 0;

    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void CheckUndoRedoState() = 0;
    // Hands the picture back: writes temp.bmp (when asked), then sets
    // "WinState"; true when the picture is back (else the user was told).
    virtual bool handBack(bool save) = 0;
    // Ends the editor.
    virtual void Unload() = 0;
    // Runs a command of the menus.
    virtual void runCommand(MenuTable::Command c) = 0;

    // The filter browser's last filter, which "Filter browser..." opens.
    virtual void setLastFilterID(int16_t FilterID) = 0;
    // The texturize dialog while it is open: its preview takes no snapshot.
    virtual void setTexturize(fTexturize *dialog) = 0;
    virtual fTexturize *texturize() const = 0;

    // The Save as panel's settings.
    virtual bool DialogPreview() const = 0;
    virtual void setDialogPreview(bool bShow) = 0;
    virtual bool DialogFitMode() const = 0;
    virtual void setDialogFitMode(bool bEnable) = 0;
    virtual int16_t DialogJPEGquality() const = 0;
    virtual void setDialogJPEGquality(int16_t iValue) = 0;
};
