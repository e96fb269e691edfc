#include "platform/forms/FileListBox.h"
#include "platform/forms/Error.h"

#include <QDir>
#include <QFileInfo>

namespace forms {

void FileListBox::setPath(const QString &path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isDir())
        throw Error(76, QStringLiteral("FileListBox"), QStringLiteral("Path not found"));
    const QString abs = fi.absoluteFilePath();
    if (abs == path_)
        return;
    path_ = abs;
    Refresh();
    if (PathChange)
        PathChange();
}

void FileListBox::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    if (!path_.isEmpty())
        Refresh();
}

void FileListBox::setListIndex(int index)
{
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
    return index_ >= 0 && index_ < ListCount() ? files_[index_] : QString();
}

void FileListBox::Refresh()
{
    index_ = -1;
    files_.clear();
    if (path_.isEmpty())
        return;
    QStringList patterns = pattern_.split(u';', Qt::SkipEmptyParts);
    for (QString &p : patterns)
        p = p.trimmed();
    patterns.removeDuplicates();
    QDir dir(path_);
    dir.setNameFilters(patterns);
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    files_ = dir.entryList();
}

} // namespace forms
