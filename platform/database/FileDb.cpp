/*
 * Stores per-kind favourite rows in one SQLite table in the program folder. Each public function
 * makes its own short-lived Connection, which opens the file and creates the table when missing,
 * so no call depends on an earlier one. AddFavourite raises forms::Error on failure; the readers
 * and deleteRow report failure as an empty result or false.
 */
#include "platform/database/FileDb.h"

#include "platform/forms/Error.h"
#include "platform/paths/ProgramFolder.h"

#include <QDate>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace database {
namespace {

const QString kSource = QStringLiteral("FileDb");

// One connection for the life of a query, to the current program folder's
// file, with the table made when missing.
class Connection {
public:
    // Each instance registers a fresh name (FileDb-1, FileDb-2, ...), so overlapping connections
    // never share one Qt connection. A failed open or table creation leaves ok() false, with the
    // driver's text in error().
    Connection()
    {
        static int counter = 0;
        name_ = QStringLiteral("FileDb-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(databaseFile());
        ok_ = db.open();
        if (!ok_) {
            error_ = db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        ok_ = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tblFileName ("
                                    "ID INTEGER PRIMARY KEY AUTOINCREMENT, MediaId INTEGER NOT NULL, "
                                    "FileName TEXT NOT NULL, Path TEXT NOT NULL, FileSize TEXT)"));
        if (!ok_)
            error_ = q.lastError().text();
    }
    // The inner scope drops this handle before removeDatabase, which Qt expects once no
    // QSqlDatabase copy of the connection is still in use.
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    const QString &error() const { return error_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool ok_ = false;
    QString error_;
};

[[noreturn]] void raise(const QString &what)
{
    throw forms::Error(forms::vbObjectError + 1, kSource, what);
}

} // namespace

QString databaseFile()
{
    return paths::programFolder() + QStringLiteral("/FileDb.db");
}

void AddFavourite(int MediaId, const QString &FileName, const QString &Path)
{
    Connection c;
    if (!c.ok())
        raise(c.error());
    QSqlDatabase db = c.db();
    // Trimming and inserting form one transaction: if either step fails, both are rolled back, so
    // a kind never loses its oldest row without gaining the new one.
    db.transaction();
    QSqlQuery q(db);
    // Keep the newest 20 of the kind, then add the 21st.
    q.prepare(QStringLiteral("DELETE FROM tblFileName WHERE MediaId = :kind AND ID NOT IN "
                             "(SELECT ID FROM tblFileName WHERE MediaId = :kind2 ORDER BY ID DESC LIMIT :keep)"));
    q.bindValue(QStringLiteral(":kind"), MediaId);
    q.bindValue(QStringLiteral(":kind2"), MediaId);
    // With kMaxRows 21, keep is 20. A kind holding IDs 1 to 21 loses ID 1 and holds 21 rows again
    // after the insert; a kind with 5 rows loses none.
    q.bindValue(QStringLiteral(":keep"), kMaxRows - 1);
    bool ok = q.exec();
    if (ok) {
        q.prepare(QStringLiteral("INSERT INTO tblFileName (MediaId, FileName, Path, FileSize) "
                                 "VALUES (:kind, :file, :path, :date)"));
        q.bindValue(QStringLiteral(":kind"), MediaId);
        q.bindValue(QStringLiteral(":file"), FileName);
        q.bindValue(QStringLiteral(":path"), Path);
        // The date is stored as text in the short format of the locale in use at the time of
        // adding.
        q.bindValue(QStringLiteral(":date"), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        ok = q.exec();
    }
    if (!ok) {
        const QString why = q.lastError().text();
        db.rollback();
        raise(why);
    }
    if (!db.commit())
        raise(db.lastError().text());
}

namespace {

// The rows of one kind, or only the one with the id when id > 0.
QList<FavouriteRow> select(int MediaId, qint64 id)
{
    // A failure to open or query gives an empty list, the same as a kind without rows.
    QList<FavouriteRow> list;
    Connection c;
    if (!c.ok())
        return list;
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("SELECT ID, MediaId, FileName, Path, FileSize FROM tblFileName "
                             "WHERE MediaId = :kind AND (:id <= 0 OR ID = :id2) ORDER BY ID"));
    q.bindValue(QStringLiteral(":kind"), MediaId);
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":id2"), id);
    if (!q.exec())
        return list;
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString()});
    return list;
}

} // namespace

QList<FavouriteRow> rows(int MediaId)
{
    return select(MediaId, 0);
}

std::optional<FavouriteRow> row(int MediaId, qint64 id)
{
    // This is refused here because select with an id of 0 or less would return the whole kind, not
    // one row.
    if (id <= 0)
        return std::nullopt;
    const QList<FavouriteRow> list = select(MediaId, id);
    return list.isEmpty() ? std::nullopt : std::optional<FavouriteRow>(list.first());
}

bool Cont_db()
{
    return Connection().ok();
}

bool deleteRow(int MediaId, qint64 id)
{
    Connection c;
    if (!c.ok())
        return false;
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("DELETE FROM tblFileName WHERE ID = :id AND MediaId = :kind"));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":kind"), MediaId);
    // ID is the primary key, so at most one row matches; an id of another kind deletes nothing and
    // gives false.
    return q.exec() && q.numRowsAffected() == 1;
}

} // namespace database
