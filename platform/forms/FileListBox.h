#pragma once
#include "platform/shell/FolderListing.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// A file list box: the readable plain files of one folder whose extensions
// are a pattern's ("*.bmp;*.jpg", case ignored; "*.*" any), in list order
// (shell::ListsBefore), and one selected position (ListIndex, -1 for none).
// It is never shown; the viewer steps with it.
namespace forms {

class FileListBox {
public:
    QString Path() const { return path_; }
    // Raises error 76 "Path not found" for what is no folder. The folder is
    // listed (also when it is the one listed), the selection cleared and
    // PathChange raised.
    void setPath(const QString &path);
    QString Pattern() const { return pattern_; }
    void setPattern(const QString &pattern);
    int ListCount() const { return static_cast<int>(files_.size()); }
    int ListIndex() const { return index_; }
    // -1 clears the selection; anything outside -1 .. ListCount - 1 raises 380.
    void setListIndex(int index);
    // The name at a position; raises 381 outside the list.
    QString List(int index) const;
    // The selected name, or empty when none is selected.
    QString FileName() const;
    // Lists the folder again; the selection is cleared.
    void Refresh();

    // The last listing of the folder, handed once to whoever shows the same
    // files (the box keeps its names).
    shell::FolderListing takeListing() { return std::exchange(listing_, {}); }

    std::function<void()> PathChange;

private:
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    QStringList files_;
    shell::FolderListing listing_;
    int index_ = -1;
};

} // namespace forms
