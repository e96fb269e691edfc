#include "filters/editor/StartupTable.h"

#include "platform/forms/Numbers.h"

#include <array>
#include <cmath>

namespace StartupTable {
namespace {

using MenuTable::command;
using C = MenuTable::ColorCommand;
constexpr std::nullopt_t none = std::nullopt; // a dialog row runs no command
constexpr std::array<Row, 25> kRows{{
    {5, true, false, 10, none},
    {6, true, false, 4, none},
    {7, true, false, 11, none},
    {16, true, false, 23, none},
    {8, false, false, 0, command(C::BlackAndWhite)},
    {9, false, false, 0, command(C::Greys16)},
    {10, false, false, 0, command(C::Greys256)},
    {11, false, false, 0, command(C::Colors16)},
    {12, false, false, 0, command(C::Colors256)},
    {13, false, false, 0, command(C::HiColors)},
    {14, false, false, 0, command(C::TrueColors)},
    {15, false, false, 0, command(MenuTable::ColorFilterCommand::Sepia)},
    {17, true, true, 3, none},
    {18, true, true, 1, none},
    {19, true, true, 25, none},
    {20, true, true, 10, none},
    {21, true, true, 11, none},
    {22, true, true, 5, none},
    {23, true, true, 20, none},
    {24, true, true, 8, none},
    {25, true, true, 16, none},
    {26, true, true, 14, none},
    {27, true, true, 13, none},
    {28, false, false, 0, command(MenuTable::DefinitionCommand::Despeckle)},
    {29, true, true, 2, none},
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
