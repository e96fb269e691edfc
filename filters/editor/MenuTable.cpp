#include "filters/editor/MenuTable.h"

#include <array>

namespace MenuTable {
namespace {

const std::array<const char *, kTitles> kTitleCaptions{"    File", "   Edit", "  Zoom", "   Colors",
                                                       "   Adjust", "   Filters", "   Help"};

struct Entry {
    const char *caption;
    Group group;
    int16_t index;
};

using G = Group;
const Entry kCaptions[] = {
    {"&open", G::Files, 0},           {"&save", G::Files, 1},
    {"&save as...", G::Files, 2},     {"&print", G::Files, 4},
    {"&exit", G::Files, 6},           {"&undo", G::Edits, 0},
    {"&redo", G::Edits, 1},           {"&copy", G::Edits, 3},
    {"&paste", G::Edits, 4},          {"&re&size...", G::Edits, 6},
    {"&orien&tation...", G::Edits, 7}, {"scroll mode", G::Edits, 9},
    {"crop", G::Edits, 10},           {"zoom &in", G::Zooms, 0},
    {"zoom &out", G::Zooms, 1},       {"zoom", G::Zooms, 2},
    {"&fit mode", G::Zooms, 4},       {"blur", G::Definitions, 0},
    {"soften", G::Definitions, 1},    {"sharpen", G::Definitions, 2},
    {"diffuse", G::Definitions, 4},   {"pixeleze", G::Definitions, 5},
    {"despeckle", G::Definitions, 7}, {"despeckle more", G::Definitions, 8},
    {"black and white", G::Colorsz, 0}, {"16 grays", G::Colorsz, 1},
    {"256 grays", G::Colorsz, 2},     {"16 colors", G::Colorsz, 4},
    {"256 colors", G::Colorsz, 5},    {"hi colors", G::Colorsz, 7},
    {"true colors", G::Colorsz, 8},   {"brightness...", G::Adjusts, 0},
    {"contrast...", G::Adjusts, 1},   {"saturation...", G::Adjusts, 2},
    {"filter browser...", G::Adjusts, 4}, {"grays", G::ColorFilters, 0},
    {"negative", G::ColorFilters, 1}, {"speia", G::ColorFilters, 2},
    {"colorize", G::ColorFilters, 4}, {"replace", G::ColorFilters, 5},
    {"shift", G::ColorFilters, 7},    {"contour", G::Edgesz, 0},
    {"emboss", G::Edgesz, 1},         {"outlines", G::Edgesz, 2},
    {"relieve", G::Edgesz, 3},        {"noise", G::Specials, 0},
    {"scanlines", G::Specials, 1},    {"dilate", G::Specials, 3},
    {"erode", G::Specials, 4},        {"texturize", G::Specials, 6},
};

} // namespace

QString title(int i)
{
    return i >= 0 && i < kTitles ? QString::fromLatin1(kTitleCaptions[size_t(i)]) : QString();
}

QStringList rows(int i)
{
    switch (i) {
    case 0: return {"&Open", "&Save", "&Save as...", "-", "&Print", "-", "&Exit"};
    case 1:
        return {"&Undo", "&Redo", "-", "&Copy", "&Paste", "-", "&Re&size...", "&Orien&tation...", "-",
                "Scroll mode", "Crop"};
    case 2: return {"Zoom &in", "Zoom &out", "Zoom", "-", "&Fit mode"};
    case 3:
        return {"Black and White", "16 Grays", "256 Grays", "-", "16 Colors", "256 Colors", "-", "Hi Colors",
                "True Colors"};
    case 4: return {"Brightness...", "Contrast...", "Saturation...", "-", "Filter browser..."};
    case 5:
        return {"Grays",    "Negative", "Speia",          "-",     "Colorize", "Replace",  "Shift",
                "Blur",     "Soften",   "Sharpen",        "Diffuse", "Pixeleze", "-",       "Despeckle",
                "Despeckle more", "Shift", "Contour",    "Emboss", "Outlines", "Relieve", "Noise",
                "Scanlines", "-",       "Dilate",         "Erode", "-",        "Texturize"};
    default: return {};
    }
}

std::optional<Command> lookup(const QString &caption)
{
    const QString c = caption.toLower();
    for (const Entry &e : kCaptions)
        if (c == QLatin1String(e.caption))
            return Command{e.group, e.index};
    return std::nullopt;
}

} // namespace MenuTable
