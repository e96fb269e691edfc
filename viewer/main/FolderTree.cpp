#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
#include "platform/forms/Error.h"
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
#include <QStandardPaths>
#include <QTreeView>

#include <memory>

QString CurrentFolderPath;

namespace {
QPointer<Form1> host;
QPointer<QTreeView> tree;
QPointer<QFileSystemModel> model;
std::unique_ptr<forms::NameIconProvider> icons;

// The selection moved in the tree.
void selectionChanged(const QModelIndex &current)
{
    if (!model || !current.isValid())
        return;
    const QString p = model->filePath(current);
    if (p.isEmpty())
        return; // no file-system path: the list keeps its folder
    CurrentFolderPath = p;
    FolderTreePathChanged();
}

// Up to this many levels a folder is looked up in the model at once. The
// model's own lookup of a folder costs it work for each level times the
// depth (it resolves every level's full path), so a deeper folder is reached
// one listed level at a time, each found among its parent's rows.
constexpr int kDirectDepth = 32;

// A deep folder on its way to being selected: the levels still to go, and
// the folder whose listing is awaited.
struct Descent {
    QStringList rest;
    QPersistentModelIndex at;
    QString awaited;
};
Descent descent;

void select(const QModelIndex &idx)
{
    tree->setCurrentIndex(idx);
    tree->scrollTo(idx);
}

QModelIndex childNamed(const QModelIndex &parent, const QString &name)
{
    const int rows = model->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = model->index(r, 0, parent);
        if (model->fileName(child) == name)
            return child;
    }
    return {};
}

// Goes down as far as the listed levels reach; asks for the next listing
// and waits for it, or selects the folder once it is reached.
void descend()
{
    if (!tree || !model || !descent.at.isValid())
        return;
    QModelIndex at = descent.at;
    while (!descent.rest.isEmpty()) {
        const QModelIndex child = childNamed(at, descent.rest.first());
        if (!child.isValid()) {
            descent.at = at;
            descent.awaited = model->filePath(at);
            if (model->canFetchMore(at))
                model->fetchMore(at);
            return;
        }
        at = child;
        descent.rest.removeFirst();
    }
    descent = {};
    select(at);
}

// Selects path in the tree when it names a folder; false otherwise. A deep
// folder is selected once its levels have been listed.
bool setSelection(const QString &path)
{
    descent = {};
    if (!tree || !model || path.isEmpty())
        return false;
    const QFileInfo fi(path);
    if (!fi.isDir())
        return false;
    const QString target = QDir::cleanPath(fi.absoluteFilePath());
    const QStringList levels = target.split(u'/', Qt::SkipEmptyParts);
    if (levels.size() <= kDirectDepth) {
        const QModelIndex idx = model->index(target);
        if (!idx.isValid())
            return false;
        select(idx);
        return true;
    }
    descent.at = model->index(QDir::rootPath());
    descent.rest = levels;
    descend();
    return true;
}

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

// Brings the chosen folder's row into view again: the model lists folders on
// its own thread, and rows listed later above it push it down; a tree of no
// size scrolls nowhere.
void scrollToCurrent()
{
    if (tree && tree->currentIndex().isValid())
        tree->scrollTo(tree->currentIndex());
}

// A folder on the way to the chosen one has been listed.
void directoryLoaded(const QString &dir)
{
    if (!tree || !model)
        return;
    if (!descent.awaited.isEmpty() && dir == descent.awaited) {
        const QModelIndex at = descent.at;
        const bool listed = at.isValid() && childNamed(at, descent.rest.value(0)).isValid();
        descent.awaited.clear();
        if (listed) {
            descend();
        } else {
            // Not among the listed folders (a hidden one): the model's own
            // lookup finds it.
            const QString target = model->filePath(at) + u'/' + descent.rest.join(u'/');
            descent = {};
            const QModelIndex idx = model->index(target);
            if (idx.isValid())
                select(idx);
        }
        return;
    }
    const QString current = model->filePath(tree->currentIndex());
    const QString prefix = dir.endsWith(u'/') ? dir : dir + u'/';
    if (current == dir || current.startsWith(prefix))
        scrollToCurrent();
}
} // namespace

QTreeView *folderTreeView()
{
    return tree.data();
}

void InitFolderTree(Form1 &form)
{
    host = &form;
    CreateFolderTree(form.Xiala->currentText());
}

void CreateFolderTree(const QString &startPath)
{
    const QString start = startFolder(startPath);
    CurrentFolderPath = start;
    if (!host || tree)
        return;
    auto *m = new QFileSystemModel(host->folder.widget());
    // Icons from names: the model never opens an entry to draw it.
    if (!icons)
        icons = std::make_unique<forms::NameIconProvider>();
    m->setIconProvider(icons.get());
    // Links are not followed to their targets on the interface thread: a
    // long chain, or a folder far down, would hold it.
    m->setOption(QFileSystemModel::DontResolveSymlinks);
    m->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m->setRootPath(QDir::rootPath());
    auto *t = new QTreeView(host->folder.widget());
    t->setObjectName(QStringLiteral("FolderTree"));
    t->setModel(m);
    for (int c = 1; c < m->columnCount(); ++c)
        t->hideColumn(c);
    t->header()->hide();
    t->setRootIndex(m->index(QDir::rootPath()).parent());
    model = m;
    tree = t;
    QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged,
                     [](const QModelIndex &cur, const QModelIndex &) { selectionChanged(cur); });
    QObject::connect(m, &QFileSystemModel::directoryLoaded, t, &directoryLoaded);
    setSelection(start);
    SizeFolderTree();
    t->show();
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
        scrollToCurrent();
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
    setSelection(path);
}

void DestroyFolderTree()
{
    descent = {};
    delete tree.data();
    delete model.data();
    icons.reset();
    host = nullptr;
}
