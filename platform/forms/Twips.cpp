/*
 * Converts between pixels and twips using the primary screen's logical DPI, read afresh on each
 * call, with 96 when no GUI application or screen exists.
 */
#include "platform/forms/Twips.h"
#include "platform/forms/Numbers.h"

#include <QGuiApplication>
#include <QScreen>

namespace forms {
namespace {
int dpi(bool horizontal)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *s = app->primaryScreen()) {
            const double d = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
            if (d > 0)
                return roundEven(d);
        }
    }
    return 96;
}
} // namespace

// Integer division: 96 DPI gives 15, 120 gives 12 and 100 gives 14.
int twipsPerPixelX() { return 1440 / dpi(true); }
int twipsPerPixelY() { return 1440 / dpi(false); }
int pixelsToTwipsX(int pixels) { return pixels * twipsPerPixelX(); }
int pixelsToTwipsY(int pixels) { return pixels * twipsPerPixelY(); }
int twipsToPixelsX(double twips) { return roundEven(twips / twipsPerPixelX()); }
int twipsToPixelsY(double twips) { return roundEven(twips / twipsPerPixelY()); }

} // namespace forms
