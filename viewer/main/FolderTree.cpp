#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
#include "viewer/main/FolderFileList.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/FileListBox.h"
#include "platform/forms/NameIconProvider.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Twips.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTreeView>

#include <memory>
#include <utility>

QString CurrentFolderPath;

namespace {
QPointer<Form1> host;
QPointer<FolderTree> tree;

// Up to this many levels a folder is looked up in the model at once. The
// model's own lookup of a folder costs it work for each level times the
// depth (it resolves every level's full path), so a deeper folder is reached
// one listed level at a time, each found among its parent's rows.
constexpr int kDirectDepth = 32;

// The folder a start chooses: the start path when it is a folder, else the
// folder of the file it names, else the user's pictures folder or home.
QString startFolder(const QString &startPath)
{
    if (QDir::isAbsolutePath(startPath)) {
        const QFileInfo fi(startPath);
        if (fi.isDir())
            return fi.absoluteFilePath();
        if (QFileInfo(fi.absolutePath()).isDir())
            return fi.absolutePath();
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}
} // namespace

FolderTree::FolderTree(QWidget *parent)
    : QTreeView(parent), icons_(std::make_unique<forms::NameIconProvider>()), model_(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("FolderTree"));
    // Icons from names: the model never opens an entry to draw it.
    model_->setIconProvider(icons_.get());
    // Links are not followed to their targets on the interface thread: a
    // long chain, or a folder far down, would hold it.
    model_->setOption(QFileSystemModel::DontResolveSymlinks);
    model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    setRootIndex(model_->index(QDir::rootPath()).parent());
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) { currentFolderChanged(cur); });
    connect(model_, &QFileSystemModel::directoryLoaded, this, &FolderTree::directoryLoaded);
    connect(model_, &QFileSystemModel::rowsRemoved, this, [this] {
        if (std::exchange(losingCurrent_, false))
            QMetaObject::invokeMethod(this, &FolderTree::currentRowGone, Qt::QueuedConnection);
    });
    // The model sorts the rows it lists after it has added them, which may
    // put them above the chosen folder's: its row, wholly in view before,
    // stays so.
    connect(model_, &QFileSystemModel::layoutAboutToBeChanged, this,
            [this] { keepCurrentInView_ = currentWhollyIn(viewport()->height()); });
    connect(model_, &QFileSystemModel::layoutChanged, this, [this] {
        if (std::exchange(keepCurrentInView_, false) && !currentWhollyIn(viewport()->height()))
            scrollTo(currentIndex());
    });
}

FolderTree::~FolderTree()
{
    // The model goes before the icon provider it uses.
    delete model_;
}

// The selection moved in the tree.
void FolderTree::currentFolderChanged(const QModelIndex &current)
{
    if (!current.isValid() || losingCurrent_)
        return;
    const QString p = model_->filePath(current);
    if (p.isEmpty())
        return; // no file-system path: the list keeps its folder
    CurrentFolderPath = p;
    FolderTreePathChanged();
}

void FolderTree::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    for (QModelIndex i = currentIndex(); i.isValid() && !losingCurrent_; i = i.parent())
        losingCurrent_ = i.parent() == parent && i.row() >= start && i.row() <= end;
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

bool FolderTree::currentWhollyIn(int height) const
{
    const QRect row = visualRect(currentIndex());
    return row.isValid() && row.top() >= 0 && row.bottom() < height;
}

void FolderTree::resizeEvent(QResizeEvent *e)
{
    const bool keep = currentWhollyIn(e->oldSize().height()) && !currentWhollyIn(e->size().height());
    QTreeView::resizeEvent(e);
    if (keep)
        scrollTo(currentIndex());
}

void FolderTree::currentRowGone()
{
    // What is shown changes from the outermost event loop only.
    forms::whenOutermost([tree = QPointer<FolderTree>(this)] {
        if (!tree || !host)
            return;
        if (QFileInfo(CurrentFolderPath).isDir())
            tree->setSelection(CurrentFolderPath);
        else
            host->folderFileList().takeChangeLater();
    });
}

void FolderTree::select(const QModelIndex &idx)
{
    setCurrentIndex(idx);
    scrollTo(idx);
}

QModelIndex FolderTree::childNamed(const QModelIndex &parent, const QString &name) const
{
    const int rows = model_->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = model_->index(r, 0, parent);
        if (model_->fileName(child) == name)
            return child;
    }
    return {};
}

// Goes down as far as the listed levels reach; asks for the next listing
// and waits for it, or selects the folder once it is reached. A level that
// cannot be found ends the descent.
void FolderTree::descend()
{
    QModelIndex at = descent_.at;
    while (at.isValid() && !descent_.rest.isEmpty()) {
        const QString name = descent_.rest.first();
        QModelIndex child = childNamed(at, name);
        if (!child.isValid() && model_->canFetchMore(at)) {
            descent_.at = at;
            descent_.awaited = model_->filePath(at);
            model_->fetchMore(at);
            return;
        }
        // Listed (or on its way) without it: a hidden folder, or one made
        // since. The model's own lookup of this one level finds it.
        if (!child.isValid())
            child = model_->index(QDir(model_->filePath(at)).filePath(name));
        if (!child.isValid()) {
            qCWarning(lcViewer).noquote() << "The folder tree did not reach"
                                          << QDir(model_->filePath(at)).filePath(descent_.rest.join(u'/'));
            descent_ = {};
            return;
        }
        at = child;
        descent_.rest.removeFirst();
    }
    if (!at.isValid())
        qCWarning(lcViewer).noquote() << "The folder tree did not reach" << descent_.rest.join(u'/')
                                      << "(a folder on its way went)";
    descent_ = {};
    if (at.isValid())
        select(at);
}

bool FolderTree::setSelection(const QString &path)
{
    descent_ = {};
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    if (!fi.isDir())
        return false;
    const QString target = QDir::cleanPath(fi.absoluteFilePath());
    const QStringList levels = target.split(u'/', Qt::SkipEmptyParts);
    if (levels.size() <= kDirectDepth) {
        const QModelIndex idx = model_->index(target);
        if (!idx.isValid())
            return false;
        select(idx);
        return true;
    }
    descent_.at = model_->index(QDir::rootPath());
    descent_.rest = levels;
    descend();
    return true;
}

// Brings the chosen folder's row into view again: the model lists folders on
// its own thread, and rows listed later above it push it down; a tree of no
// size scrolls nowhere.
void FolderTree::scrollToCurrent()
{
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

// A folder has been listed: the one a descent waits for, or one above the
// chosen folder.
void FolderTree::directoryLoaded(const QString &dir)
{
    if (!descent_.awaited.isEmpty() && dir == descent_.awaited) {
        descent_.awaited.clear();
        descend();
        return;
    }
    const QString current = model_->filePath(currentIndex());
    const QString prefix = dir.endsWith(u'/') ? dir : dir + u'/';
    if (current == dir || current.startsWith(prefix))
        scrollToCurrent();
}

FolderTree *folderTreeView()
{
    return tree.data();
}

void InitFolderTree(Form1 &form)
{
    host = &form;
    // A list the start already moved (away from a removed folder) keeps its
    // folder.
    const QString listed = form.File1->Path();
    CreateFolderTree(listed.isEmpty() ? form.Xiala->currentText() : listed);
}

void CreateFolderTree(const QString &startPath)
{
    const QString start = startFolder(startPath);
    CurrentFolderPath = start;
    if (!host || tree)
        return;
    tree = new FolderTree(host->folder.widget());
    tree->setSelection(start);
    SizeFolderTree();
    tree->show();
}

void SizeFolderTree()
{
    if (!host || !tree)
        return;
    const double f = forms::twipsPerPixelX();
    const int w = forms::roundEven(host->folder.Width() / f);
    const int h = forms::roundEven(host->folder.Height() / f);
    MoveFolderTree(0, 0, w, h);
}

void MoveFolderTree(int left, int top, int width, int height)
{
    if (!tree)
        return;
    const bool wasEmpty = tree->size().isEmpty();
    tree->setGeometry(left, top, width, height);
    // A pane that opens shows the chosen folder.
    if (wasEmpty && !tree->size().isEmpty())
        tree->scrollToCurrent();
}

void FolderTreePathChanged()
{
    if (!host)
        return;
    try {
        host->setFile1Path(CurrentFolderPath);
    } catch (const forms::Error &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}

void SelectFolderTreePath(const QString &path)
{
    CurrentFolderPath = path;
    if (tree)
        tree->setSelection(path);
}

void DestroyFolderTree()
{
    delete tree.data();
    host = nullptr;
}
