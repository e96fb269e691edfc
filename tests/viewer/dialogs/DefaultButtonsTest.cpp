/*
 * Checks each viewer dialog's keyboard handling: which button Enter presses, whether Esc closes
 * the dialog, and that controls which use Enter themselves keep it. A table of KeyCase rows drives
 * one parameterised test; each row opens its dialog through the DialogTest fixture, types into the
 * named control and sends keys with the fixture's key helper. A ClickTrap put on every
 * chameleonButton counts the left presses a key turns into and swallows them, so no button action
 * runs. Two further tests let the actions run: a rename through Enter, and controls that consume
 * Enter themselves.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/Acquire.h"
#include "viewer/dialogs/Favorties.h"
#include "viewer/dialogs/FavortiesModi.h"
#include "viewer/dialogs/Form4.h"
#include "viewer/dialogs/Form5rf.h"
#include "viewer/dialogs/FrmBasket.h"
#include "viewer/dialogs/FrmBord.h"
#include "viewer/dialogs/FrmFind.h"
#include "viewer/dialogs/FrmOptions.h"
#include "viewer/dialogs/FrmSwitch.h"
#include "viewer/dialogs/Movefile.h"
#include "viewer/dialogs/frmEffect.h"
#include "viewer/dialogs/frmMailSender.h"
#include "viewer/dialogs/frmRotate.h"
#include "viewer/dialogs/frmTemp.h"
#include "viewer/dialogs/frmWebRelease.h"
#include "controls/AAPrintPicture.h"
#include "controls/chameleonButton.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

namespace {

// Counts the clicks a widget is given and keeps them from it, so the
// button's own work does not run.
class ClickTrap : public QObject {
public:
    int presses = 0;
    // Only a left press is counted, but press and release are both swallowed for any mouse button,
    // and returning true stops the watched button from acting on them.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            ++presses;
        return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease;
    }
};

// One row of the key test: open creates or returns the dialog, while existing returns it only if
// it still exists, so the Esc check can tell a destroyed dialog from a live one.
struct KeyCase {
    const char *name;
    std::function<ViewerDialog &()> open;
    std::function<ViewerDialog *()> existing;
    const char *keyTarget;     // the control given the keys; null: the dialog
    const char *defaultButton; // the button Enter presses; null: none
    bool escapeCloses;
};

// Builds a row for dialog type T; escape defaults to true, so only rows that pass false expect Esc
// to leave the dialog loaded.
template <class T> KeyCase row(const char *name, const char *target, const char *button, bool escape = true)
{
    return {name, [] { return std::ref<ViewerDialog>(dialog<T>()); },
            [] { return static_cast<ViewerDialog *>(dialogIfCreated<T>()); }, target, button, escape};
}

// GoogleTest uses this overload to print a failing parameter, so a failure names the dialog rather
// than the raw struct.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

const KeyCase kKeyCases[] = {
    row<Acquire>("Acquire", nullptr, nullptr),
    row<Favorties>("Favorties", "Newname", "Addok"),
    row<FavortiesModi>("FavortiesModi", "lstdata", nullptr),
    row<Form4>("Form4", "txtWidth", "cmdOK"),
    row<Form5rf>("Form5rf", "Newname", "Command1"),
    // The wizard keeps Esc to itself.
    row<FrmBasket>("FrmBasket", nullptr, "Addok", false),
    row<FrmBord>("FrmBord", nullptr, "Buttons_0"),
    row<FrmFind>("FrmFind", "Text1", "cmdOK"),
    row<FrmOptions>("FrmOptions", "Wi", "CmdButton_0"),
    row<FrmSwitch>("FrmSwitch", "SwitchName", "Command1"),
    row<Movefile>("Movefile", "Cb1", "Command1"),
    row<frmEffect>("frmEffect", nullptr, "Buttonsp_1"),
    row<frmMailSender>("frmMailSender", "To", "Label8"),
    row<frmRotate>("frmRotate", "edAngle", "btnOK"),
    row<frmTemp>("frmTemp", "txtCopies", "cmdPrint"),
    row<frmWebRelease>("frmWebRelease", "lstdata", "Ok"),
};

class DefaultButtons : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DefaultButtons, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    const KeyCase &c = GetParam();
    ViewerDialog &d = c.open();
    d.show();
    // A null keyTarget sends the keys to the dialog itself; a name that finds no control fails the
    // test at once.
    QWidget *target = c.keyTarget ? d.control(QString::fromLatin1(c.keyTarget)) : &d;
    ASSERT_NE(target, nullptr) << c.keyTarget;
    // A name typed in a box enables an Ok that waits for one.
    target->setFocus();
    if (auto *box = qobject_cast<QLineEdit *>(target))
        box->setText(box->text() + QStringLiteral("1"));
    chameleonButton *expected = nullptr;
    if (c.defaultButton) {
        expected = qobject_cast<chameleonButton *>(d.control(QString::fromLatin1(c.defaultButton)));
        ASSERT_NE(expected, nullptr) << c.defaultButton;
    }
    // A default greyed at opening (Apply before Preview) takes no Enter
    // until it is enabled.
    if (expected && !expected->Enabled()) {
        // While the expected button is greyed, the dialog must report no default at all.
        EXPECT_EQ(d.defaultButton(), nullptr);
        expected->setEnabled(true);
    }
    EXPECT_EQ(d.defaultButton(), expected);

    ClickTrap trap;
    // Every chameleonButton is watched, so any press at all raises the count, not only one on the
    // expected button.
    for (chameleonButton *b : d.findChildren<chameleonButton *>())
        b->installEventFilter(&trap);
    key(target, Qt::Key_Return);
    // With no default button, Enter must press nothing.
    EXPECT_EQ(trap.presses, expected ? 1 : 0);
    if (expected) {
        key(target, Qt::Key_Enter); // the keypad's
        EXPECT_EQ(trap.presses, 2);
    }
    for (chameleonButton *b : d.findChildren<chameleonButton *>())
        b->removeEventFilter(&trap);

    key(target, Qt::Key_Escape);
    // settle runs posted events and deferred deletes, so a dialog closed by Esc is gone before
    // existing() looks for it.
    settle();
    ViewerDialog *after = c.existing();
    // A dialog counts as closed when it was destroyed or is no longer loaded.
    EXPECT_EQ(after == nullptr || !after->isLoaded(), c.escapeCloses);
}

// The generator names each instance after its row, e.g.
// Dialogs/DefaultButtons.EnterPressesTheDefaultButtonAndEscapeCancels/Form4.
INSTANTIATE_TEST_SUITE_P(Dialogs, DefaultButtons, ::testing::ValuesIn(kKeyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialogTest, EnterInRenameRenamesTheFile)
{
    folder.write(QStringLiteral("pics/old.jpg"), "x");
    // Form5rf takes the file it renames from the host's address text.
    host.address = folder.file(QStringLiteral("pics/old.jpg"));
    Form5rf &d = dialog<Form5rf>();
    d.show();
    d.Newname->setText(QStringLiteral("new.jpg"));
    key(d.Newname, Qt::Key_Return);
    settle();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("pics/new.jpg"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("pics/old.jpg"))));
    // After the rename, the host is asked once to open the new path.
    EXPECT_EQ(host.opened, QStringList{folder.file(QStringLiteral("pics/new.jpg"))});
}

TEST_F(DialogTest, EnterStaysWhereAControlUsesIt)
{
    // A focused button takes Enter itself.
    Form5rf &rename = dialog<Form5rf>();
    rename.show();
    ClickTrap trap;
    // Here the trap sits on C3 alone, so the count shows that Enter reached the focused button.
    rename.C3->installEventFilter(&trap);
    rename.C3->setFocus();
    key(rename.C3, Qt::Key_Return);
    EXPECT_EQ(trap.presses, 1);
    rename.C3->removeEventFilter(&trap);
    rename.Unload();

    // The mail's note takes new lines; the print dialog's paper boxes take
    // their size without printing.
    frmMailSender &mail = dialog<frmMailSender>();
    mail.show();
    ClickTrap send;
    mail.Label8->installEventFilter(&send);
    mail.NoteText->setFocus();
    // key() sends no text for Enter, so this event is built by hand with a carriage return, which
    // the note box must turn into a new line.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(mail.NoteText, &enter);
    EXPECT_EQ(send.presses, 0);
    EXPECT_TRUE(mail.NoteText->toPlainText().contains(u'\n'));
    mail.Label8->removeEventFilter(&send);
    mail.Unload();

    frmTemp &print = dialog<frmTemp>();
    print.show();
    ClickTrap printed;
    print.cmdPrint->installEventFilter(&printed);
    print.txtWidth->setFocus();
    print.txtWidth->setText(QStringLiteral("150"));
    // Enter in the width box must give the print control a paper width of 150 without any press
    // reaching cmdPrint.
    key(print.txtWidth, Qt::Key_Return);
    EXPECT_EQ(printed.presses, 0);
    EXPECT_EQ(print.AAPrintPicture1->PaperWidth(), 150);
    print.cmdPrint->removeEventFilter(&printed);
}

} // namespace
