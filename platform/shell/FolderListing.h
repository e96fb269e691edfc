#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// One listing of a folder's files, taken once and shared by whoever shows
// them, in the one order they are shown and stepped through.
namespace shell {

// What identifies a file's content: a renamed file keeps it, a file written
// again does not.
struct FileStamp {
    qint64 dev = 0, ino = 0, size = 0, mtime = 0;
    bool operator==(const FileStamp &) const = default;
};

struct FolderListing {
    QString folder;
    // The extensions the listing took (lower-cased).
    QSet<QString> extensions;
    QStringList names;
    QVector<FileStamp> stamps; // of names
};

// The readable plain files of folder (links followed) whose extension is one
// of extensions ("*" for any), in list order; nothing for an unreadable
// folder. Listed unsorted, matched by extension and sorted here: a folder of
// many thousand files takes a fraction of the time a sorted and filtered
// listing does.
FolderListing ListFolder(const QString &folder, const QSet<QString> &extensions);

// The list order: by name without regard to case, and names that differ
// only in case by their characters' codes ("P.png" before "p.png").
bool ListsBefore(const QString &a, const QString &b);

} // namespace shell
