#pragma once
#include <QLoggingCategory>
#include <QString>

// The shared settings file config.ini in the program folder, one section
// "QX-FLOWPOST", and the helpers every program reaches it through.
namespace config {

inline const QString kSection = QStringLiteral("QX-FLOWPOST");
// What a missing key reads as.
inline const QString kMissing = QStringLiteral("ERROR");

// Appends the folder separator unless the path already ends with one; an
// empty path becomes a lone separator.
QString AddBackslash(const QString &path);

// The full path of config.ini.
QString configFilePath();

// The key's value: "ERROR" when the file, section or key is missing; at
// most 254 characters, cut before the first NUL.
QString ReadConfigValue(const QString &section, const QString &key);
// Writes value under key in section "QX-FLOWPOST" (value first, key second);
// false when the file could not be written.
[[nodiscard]] bool WriteConfigValue(const QString &value, const QString &key);
// Removes a key from section "QX-FLOWPOST"; false when the file could not be
// written.
[[nodiscard]] bool RemoveConfigValue(const QString &key);
// WriteConfigValue for a value whose loss the user does not meet at once (a
// window's place, a last-used value, a view switch): a failed write is
// logged as a warning to the caller's category.
void WriteConfigValueOrLog(const QString &value, const QString &key, const QLoggingCategory &log);
// Why a write failed: "the settings file ... is not a regular file" (or
// another reason it is not read), else "the program folder ... cannot be
// written".
QString unwrittenReason();
// Tells the user that what they did is lost because a file in the program
// folder could not be written: "<what>: <unwrittenReason()>."
void ReportUnwritten(const QString &what);

// True when a read value counts as unset.
inline bool isMissing(const QString &v) { return v == kMissing; }

// The keys of config.ini, in one place.
namespace keys {
inline const QString atob = QStringLiteral("atob");
inline const QString Filter = QStringLiteral("Filter");
inline const QString WinState = QStringLiteral("WinState"); // also the viewer's "winstate"
inline const QString winstate = QStringLiteral("winstate");
inline const QString meleft = QStringLiteral("meleft");
inline const QString metop = QStringLiteral("metop");
inline const QString mewidth = QStringLiteral("mewidth");
inline const QString meheight = QStringLiteral("meheight");
inline const QString bottom = QStringLiteral("bottom");
inline const QString folderleft = QStringLiteral("folderleft");
inline const QString mediabox = QStringLiteral("mediabox");
inline const QString ass = QStringLiteral("ass");
inline const QString lang = QStringLiteral("lang");
inline const QString Panview = QStringLiteral("Panview");
inline const QString panwidth = QStringLiteral("panwidth");
inline const QString panheight = QStringLiteral("panheight");
inline const QString panleft = QStringLiteral("panleft");
inline const QString panright = QStringLiteral("panright"); // holds the top
inline const QString alpha = QStringLiteral("alpha");
inline const QString Scrollshow = QStringLiteral("Scrollshow");
inline const QString BestFit = QStringLiteral("BestFit");
inline const QString fileopens = QStringLiteral("fileopens");
inline const QString thumtw = QStringLiteral("thumtw");
inline const QString thumth = QStringLiteral("thumth");
inline const QString thumW = QStringLiteral("thumW");
inline const QString thumSp = QStringLiteral("thumSp");
inline const QString saclew = QStringLiteral("saclew");
inline const QString sacleh = QStringLiteral("sacleh");
inline const QString framev = QStringLiteral("framev");
inline const QString htmlthumsize = QStringLiteral("htmlthumsize");
inline const QString htmloutfolder = QStringLiteral("htmloutfolder");
inline const QString htmljpgadjust = QStringLiteral("htmljpgadjust");
inline const QString slideshow = QStringLiteral("slideshow");
inline const QString folderbrowser = QStringLiteral("folderbrowser");
inline const QString bottombrowser = QStringLiteral("bottombrowser");
inline const QString ObcBrowse = QStringLiteral("ObcBrowse");
inline const QString hottrack = QStringLiteral("hottrack");
inline const QString searchhost = QStringLiteral("searchhost"); // host of the web picture search
// Numbered families: thumcolor0..5, htmlthum0..5, htmldataini0..3.
QString thumcolor(int i);
QString htmlthum(int i);
QString htmldataini(int i);
// The ten file-type keys, from the type table three letters at a time.
inline const QString kTypeTable = QStringLiteral("tifpsdpcxpngpcdjpggifbmpemftga");
QString typeKey(int i); // 0..9, lower case
} // namespace keys

} // namespace config
