// The folder tree selects a folder at any depth: a shallow one at once, one
// 2,000 levels down once its levels are listed, without holding the window.
#include "tests/viewer/main/ViewerMainFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QScrollBar>
#include <QTreeView>

namespace {

QString selectedFolder()
{
    QTreeView *tree = folderTreeView();
    if (!tree)
        return {};
    return static_cast<QFileSystemModel *>(tree->model())->filePath(tree->currentIndex());
}

// Makes count folders in base named prefix and a number.
void makeFolders(const QString &base, const QString &prefix, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("%1/%2%3").arg(base, prefix).arg(i, 2, 10, QChar(u'0'))));
}

// Roots the tree at base, where only the test's own folders change its rows,
// and chooses chosen in it; true once base's listing has come and has been
// sorted in, the chosen folder's row the row-th.
bool chooseInRootedTree(const QString &base, const QString &chosen, int row)
{
    FolderTree *tree = folderTreeView();
    if (!tree)
        return false;
    tree->setRootIndex(static_cast<QFileSystemModel *>(tree->model())->index(base));
    SelectFolderTreePath(chosen);
    return testsupport::waitFor([&] { return selectedFolder() == chosen && tree->currentIndex().row() == row; },
                                20000);
}

// The chosen folder's row lies wholly in the tree's view.
bool chosenShown()
{
    QTreeView *tree = folderTreeView();
    const QRect row = tree->visualRect(tree->currentIndex());
    return row.isValid() && row.top() >= 0 && row.bottom() < tree->viewport()->height();
}

} // namespace

TEST_F(ViewerMainTest, TheTreeSelectsAFolderAtAnyDepth)
{
    QTemporaryDir base(testsupport::scratchTemplate(QStringLiteral("tree")));
    ASSERT_TRUE(base.isValid());
    QString deep = base.path();
    for (int i = 0; i < 2000; ++i)
        deep += QStringLiteral("/a");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString shallow = base.path() + QStringLiteral("/a/a");
    start();

    SelectFolderTreePath(shallow);
    EXPECT_EQ(selectedFolder(), shallow);

    SelectFolderTreePath(deep);
    EXPECT_EQ(CurrentFolderPath, deep);
    // The window keeps answering while the levels are listed: a timer fires.
    int ticks = 0;
    QTimer ping;
    QObject::connect(&ping, &QTimer::timeout, [&] { ++ticks; });
    ping.start(50);
    // 2,000 listings: about 15 s on two quiet cores, and several times that
    // beside other work.
    const bool reached = testsupport::waitFor([&] { return selectedFolder() == deep; }, 240000);
    EXPECT_TRUE(reached) << "selected: " << selectedFolder().size() << " characters of " << deep.size();
    EXPECT_GT(ticks, 0);

    // Another folder chosen meanwhile wins over one still on its way.
    SelectFolderTreePath(deep + QStringLiteral("/.."));
    SelectFolderTreePath(shallow);
    EXPECT_EQ(selectedFolder(), shallow);
}

// Past the depth looked up at once, a level missing from its parent's
// listed rows is looked up on its own: one made after the parent was listed
// is reached. A level the tree does not show (a hidden folder) or one that
// went meanwhile ends the descent, and the selection stays; it never waits
// for a listing that does not come.
TEST_F(ViewerMainTest, TheDescentEndsWhereALevelIsNotListed)
{
    QTemporaryDir base(testsupport::scratchTemplate(QStringLiteral("tree")));
    ASSERT_TRUE(base.isValid());
    const QString levels = QStringLiteral("/a").repeated(40);
    start();
    FolderTree *tree = folderTreeView();
    ASSERT_NE(tree, nullptr);
    auto descentEnds = [&] { return testsupport::waitFor([&] { return !tree->descending(); }, 60000); };

    const struct {
        const char *name;
        QString listedFirst; // a folder beside the target's, reached first
        bool madeLater;      // the target made after that
        QString target;
        QString removed; // taken away once the descent has started
        bool reached;
    } cases[] = {
        {"made after its parent was listed", base.path() + "/1" + levels + "/c", true,
         base.path() + "/1" + levels + "/n/b", {}, true},
        {"hidden, its parent not listed", {}, false, base.path() + "/2" + levels + "/.h/b", {}, false},
        {"hidden, its parent listed", base.path() + "/3" + levels + "/c", false, base.path() + "/3" + levels + "/.h/b",
         {}, false},
        {"gone meanwhile", {}, false, base.path() + "/4" + levels + "/x/y", base.path() + "/4" + levels + "/x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.madeLater)
            ASSERT_TRUE(QDir().mkpath(c.target));
        if (!c.listedFirst.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.listedFirst));
            SelectFolderTreePath(c.listedFirst);
            ASSERT_TRUE(descentEnds());
            ASSERT_EQ(selectedFolder(), c.listedFirst);
        }
        if (c.madeLater)
            ASSERT_TRUE(QDir().mkpath(c.target));
        const QString before = selectedFolder();
        SelectFolderTreePath(c.target);
        if (!c.removed.isEmpty())
            ASSERT_TRUE(QDir(c.removed).removeRecursively());
        EXPECT_TRUE(descentEnds()) << "the descent never ended";
        EXPECT_EQ(CurrentFolderPath, c.target);
        EXPECT_EQ(selectedFolder().toStdString(), (c.reached ? c.target : before).toStdString());
    }
}

// The chosen folder's row, the last wholly in view, stays wholly in view when
// the tree grows too narrow for its names and its scroll bar comes up.
TEST_F(ViewerMainTest, TheChosenFolderStaysInViewWhenTheTreeGrowsShorter)
{
    // Folders above the chosen one, more than the tree shows.
    const QString base = folder.root() + QStringLiteral("/tree"), chosen = base + QStringLiteral("/m");
    ASSERT_NO_FATAL_FAILURE(makeFolders(base, QStringLiteral("a"), 30));
    ASSERT_TRUE(QDir().mkpath(chosen));
    start();
    ASSERT_TRUE(chooseInRootedTree(base, chosen, 30));
    QTreeView *tree = folderTreeView();
    tree->resize(600, tree->height());
    tree->scrollTo(tree->currentIndex());
    QCoreApplication::processEvents();
    ASSERT_TRUE(chosenShown());
    ASSERT_FALSE(tree->horizontalScrollBar()->isVisible());
    // The chosen row the last one the tree shows.
    const int below = tree->viewport()->height() - 1 - tree->visualRect(tree->currentIndex()).bottom();
    tree->resize(600, tree->height() - below);
    QCoreApplication::processEvents();
    ASSERT_TRUE(chosenShown());

    tree->resize(40, tree->height());
    ASSERT_TRUE(testsupport::waitFor([&] { return tree->horizontalScrollBar()->isVisible(); }, 5000));
    EXPECT_TRUE(chosenShown());
}

// Folders listed after the chosen one are sorted in above it: its row, wholly
// in view, stays so.
TEST_F(ViewerMainTest, TheChosenFolderStaysInViewAsFoldersComeInAboveIt)
{
    const QString base = folder.root() + QStringLiteral("/tree"), chosen = base + QStringLiteral("/m");
    ASSERT_TRUE(QDir().mkpath(chosen));
    start();
    ASSERT_TRUE(chooseInRootedTree(base, chosen, 0));
    ASSERT_TRUE(chosenShown());
    // More than the tree shows.
    ASSERT_NO_FATAL_FAILURE(makeFolders(base, QStringLiteral("a"), 60));
    QTreeView *tree = folderTreeView();
    ASSERT_TRUE(testsupport::waitFor([&] { return tree->currentIndex().row() == 60; }, 20000))
        << "the new folders were not listed";
    EXPECT_TRUE(chosenShown());
}
