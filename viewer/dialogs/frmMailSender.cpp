/*
 * Builds the e-mail form and hands one message, with at most one attached file, to the user's mail
 * program through mail::Send. Sendmailfrm fills File on the dialog instance and shows it modal.
 * Send checks the fields with mail::refusal and keeps the dialog open on a refusal; otherwise it
 * sends under the hourglass and closes whatever the outcome. Add Files puts the first picked file
 * into File.
 */
#include "viewer/dialogs/frmMailSender.h"

#include "viewer/dialogs/DialogHost.h"
#include "platform/forms/Events.h"
#include "platform/forms/InputCodes.h"
#include "platform/forms/Responder.h"
#include "platform/mail/Mail.h"
#include "platform/shell/PathText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include "controls/chameleonButton.h"

frmMailSender::frmMailSender()
    : ViewerDialog(QStringLiteral("frmMailSender"), QStringLiteral("Welcom to the e-mail file sharing plug-in"), QSize(451, 430),
                   {false, ResetOnLoad})
{
}

void frmMailSender::Sendmailfrm(const QString &CurrentFilePath)
{
    forms::setHourglass(true);
    // The path goes into the instance that dialog<frmMailSender>() returns, and it is set before
    // ShowModal.
    frmMailSender &d = dialog<frmMailSender>();
    d.File->setText(CurrentFilePath);
    d.ShowModal();
}

void frmMailSender::buildControls(QWidget *body)
{
    Image4 = addBanner(body, QStringLiteral("Image4"));
    const QFont verdana(QStringLiteral("Verdana"), 9);
    Label6 = addLabel(body, QStringLiteral("Label6"),
                      QStringLiteral("You can share your file by e-mail directly from you the software product. the "
                                     "e-mail plug-in supports Outlook and Outlook Express address books, as well as "
                                     "Outlook..."),
                      QRect(8, 86, 435, 48));
    // label is a reference to the member pointer, so the loop below stores each new label straight
    // into Label9, Label3 and the others.
    struct Row {
        QLabel *&label;
        const char *labelName;
        const char *caption;
        int y;
    };
    const Row rows[] = {{Label9, "Label9", "To:", 142},     {Label3, "Label3", "From:", 172},
                        {Label5, "Label5", "Subject:", 202}, {Label2, "Label2", "Message:", 232},
                        {Label4, "Label4", "Attach:", 346}};
    for (const Row &r : rows) {
        r.label = addLabel(body, QString::fromLatin1(r.labelName), QString::fromLatin1(r.caption), QRect(8, r.y + 4, 80, 18));
        r.label->setFont(verdana);
    }
    Label6->setFont(verdana);
    To = addTextBox(body, QStringLiteral("To"), QString(), QRect(90, 142, 353, 24));
    youName = addTextBox(body, QStringLiteral("youName"), QString(), QRect(90, 172, 353, 24));
    Subject = addTextBox(body, QStringLiteral("Subject"), QStringLiteral("Media"), QRect(90, 202, 353, 24));
    NoteText = new QPlainTextEdit(body);
    NoteText->setObjectName(QStringLiteral("NoteText"));
    NoteText->setGeometry(90, 232, 353, 106);
    NoteText->setTabChangesFocus(true);
    File = addTextBox(body, QStringLiteral("File"), QStringLiteral("Media"), QRect(90, 346, 353, 24));
    for (QWidget *w : {static_cast<QWidget *>(To), static_cast<QWidget *>(youName), static_cast<QWidget *>(Subject),
                       static_cast<QWidget *>(NoteText), static_cast<QWidget *>(File)})
        w->setFont(verdana);
    Cmdchangefile = addButton(body, QStringLiteral("Cmdchangefile"), QStringLiteral("Add Files..."),
                              QRect(90, 386, 110, 27));
    Label8 = addButton(body, QStringLiteral("Label8"), QStringLiteral("Send..."), QRect(240, 386, 96, 27));
    Label7 = addButton(body, QStringLiteral("Label7"), QStringLiteral("Cancel"), QRect(347, 386, 96, 27));

    onClick(Cmdchangefile, [this] { Cmdchangefile_Click(); });
    onMouseUp(Label8, [this](int b) { Label8_MouseUp(b); });
    onMouseUp(Label7, [this](int b) { Label7_MouseUp(b); });
    setDefaultButtons({Label8});
}

bool frmMailSender::Send_mail(const QString &strMailAdd, const QString &strAddName, const QString &Strsubject,
                              const QString &strNoteText, const QString &strFile)
{
    const mail::Message m{strMailAdd, strAddName, Strsubject, strNoteText, strFile};
    QString detail;
    // Handed and OpenedWithoutAttachment both count as sent; only Failed shows detail and returns
    // false.
    switch (mail::Send(m, &detail)) {
    case mail::Outcome::Handed:
        return true;
    case mail::Outcome::OpenedWithoutAttachment:
        // With no attachment there is nothing for the user to attach by hand, so no message is
        // shown.
        if (!strFile.isEmpty())
            forms::MsgBox(QStringLiteral("Your mail program was opened without the attachment. "
                                         "Please attach this file by hand:\n%1")
                              .arg(strFile));
        return true;
    case mail::Outcome::Failed:
        break;
    }
    forms::MsgBox(detail);
    return false;
}

void frmMailSender::Label8_MouseUp(int)
{
    // The message is read from the fields as they stand when the button is released.
    const mail::Message m{To->text(), youName->text(), Subject->text(), NoteText->toPlainText(), File->text()};
    // What the user can mend keeps the dialog open.
    const QString why = mail::refusal(m);
    if (!why.isEmpty()) {
        forms::MsgBox(why, forms::vbExclamation);
        return;
    }
    {
        forms::Hourglass busy;
        // The result is not checked: Send_mail has already shown any failure, and the dialog
        // closes either way.
        Send_mail(m.to, m.toName, m.subject, m.body, m.attachment);
    }
    Unload();
}

void frmMailSender::Label7_MouseUp(int Button)
{
    // A release with button code 2 leaves the dialog open; any other code closes it.
    if (Button != 2)
        Unload();
}

void frmMailSender::Cmdchangefile_Click()
{
    forms::FileDialogRequest req;
    req.title = QStringLiteral("Select File");
    // The picker opens in the folder of the host's address text, or from an empty path when there
    // is no host.
    req.initialDir = shell::FolderOfPath(dialogHost() ? dialogHost()->addressText() : QString());
    req.filter = QStringLiteral("Executable Files (*)");
    req.multiSelect = true;
    const QStringList chosen = forms::responder().openFiles(req);
    // Several files may be picked, but only the first goes into File; a cancel leaves File
    // unchanged.
    if (!chosen.isEmpty())
        File->setText(chosen.first());
}
