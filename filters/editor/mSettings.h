#pragma once
#include <QString>
#include <cstdint>

// The editor's settings file Tesk.ini: one load and one save routine per
// window. The windows hand their current values in and take the stored ones
// back; a value that is missing, does not convert or is out of its control's
// range gives the key's default.
namespace mSettings {

inline const QString kFile = QStringLiteral("Tesk.ini");
inline const QString kForms = QStringLiteral("Forms");
inline const QString kOptions = QStringLiteral("Options");
inline const QString kFolders = QStringLiteral("Folders");

// Window positions and sizes are twips, kept in single precision.
struct PanViewSettings {
    float width = 0, height = 0, top = 0, left = 0;
};
struct FilterSettings {
    float top = 0, left = 0;
    int16_t fit = 1, pickColor = 1, resetValues = 0, noClose = 0;
};
struct TexturizeSettings {
    float top = 0, left = 0;
    int16_t weight = 25, invert = 0, fitMode = 0, noClose = 0;
    QString folder;        // the texture list's folder (with a trailing separator by default)
    int16_t fileIndex = -1; // selected entry of the texture list, -1 for none
};
struct ResizeSettings {
    int16_t aspectRatio = 1, resample = 1;
};
struct MainSettings {
    float width = 0, height = 0, top = 0, left = 0;
    int windowState = 0; // 0 normal, 1 minimized, 2 maximized
    QString lastPath;
    bool dialogPreview = false, dialogFitMode = false;
    int16_t dialogJPEGquality = 0;
};

// Each load takes the window's current values as the defaults of its
// position keys.
PanViewSettings LoadPanViewSettings(const PanViewSettings &current);
FilterSettings LoadFilterSettings(float currentTop, float currentLeft);
// A stored folder that no longer exists, or a file entry that is not a
// number, leaves the program folder with no entry selected.
TexturizeSettings LoadTexturizeSettings(float currentTop, float currentLeft);
ResizeSettings LoadResizeSettings();

// The four sizes are written only for a normal window (state 0).
void SaveMainSettings(const MainSettings &s);
void SavePanViewSettings(const PanViewSettings &s);
void SaveTexturizeSettings(const TexturizeSettings &s);
void SaveResizeSettings(const ResizeSettings &s);

} // namespace mSettings
