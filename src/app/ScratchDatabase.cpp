/*
 * Opens the scratch SQLite file and sets its synchronous mode before handing it over.
 */
#include "app/ScratchDatabase.h"

std::unique_ptr<Database> openScratchDatabase(const QString &path)
{
    std::unique_ptr<Database> db = Database::openSqlite(path);
    db->execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return db;
}
