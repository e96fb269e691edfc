/*
 * Stores the picture shown in the host's address as a favourite under a typed name. buildControls
 * lays out the banner, a name box holding placeholder text, and Ok and Cancel. Ok, which is also
 * the default button, and Alt+O both run Addok_Click. Addok_Click checks the name and the address,
 * writes the row to the favourites table and has the host rebuild the favourites menu before the
 * dialog unloads.
 */
#include "viewer/dialogs/Favorties.h"

#include "viewer/dialogs/DialogHost.h"
#include "controls/chameleonButton.h"
#include "platform/database/FileDb.h"
#include "platform/forms/Error.h"
#include "platform/forms/Responder.h"

#include <QLabel>
#include <QLineEdit>

Favorties::Favorties()
    : ViewerDialog(QStringLiteral("Favorties"), QStringLiteral("Add Factories..."), QSize(415, 261), {true, ResetOnLoad})
{
}

void Favorties::buildControls(QWidget *body)
{
    Image1 = addBanner(body, QStringLiteral("Image1"), -24, 0);
    Label1_0 = addLabel(body, QStringLiteral("Label1_0"),
                        QStringLiteral("This will add the document \"info\" to favorties."), QRect(56, 112, 289, 25));
    Label2 = addLabel(body, QStringLiteral("Label2"), QStringLiteral("Name:"), QRect(56, 147, 40, 15));
    Newname = addTextBox(body, QStringLiteral("Newname"), QStringLiteral("Image\"Info\""), QRect(104, 144, 249, 22));
    Newname->setFont(QFont(QStringLiteral("Verdana"), 9));
    useFocusColours(Newname);
    Addok = addButton(body, QStringLiteral("Addok"), QStringLiteral("&Ok"), QRect(200, 224, 89, 25));
    AddCancel = addButton(body, QStringLiteral("AddCancel"), QStringLiteral("&Cancel"), QRect(304, 224, 89, 25));
    onClick(Addok, [this] { Addok_Click(); });
    onClick(AddCancel, [this] { Unload(); });
    setDefaultButtons({Addok});
}

bool Favorties::Form_KeyDown(int KeyCode, int Shift)
{
    // Only modifier state 4 is handled; returning false leaves every other key to the default
    // handling.
    if (Shift != 4)
        return false;
    if (KeyCode == 79) { // Alt+O
        Addok_Click();
        return true;
    }
    if (KeyCode == 67) { // Alt+C
        Unload();
        return true;
    }
    return false;
}

void Favorties::Addok_Click()
{
    const QString name = Newname->text();
    const QString target = dialogHost() ? dialogHost()->addressText() : QString();
    // The check trims, so a name made only of spaces is refused, but the stored name keeps its
    // spaces.
    if (name.trimmed().isEmpty()) {
        forms::MsgBox(QStringLiteral("Please type a name for the favourite."), forms::vbExclamation);
        return;
    }
    if (target.isEmpty()) {
        forms::MsgBox(QStringLiteral("No picture is shown."), forms::vbExclamation);
        return;
    }
    // A store failure is reported, yet the menu is still rebuilt and the dialog still closes.
    try {
        database::AddFavourite(database::kFavourites, target, name);
    } catch (const forms::Error &e) {
        forms::MsgBox(QStringLiteral("The favourite could not be stored: %1").arg(e.description()),
                      forms::vbExclamation);
    }
    if (DialogHost *host = dialogHost())
        host->W_menu(database::kFavourites);
    Unload();
}
