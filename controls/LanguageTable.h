#pragma once
#include <QString>
#include <QStringView>
#include <cstdint>

class QObject;
class QWidget;

// The interface language: the lines of the language file Lang/cn.leg and
// which text of which window each line sets. Lines are matched by number
// only. A window's texts are set by name: the window's objectName, and its
// controls' objectNames ("Label1" for a single control, "Label1_0" for
// item 0 of a control array).
namespace language {

constexpr int kLines = 274;

enum class Text : uint8_t { Caption, ToolTip };

// One line of the file applied to one text of one control. An empty
// control names the window's own title.
struct Row {
    const char *window;
    const char *control;
    int16_t index; // -1: a single control
    Text text;
    int16_t line;
};

// Reads the language file once per run; later calls do nothing. Returns
// the number of lines read (0 when the file is missing).
int LoadLanguageTable(int16_t = 0);
// Reads a given file into the table, replacing what it held (tests).
int loadLanguageFile(const QString &path);
// Empties the table as at the start of a run: the next LoadLanguageTable
// reads the file again (tests).
void forgetLanguageTable();
// The text of line n, and whether that line was read.
QString line(int n);
bool lineRead(int n);

// Sets the texts of the rows named `window` on the window's controls. Only
// lines actually read are applied: a short or missing file leaves the
// design texts. Returns the number of texts set.
int apply(QWidget *window, QStringView rowsName);
// A text as shown where no access key is taken (window titles, labels):
// "打印(&P)" gives "打印", "Save a&s" gives "Save as", "&&" gives "&".
QString withoutAccessKey(const QString &text);
// Sets one caption or tooltip of an object. Labels and window titles show
// the text without its access-key marker; separators keep no text.
void setText(QObject *target, Text which, const QString &text);

// The rows of one window (for tests and the per-window routines).
int rowCount(QStringView rowsName);

// The per-window routines. Each reads the table (loading it first) and
// applies the window's rows.
void ApplyLanguageWindow(QWidget *window, QStringView name);
// kind 1 lists favourite pictures, kind 2 editors.
void ApplyLanguageFavortiesModi(QWidget *window, int16_t kind);
// mode "1" is the album, "2" the converter.
void ApplyLanguageFrmBasket(QWidget *window, const QString &mode);

} // namespace language
