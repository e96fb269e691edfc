#pragma once
#include <QList>
#include <QString>
#include <optional>

// The favourites database: favourite pictures, editor programs and recent
// files, one table in an SQLite file in the program folder (made, with its
// table, when missing). Every query opens the file and binds its values.
namespace database {

enum MediaKind : int { kFavourites = 1, kEditors = 2, kRecentFiles = 3 };
// A kind holds at most this many rows: adding to a full kind drops its oldest.
constexpr int kMaxRows = 21;

struct FavouriteRow {
    qint64 id = 0;
    int MediaId = 0;
    QString FileName; // the target: a picture, a program, an opened file
    QString Path;     // the display text
    QString FileSize; // the date the row was added
};

// The database file (FileDb.db in the program folder).
QString databaseFile();

// Adds a row, first dropping the oldest rows of the kind beyond 20. Raises
// forms::Error when the database cannot be written.
void AddFavourite(int MediaId, const QString &FileName, const QString &Path);
// The rows of one kind, oldest first; empty when the database cannot be read.
QList<FavouriteRow> rows(int MediaId);
// The row with this id, when it belongs to the kind.
std::optional<FavouriteRow> row(int MediaId, qint64 id);
// Makes the database file and its table when missing; false when it cannot.
bool Cont_db();
// Deletes exactly the row with this id and kind; false when there was none
// or the database cannot be written.
bool deleteRow(int MediaId, qint64 id);

} // namespace database
