#pragma once

#include "admin/ShopBackup.h"
#include "app/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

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

// What the owner's login lacks for a restore beside the live database (creating a
// database, renaming the shop's, ending the other workstations' sessions), each
// named in Chinese; empty when it has all of it. Throws PasswordNeeded,
// MaintenanceError.
QStringList missingRestorePrivileges(const PgParams &owner);

// The steps of a restore, reported as each begins (the progress a caller shows).
enum class ServerRestoreStep {
    Locking,     // waiting for the postings lock, which is held to the end
    SafetyCopy,  // dumping the current data into the safety file
    Restoring,   // the new database exists; the dump goes into it
    Granting,    // the workstation's and other logins' grants are given to it
    Swapping,    // inside the swap's transaction: both renamed, not yet committed
    Done         // committed
};
using ServerRestoreProgress = std::function<void(ServerRestoreStep)>;

struct ServerRestoreResult {
    QString safetyFile;     // the dump of the data before the restore
    QString keptDatabase;   // the old database under its new name ("" for a restore in place)
};

// Restores the dump into a new database beside the shop's, gives it the grants the
// shop's database has, then in one transaction ends every other session on the
// shop's database and swaps the two by renaming, the old one kept under a name of
// its own. The postings lock is held from before the safety dump to the swap, so no
// workstation posts into data that is about to be replaced. A failure or a kill at
// any step leaves the shop on its old data or on the new. Needs the privileges
// missingRestorePrivileges checks. Throws PasswordNeeded, MaintenanceError. Safe on
// a worker thread (no connection of the caller is used; the caller's own session on
// the shop's database is ended like the others).
ServerRestoreResult restoreServerBeside(const PgParams &owner, const QString &file, const QString &safetyTarget,
                                        const ServerRestoreProgress &progress = {});

// Restores the dump into the server database itself in one transaction (a failure
// leaves the data as it was), with the postings lock held throughout, for a login
// that may not create or rename databases. Throws PasswordNeeded, MaintenanceError.
// Safe on a worker thread.
ServerRestoreResult restoreServerInPlace(const PgParams &owner, const QString &file, const QString &safetyTarget,
                                         const ServerRestoreProgress &progress = {});

} // namespace admin
