#pragma once
#include <QString>

class QFont;
class QPushButton;
class qrxSlider;

// Small file and control helpers of the editor.
namespace mMisc {

// True when the path names an existing file or folder, or is a pattern with
// wildcards that matches something; False for an empty path.
bool FileExists(const QString &Path);

// The path shortened with an ellipsis in its middle so that it fits Width
// pixels in the given font; unchanged when it already fits.
QString CompactPath(const QFont &font, const QString &Path, int Width);

// Makes the button a plain push button, without a default button's border.
void SetPushButtonStyle(QPushButton *Button);

// Gives a slider the editor's look: horizontal, no value tip.
void SetEditorSlider(qrxSlider *Slider);

} // namespace mMisc
