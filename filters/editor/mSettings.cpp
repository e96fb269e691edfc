/*
 * Maps each window's settings to keys of kFile under the Forms, Options and Folders sections.
 * Loads read text through mINI with a default and convert it. Each reader returns the caller's
 * current value, or the key's default, when the text does not parse, is not finite or leaves the
 * control's range. Saves write each value back as text and log any key that could not be stored
 * instead of failing. Positions and sizes go through single() both ways, so a value read with the
 * current one as default comes back unchanged.
 */
#include "filters/editor/mSettings.h"
#include "filters/editor/mINI.h"

#include "platform/forms/Log.h"
#include "platform/forms/Numbers.h"

#include <QDir>
#include <cmath>
#include <limits>

namespace mSettings {
namespace {

QString read(const QString &section, const QString &key, const QString &def)
{
    // All reads go to the one settings file; the section picks Forms, Options or Folders.
    return mINI::ReadIniValue(kFile, section, key, def);
}

// Window places and last choices: a lost one is logged.
void write(const QString &section, const QString &key, const QString &value)
{
    if (!mINI::WriteIniValue(kFile, section, key, value))
        qCWarning(lcFilters).noquote() << QStringLiteral("%1 [%2] %3 could not be stored").arg(kFile, section, key);
}

// A single-precision value as text: whole numbers plain, else 7 digits.
QString single(float v)
{
    // Whole values below 1e9 are written as integers: 1440.0 as "1440", 12.5 as "12.5". The bound
    // keeps huge values out of the long long cast.
    if (v == std::floor(v) && std::fabs(v) < 1e9f)
        return QString::number(static_cast<long long>(v));
    return QString::number(static_cast<double>(v), 'g', 7);
}

// A stored position or size; the current value when missing or unreadable.
float readSingle(const QString &key, float current)
{
    bool ok = false;
    // The default is the current value in single()'s text form, so a missing key gives it back.
    const double v = forms::parseNumber(read(kForms, key, single(current)), &ok);
    // Values beyond float's range would not convert, so they keep the current value too.
    if (!ok || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return current;
    return static_cast<float>(v);
}

// A stored 16-bit number within [lo, hi]; the default otherwise.
int16_t readInt16(const QString &section, const QString &key, int16_t def, int lo, int hi)
{
    bool ok = false;
    const double v = forms::parseNumber(read(section, key, QString::number(def)), &ok);
    if (!ok || !std::isfinite(v))
        return def;
    // Rounds to the nearest whole number first: "2.6" in [0, 2] becomes 3, which is out of range,
    // so the default is returned.
    const double r = std::nearbyint(v);
    if (r < lo || r > hi)
        return def;
    return static_cast<int16_t>(r);
}

// A check box takes 0 (clear), 1 (ticked) or 2 (greyed).
int16_t readTick(const QString &key, int16_t def)
{
    return readInt16(kOptions, key, def, 0, 2);
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

PanViewSettings LoadPanViewSettings(const PanViewSettings &current)
{
    PanViewSettings s;
    s.width = readSingle(QStringLiteral("PanViewWidth"), current.width);
    s.height = readSingle(QStringLiteral("PanViewHeight"), current.height);
    s.top = readSingle(QStringLiteral("PanViewTop"), current.top);
    s.left = readSingle(QStringLiteral("PanViewLeft"), current.left);
    return s;
}

FilterSettings LoadFilterSettings(float currentTop, float currentLeft)
{
    FilterSettings s;
    s.top = readSingle(QStringLiteral("FilterTop"), currentTop);
    s.left = readSingle(QStringLiteral("FilterLeft"), currentLeft);
    s.fit = readTick(QStringLiteral("FilterBeforeFit"), 1);
    s.pickColor = readTick(QStringLiteral("FilterBeforePickColor"), 1);
    s.resetValues = readTick(QStringLiteral("FilterResetValues"), 0);
    s.noClose = readTick(QStringLiteral("FilterNoClose"), 0);
    return s;
}

TexturizeSettings LoadTexturizeSettings(float currentTop, float currentLeft)
{
    TexturizeSettings s;
    s.top = readSingle(QStringLiteral("TexturizeTop"), currentTop);
    s.left = readSingle(QStringLiteral("TexturizeLeft"), currentLeft);
    // The weight's range is 0 to 100, with 25 when the key is missing or out of range.
    s.weight = readInt16(kOptions, QStringLiteral("TexturizeWeight"), 25, 0, 100);
    s.invert = readTick(QStringLiteral("TexturizeInvert"), 0);
    s.fitMode = readTick(QStringLiteral("TexturizeFitMode"), 0);
    s.noClose = readTick(QStringLiteral("TexturizeNoClose"), 0);

    const QString appFolder = mINI::AppFolder();
    s.folder = read(kFolders, QStringLiteral("TexturizeFolder"), appFolder);
    s.fileIndex = -1;
    // An empty stored folder counts as missing.
    if (s.folder.isEmpty() || !QDir(s.folder).exists()) {
        s.folder = appFolder;
        return s;
    }
    bool ok = false;
    // The "<None>" default stands for an absent key. When the text does not parse, the branch
    // below resets the folder too, so a stored folder without a valid index is not kept.
    const double idx = forms::parseNumber(read(kFolders, QStringLiteral("TexturizeFile"), QStringLiteral("<None>")), &ok);
    // Accepted indexes run from -1 (none) to 32767, the int16_t maximum.
    if (!ok || !std::isfinite(idx) || std::nearbyint(idx) < -1 || std::nearbyint(idx) > 32767) {
        s.folder = appFolder;
        return s;
    }
    s.fileIndex = static_cast<int16_t>(std::nearbyint(idx));
    return s;
}

ResizeSettings LoadResizeSettings()
{
    ResizeSettings s;
    s.aspectRatio = readTick(QStringLiteral("ResizeAspectRatio"), 1);
    s.resample = readTick(QStringLiteral("ResizeResample"), 1);
    return s;
}

void SaveMainSettings(const MainSettings &s)
{
    // Sizes are skipped for a minimized or maximized window, so the file keeps the last normal
    // ones.
    if (s.windowState == 0) {
        write(kForms, QStringLiteral("MainWidth"), single(s.width));
        write(kForms, QStringLiteral("MainHeight"), single(s.height));
        write(kForms, QStringLiteral("MainTop"), single(s.top));
        write(kForms, QStringLiteral("MainLeft"), single(s.left));
    }
    write(kForms, QStringLiteral("MainWindowState"), QString::number(s.windowState));
    write(kFolders, QStringLiteral("MainLastPath"), s.lastPath);
    // Flags are written as "True" or "False"; ticks are written as their numbers.
    write(kOptions, QStringLiteral("MainDialogPreview"), boolText(s.dialogPreview));
    write(kOptions, QStringLiteral("MainDialogFitMode"), boolText(s.dialogFitMode));
    write(kOptions, QStringLiteral("MainDialogJPEGquality"), QString::number(s.dialogJPEGquality));
}

void SavePanViewSettings(const PanViewSettings &s)
{
    write(kForms, QStringLiteral("PanViewWidth"), single(s.width));
    write(kForms, QStringLiteral("PanViewHeight"), single(s.height));
    write(kForms, QStringLiteral("PanViewTop"), single(s.top));
    write(kForms, QStringLiteral("PanViewLeft"), single(s.left));
}

void SaveTexturizeSettings(const TexturizeSettings &s)
{
    write(kForms, QStringLiteral("TexturizeTop"), single(s.top));
    write(kForms, QStringLiteral("TexturizeLeft"), single(s.left));
    write(kFolders, QStringLiteral("TexturizeFolder"), s.folder);
    // -1 is written when no entry is selected, and the loader accepts it.
    write(kFolders, QStringLiteral("TexturizeFile"), QString::number(s.fileIndex));
    write(kOptions, QStringLiteral("TexturizeWeight"), QString::number(s.weight));
    write(kOptions, QStringLiteral("TexturizeInvert"), QString::number(s.invert));
    write(kOptions, QStringLiteral("TexturizeFitMode"), QString::number(s.fitMode));
    write(kOptions, QStringLiteral("TexturizeNoClose"), QString::number(s.noClose));
}

void SaveResizeSettings(const ResizeSettings &s)
{
    write(kOptions, QStringLiteral("ResizeAspectRatio"), QString::number(s.aspectRatio));
    write(kOptions, QStringLiteral("ResizeResample"), QString::number(s.resample));
}

} // namespace mSettings
