#pragma once
#include <cstdint>

// What the viewer asks the filter editor to do with the picture it hands
// over: the number goes under the key "Filter" of config.ini before the
// editor starts, and the editor runs it on temp.bmp. Most open the editor's
// filter browser on that filter; the colour depths, Sepia and Despeckle run
// at once.
enum class EditorOperation : int16_t {
    EmbossDialog = 5, // Emboss without the busy cursor; no viewer command sends it
    Contour = 6,
    ErodeDialog = 7, // Erode without the busy cursor; no viewer command sends it
    BlackAndWhite = 8,
    Greys16 = 9,
    Greys256 = 10,
    Colors16 = 11,
    Colors256 = 12,
    HiColors = 13,
    TrueColors = 14,
    Sepia = 15,
    ScanLines = 16,
    Colorize = 17,
    Blur = 18,
    Sharpen = 19,
    Emboss = 20,
    Erode = 21,
    Contrast = 22,
    RgbLevels = 23,
    Diffuse = 24, // no viewer command sends it
    Pixelize = 25,
    Noise = 26,
    Negative = 27,
    Despeckle = 28,
    Brightness = 29,
};
