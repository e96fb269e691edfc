/*
 * Runs the "Configure Editor..." dialog, which adds a title and program path to the editor
 * favourites. buildControls creates the controls when the dialog loads. "&Import" fills the
 * location box from a file chooser. "&Ok" needs both boxes filled, stores the pair under
 * database::kEditors, has the host rebuild its editor menu and unloads. When storing fails, the
 * dialog stays open with its text kept.
 */
#include "viewer/dialogs/FrmSwitch.h"

#include "viewer/dialogs/DialogHost.h"
#include "controls/chameleonButton.h"
#include "platform/database/FileDb.h"
#include "platform/forms/Error.h"
#include "platform/forms/Responder.h"

#include <QLabel>
#include <QLineEdit>

// Only released and pointer are given, so escape and keyPreview keep their default of true: Esc
// unloads the dialog and keys reach Form_KeyDown first.
FrmSwitch::FrmSwitch()
    : ViewerDialog(QStringLiteral("FrmSwitch"), QStringLiteral("Configure Editor..."), QSize(437, 279),
                   {true, ResetOnLoad})
{
}

void FrmSwitch::buildControls(QWidget *body)
{
    // The banner picture is set later, by the banner step in Load; enableBannerDrag makes a left
    // press on it move the window.
    Image4 = addBanner(body, QStringLiteral("Image4"), -8, 0);
    enableBannerDrag(Image4);
    Label2 = addLabel(body, QStringLiteral("Label2"),
                      QStringLiteral("Please input the title and the location for the editor you would like to add."),
                      QRect(16, 24, 281, 41));
    // The text sits on the banner, so it is drawn white.
    QPalette white = Label2->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(white);
    Label2->setAttribute(Qt::WA_TransparentForMouseEvents); // the banner under it drags
    Label1_1 = addLabel(body, QStringLiteral("Label1_1"), QStringLiteral("Title:"), QRect(40, 115, 65, 17));
    SwitchName = addTextBox(body, QStringLiteral("SwitchName"), QString(), QRect(96, 112, 161, 20));
    Label1_0 = addLabel(body, QStringLiteral("Label1_0"), QStringLiteral("Location:"), QRect(40, 155, 65, 17));
    Text1 = addTextBox(body, QStringLiteral("Text1"), QString(), QRect(96, 152, 281, 20));
    Cmd_Explorer = addButton(body, QStringLiteral("Cmd_Explorer"), QStringLiteral("&Import"), QRect(96, 187, 89, 25));
    Command1 = addButton(body, QStringLiteral("Command1"), QStringLiteral("&Ok"), QRect(224, 240, 89, 25));
    Command2 = addButton(body, QStringLiteral("Command2"), QStringLiteral("&Help"), QRect(328, 240, 89, 25));
    // These run when any mouse button is released on the button, and the button number is ignored.
    // Enter still reaches "&Ok" through the default button, which is pressed as a left click.
    onMouseUp(Cmd_Explorer, [this](int) { Cmd_Explorer_MouseUp(); });
    onMouseUp(Command1, [this](int) { Command1_MouseUp(); });
    onMouseUp(Command2, [](int) { ShowHelp(); });
    // "&Ok" is the only default button, so Enter in either text box presses it whenever it is
    // shown and enabled.
    setDefaultButtons({Command1});
}

void FrmSwitch::Cmd_Explorer_MouseUp()
{
    forms::FileDialogRequest req;
    req.title = QStringLiteral("Select File");
    req.filter = QStringLiteral("Executable Files (*)");
    req.multiSelect = true;
    // The chooser may return several files; only the first fills the location box, and an empty
    // result leaves the box as it was.
    const QStringList chosen = forms::responder().openFiles(req);
    if (!chosen.isEmpty())
        Text1->setText(chosen.first());
}

void FrmSwitch::Command1_MouseUp()
{
    // Both boxes are required; when either is empty, "&Ok" does nothing and shows no message.
    if (SwitchName->text().isEmpty() || Text1->text().isEmpty())
        return;
    try {
        database::AddFavourite(database::kEditors, Text1->text(), SwitchName->text());
    } catch (const forms::Error &e) {
        // Nothing was added; the dialog stays for another try.
        forms::MsgBox(QStringLiteral("The editor could not be stored: %1").arg(e.description()), forms::vbExclamation);
        return;
    }
    // Without a host the favourite is still stored and the dialog still unloads; only the menu
    // refresh is skipped.
    if (DialogHost *host = dialogHost())
        host->W_switchMenu(database::kEditors);
    Unload();
}
