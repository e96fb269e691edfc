#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The editor's menus: the seven titles with their rows, and the caption
// table that turns a clicked row into a group command of the main window.
namespace MenuTable {

enum class Group { Files, Edits, Zooms, Colorsz, Adjusts, ColorFilters, Definitions, Edgesz, Specials };

struct Command {
    Group group;
    int16_t index;
};

inline constexpr int kTitles = 7;
// The design caption of title 0 ... 6 ("    File" ... "   Help").
QString title(int i);
// The rows of a title, "-" for a separator; none for "Help" or a bad index.
QStringList rows(int i);
// The command of a caption, lower-cased and compared exactly (with any
// "&"); none when no entry matches.
std::optional<Command> lookup(const QString &caption);

} // namespace MenuTable
