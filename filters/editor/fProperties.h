#pragma once
#include <QDialog>
#include <QRect>
#include <cstdint>

class QLabel;
class EditorHost;

// The facts of the editor's picture: size, depth, palette kind, colours used
// and its size as a BMP file, beside a thumbnail. Read-only, modal.
class fProperties : public QDialog {
    Q_OBJECT
public:
    explicit fProperties(EditorHost &main, QWidget *parent = nullptr);

    // Fills the labels from the main picture (the window's load).
    void Load();
    // The byte size of the main picture as an uncompressed BMP file at the
    // main window's colour depth.
    int32_t rxCalcSize() const;

    // The same for any size and depth (1, 4, 8 or 24).
    static int32_t CalcSize(int32_t W, int32_t H, int32_t bpp);
    // "14.1 Kb": bytes / 1024 with one decimal.
    static QString SizeText(int32_t bytes);
    // The palette kind by depth ("16 greys", "None"); empty for another depth.
    static QString PaletteText(int bpp, bool grey);

    QLabel *lblWidthV, *lblHeightV, *lblColorDepthV, *lblPaletteV, *lblColorsUsedV, *lblBitmapSizeV;
    QLabel *iPreview;
    QRect thumbnailRect() const { return thumb_; }

private:
    EditorHost &main_;
    QRect thumb_;
};
