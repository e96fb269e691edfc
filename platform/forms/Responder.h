#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// Message boxes, input boxes and the common dialogs all go through one
// responder. The default shows real dialogs; tests install one that answers
// from a script, so no test ever blocks on a modal window.
namespace forms {

// Button sets and answers of message boxes.
enum MsgBoxStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4,
    vbRetryCancel = 5, vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

struct FileDialogRequest {
    QString title;
    QString initialDir;
    QString fileName;     // suggested name
    QString filter;       // "Pictures (*.bmp *.jpg);;All (*)"
    int filterIndex = 0;  // chosen filter on return
    bool multiSelect = false;
    // Open dialogs with a preview: the panel is placed in the dialog's layout
    // while it is open and given back hidden; selectionChanged is called with
    // the selected path on every change of the selection (empty for none).
    QWidget *preview = nullptr;
    std::function<void(const QString &)> selectionChanged;
    bool centered = false; // centred on the desktop
};

class Responder {
public:
    virtual ~Responder() = default;
    // Returns one of MsgBoxResult.
    virtual int msgBox(const QString &prompt, int style, const QString &title) = 0;
    // Returns the text entered, or an empty text on cancel.
    virtual QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) = 0;
    // Returns the chosen files (empty on cancel); req.filterIndex is updated.
    virtual QStringList openFiles(FileDialogRequest &req) = 0;
    virtual QString saveFile(FileDialogRequest &req) = 0;
    virtual QString chooseFolder(const QString &title, const QString &initialDir) = 0;
    // Returns an invalid colour on cancel.
    virtual QColor chooseColor(const QColor &initial, const QString &title) = 0;
};

// The responder in use (never null).
Responder &responder();
// Install a responder; null restores the one that shows real dialogs.
void setResponder(std::shared_ptr<Responder> r);

// The program's default title for message boxes.
void setAppTitle(const QString &title);
QString appTitle();

// Shortcuts through the responder.
int MsgBox(const QString &prompt, int style = vbOKOnly, const QString &title = QString());
QString InputBox(const QString &prompt, const QString &title = QString(), const QString &defaultText = QString());

} // namespace forms
