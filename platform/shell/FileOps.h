#pragma once
#include <QString>

// Copying, moving and renaming one file with our own code. Nothing is
// replaced without asking (through the responder); a failure leaves the
// source and any existing target as they were.
namespace shell {

enum class FileOpResult {
    Done,        // target holds the file
    NothingToDo, // the file is already there (its own folder, its own name)
    Declined,    // the user would not replace an existing file
    Failed,      // error holds the reason
};

struct FileOp {
    FileOpResult result = FileOpResult::Failed;
    QString target; // the file's path at the destination
    QString error;
    bool done() const { return result == FileOpResult::Done; }
};

// Copies file into the folder destination (made when missing).
FileOp ShellCopyFiles(const QString &file, const QString &destination);
// Moves file into the folder destination (made when missing): a rename on
// one file system, else a copy that is checked before the source goes.
FileOp ShellMoveFiles(const QString &file, const QString &destination);
// Moves file to the desktop's trash after asking. Only an absolute path
// of an existing file is taken.
FileOp ShellDeleteFiles(const QString &file);
// Gives file the name newName in its own folder.
FileOp RenameFile(const QString &file, const QString &newName);

// Why a file name typed by the user cannot be used (empty, ".", "..", a
// separator, a NUL), or empty when it can.
QString nameProblem(const QString &name);

// The desktop's folder chooser (through the responder): the chosen folder,
// or "" when the user cancels.
QString BrowseForFolder(const QString &initialDir = QString());

} // namespace shell
