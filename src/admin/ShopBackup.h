#pragma once

#include "app/Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// Backup and restore of the shop's SQLite file (single-user mode).
//
// A backup is a consistent copy taken while other workstations keep posting
// (VACUUM INTO reads one snapshot), written beside its final name, flushed to disk,
// checked, and only then given a name that no existing file has. A restore checks
// the chosen file, keeps a safety copy of the current data, and swaps the files
// with one rename, so a crash at any moment leaves either the old or the new data,
// never a broken file.
namespace admin {

// Why a backup or restore did not happen; text() is shown to the user.
class MaintenanceError : public std::runtime_error {
public:
    explicit MaintenanceError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }
private:
    QString text_;
};

// The tables every shop database has had from its first version on.
const QStringList &coreShopTables();

// Whether path is a sound shop database: an SQLite file that passes the integrity
// check, holds the shop's tables and a version row not newer than this program.
// "" when it is; otherwise why not, in Chinese.
QString checkShopFile(const QString &path);

// path itself when no file is there, else the first free "name(2).ext", "name(3).ext"...
QString freeFileName(const QString &path);

// The name a chosen backup name stands for: ".mdb" added unless it ends so already.
QString backupFileName(const QString &chosen);

// Writes a consistent copy of the SQLite database at source into target's folder
// under target's name, or a free name beside it when target exists; returns the
// name written. The copy grows in partFile(target) until it is checked. Safe to
// run on a worker thread: it opens connections of its own. Throws
// MaintenanceError; nothing is left under the final name on failure.
QString backupSqliteFile(const QString &source, const QString &target);
QString partFile(const QString &target);

// Size of the database at path with its write-ahead log, for progress.
qint64 databaseBytes(const QString &path);

// The steps of a restore, in order, for progress and for the tests that kill a
// restore midway.
enum class RestoreStep {
    Checked,        // the chosen file is a sound shop database
    Staged,         // its copy lies beside the shop's file, flushed and checked
    SafetyCopied,   // the current data is kept in a safety copy
    Closed,         // the main connection is closed
    Replaced,       // the staged copy has taken the shop file's name
    Reopened        // the main connection is open on the restored data
};
using RestoreHook = std::function<void(RestoreStep)>;

// The work of a restore of the SQLite shop file at shopFile from the file chosen.
// prepare() and keepSafetyCopy() open connections of their own and may run on a
// worker thread; replace() works on the main connection and runs on its thread.
class SqliteRestore {
public:
    SqliteRestore(QString shopFile, QString chosen, RestoreHook hook = {});

    // Checks the chosen file and stages its copy beside the shop file. Throws MaintenanceError.
    void prepare();
    // Copies the current data into the shop folder (a free name); returns its path.
    QString keepSafetyCopy();
    // Swaps the staged copy in and reopens main on it. When another program still has
    // the shop file open nothing is changed (MaintenanceError naming the reason).
    // On any failure before the swap the current data stays and main is open on it.
    void replace(Database &main);

    const QString &stagedFile() const { return staged_; }
    const QString &safetyCopy() const { return safety_; }
    // Removes a staged copy left by a restore that did not finish.
    void discard();

private:
    QString shopFile_;
    QString chosen_;
    QString staged_;
    QString safety_;
    RestoreHook hook_;
    void step(RestoreStep s) { if (hook_) hook_(s); }
};

// Whether another process has the SQLite file at path open (its shared-memory
// index is held by a connection of another process).
bool usedByAnotherProcess(const QString &path);

// Flushes a file's data (and a folder's entries) to the disk. False when it cannot.
bool syncFile(const QString &path);

} // namespace admin
