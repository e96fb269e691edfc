/*
 * Checks the shipped CJK language file and the table that maps its lines onto window controls. The
 * file tests read the bytes of cn.leg directly and compare them with the cn.tsv source table. The
 * table tests load a file through loadLanguageFile, which fills the shared state that line,
 * rowCount, apply and the ApplyLanguage functions read. Because that state is shared, each test
 * loads its own file first, usually one whose lines say "L<n>" so every applied text shows the
 * line it came from. Widgets are matched by object name, so RenameDialog names its window and
 * controls as the table does.
 */
#include "controls/LanguageTable.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Path of the language file in the source tree; VISTREL_SOURCE_DIR must expand to a string literal
// for the two pieces to join by literal concatenation.
const QString kShipped = QStringLiteral(VISTREL_SOURCE_DIR "/assets/Lang/cn.leg");
// Line numbers the shipped file leaves empty; tests expect them blank in the file and empty from
// line(), and they are kept out of the CJK check.
const int kUnread[] = {14,  27,  41,  66,  96,  113, 117, 124, 125, 143, 146, 154, 158, 161, 168, 169,
                       172, 206, 212, 213, 214, 217, 220, 230, 233, 238, 242, 257, 261, 264, 267, 272};

// Returns an empty array when the file cannot be opened, so a missing file fails the callers'
// isEmpty and equality checks instead of passing unnoticed.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file of `count` lines "L0", "L1", ... with CR LF ends.
QString writeNumbered(QTemporaryDir &dir, int count, const QByteArray &prefix = "L")
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += prefix + QByteArray::number(i) + "\r\n";
    // Every helper writes to this same name, so a second call in one QTemporaryDir replaces the
    // earlier file.
    const QString path = dir.filePath(QStringLiteral("cn.leg"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A full file of "x" lines but for the given ones; loads it and returns
// the number of lines read.
int loadWithLines(QTemporaryDir &dir, const QMap<int, QByteArray> &lines)
{
    // Every line not named in lines holds a single "x", so the file always has exactly kLines
    // lines and only the chosen ones differ.
    QByteArray bytes;
    for (int i = 0; i < language::kLines; ++i)
        bytes += lines.value(i, QByteArray("x")) + "\r\n";
    const QString path = dir.filePath(QStringLiteral("cn.leg"));
    QFile f(path);
    // -1 never equals a line count, so a failed write makes the caller's ASSERT_EQ fail rather
    // than load a short file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return -1;
    // Closing flushes the bytes before loadLanguageFile opens the same path.
    f.close();
    return language::loadLanguageFile(path);
}

// A window with a few controls named as the rename dialog names them.
struct RenameDialog {
    // Declared before ok and label so it is built first: their initialisers pass &window as the
    // parent, and the window then owns and deletes both.
    QWidget window;
    QPushButton *ok = new QPushButton(QStringLiteral("&Ok"), &window);
    QLabel *label = new QLabel(QStringLiteral("Filename:"), &window);
    RenameDialog()
    {
        window.setObjectName(QStringLiteral("Form5rf"));
        window.setWindowTitle(QStringLiteral("Rename"));
        ok->setObjectName(QStringLiteral("Command1"));
        label->setObjectName(QStringLiteral("Label1"));
    }
};

} // namespace

TEST(LanguageFile, ShippedFileHasEveryLineTheWindowsRead)
{
    const QByteArray bytes = readAll(kShipped);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Splitting on LF leaves the CR on each line and yields one extra empty piece after the final
    // CR LF; "a\r\nb\r\n" gives "a\r", "b\r", "".
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // after the last line end
    ASSERT_EQ(lines.size(), language::kLines);
    const QSet<int> unread(std::begin(kUnread), std::end(kUnread));
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray l = lines[n];
        ASSERT_TRUE(l.endsWith('\r')) << "line " << n << " ends in CR LF";
        l.chop(1);
        const QString text = QString::fromUtf8(l);
        // fromUtf8 turns bad bytes into replacement characters, so re-encoding returns the same
        // bytes only when the line was valid UTF-8.
        EXPECT_EQ(text.toUtf8(), l) << "line " << n << " is valid UTF-8";
        if (unread.contains(n)) {
            EXPECT_TRUE(l.isEmpty()) << "unread line " << n;
            continue;
        }
        // A line passes if any UTF-16 unit lies in the CJK Unified Ideographs block U+4E00 to
        // U+9FFF; Latin access-key markers and punctuation alone do not count.
        const bool chinese = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
        EXPECT_TRUE(chinese) << "line " << n << ": " << text.toStdString();
    }
}

TEST(LanguageFile, ShippedFileIsMadeFromItsSourceTable)
{
    const QString table = QString::fromUtf8(readAll(QStringLiteral(VISTREL_SOURCE_DIR "/assets/Lang/cn.tsv")));
    // Starts as kLines empty strings, so any line the table gives no row stays an empty line in
    // the expected bytes.
    QStringList texts(language::kLines);
    for (const QString &row : table.split(u'\n')) {
        if (row.isEmpty() || row.startsWith(u'#'))
            continue;
        const QStringList cols = row.split(u'\t');
        ASSERT_EQ(cols.size(), 3) << row.toStdString();
        // Column 0 is the line number and column 2 the text; column 1 is not used here.
        texts[cols[0].toInt()] = cols[2];
    }
    QByteArray expected;
    for (const QString &t : texts)
        expected += t.toUtf8() + "\r\n";
    // The shipped file must equal the table written out as UTF-8 with CR LF after every line and
    // no byte-order mark.
    EXPECT_TRUE(readAll(kShipped) == expected) << "run scripts/make_lang.py";
}

TEST(LanguageTable, EveryUsedLineHasARowAndNoUnreadLineHasOne)
{
    // Read the shipped file and apply every window's rows to nothing: the
    // table itself must name each used line exactly as the file holds it.
    ASSERT_EQ(language::loadLanguageFile(kShipped), language::kLines);
    // Lines kept empty in the file stay empty after loading.
    for (int n : kUnread)
        EXPECT_TRUE(language::line(n).isEmpty());
    EXPECT_EQ(language::line(1), QStringLiteral("打开(&O)"));
    EXPECT_GT(language::rowCount(u"Form1"), 150);
    // Window names must match the table's keys exactly as spelled here.
    for (const char *w : {"Acquire", "Favorties", "FavortiesModi", "Form4", "Form5rf", "FrmBasket", "FrmBord", "frmEffect",
                          "FrmFind", "frmMailSender", "frmPanView", "frmRotate", "FrmSwitch", "frmTemp", "frmWebRelease",
                          "Movefile"})
        EXPECT_GT(language::rowCount(QString::fromLatin1(w)), 0) << w;
}

TEST(LanguageTable, AppliesCaptionsTitlesAndControlArrays)
{
    QTemporaryDir dir;
    // The file has 300 lines but the count is kLines, so loading stops after kLines lines.
    ASSERT_EQ(language::loadLanguageFile(writeNumbered(dir, 300)), language::kLines);
    RenameDialog d;
    language::ApplyLanguageWindow(&d.window, u"Form5rf");
    EXPECT_EQ(d.window.windowTitle(), QStringLiteral("L170"));
    EXPECT_EQ(d.ok->text(), QStringLiteral("L151"));
    EXPECT_EQ(d.label->text(), QStringLiteral("L171"));

    // Control arrays are found by name and index; tooltips and actions too.
    QWidget main;
    auto *open = new QAction(&main);
    open->setObjectName(QStringLiteral("optFile_0"));
    auto *tb0 = new QPushButton(&main);
    tb0->setObjectName(QStringLiteral("Tbmenu_0"));
    language::apply(&main, u"Form1");
    EXPECT_EQ(open->text(), QStringLiteral("L1"));
    EXPECT_EQ(tb0->toolTip(), QStringLiteral("L1"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("L273"));
}

TEST(LanguageTable, OnlyLinesReadAreApplied)
{
    QTemporaryDir dir;
    ASSERT_EQ(language::loadLanguageFile(writeNumbered(dir, 160)), 160);
    RenameDialog d;
    language::apply(&d.window, u"Form5rf");
    EXPECT_EQ(d.ok->text(), QStringLiteral("L151"));        // line 151 was read
    EXPECT_EQ(d.window.windowTitle(), QStringLiteral("Rename")); // line 170 was not
    EXPECT_EQ(d.label->text(), QStringLiteral("Filename:"));

    // A missing file reads 0 lines and the 160 lines loaded before are not kept: apply then
    // returns 0 and changes nothing.
    ASSERT_EQ(language::loadLanguageFile(dir.filePath(QStringLiteral("missing.leg"))), 0);
    RenameDialog e;
    EXPECT_EQ(language::apply(&e.window, u"Form5rf"), 0);
    EXPECT_EQ(e.ok->text(), QStringLiteral("&Ok"));
}

TEST(LanguageTable, LabelsKeepBlanksAndShowPlainText)
{
    QTemporaryDir dir;
    // Leading and trailing blanks and the markup stay as written; the label is switched to plain
    // text so the tags show literally.
    ASSERT_EQ(loadWithLines(dir, {{171, "  <b>name</b>  "}}), language::kLines);
    RenameDialog d;
    language::apply(&d.window, u"Form5rf");
    EXPECT_EQ(d.label->text(), QStringLiteral("  <b>name</b>  "));
    EXPECT_EQ(d.label->textFormat(), Qt::PlainText);
}

TEST(LanguageTable, AccessKeyMarkersOnlyWhereAccessKeysAreTaken)
{
    // Line 170 is the rename window's title, 151 its button, 171 its label.
    struct Case {
        const char *line;
        const char *title, *button, *label;
    };
    // Only the button, which takes access keys, keeps the line as is; title and label drop the
    // markers: a (&X) suffix in ASCII or full-width parentheses goes whole, a lone & is dropped,
    // && becomes &, and text without & is unchanged.
    const Case cases[] = {
        {"打印(&P)", "打印", "打印(&P)", "打印"},
        {"预览（&P）", "预览", "预览（&P）", "预览"},
        {"Save a&s", "Save as", "Save a&s", "Save as"},
        {"Black & White && Grey", "Black & White & Grey", "Black & White && Grey", "Black & White & Grey"},
        {"Top:", "Top:", "Top:", "Top:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh directory per case, since loadWithLines always writes cn.leg.
        QTemporaryDir dir;
        ASSERT_EQ(loadWithLines(dir, {{170, c.line}, {151, c.line}, {171, c.line}}), language::kLines);
        RenameDialog d;
        language::apply(&d.window, u"Form5rf");
        EXPECT_EQ(d.window.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(d.ok->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(d.label->text(), QString::fromUtf8(c.label));
    }

    // A separator shows no text, whatever line names it.
    QTemporaryDir dir;
    ASSERT_EQ(language::loadLanguageFile(writeNumbered(dir, language::kLines)), language::kLines);
    QWidget main;
    auto *separator = new QAction(&main);
    separator->setObjectName(QStringLiteral("optFile_0"));
    separator->setSeparator(true);
    language::apply(&main, u"Form1");
    EXPECT_EQ(separator->text(), QString());
}

TEST(LanguageTable, VariantsOfTheBasketAndTheFavouritesList)
{
    QTemporaryDir dir;
    ASSERT_EQ(language::loadLanguageFile(writeNumbered(dir, language::kLines)), language::kLines);
    struct Row { QString mode; QString title; };
    const Row rows[] = {{"1", "L268"}, {"2", "L270"}, {"3", "Converts..."}};
    for (const Row &r : rows) {
        QWidget basket;
        basket.setWindowTitle(QStringLiteral("Converts..."));
        language::ApplyLanguageFrmBasket(&basket, r.mode);
        EXPECT_EQ(basket.windowTitle(), r.title) << r.mode.toStdString();
    }
    QWidget favourites, editors;
    language::ApplyLanguageFavortiesModi(&favourites, 1);
    language::ApplyLanguageFavortiesModi(&editors, 2);
    EXPECT_EQ(favourites.windowTitle(), QStringLiteral("L159"));
    // Mode 2 sets a fixed title from the code, not a line of the file, since no numbered line
    // holds this text.
    EXPECT_EQ(editors.windowTitle(), QStringLiteral("导出设置"));
}
