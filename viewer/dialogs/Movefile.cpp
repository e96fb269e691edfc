/*
 * Runs the "Move file..." dialog, which copies or moves the viewer's current file into a chosen
 * folder. Form_Load reads the source from the host's address text, and the destination box starts
 * at the home folder. The browse picture is a plain label, so its clicks are caught in
 * eventFilter. "&Ok" uses the global MoveFileMode to choose a move or a copy, and only a failed or
 * declined operation keeps the dialog open. The dialog is released on unload, and the pointer is
 * reset when it is activated and when it unloads, but not when it loads.
 */
#include "viewer/dialogs/Movefile.h"

#include "viewer/dialogs/DialogHost.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Responder.h"
#include "platform/shell/FileOps.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

Movefile::Movefile()
    : ViewerDialog(QStringLiteral("Movefile"), QStringLiteral("Move file..."), QSize(418, 334),
                   {true, ResetOnActivate | ResetOnUnload})
{
}

void Movefile::buildControls(QWidget *body)
{
    Image1 = addBanner(body, QStringLiteral("Image1"), -24, -8);
    const QFont verdana(QStringLiteral("Verdana"), 9);
    Label1 = addLabel(body, QStringLiteral("Label1"), QStringLiteral(" Source: "), QRect(40, 112, 56, 15));
    Source = addTextBox(body, QStringLiteral("Source"), QString(), QRect(96, 110, 257, 22));
    Source->setFont(verdana);
    Source->setReadOnly(true);
    // The frame is created before Label2, so the later label is stacked above the frame's top edge
    // at y 160. Its filled background hides the line behind " Destination ".
    Shape1 = new QFrame(body);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(40, 160, 321, 73);
    Label2 = addLabel(body, QStringLiteral("Label2"), QStringLiteral(" Destination "), QRect(56, 152, 80, 15));
    Label2->setAutoFillBackground(true);
    Cb1 = addTextBox(body, QStringLiteral("Cb1"), QDir::homePath(), QRect(64, 184, 241, 22));
    Cb1->setFont(verdana);
    chameleonButton1 = new QLabel(body);
    chameleonButton1->setObjectName(QStringLiteral("chameleonButton1"));
    chameleonButton1->setGeometry(320, 183, 24, 24);
    chameleonButton1->setPixmap(QPixmap(QStringLiteral(":/dialogs/folder.png")));
    chameleonButton1->setToolTip(QStringLiteral("Browse"));
    chameleonButton1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no MouseUp signal, so the dialog watches the label's mouse events itself.
    chameleonButton1->installEventFilter(this);
    Command1 = addButton(body, QStringLiteral("Command1"), QStringLiteral("&Ok"), QRect(104, 288, 89, 25));
    Command3 = addButton(body, QStringLiteral("Command3"), QStringLiteral("&Cancel"), QRect(208, 288, 89, 25));
    Command2 = addButton(body, QStringLiteral("Command2"), QStringLiteral("&Help"), QRect(312, 288, 89, 25));
    onMouseUp(Command1, [this](int) { Command1_MouseUp(); });
    onMouseUp(Command3, [this](int) { Unload(); });
    // Help reacts to Click, so it also answers Space. "&Ok" and "&Cancel" react only to a mouse
    // release or to Enter's simulated click.
    onClick(Command2, [] { ShowHelp(); });
    setDefaultButtons({Command1});
}

void Movefile::Form_Load()
{
    // Without a host the source stays empty; the operation is then tried on an empty path.
    Source->setText(dialogHost() ? dialogHost()->addressText() : QString());
}

bool Movefile::eventFilter(QObject *watched, QEvent *e)
{
    // A release of any mouse button on the picture opens the chooser, and the event is consumed.
    // Every other event goes on to the shared filter, which handles keys and Enter.
    if (watched == chameleonButton1 && e->type() == QEvent::MouseButtonRelease) {
        chameleonButton1_MouseUp();
        return true;
    }
    return ViewerDialog::eventFilter(watched, e);
}

void Movefile::chameleonButton1_MouseUp()
{
    // A cancelled chooser keeps the destination.
    const QString chosen = shell::BrowseForFolder(Cb1->text());
    if (!chosen.isEmpty())
        Cb1->setText(chosen);
}

void Movefile::Command1_MouseUp()
{
    const QString file = Source->text();
    // Only the destination is trimmed; the source is passed exactly as the host gave it.
    const QString destination = Cb1->text().trimmed();
    if (destination.isEmpty()) {
        forms::MsgBox(QStringLiteral("Please choose the destination folder."), forms::vbExclamation);
        return;
    }
    const shell::FileOp op =
        MoveFileMode ? shell::ShellMoveFiles(file, destination) : shell::ShellCopyFiles(file, destination);
    // A failure shows its error and leaves the dialog open for another destination, and a declined
    // operation stays silently. Done and NothingToDo both fall through to unload.
    switch (op.result) {
    case shell::FileOpResult::Failed:
        forms::MsgBox(op.error, forms::vbExclamation);
        return;
    case shell::FileOpResult::Declined:
        return;
    case shell::FileOpResult::Done:
        // After a move the viewer shows the file at its new place.
        if (MoveFileMode)
            if (DialogHost *host = dialogHost())
                host->fileOpen(1, op.target);
        break;
    case shell::FileOpResult::NothingToDo:
        break;
    }
    Unload();
}
