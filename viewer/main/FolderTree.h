#pragma once
#include <QString>

class Form1;
class QTreeView;

// The folder pane: a folder-only tree embedded in the main window's box
// `folder`. Selecting a folder makes it the current folder and gives it to
// the hidden file list.

// The current folder.
extern QString CurrentFolderPath;

// Creates the tree in Form1's `folder` box, starting at the address box's
// text. Returns at once: the program's event loop runs the tree.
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
QTreeView *folderTreeView();
