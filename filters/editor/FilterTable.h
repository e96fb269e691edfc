#pragma once
#include <QString>
#include <array>
#include <cstdint>

class cDIB;
class cDIBFilter;

// The filter browser's list: every entry's caption, its parameter rows and
// swatches, and the one engine call it makes.
namespace FilterTable {

struct Param {
    const char *caption = nullptr; // null: no row
    int32_t min = 0, max = 0, def = 0;
};

// Swatches an entry offers: none, both ("From" and "To"), or "From" only.
enum class Colors { None, Both, FromOnly };

struct Entry {
    const char *caption;
    std::array<Param, 3> params;
    Colors colors = Colors::None;
    int paramCount() const;
};

inline constexpr int kCount = 28; // "<None>" and the 27 filters

// The entry of an id 0 ... 27; throws error 381 outside.
const Entry &entry(int id);

// What the sliders and swatches hold when an entry runs.
struct Values {
    std::array<int32_t, 3> s{0, 0, 0};
    int32_t from = 0, to = 0; // 0x00BBGGRR
};

// The hue Colorize receives for its slider value: s * 2.4 rounded, 240
// taken off above 200, over 40.
float ColorizeHue(int32_t s0);

// Runs entry id on the picture through the engine; id 0 or an id outside
// 1 ... 27 does nothing.
void Dispatch(cDIBFilter &engine, cDIB &picture, int id, const Values &v);

} // namespace FilterTable
