/*
 * Runs the responder's colour dialog and carries sixteen custom colours in gCustom from one call
 * to the next. Colours pass as 0x00BBGGRR integers and are converted to and from QColor at each
 * crossing.
 */
#include "filters/editor/mChooseColor.h"

#include "platform/forms/Responder.h"

#include <QColor>
#include <QColorDialog>

namespace mChooseColor {
namespace {

bool gFilled = false;
std::array<uint32_t, 16> gCustom{};

QColor toQColor(uint32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

uint32_t fromQColor(const QColor &q)
{
    return uint32_t(q.red()) | (uint32_t(q.green()) << 8) | (uint32_t(q.blue()) << 16);
}

} // namespace

int32_t ChooseColorDialog(QWidget *Owner, int32_t Color, bool FullOpen)
{
    if (!gFilled) {
        for (uint32_t i = 0; i < 16; ++i) {
            // Greys step by 17, so i = 15 gives 255: 0x000000 up to 0xFFFFFF in steps of 0x111111.
            const uint32_t g = 17 * i;
            gCustom[i] = g | (g << 8) | (g << 16);
        }
        gFilled = true;
    }
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, toQColor(gCustom[i]));
    const QColor chosen = forms::responder().chooseColor(toQColor(uint32_t(Color) & 0xFFFFFF), QString());
    // These are read back even on cancel, so edits to the custom colours carry into the next call.
    for (int i = 0; i < 16; ++i)
        gCustom[i] = fromQColor(QColorDialog::customColor(i));
    if (!chosen.isValid())
        return -1;
    return static_cast<int32_t>(fromQColor(chosen));
}

std::array<uint32_t, 16> customColors()
{
    return gCustom;
}

void resetCustomColors()
{
    gFilled = false;
    gCustom = {};
}

} // namespace mChooseColor
