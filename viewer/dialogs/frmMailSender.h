#pragma once
#include "viewer/dialogs/ViewerDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class chameleonButton;

// The mail dialog: sends the shown picture (or any chosen file) through the
// user's mail program.
class frmMailSender : public ViewerDialog {
    Q_OBJECT
public:
    frmMailSender();

    // The main window's mail command: the current file into File, then the
    // dialog modal.
    static void Sendmailfrm(const QString &CurrentFilePath);

    QLineEdit *To = nullptr, *youName = nullptr, *Subject = nullptr, *File = nullptr;
    QPlainTextEdit *NoteText = nullptr;
    chameleonButton *Cmdchangefile = nullptr; // "Add Files..."
    chameleonButton *Label8 = nullptr;        // "Send..."
    chameleonButton *Label7 = nullptr;        // "Cancel"
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr,
           *Label9 = nullptr, *Image4 = nullptr;

    // Hands one message to the mail program; failures show a message.
    // False when nothing went out.
    bool Send_mail(const QString &strMailAdd, const QString &strAddName, const QString &Strsubject,
                   const QString &strNoteText, const QString &strFile);
    void Label8_MouseUp(int Button);
    void Label7_MouseUp(int Button);
    void Cmdchangefile_Click();

protected:
    void buildControls(QWidget *body) override;
};
