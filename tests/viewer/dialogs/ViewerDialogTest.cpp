/*
 * Runs the behaviour shared by the Acquire, FrmFind and frmMailSender dialogs as one parameterised
 * suite over kCases. Escape unloads them. A caption comes from the loaded language file only when
 * lang is a non-zero number and the caption's line was read. Each dialog shows the scan dialog's
 * 445 by 79 banner. Separate tests cover a released dialog versus a kept one, the hidden scan
 * dialog loaded for the banner, MouseUp buttons, focus colours and the help page.
 */
#include "viewer/dialogs/Acquire.h"
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/FrmFind.h"
#include "controls/LanguageTable.h"
#include "viewer/dialogs/frmMailSender.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include "controls/chameleonButton.h"
#include <functional>

namespace {

// One dialog as the shared behaviour sees it.
struct DialogCase {
    const char *name;
    std::function<ViewerDialog &()> open;     // dialog<T>()
    std::function<ViewerDialog *()> existing; // dialogIfCreated<T>()
    const char *banner;                       // banner control, or null
    // The English window caption, expected when no language applies.
    const char *englishCaption;
    // Index of the language-file line that holds the window caption.
    int captionLine;
    const char *textBox; // a box that may hold the focus
};

// Lets Google Test print a case by its name.
void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

// Acquire has no banner entry and no text box: its banner check uses its own Image1, and Escape
// goes to the dialog itself.
const DialogCase kCases[] = {
    {"Acquire", [] { return std::ref<ViewerDialog>(dialog<Acquire>()); },
     [] { return static_cast<ViewerDialog *>(dialogIfCreated<Acquire>()); }, nullptr, "Acqire", 147, nullptr},
    {"FrmFind", [] { return std::ref<ViewerDialog>(dialog<FrmFind>()); },
     [] { return static_cast<ViewerDialog *>(dialogIfCreated<FrmFind>()); }, "Image4", "Internet Search Engine", 218,
     "Text1"},
    {"frmMailSender", [] { return std::ref<ViewerDialog>(dialog<frmMailSender>()); },
     [] { return static_cast<ViewerDialog *>(dialogIfCreated<frmMailSender>()); }, "Image4",
     "Welcom to the e-mail file sharing plug-in", 221, "To"},
};

class SharedBehaviour : public DialogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(SharedBehaviour, EscapeUnloadsFromAnyControl)
{
    const DialogCase &c = GetParam();
    ViewerDialog &d = c.open();
    d.show();
    // The key goes to a text box where one exists, so Escape must also work while the focus is
    // inside it.
    QWidget *target = c.textBox ? d.control(QString::fromLatin1(c.textBox)) : &d;
    ASSERT_NE(target, nullptr);
    key(target, Qt::Key_Escape);
    settle();
    ViewerDialog *after = c.existing();
    // Released dialogs leave their slot; kept ones stay, unloaded.
    EXPECT_TRUE(after == nullptr || !after->isLoaded()) << c.name;
}

TEST_P(SharedBehaviour, LanguageStepPutsOnlyLinesRead)
{
    const DialogCase &c = GetParam();
    // lang 1 turns translation on, using the file loaded below.
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), config::keys::lang));
    // A short file: it ends with the caption's line.
    QByteArray text;
    for (int n = 0; n <= c.captionLine; ++n)
        text += " line " + QByteArray::number(n) + " \r\n";
    folder.write(QStringLiteral("short.leg"), text);
    language::loadLanguageFile(folder.file(QStringLiteral("short.leg")));
    ViewerDialog &d = c.open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" line %1 ").arg(c.captionLine));
    // Texts whose lines were not read keep their English captions.
    for (chameleonButton *b : d.findChildren<chameleonButton *>())
        EXPECT_FALSE(b->Caption().isEmpty()) << c.name << " " << b->objectName().toStdString();
}

TEST_P(SharedBehaviour, EnglishWhenLangIsZeroOrNotANumber)
{
    const DialogCase &c = GetParam();
    QByteArray text;
    // A full-length file of "x" lines, so the English titles below cannot come from missing lines.
    for (int n = 0; n < language::kLines; ++n)
        text += "x\r\n";
    folder.write(QStringLiteral("full.leg"), text);
    language::loadLanguageFile(folder.file(QStringLiteral("full.leg")));
    // "ERROR" and "abc" are not numbers and "0" is zero; each keeps the English caption.
    for (const char *lang : {"0", "ERROR", "abc"}) {
        EXPECT_TRUE(config::WriteConfigValue(QString::fromLatin1(lang), config::keys::lang));
        ViewerDialog &d = c.open();
        EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.englishCaption)) << lang;
        d.Unload();
        settle();
    }
}

TEST_P(SharedBehaviour, BannerIsTheScanDialogsPicture)
{
    const DialogCase &c = GetParam();
    ViewerDialog &d = c.open();
    // Acquire's own Image1 stands in when a case names no banner control.
    const char *name = c.banner ? c.banner : "Image1";
    auto *banner = qobject_cast<QLabel *>(d.control(QString::fromLatin1(name)));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->pixmap().size(), QSize(445, 79));
    if (c.banner) {
        // Copying the banner loaded the scan dialog, hidden.
        Acquire *scan = dialogIfCreated<Acquire>();
        ASSERT_NE(scan, nullptr);
        EXPECT_TRUE(scan->isLoaded());
        EXPECT_FALSE(scan->isVisible());
        // The banner matches the scan dialog's picture pixel for pixel.
        EXPECT_EQ(banner->pixmap().toImage(), scan->Image1->pixmap().toImage());
    }
}

// Test names come from the case names, e.g.
// Dialogs/SharedBehaviour.EscapeUnloadsFromAnyControl/FrmFind.
INSTANTIATE_TEST_SUITE_P(Dialogs, SharedBehaviour, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialogTest, ReleasedDialogIsMadeAnewKeptOneBuildsItsControlsAgain)
{
    FrmFind *first = &dialog<FrmFind>();
    first->Text1->setText(QStringLiteral("cats"));
    first->Unload();
    settle();
    // FrmFind is released on Unload: its slot empties, and the next dialog<FrmFind>() makes a
    // fresh one with an empty Text1.
    EXPECT_EQ(dialogIfCreated<FrmFind>(), nullptr);
    EXPECT_TRUE(dialog<FrmFind>().Text1->text().isEmpty());

    frmMailSender &mail = dialog<frmMailSender>();
    mail.To->setText(QStringLiteral("bob@example.org"));
    mail.Unload();
    settle();
    // frmMailSender is kept: the slot still holds the same object, only unloaded.
    ASSERT_EQ(dialogIfCreated<frmMailSender>(), &mail);
    EXPECT_FALSE(mail.isLoaded());
    EXPECT_EQ(dialog<frmMailSender>().To->text(), QString());
    // Reopening rebuilds the kept dialog's controls, so To is empty again and Subject is back to
    // Media, even through the old reference.
    EXPECT_EQ(mail.Subject->text(), QStringLiteral("Media"));
}

TEST_F(DialogTest, ScanDialogLoadedForTheBannerIsTheOneShownLater)
{
    dialog<FrmFind>();
    // Opening FrmFind alone has loaded the scan dialog for its banner.
    Acquire *hidden = dialogIfCreated<Acquire>();
    ASSERT_NE(hidden, nullptr);
    // Asking for the scan dialog later gives that same object.
    EXPECT_EQ(&dialog<Acquire>(), hidden);
}

TEST_F(DialogTest, MouseUpButtonsTakeEveryMouseButtonAndReleaseOutside)
{
    // "&Cancel" of the search dialog is a MouseUp button: the right button,
    // released away from it, still closes.
    FrmFind &find = dialog<FrmFind>();
    find.show();
    // The point (500, 500) lies away from the button.
    mouseUp(find.cmdCancel, Qt::RightButton, QPointF(500, 500));
    settle();
    EXPECT_EQ(dialogIfCreated<FrmFind>(), nullptr);
    // The mail dialog's Cancel ignores the right button.
    frmMailSender &mail = dialog<frmMailSender>();
    mouseUp(mail.Label7, Qt::RightButton);
    // The right button leaves it loaded; only the left button closes it.
    EXPECT_TRUE(mail.isLoaded());
    mouseUp(mail.Label7, Qt::LeftButton);
    EXPECT_FALSE(mail.isLoaded());
}

TEST_F(DialogTest, FocusColours)
{
    FrmFind &find = dialog<FrmFind>();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(find.Text1, &in);
    // Focus in paints the box's base (181, 190, 214); focus out brings back white.
    EXPECT_EQ(find.Text1->palette().color(QPalette::Base), QColor(181, 190, 214));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(find.Text1, &out);
    EXPECT_EQ(find.Text1->palette().color(QPalette::Base), QColor(Qt::white));
}

// The help button opens the page in the program folder; without the page
// the user is told, and nothing is opened.
TEST_F(DialogTest, HelpOpensTheHelpPage)
{
    FrmFind &find = dialog<FrmFind>();
    folder.write(QStringLiteral("Help/index.html"), "<!DOCTYPE html><title>Help</title>");
    mouseUp(find.Helpbutton, Qt::LeftButton);
    ASSERT_EQ(openedUrls.size(), 1);
    // The page is opened as a local file URL under the program folder.
    EXPECT_EQ(openedUrls[0], QUrl::fromLocalFile(folder.file(QStringLiteral("Help/index.html"))));
    EXPECT_TRUE(responder->prompts.isEmpty());
    EXPECT_TRUE(find.isLoaded());

    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Help/index.html"))));
    mouseUp(find.Helpbutton, Qt::LeftButton);
    // The second press opens nothing more, so the list still holds one URL.
    EXPECT_EQ(openedUrls.size(), 1);
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(responder->prompts[0].startsWith(QStringLiteral("The help page "))) << responder->prompts[0].toStdString();
    // The message names the missing page by its full path.
    EXPECT_TRUE(responder->prompts[0].endsWith(QStringLiteral("/Help/index.html is missing.")));
    // In neither case is the dialog closed.
    EXPECT_TRUE(find.isLoaded());
}

} // namespace
