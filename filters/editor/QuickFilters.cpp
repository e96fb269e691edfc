/*
 * Keeps the quick filter list as a table built on the first call. Browser arguments are
 * FilterTable ids, so "Pencil drawing" opens Contour (4), "Oil painting" opens Erode (11) and
 * "Mosaic..." opens Pixelaze (16); the Sepia entry carries 0.
 */
#include "filters/editor/QuickFilters.h"

namespace QuickFilters {

const std::array<Entry, 21> &entries()
{
    using K = Kind;
    static const std::array<Entry, 21> table{{
        {"Photo Correction Wizard", K::Definitions, 7},
        {"Photo Correction Wizard more", K::Definitions, 8},
        {"Blur", K::Browser, 1},
        {"Soften", K::Browser, 27},
        {"Sharpen", K::Browser, 25},
        {"Emboss", K::Browser, 10},
        {"Pencil drawing", K::Browser, 4},
        {"Oil painting", K::Browser, 11},
        {"Outline", K::Browser, 15},
        {"Brightess...", K::Browser, 2},
        {"Colorize...", K::Browser, 3},
        {"Contrast", K::Browser, 5},
        {"RGB level", K::Browser, 20},
        {"Saturation", K::Browser, 22},
        {"Replace", K::Browser, 18},
        {"Mosaic...", K::Browser, 16},
        {"Diffuse...", K::Browser, 8},
        {"Scan lines", K::Browser, 23},
        {"Sepia drawing...", K::Sepia, 0},
        {"Noise", K::Browser, 14},
        {"Negative", K::Browser, 13},
    }};
    return table;
}

} // namespace QuickFilters
