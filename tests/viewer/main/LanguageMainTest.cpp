/*
 * Runs the main window with a language file written into the program folder: with the shipped
 * Chinese file and "lang" 1, the title, menu items, toolbar tips and the language tick come from
 * language::line; with "lang" 0, or a file cut short, the title keeps the design text.
 */
#include "controls/LanguageTable.h"
#include "tests/viewer/main/ViewerMainFixture.h"

#include <QAction>
#include <QFile>

namespace {

// Returns an empty array if the file cannot be opened.
QByteArray shippedLanguageFile()
{
    QFile f(QStringLiteral(VISTREL_SOURCE_DIR "/assets/Lang/cn.leg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(ViewerMainTest, ChineseInterfaceTakesItsTextsFromTheLanguageFile)
{
    folder.write(QStringLiteral("Lang/cn.leg"), shippedLanguageFile());
    ProbeForm &f = start({{"lang", "1"}});
    EXPECT_EQ(f.windowTitle(), language::line(273));
    EXPECT_TRUE(f.windowTitle().contains(QStringLiteral("图片")));
    EXPECT_EQ(f.optView[0]->text(), language::line(29));
    EXPECT_EQ(f.findChild<QAction *>(QStringLiteral("optFile_0"))->text(), language::line(1));
    EXPECT_EQ(f.findChild<QWidget *>(QStringLiteral("Tbmenu_0"))->toolTip(), language::line(1));
    EXPECT_EQ(f.findChild<QWidget *>(QStringLiteral("Tbmenu_2"))->toolTip(), language::line(29));
    EXPECT_TRUE(f.CmdLanguages[1]->isChecked());
}

TEST_F(ViewerMainTest, EnglishInterfaceAndShortFilesKeepTheDesignTexts)
{
    struct Row { const char *lang; int lines; };
    for (const Row &r : {Row{"0", 274}, Row{"1", 100}}) {
        QByteArray bytes;
        for (const QByteArray &l : shippedLanguageFile().split('\n').mid(0, r.lines))
            bytes += l + '\n';
        folder.write(QStringLiteral("Lang/cn.leg"), bytes);
        // As a fresh run reads it.
        EXPECT_EQ(language::loadLanguageFile(folder.file(QStringLiteral("Lang/cn.leg"))), r.lines);
        ProbeForm &f = start({{"lang", r.lang}});
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Vistrel 1.0")) << r.lang;
        // Drops the form so the next row starts a new one.
        form.reset();
    }
}
