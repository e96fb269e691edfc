#pragma once
#include <QImage>

// The main toolbar's icons, drawn here so every run gets the same pixels.
namespace ToolbarArt {

// The icon of toolbar button `index` (0 to 17) on the button colour; the
// hover picture is drawn brighter.
QImage icon(int index, bool over, int size = 20);
// The icon of filter toolbar button `index` (1 to 8).
QImage filterIcon(int index, bool over, int size = 16);

} // namespace ToolbarArt
