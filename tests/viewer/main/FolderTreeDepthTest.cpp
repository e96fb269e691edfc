// The folder tree selects a folder at any depth: a shallow one at once, one
// 2,000 levels down once its levels are listed, without holding the window.
#include "tests/viewer/main/ViewerMainFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

namespace {

QString selectedFolder()
{
    QTreeView *tree = folderTreeView();
    if (!tree)
        return {};
    return static_cast<QFileSystemModel *>(tree->model())->filePath(tree->currentIndex());
}

} // namespace

TEST_F(ViewerMainTest, TheTreeSelectsAFolderAtAnyDepth)
{
    QTemporaryDir base(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/vistrel-tree-XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/tree-XXXXXX"));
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
    const bool reached = testsupport::waitFor([&] { return selectedFolder() == deep; }, 60000);
    EXPECT_TRUE(reached) << "selected: " << selectedFolder().size() << " characters of " << deep.size();
    EXPECT_GT(ticks, 0);

    // Another folder chosen meanwhile wins over one still on its way.
    SelectFolderTreePath(deep + QStringLiteral("/.."));
    SelectFolderTreePath(shallow);
    EXPECT_EQ(selectedFolder(), shallow);
}
