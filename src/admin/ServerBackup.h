#pragma once

#include "admin/ShopBackup.h"
#include "app/Database.h"

#include <QString>
#include <QStringList>

// Backup and restore of the shop's server database (network mode) with the
// PostgreSQL client tools, in their custom format. No password is kept: the tools
// take one from the environment (PGPASSWORD, ~/.pgpass) or the one the user types
// at that moment, handed to the tool's process only.
namespace admin {

// The path of a PostgreSQL client tool ("pg_dump", "pg_restore"): in the folder
// $QUENVAR_PG_BINDIR names when set, else on the search path, else the newest one
// installed under /usr/lib/postgresql; "" when missing.
QString findPgTool(const QString &name);
// What the user reads when a tool is missing.
QString missingPgToolText(const QString &name);

// Where the main connection is: host, port, database and its login with the
// password it connected with (kf.ini's; empty when the environment gave it).
PgParams connectionParams(Database &main);

// The server refused the login for want of (the right) password.
class PasswordNeeded : public MaintenanceError {
public:
    using MaintenanceError::MaintenanceError;
};

// Dumps the server database into target (a free name beside it when target
// exists) and checks the dump lists the shop's tables; returns the name written.
// p.password empty: the environment's, if any. Throws PasswordNeeded,
// MaintenanceError. Runs the tool synchronously; safe on a worker thread.
QString backupServerDatabase(const PgParams &p, const QString &target);

// The tables a custom-format dump holds (pg_restore --list). Throws MaintenanceError.
QStringList dumpTables(const QString &file);
// "" when file is a dump of a shop database; why not otherwise.
QString checkServerDump(const QString &file);

// The other sessions on the main connection's database (this one excluded), each
// as "程序名 (地址)", for the refusal to restore while others work.
QStringList otherSessions(Database &main);

// Restores the dump into the server database with the owner's login, in one
// transaction (a failure leaves the data as it was). Throws PasswordNeeded,
// MaintenanceError. Safe on a worker thread (no connection of the caller is used).
void restoreServerDatabase(const PgParams &owner, const QString &file);

} // namespace admin
