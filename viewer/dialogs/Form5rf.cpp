/*
 * Renames the file shown in the viewer inside its own folder. Form_Load splits the host's address
 * into Dir1 and OldName and puts the name in the box. Ok checks the new name and renames Dir1 +
 * OldName through shell::RenameFile. Once the file is renamed, Ok opens it under its new path in
 * the viewer.
 */
#include "viewer/dialogs/Form5rf.h"

#include "viewer/dialogs/DialogHost.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Responder.h"
#include "platform/shell/FileOps.h"
#include "platform/shell/PathText.h"

#include <QLabel>
#include <QLineEdit>

Form5rf::Form5rf()
    : ViewerDialog(QStringLiteral("Form5rf"), QStringLiteral("Rename File"), QSize(409, 242),
                   {true, ResetOnLoad | ResetOnActivate})
{
}

void Form5rf::buildControls(QWidget *body)
{
    Image1 = addBanner(body, QStringLiteral("Image1"), -32, 0);
    Label1 = addLabel(body, QStringLiteral("Label1"), QStringLiteral("Filename:"), QRect(88, 104, 120, 15));
    Newname = addTextBox(body, QStringLiteral("Newname"), QStringLiteral("Media01"), QRect(88, 128, 241, 22));
    Newname->setFont(QFont(QStringLiteral("Verdana"), 9));
    useFocusColours(Newname);
    Command1 = addButton(body, QStringLiteral("Command1"), QStringLiteral("&Ok"), QRect(96, 200, 89, 25));
    C3 = addButton(body, QStringLiteral("C3"), QStringLiteral("&Cancel"), QRect(200, 200, 89, 25));
    Command2 = addButton(body, QStringLiteral("Command2"), QStringLiteral("&Help"), QRect(304, 200, 89, 25));
    connect(Newname, &QLineEdit::textChanged, this, [this] { Command1->setEnabled(true); });
    onMouseUp(Command1, [this](int) { Command1_MouseUp(); });
    onMouseUp(C3, [this](int) { Unload(); });
    onMouseUp(Command2, [](int) { ShowHelp(); });
    Newname->setFocus();
    setDefaultButtons({Command1});
}

void Form5rf::Form_Load()
{
    const QString address = dialogHost() ? dialogHost()->addressText() : QString();
    Newname->setText(shell::FileNameOfPath(address));
    Dir1 = shell::FolderOfPath(address);
    OldName = Newname->text();
    // Ok is disabled after the text is set, because setText fires textChanged, whose handler would
    // enable it.
    Command1->setEnabled(false);
}

void Form5rf::Command1_MouseUp()
{
    const QString newName = Newname->text();
    // An empty answer means the name is acceptable; otherwise the message is shown and the dialog
    // stays open.
    if (const QString why = shell::nameProblem(newName); !why.isEmpty()) {
        forms::MsgBox(why, forms::vbExclamation);
        return;
    }
    // Dir1 ends in a separator, so joining is plain concatenation.
    const shell::FileOp op = shell::RenameFile(Dir1 + OldName, newName);
    switch (op.result) {
    // A failure keeps the dialog open with the error, so another name can be tried.
    case shell::FileOpResult::Failed:
        forms::MsgBox(QStringLiteral("The file could not be renamed: %1").arg(op.error), forms::vbExclamation);
        return;
    case shell::FileOpResult::Declined:
        return; // the user keeps the other file; choose another name
    case shell::FileOpResult::Done:
        // The viewer shows the file under its new name.
        if (DialogHost *host = dialogHost())
            host->fileOpen(1, op.target);
        break;
    // When there is nothing to rename, the dialog closes as it does on success, but opens nothing.
    case shell::FileOpResult::NothingToDo:
        break;
    }
    Unload();
}
