#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <array>
#include <memory>

class QDialog;
class QFileDialog;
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
    // Set: the dialog is Qt's own (not the desktop's), and this runs on it
    // before it shows, to add panels and follow its selection.
    std::function<void(QFileDialog &)> customize;
    // Open dialogs with a preview: the panel is placed in the dialog's layout
    // while it is open and given back hidden; selectionChanged is called with
    // the selected path on every change of the selection (empty for none).
    QWidget *preview = nullptr;
    std::function<void(const QString &)> selectionChanged;
    bool centered = false; // centred on the desktop
};

// A colour dialog with everything the system's colour chooser offers.
struct ColorDialogRequest {
    QWidget *owner = nullptr;
    QColor initial;            // invalid: no colour preselected
    QString title;             // empty: the dialog's own caption
    bool fullOpen = false;     // the custom-colour part shown at once
    bool centre = false;       // centred on the screen
    std::array<QColor, 16> customColors; // given and returned; invalid entries are left alone
};

// "Pictures|*.bmp;*.jpg|All|*.*" in the form the file dialogs take:
// "Pictures (*.bmp *.jpg);;All (*.*)". A description without a pattern is dropped.
QString qtFileFilter(const QString &pipeFilter);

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
    // Shows a window modal and returns once it has closed (the dialog's
    // result). Test responders answer without showing it.
    virtual int showModal(QDialog &dialog);
    // One entry of a list (a scanner, say): its index, or -1 on cancel.
    virtual int chooseItem(const QString &title, const QString &prompt, const QStringList &items, int current)
    {
        return -1;
    }
    // The full colour dialog; returns an invalid colour on cancel and the
    // custom colours as the user left them. By default the plain one above.
    virtual QColor colorDialog(ColorDialogRequest &req) { return chooseColor(req.initial, req.title); }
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
