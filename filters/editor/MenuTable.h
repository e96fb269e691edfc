#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The editor's menus: the seven titles with their rows, and the caption
// table that turns a clicked row into a group command of the main window.
namespace MenuTable {

enum class Group { Files, Edits, Zooms, Colorsz, Adjusts, ColorFilters, Definitions, Edgesz, Specials };

// The commands of each group by their index: the place of their row under
// the group's title, separators counted.
enum class FileCommand : int16_t { Open = 0, Save = 1, SaveAs = 2, Print = 4, Exit = 6 };
enum class EditCommand : int16_t {
    Undo = 0, Redo = 1, Copy = 3, Paste = 4, Resize = 6, Orientation = 7, ScrollMode = 9, Crop = 10 };
enum class ZoomCommand : int16_t { ZoomIn = 0, ZoomOut = 1, RealSize = 2, FitMode = 4 };
enum class ColorCommand : int16_t {
    BlackAndWhite = 0, Greys16 = 1, Greys256 = 2, Colors16 = 4, Colors256 = 5, HiColors = 7, TrueColors = 8 };
enum class AdjustCommand : int16_t { Brightness = 0, Contrast = 1, Saturation = 2, FilterBrowser = 4 };
enum class ColorFilterCommand : int16_t {
    Greys = 0, Negative = 1, Sepia = 2, Colorize = 4, ReplaceHS = 5, ReplaceL = 6, Shift = 7 };
enum class DefinitionCommand : int16_t {
    Blur = 0, Soften = 1, Sharpen = 2, Diffuse = 4, Pixelize = 5, Despeckle = 7, DespeckleMore = 8 };
enum class EdgeCommand : int16_t { Contour = 0, Emboss = 1, Outlines = 2, Relieve = 3 };
enum class SpecialCommand : int16_t { Noise = 0, ScanLines = 1, Dilate = 3, Erode = 4, Texturize = 6 };

struct Command {
    Group group;
    int16_t index;
    friend constexpr bool operator==(const Command &, const Command &) = default;
};

constexpr Command command(FileCommand c) { return {Group::Files, int16_t(c)}; }
constexpr Command command(EditCommand c) { return {Group::Edits, int16_t(c)}; }
constexpr Command command(ZoomCommand c) { return {Group::Zooms, int16_t(c)}; }
constexpr Command command(ColorCommand c) { return {Group::Colorsz, int16_t(c)}; }
constexpr Command command(AdjustCommand c) { return {Group::Adjusts, int16_t(c)}; }
constexpr Command command(ColorFilterCommand c) { return {Group::ColorFilters, int16_t(c)}; }
constexpr Command command(DefinitionCommand c) { return {Group::Definitions, int16_t(c)}; }
constexpr Command command(EdgeCommand c) { return {Group::Edgesz, int16_t(c)}; }
constexpr Command command(SpecialCommand c) { return {Group::Specials, int16_t(c)}; }

inline constexpr int kTitles = 7;
// The design caption of title 0 ... 6 ("    File" ... "   Help").
QString title(int i);
// The rows of a title, "-" for a separator; none for "Help" or a bad index.
QStringList rows(int i);
// The command of a caption, lower-cased and compared exactly (with any
// "&"); none when no entry matches.
std::optional<Command> lookup(const QString &caption);

} // namespace MenuTable
