#pragma once

class QWidget;

// Window positions in settings files are twips: 1440 per logical inch.
namespace forms {

// Twips per pixel of the primary screen (15 at 96 DPI).
int twipsPerPixelX();
int twipsPerPixelY();
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);
// Twips to pixels, rounded half to even.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);

} // namespace forms
