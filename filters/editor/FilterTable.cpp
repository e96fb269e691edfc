/*
 * Holds the filter browser's 28 entries in id order and turns an id plus slider and swatch values
 * into one engine call. An entry's place in kEntries is its id, and Dispatch's case numbers and
 * the ids used by other tables follow that same order. entry() guards the index, while Dispatch
 * ignores ids that have no case.
 */
#include "filters/editor/FilterTable.h"

#include "engine/cDIBFilter.h"
#include "engine/mHSL.h"

#include "platform/forms/Error.h"
#include "platform/forms/Numbers.h"

namespace FilterTable {
namespace {

using C = Colors;
// Has a null caption, so paramCount stops at it.
constexpr Param none{};
// Serves as the level row of Blur, Sharpen and Soften: 1 to 25, default 1.
constexpr Param level25{"Level", 1, 25, 1};
constexpr Param rgb(const char *c) { return {c, -255, 255, 0}; }

const std::array<Entry, kCount> kEntries{{
    {"<None>", {none, none, none}},
    {"Blur", {level25, none, none}},
    {"Brightness", {Param{"Level", -255, 255, 0}, none, none}},
    {"Colorize", {Param{"Hue", 0, 100, 0}, Param{"Saturation", 0, 100, 50}, Param{"Luminosity", 0, 100, 100}}},
    {"Contour", {none, none, none}},
    {"Contrast", {Param{"Level", -100, 250, 0}, none, none}},
    {"Despeckle", {none, none, none}},
    {"Despeckle more", {none, none, none}},
    {"Diffuse", {Param{"Horizontal factor", 0, 100, 0}, Param{"Vertical factor", 0, 100, 0}, Param{"Step", 1, 10, 1}}},
    {"Dilate", {none, none, none}},
    {"Emboss", {Param{"Level", 0, 200, 0}, none, none}},
    {"Erode", {none, none, none}},
    {"Greys", {none, none, none}},
    {"Negative", {none, none, none}},
    {"Noise", {Param{"Amount", 0, 200, 0}, Param{"Step", 1, 10, 1}, none}},
    {"Outline", {Param{"Level", -100, 100, 0}, Param{"Shift", -50, 50, 0}, none}},
    {"Pixelaze", {Param{"Pixel size", 1, 25, 1}, none, none}},
    {"Relieve", {Param{"Level", 1, 100, 1}, none, none}},
    {"Replace HS", {Param{"Extent", 0, 255, 0}, Param{"H Tolerance", 0, 100, 0}, Param{"S Tolerance", 0, 100, 0}},
     C::Both},
    {"Replace L", {Param{"Extent", 0, 255, 0}, Param{"L Tolerance", 0, 100, 0}, none}, C::Both},
    {"RGB levels", {rgb("Red"), rgb("Green"), rgb("Blue")}},
    {"Salt'n pepper removal", {Param{"Threshold", 0, 255, 0}, none, none}},
    {"Saturation", {Param{"Level", -100, 250, 0}, none, none}},
    {"Scanlines", {Param{"Black point", 0, 100, 0}, Param{"White point", 0, 100, 0}, none}},
    {"Sepia", {none, none, none}},
    {"Sharpen", {level25, none, none}},
    {"Shift", {Param{"Amount", -255, 255, 0}, Param{"Extent", 0, 255, 0}, none}, C::FromOnly},
    {"Soften", {level25, none, none}},
}};

} // namespace

int Entry::paramCount() const
{
    int n = 0;
    // Counts only leading rows: a row with a caption after a null one is not counted.
    while (n < 3 && params[n].caption)
        ++n;
    return n;
}

const Entry &entry(int id)
{
    if (id < 0 || id >= kCount)
        forms::raiseBadIndex(QStringLiteral("fFilter"));
    return kEntries[id];
}

float ColorizeHue(int32_t s0)
{
    // For example, slider 50 gives 50 * 2.4 = 120, and 120 / 40 = 3.0.
    const int n = mHSL::WrapHue(int(forms::roundEven(s0 * 2.4)));
    return static_cast<float>(n / 40.0);
}

void Dispatch(cDIBFilter &f, cDIB &p, int id, const Values &v)
{
    const auto &s = v.s;
    switch (id) {
    // Blur, Sharpen and Soften take the slider plus 75, so levels 1 to 25 reach the engine as 76
    // to 100.
    case 1: f.Blur(p, s[0] + 75); break;
    // Brightness shifts red, green and blue by the same amount.
    case 2: f.ShiftRGB(p, s[0], s[0], s[0]); break;
    // Saturation and luminosity sliders of 0 to 100 become 0.0 to 1.0.
    case 3: f.Colorize(p, ColorizeHue(s[0]), float(s[1] / 100.0), float(s[2] / 100.0)); break;
    case 4: f.Contour(p); break;
    case 5: f.Contrast(p, s[0]); break;
    case 6: f.Despeckle(p); break;
    case 7: f.DespeckleMore(p); break;
    case 8: f.Diffuse(p, s[0], s[1], s[2]); break;
    // Dilate and Erode (11) use the rank filters' maximum and minimum.
    case 9: f.RankFilterMaximum(p); break;
    case 10: f.Emboss(p, s[0], true); break;
    case 11: f.RankFilterMinimum(p); break;
    case 12: f.Greys(p); break;
    case 13: f.Negative(p); break;
    case 14: f.Noise(p, s[0], s[1]); break;
    case 15: f.Outline(p, s[0], s[1]); break;
    case 16: f.Pixelize(p, s[0]); break;
    case 17: f.Relieve(p, s[0]); break;
    // Replace HS and Replace L use both swatches, while Shift (26) uses only the From swatch,
    // matching each entry's Colors.
    case 18: f.ReplaceHS(p, v.from, v.to, s[0], s[1], s[2]); break;
    case 19: f.ReplaceL(p, v.from, v.to, s[0], s[1]); break;
    case 20: f.ShiftRGB(p, s[0], s[1], s[2]); break;
    // The threshold is inverted: slider 0 passes 255, and slider 255 passes 0.
    case 21: f.SaltAndPepperRemoval(p, 255 - s[0]); break;
    case 22: f.Saturation(p, s[0]); break;
    case 23: f.ScanLines(p, s[0], s[1]); break;
    // Sepia ignores the sliders and always runs Colorize with hue 0.5, saturation 0.25 and
    // luminosity 1.0.
    case 24: f.Colorize(p, 0.5f, 0.25f, 1.0f); break;
    case 25: f.Sharpen(p, s[0] + 75); break;
    case 26: f.Shift(p, v.from, s[0], s[1]); break;
    case 27: f.Soften(p, s[0] + 75); break;
    default: break;
    }
}

} // namespace FilterTable
