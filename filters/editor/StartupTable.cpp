/*
 * Maps a start-up operation code to its row in a fixed table of 25 rows. Dialog rows name a
 * filter-browser number and run no command; direct rows run a menu command. find() scans the
 * table, and lookup() first parses the settings text as a number, then sorts it into a row, an
 * Unknown number or NotANumber.
 */
#include "filters/editor/StartupTable.h"

#include "platform/forms/Numbers.h"

#include <array>
#include <cmath>

namespace StartupTable {
namespace {

using MenuTable::command;
using C = MenuTable::ColorCommand;
constexpr std::nullopt_t none = std::nullopt; // a dialog row runs no command
using Op = EditorOperation;
// find() returns the first row whose operation matches, so a second row with the same operation
// would never be reached.
constexpr std::array<Row, 25> kRows{{
    {Op::EmbossDialog, true, false, 10, none},
    {Op::Contour, true, false, 4, none},
    {Op::ErodeDialog, true, false, 11, none},
    {Op::ScanLines, true, false, 23, none},
    {Op::BlackAndWhite, false, false, 0, command(C::BlackAndWhite)},
    {Op::Greys16, false, false, 0, command(C::Greys16)},
    {Op::Greys256, false, false, 0, command(C::Greys256)},
    {Op::Colors16, false, false, 0, command(C::Colors16)},
    {Op::Colors256, false, false, 0, command(C::Colors256)},
    {Op::HiColors, false, false, 0, command(C::HiColors)},
    {Op::TrueColors, false, false, 0, command(C::TrueColors)},
    {Op::Sepia, false, false, 0, command(MenuTable::ColorFilterCommand::Sepia)},
    {Op::Colorize, true, true, 3, none},
    {Op::Blur, true, true, 1, none},
    {Op::Sharpen, true, true, 25, none},
    {Op::Emboss, true, true, 10, none},
    {Op::Erode, true, true, 11, none},
    {Op::Contrast, true, true, 5, none},
    {Op::RgbLevels, true, true, 20, none},
    {Op::Diffuse, true, true, 8, none},
    {Op::Pixelize, true, true, 16, none},
    {Op::Noise, true, true, 14, none},
    {Op::Negative, true, true, 13, none},
    {Op::Despeckle, false, false, 0, command(MenuTable::DefinitionCommand::Despeckle)},
    {Op::Brightness, true, true, 2, none},
}};

} // namespace

const Row *find(int code)
{
    for (const Row &r : kRows)
        if (int(r.operation) == code)
            return &r;
    // A code that no row carries, a negative one included, gives null.
    return nullptr;
}

Lookup lookup(const QString &value)
{
    bool ok = false;
    const double v = forms::parseNumber(value, &ok);
    // Text that does not parse, and NaN or infinity, count as NotANumber.
    if (!ok || !std::isfinite(v))
        return {Action::NotANumber, nullptr};
    // A fraction such as 12.5, or a magnitude over 1e9, is Unknown. The bound keeps the cast to
    // int below in range, so a value like 3000000000 never wraps into a valid code.
    if (v != std::floor(v) || std::fabs(v) > 1e9)
        return {Action::Unknown, nullptr};
    if (const Row *r = find(static_cast<int>(v)))
        return {Action::Row, r};
    return {Action::Unknown, nullptr};
}

} // namespace StartupTable
