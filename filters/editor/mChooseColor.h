#pragma once
#include <array>
#include <cstdint>

class QWidget;

// The colour dialog with sixteen custom colours kept for the run.
namespace mChooseColor {

// Shows the colour dialog starting at Color (0x00BBGGRR); returns the chosen
// colour, or -1 when cancelled. The first call of the run offers sixteen
// greys from black to white as custom colours.
int32_t ChooseColorDialog(QWidget *Owner, int32_t Color, bool FullOpen);

// The custom colours as they stand (0x00BBGGRR).
std::array<uint32_t, 16> customColors();
void resetCustomColors();

} // namespace mChooseColor
