/*
 * Copies, moves, renames and trashes single files for shell commands, each returning a FileOp with
 * a result, a target and an error. Copy, move and rename go through prepare. It checks the source,
 * treats a target that is the source itself as nothing to do, and asks through a message box
 * before replacing. Copy and move first make the destination folder. Contents reach the target
 * either by rename(2) in one step or through copyOver, whose QSaveFile replaces the target on
 * commit. Delete asks first and then moves the file to the trash.
 */
#include "platform/shell/FileOps.h"

#include "platform/forms/Responder.h"
#include "platform/shell/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace shell {
namespace {

// Only the error is set. Any target already in the FileOp is dropped.
FileOp failed(const QString &why)
{
    FileOp op;
    op.error = why;
    return op;
}

// Asks before an existing target is replaced; true to go on.
bool mayReplace(const QString &target)
{
    const QString prompt =
        QStringLiteral("The file \"%1\" already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(target));
    // Any answer other than Yes counts as declining.
    return forms::MsgBox(prompt, forms::vbYesNo | forms::vbQuestion) == forms::vbYes;
}

// rename(2): replaces an existing target in one step. Returns 0 or errno.
int renameOver(const QString &from, const QString &to, QString *error)
{
    // encodeName gives the path in the file system's byte encoding.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return 0;
    // errno is saved right away, before strerror and the QString work can change it. The move uses
    // the returned code to spot EXDEV.
    const int err = errno;
    *error = QString::fromLocal8Bit(std::strerror(err));
    return err;
}

// Copies the bytes into a temporary file beside the target, checks the
// size, then renames it over the target: the target is whole or untouched.
bool copyOver(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    // The file is copied through a 1 MiB buffer.
    QByteArray buf(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0) {
            *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
        total += n;
    }
    // The bytes read are compared with the size the source reports now, so a file that grew or
    // shrank during the copy is refused.
    if (total != in.size()) {
        *error = QStringLiteral("The file changed while it was copied.");
        out.cancelWriting();
        return false;
    }
    // Without the direct-write fallback, commit fails when no temporary file can be made, instead
    // of writing into the target itself.
    out.setDirectWriteFallback(false);
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    // Permissions are copied after the commit, and the result of that step is not checked.
    QFile::setPermissions(to, in.permissions());
    return true;
}

// The checks every operation shares: a regular source file and a target
// that is not the source; asks before replacing.
bool prepare(const QString &file, const QString &target, FileOp &op)
{
    op.target = target;
    const QFileInfo src(file);
    if (!src.isFile()) {
        // failed() makes a new FileOp, so the target is set again afterwards.
        op = failed(QStringLiteral("The file \"%1\" was not found.").arg(file));
        op.target = target;
        return false;
    }
    const QFileInfo dst(target);
    // Canonical paths resolve links, so the same file reached by another name counts as nothing to
    // do.
    if (dst.exists() && (dst.canonicalFilePath() == src.canonicalFilePath())) {
        op.result = FileOpResult::NothingToDo;
        return false;
    }
    if (dst.isDir()) {
        op = failed(QStringLiteral("A folder named \"%1\" is in the way.").arg(dst.fileName()));
        return false;
    }
    // The question is asked only when something is at the target.
    if (dst.exists() && !mayReplace(target)) {
        op.result = FileOpResult::Declined;
        return false;
    }
    return true;
}

QString targetIn(const QString &file, const QString &destination)
{
    // Keeps the source's file name. For example, "/a/b.png" into "/c" gives "/c/b.png".
    return QDir(destination).filePath(QFileInfo(file).fileName());
}

bool makeFolder(const QString &destination, FileOp &op)
{
    // A destination made only of whitespace counts as no destination.
    if (destination.trimmed().isEmpty()) {
        op = failed(QStringLiteral("No destination folder was given."));
        return false;
    }
    if (QFileInfo(destination).isDir() || QDir().mkpath(destination))
        return true;
    op = failed(QStringLiteral("The folder \"%1\" cannot be made.").arg(destination));
    return false;
}

// Makes the destination folder and checks the file and its target there;
// false when nothing more is to be done (op says why).
bool prepareInto(const QString &file, const QString &destination, FileOp &op)
{
    return makeFolder(destination, op) && prepare(file, targetIn(file, destination), op);
}

} // namespace

QString nameProblem(const QString &name)
{
    // An empty return means the name is acceptable.
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("Please type a file name.");
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return QStringLiteral("A file name cannot contain \"/\" or \"\\\".");
    return QString();
}

FileOp ShellCopyFiles(const QString &file, const QString &destination)
{
    FileOp op;
    if (!prepareInto(file, destination, op))
        return op;
    QString error;
    if (!copyOver(file, op.target, &error))
        return failed(error);
    op.result = FileOpResult::Done;
    return op;
}

FileOp ShellMoveFiles(const QString &file, const QString &destination)
{
    FileOp op;
    if (!prepareInto(file, destination, op))
        return op;
    const QString target = op.target;
    QString error;
    // rename(2) is tried first, since it replaces the target in one step.
    if (const int err = renameOver(file, target, &error)) {
        // Another file system: copy, then remove the source.
        if (err != EXDEV)
            return failed(error);
        if (!copyOver(file, target, &error))
            return failed(error);
        // The source is removed only after the copy has been committed, so a failed removal leaves
        // both files in place.
        if (!QFile::remove(file))
            return failed(QStringLiteral("The file was copied, but \"%1\" could not be removed.").arg(file));
    }
    op.result = FileOpResult::Done;
    return op;
}

FileOp ShellDeleteFiles(const QString &file)
{
    const QFileInfo fi(file);
    // Relative, missing and folder paths are refused before the user is asked anything.
    if (file.isEmpty() || !fi.isAbsolute() || !fi.exists() || fi.isDir())
        return failed(QStringLiteral("Cannot delete \"%1\": the file was not found.").arg(file));
    FileOp op;
    op.target = file;
    const QString prompt =
        QStringLiteral("Are you sure you want to move \"%1\" to the Trash?").arg(fi.fileName());
    if (forms::MsgBox(prompt, forms::vbYesNo | forms::vbQuestion, QStringLiteral("Confirm File Delete")) !=
        forms::vbYes) {
        op.result = FileOpResult::Declined;
        return op;
    }
    QString trashed;
    // moveToTrash reports where the file went, and that path becomes the target.
    if (!QFile::moveToTrash(file, &trashed))
        return failed(QStringLiteral("Cannot move \"%1\" to the Trash.").arg(file));
    op.target = trashed;
    op.result = FileOpResult::Done;
    return op;
}

FileOp RenameFile(const QString &file, const QString &newName)
{
    const QString why = nameProblem(newName);
    if (!why.isEmpty())
        return failed(why);
    FileOp op;
    const QString target = FolderOfPath(file) + newName;
    // The comparison is case-sensitive. An unchanged name is nothing to do when the file exists,
    // and a failure when it does not.
    if (FileNameOfPath(file) == newName) {
        op.target = target;
        op.result = QFileInfo(file).isFile() ? FileOpResult::NothingToDo : FileOpResult::Failed;
        if (op.result == FileOpResult::Failed)
            op.error = QStringLiteral("The file \"%1\" was not found.").arg(file);
        return op;
    }
    if (!prepare(file, target, op))
        return op;
    QString error;
    // The target lies in the source's own folder, so a plain rename is used with no copy fallback.
    if (renameOver(file, target, &error))
        return failed(error);
    op.result = FileOpResult::Done;
    return op;
}

QString BrowseForFolder(const QString &initialDir)
{
    return forms::responder().chooseFolder(QString(), initialDir);
}

} // namespace shell
