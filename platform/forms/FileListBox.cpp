/*
 * Keeps one folder path, a semicolon-separated pattern, the names listed for them and a selected
 * position. setPath and setPattern both lead to Refresh, which clears the selection and relists
 * through the shell helpers.
 */
#include "platform/forms/FileListBox.h"
#include "platform/forms/Error.h"
#include "platform/shell/PathText.h"

#include <QFileInfo>

namespace forms {

void FileListBox::setPath(const QString &path)
{
    const QFileInfo fi(path);
    // An empty or non-folder path throws before anything changes, so the previous folder and list
    // stay.
    if (path.isEmpty() || !fi.isDir())
        throw Error(76, QStringLiteral("FileListBox"), QStringLiteral("Path not found"));
    path_ = fi.absoluteFilePath();
    Refresh();
    if (PathChange)
        PathChange();
}

void FileListBox::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    // Before any path is set nothing can be listed, so the pattern is only stored.
    if (!path_.isEmpty())
        Refresh();
}

void FileListBox::setListIndex(int index)
{
    // -1 is accepted and means no selection.
    if (index < -1 || index >= ListCount())
        raiseInvalidProperty(QStringLiteral("FileListBox"));
    index_ = index;
}

QString FileListBox::List(int index) const
{
    if (index < 0 || index >= ListCount())
        raiseBadIndex(QStringLiteral("FileListBox"));
    return files_[index];
}

QString FileListBox::FileName() const
{
    // An out-of-range index gives an empty name here instead of raising, unlike List.
    return index_ >= 0 && index_ < ListCount() ? files_[index_] : QString();
}

void FileListBox::Refresh()
{
    index_ = -1;
    files_.clear();
    listing_ = {};
    if (path_.isEmpty())
        return;
    // "*.bmp; *.jpg;" becomes "*.bmp" and "*.jpg": empty pieces are dropped and blanks trimmed.
    QStringList patterns = pattern_.split(u';', Qt::SkipEmptyParts);
    for (QString &p : patterns)
        p = p.trimmed();
    // The full listing is kept beside the copied names so takeListing can hand it over once.
    listing_ = shell::ListFolder(path_, shell::PatternExtensions(patterns));
    files_ = listing_.names;
}

} // namespace forms
