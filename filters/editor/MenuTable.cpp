/*
 * Supplies the design captions of the seven menu titles, the row captions under each title, and a
 * lookup from a clicked caption to a Command made of a group and an index. Lookup lower-cases the
 * caption and walks kCaptions for an exact match, "&" marks included, so a row reaches a command
 * only if its lower-cased caption appears there. The Filters rows resolve into four groups: colour
 * filter, definition, edge and special.
 */
#include "filters/editor/MenuTable.h"

#include <array>

namespace MenuTable {
namespace {

// Leading spaces are part of the captions and are returned unchanged.
const std::array<const char *, kTitles> kTitleCaptions{"    File", "   Edit", "  Zoom", "   Colors",
                                                       "   Adjust", "   Filters", "   Help"};

struct Entry {
    const char *caption;
    Command command;
};

using F = FileCommand;
using E = EditCommand;
using Z = ZoomCommand;
using C = ColorCommand;
using A = AdjustCommand;
using CF = ColorFilterCommand;
using D = DefinitionCommand;
using Ed = EdgeCommand;
using S = SpecialCommand;
// Each caption is stored lower-case with its "&" marks. "&Re&size..." from the Edit rows matches
// "&re&size..." here and gives Edits index 6.
const Entry kCaptions[] = {
    {"&open", command(F::Open)},
    {"&save", command(F::Save)},
    {"&save as...", command(F::SaveAs)},
    {"&print", command(F::Print)},
    {"&exit", command(F::Exit)},
    {"&undo", command(E::Undo)},
    {"&redo", command(E::Redo)},
    {"&copy", command(E::Copy)},
    {"&paste", command(E::Paste)},
    {"&re&size...", command(E::Resize)},
    {"&orien&tation...", command(E::Orientation)},
    {"scroll mode", command(E::ScrollMode)},
    {"crop", command(E::Crop)},
    {"zoom &in", command(Z::ZoomIn)},
    {"zoom &out", command(Z::ZoomOut)},
    {"zoom", command(Z::RealSize)},
    {"&fit mode", command(Z::FitMode)},
    {"blur", command(D::Blur)},
    {"soften", command(D::Soften)},
    {"sharpen", command(D::Sharpen)},
    {"diffuse", command(D::Diffuse)},
    {"pixeleze", command(D::Pixelize)},
    {"despeckle", command(D::Despeckle)},
    {"despeckle more", command(D::DespeckleMore)},
    {"black and white", command(C::BlackAndWhite)},
    {"16 grays", command(C::Greys16)},
    {"256 grays", command(C::Greys256)},
    {"16 colors", command(C::Colors16)},
    {"256 colors", command(C::Colors256)},
    {"hi colors", command(C::HiColors)},
    {"true colors", command(C::TrueColors)},
    {"brightness...", command(A::Brightness)},
    {"contrast...", command(A::Contrast)},
    {"saturation...", command(A::Saturation)},
    {"filter browser...", command(A::FilterBrowser)},
    {"grays", command(CF::Greys)},
    {"negative", command(CF::Negative)},
    {"speia", command(CF::Sepia)},
    {"colorize", command(CF::Colorize)},
    {"replace", command(CF::ReplaceHS)},
    {"shift", command(CF::Shift)},
    {"contour", command(Ed::Contour)},
    {"emboss", command(Ed::Emboss)},
    {"outlines", command(Ed::Outlines)},
    {"relieve", command(Ed::Relieve)},
    {"noise", command(S::Noise)},
    {"scanlines", command(S::ScanLines)},
    {"dilate", command(S::Dilate)},
    {"erode", command(S::Erode)},
    {"texturize", command(S::Texturize)},
};

} // namespace

QString title(int i)
{
    // Outside 0 to 6 the result is a null QString.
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
        // "Shift" appears twice here. Lookup returns the first match, so both rows run the colour
        // filter Shift.
        return {"Grays",    "Negative", "Speia",          "-",     "Colorize", "Replace",  "Shift",
                "Blur",     "Soften",   "Sharpen",        "Diffuse", "Pixeleze", "-",       "Despeckle",
                "Despeckle more", "Shift", "Contour",    "Emboss", "Outlines", "Relieve", "Noise",
                "Scanlines", "-",       "Dilate",         "Erode", "-",        "Texturize"};
    // Help (6) and any other index have no rows.
    default: return {};
    }
}

std::optional<Command> lookup(const QString &caption)
{
    // Lower-casing here makes the caller's case irrelevant: "&Save as..." becomes "&save as..."
    // and gives Files index 2.
    const QString c = caption.toLower();
    for (const Entry &e : kCaptions)
        if (c == QLatin1String(e.caption))
            return e.command;
    return std::nullopt;
}

} // namespace MenuTable
