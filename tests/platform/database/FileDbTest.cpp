/*
 * Tests the favourites store kept in FileDb.db under a fresh ProgramFolder per test. Rows are
 * added with AddFavourite and read back per kind through rows, row and deleteRow. The tests check
 * four things: each kind keeps a capped number of rows and drops the oldest first, lookups and
 * deletes never cross kinds, names containing a quote, % or _ are matched exactly, and an
 * unwritable database raises forms::Error yet still reads as empty.
 */
#include "tests/support/TestSupport.h"
#include "platform/database/FileDb.h"
#include "platform/forms/Error.h"

#include <QDir>

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Collects the FileName of each row of one kind in the order rows returns them, so a comparison
// checks both contents and order.
QStringList targets(int kind)
{
    QStringList list;
    for (const database::FavouriteRow &r : database::rows(kind))
        list << r.FileName;
    return list;
}

TEST(FileDb, KindsKeepTwentyOneRowsAndDropTheOldest)
{
    testsupport::ProgramFolder folder;
    // 22 adds against a cap of kMaxRows: the assertions expect /p/0.jpg, the first added, to be
    // gone and /p/1.jpg through /p/21.jpg kept, so 21 remain and the oldest is the one dropped.
    for (int i = 0; i < 22; ++i)
        database::AddFavourite(database::kRecentFiles, QStringLiteral("/p/%1.jpg").arg(i), QStringLiteral("a"));
    // The quote in both the name and the caption checks that text is stored as given; this
    // favourites row also shows that each kind counts its rows separately from the recent files.
    database::AddFavourite(database::kFavourites, QStringLiteral("/p/O'Brien.png"), QStringLiteral("O'Brien"));
    const QStringList recent = targets(database::kRecentFiles);
    ASSERT_EQ(recent.size(), database::kMaxRows);
    EXPECT_EQ(recent.first(), QStringLiteral("/p/1.jpg"));
    EXPECT_EQ(recent.last(), QStringLiteral("/p/21.jpg"));
    EXPECT_EQ(targets(database::kFavourites), QStringList{QStringLiteral("/p/O'Brien.png")});
    // After the first add, the database file must exist inside the test's program folder.
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("FileDb.db"))));
}

TEST(FileDb, DeleteTakesExactlyTheRowOfItsKind)
{
    testsupport::ProgramFolder folder;
    // Names chosen to trip loose matching: one is a prefix of another, one holds a quote, and two
    // hold % and _, which a pattern match could treat as wildcards; only the exact row may go.
    for (const char *t : {"/p/a.jpg", "/p/a.jpg2", "/p/o'k.jpg", "/p/a%.jpg", "/p/a_jpg"})
        database::AddFavourite(database::kFavourites, QString::fromLatin1(t), QStringLiteral("n"));
    database::AddFavourite(database::kEditors, QStringLiteral("/p/a.jpg"), QStringLiteral("n"));
    // Finds a row's id by exact FileName within one kind, or gives -1 when no row of that kind has
    // that name.
    auto idOf = [](int kind, const char *target) -> qint64 {
        for (const database::FavouriteRow &r : database::rows(kind))
            if (r.FileName == QLatin1StringView(target))
                return r.id;
        return -1;
    };
    // A row of another kind is neither found nor deleted through this kind.
    EXPECT_FALSE(database::row(database::kFavourites, idOf(database::kEditors, "/p/a.jpg")));
    ASSERT_TRUE(database::row(database::kEditors, idOf(database::kEditors, "/p/a.jpg")));
    EXPECT_EQ(database::row(database::kEditors, idOf(database::kEditors, "/p/a.jpg"))->FileName,
              QStringLiteral("/p/a.jpg"));
    // Passing the editors row's id with the favourites kind must not delete it, because a row is
    // found by kind and id together.
    EXPECT_FALSE(database::deleteRow(database::kFavourites, idOf(database::kEditors, "/p/a.jpg")));
    EXPECT_TRUE(database::deleteRow(database::kFavourites, idOf(database::kFavourites, "/p/a.jpg2")));
    EXPECT_TRUE(database::deleteRow(database::kFavourites, idOf(database::kFavourites, "/p/o'k.jpg")));
    EXPECT_EQ(targets(database::kFavourites),
              (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/a%.jpg"), QStringLiteral("/p/a_jpg")}));
    EXPECT_EQ(targets(database::kEditors), QStringList{QStringLiteral("/p/a.jpg")});
}

TEST(FileDb, UnwritableDatabaseRaisesAndReadsEmpty)
{
    testsupport::ProgramFolder folder;
    // A folder where the file should be.
    QDir().mkpath(folder.file(QStringLiteral("FileDb.db")));
    EXPECT_THROW(database::AddFavourite(database::kFavourites, QStringLiteral("/p/a.jpg"), QStringLiteral("a")),
                 forms::Error);
    EXPECT_TRUE(database::rows(database::kFavourites).isEmpty());
}

} // namespace
