#pragma once
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <memory>

class Form1;
class QFileSystemModel;
namespace forms {
class NameIconProvider;
}

// The folder pane: a folder-only tree embedded in the main window's box
// `folder`. Selecting a folder makes it the current folder and gives it to
// the hidden file list.
class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget *parent);
    ~FolderTree() override;

    // Selects path when it names a folder; false otherwise. A deep folder is
    // reached one level at a time once its levels are listed; where a level
    // cannot be found, the descent ends there (logged) and the selection
    // stays.
    bool setSelection(const QString &path);
    // A deep folder is on its way to being selected.
    bool descending() const { return !descent_.rest.isEmpty(); }
    // Brings the chosen folder's row into view again.
    void scrollToCurrent();

protected:
    // The chosen folder's row going (the folder removed or moved away)
    // chooses no neighbour: once it has gone, a folder that stands again at
    // its path is chosen again, else the file list leaves it for the nearest
    // folder above it that stands.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    // The chosen folder's row, wholly in view, stays so where the view
    // grows shorter (its horizontal scroll bar comes up as wider names are
    // listed).
    void resizeEvent(QResizeEvent *e) override;

private:
    // The chosen folder's row lies wholly within a view of that height.
    bool currentWhollyIn(int height) const;
    void currentRowGone();
    void currentFolderChanged(const QModelIndex &current);
    void select(const QModelIndex &idx);
    QModelIndex childNamed(const QModelIndex &parent, const QString &name) const;
    void descend();
    void directoryLoaded(const QString &dir);

    std::unique_ptr<forms::NameIconProvider> icons_;
    QFileSystemModel *model_ = nullptr;
    // A deep folder on its way to being selected: the levels still to go,
    // the folder reached, and the folder whose listing is awaited.
    struct Descent {
        QStringList rest;
        QPersistentModelIndex at;
        QString awaited;
    };
    Descent descent_;
    bool losingCurrent_ = false; // the chosen folder's row is being removed
    bool keepCurrentInView_ = false; // the chosen row was wholly in view as a sort began
};

// The current folder.
extern QString CurrentFolderPath;

// Creates the tree in Form1's `folder` box, starting at the folder the file
// list shows, else at the address box's text. Returns at once: the
// program's event loop runs the tree.
void InitFolderTree(Form1 &form);
// Chooses the start path's folder, the folder of the file it names, or,
// without either, the user's pictures folder (else home); the file list and
// the strip follow.
void CreateFolderTree(const QString &startPath);
// Fits the tree to its box (outer size in pixels, both sides through the
// horizontal twips-per-pixel factor).
void SizeFolderTree();
void MoveFolderTree(int left, int top, int width, int height);
// Gives CurrentFolderPath to the file list; a folder it refuses is ignored.
void FolderTreePathChanged();
// Selects a folder from outside; a path the tree cannot show changes only
// CurrentFolderPath.
void SelectFolderTreePath(const QString &path);
// Takes the tree down (shutdown).
void DestroyFolderTree();

// The tree while it exists (tests).
FolderTree *folderTreeView();
