#include "filters/editor/StartupTable.h"

#include "platform/forms/Numbers.h"

#include <array>
#include <cmath>

namespace StartupTable {
namespace {

using G = Group;
constexpr std::array<Row, 25> kRows{{
    {5, true, false, 10, G::mnuColorsz, 0},
    {6, true, false, 4, G::mnuColorsz, 0},
    {7, true, false, 11, G::mnuColorsz, 0},
    {16, true, false, 23, G::mnuColorsz, 0},
    {8, false, false, 0, G::mnuColorsz, 0},
    {9, false, false, 0, G::mnuColorsz, 1},
    {10, false, false, 0, G::mnuColorsz, 2},
    {11, false, false, 0, G::mnuColorsz, 4},
    {12, false, false, 0, G::mnuColorsz, 5},
    {13, false, false, 0, G::mnuColorsz, 7},
    {14, false, false, 0, G::mnuColorsz, 8},
    {15, false, false, 0, G::mnuColorFilters, 2},
    {17, true, true, 3, G::mnuColorsz, 0},
    {18, true, true, 1, G::mnuColorsz, 0},
    {19, true, true, 25, G::mnuColorsz, 0},
    {20, true, true, 10, G::mnuColorsz, 0},
    {21, true, true, 11, G::mnuColorsz, 0},
    {22, true, true, 5, G::mnuColorsz, 0},
    {23, true, true, 20, G::mnuColorsz, 0},
    {24, true, true, 8, G::mnuColorsz, 0},
    {25, true, true, 16, G::mnuColorsz, 0},
    {26, true, true, 14, G::mnuColorsz, 0},
    {27, true, true, 13, G::mnuColorsz, 0},
    {28, false, false, 0, G::mnuDefinitions, 7},
    {29, true, true, 2, G::mnuColorsz, 0},
}};

} // namespace

const Row *find(int code)
{
    for (const Row &r : kRows)
        if (r.code == code)
            return &r;
    return nullptr;
}

Lookup lookup(const QString &value)
{
    bool ok = false;
    const double v = forms::parseNumber(value, &ok);
    if (!ok || !std::isfinite(v))
        return {Action::NotANumber, nullptr};
    if (v != std::floor(v) || std::fabs(v) > 1e9)
        return {Action::Unknown, nullptr};
    if (const Row *r = find(static_cast<int>(v)))
        return {Action::Row, r};
    return {Action::Unknown, nullptr};
}

} // namespace StartupTable
