#pragma once
#include "platform/forms/Responder.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

// Where tests make their folders: <kind>-folders in the build tree, made when
// asked for; not the system's temporary folder, whose folders other programs
// make and remove, while the folder tree lists a test's folder among its
// neighbours. Tests that look at the tree's rows and run one at a time (the
// journeys) name a kind of their own: no other test's folder comes or goes
// above theirs.
QString testFolders(const QString &kind = QStringLiteral("test"));
// A QTemporaryDir template for many folders or files: in memory where it can
// be, else among the tests' folders.
QString scratchTemplate(const QString &name);

// A temporary program folder with XDG_CONFIG_HOME and XDG_DATA_HOME beside
// it, made in parent. While it lives, VISTREL_PROGRAM_DIR and the XDG
// folders point there.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString &parent = testFolders());
    ~ProgramFolder();
    QString path() const { return dir_.path() + QStringLiteral("/prog"); }
    QString file(const QString &name) const { return path() + u'/' + name; }
    QString root() const { return dir_.path(); }
    // Environment for a program started in this folder.
    QProcessEnvironment environment() const;
    // Writes a file (creating folders).
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    // What the desktop's own tool (xdg-mime) names as the default of a type
    // in this folder's environment, no desktop session named.
    QString desktopDefault(const QString &mime) const;

private:
    QTemporaryDir dir_;
    QByteArray oldProg_, oldConfig_, oldData_;
};

// A file's bytes, or "(missing)" when it cannot be read.
QByteArray fileBytes(const QString &path);
// Writes a file, making its folders.
bool writeFile(const QString &path, const QByteArray &bytes);
// A picture as the bytes of a file in format (Qt's writer); empty when it
// cannot be written.
QByteArray encoded(const QImage &picture, const char *format);
// A looping GIF of frames of `size`, each filled with one of `colours` and
// shown `delay` hundredths of a second, written by the system's picture
// library.
QByteArray animatedGif(const QSize &size, const std::vector<QColor> &colours, int delay);

// Path of a built program in build/bin.
QString programPath(const QString &name);

// Where a test leaves a screenshot: build/shots/<name> (the folder is made).
// `scripts/dev.sh shots` copies them into docs/.
QString shotPath(const QString &name);

// Runs a program to its end (offscreen) and returns its exit code, or -1 when
// it did not end within the time limit (it is then killed).
int runProgram(const ProgramFolder &folder, const QString &name, const QStringList &args = {},
               int timeoutMs = 20000, QByteArray *output = nullptr);

// Runs a program with the given files or folders read-only to it: each is
// bound read-only onto itself in a mount namespace of the program's own, so
// that not even root writes there. Returns its exit status (77: no such
// namespace here, -1: it did not end in time) and what it said.
int runWithReadOnly(const QProcessEnvironment &env, const QStringList &readOnly, const QString &program,
                    const QStringList &args, QByteArray *output);

// A started program, ended with SIGTERM when the object goes.
class RunningProgram {
public:
    RunningProgram(const ProgramFolder &folder, const QString &name, const QStringList &args = {});
    ~RunningProgram();
    QProcess &process() { return proc_; }
    bool waitStarted(int ms = 10000);
    // Sends SIGTERM and waits; returns the exit code or -1.
    int terminate(int ms = 10000);

private:
    QProcess proc_;
};

// Polls until pred() is true or ms have passed, letting events run.
bool waitFor(const std::function<bool()> &pred, int ms = 5000);

// Whether a process has its own SIGTERM handler in place.
bool catchesSigterm(qint64 pid);

// A responder that answers from queues; an empty queue gives the default.
class ScriptedResponder : public forms::Responder {
public:
    std::deque<int> msgBoxAnswers;
    std::deque<QString> inputAnswers;
    std::deque<QStringList> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<int> filterAnswers; // the file type chosen in a save dialog (0-based)
    std::deque<QString> folderAnswers;
    std::deque<QColor> colorAnswers;
    std::deque<int> chooseAnswers;
    QStringList prompts; // every prompt shown, in order
    forms::FileDialogRequest lastOpenRequest;
    forms::FileDialogRequest lastSaveRequest;
    // Every full colour dialog as it was asked for; the hook may change the
    // request's custom colours as a user would.
    std::vector<forms::ColorDialogRequest> colorRequests;
    std::function<void(forms::ColorDialogRequest &)> colorDialogHook;

    int msgBox(const QString &prompt, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QStringList openFiles(forms::FileDialogRequest &req) override;
    QString saveFile(forms::FileDialogRequest &req) override;
    QString chooseFolder(const QString &title, const QString &initialDir) override;
    QColor chooseColor(const QColor &initial, const QString &title) override;
    int chooseItem(const QString &title, const QString &prompt, const QStringList &items, int current) override;
    // Records the dialog's objectName and runs modalHook on it (a test's
    // "user"); the dialog is never shown.
    int showModal(QDialog &dialog) override;
    QStringList modalDialogs;
    std::function<void(QDialog &)> modalHook;
    QStringList lastItems; // the entries of the last list offered
    QColor colorDialog(forms::ColorDialogRequest &req) override;
};

// Installs a scripted responder for the lifetime of the object.
class ScopedResponder {
public:
    ScopedResponder();
    ~ScopedResponder();
    ScriptedResponder &operator*() { return *r_; }
    ScriptedResponder *operator->() { return r_.get(); }

private:
    std::shared_ptr<ScriptedResponder> r_;
};

} // namespace testsupport
