/*
 * Implements the single-user backup and restore of the SQLite shop file. Every copy is made with
 * VACUUM INTO into an owner-only empty file, flushed with fsync, passed through checkShopFile, and
 * only then given its final name. A backup moves its part file to a free name with link, so an
 * existing file is never overwritten. A restore runs prepare, keepSafetyCopy, then replace:
 * prepare stages a checked copy as shopFile + ".restore", and replace checkpoints and closes the
 * main connection, refuses while another process holds the file, removes the old sidecars and
 * renames the staged copy over the shop file, reporting each step through the hook.
 */
#include "admin/ShopBackup.h"

#include "app/ShopFolder.h"
#include "app/schema/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace admin {

namespace {

// The names SQLite may keep beside a database: the write-ahead log, its shared-memory index and
// the rollback journal.
QStringList sidecars(const QString &path)
{
    return {path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")};
}

// Removal failures are ignored; this clears a leftover part or staged file so the next copy starts
// on a missing target.
void removeWithSidecars(const QString &path)
{
    QFile::remove(path);
    for (const QString &s : sidecars(path)) QFile::remove(s);
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// VACUUM INTO: one read transaction, so the copy is the database as of one moment
// however many commits other connections make meanwhile. The source is opened read
// only; the target must not exist. The copy is its owner's alone (like kf.ini),
// wherever it is written: it holds members' data and operators' password hashes.
void copyDatabase(const QString &source, const QString &target)
{
    // VACUUM INTO writes into an empty file as into a new one, keeping its mode.
    if (!createOwnerOnlyFile(target))
        throw DbError(QStringLiteral("无法创建文件 %1（%2）").arg(native(target), QString::fromLocal8Bit(std::strerror(errno))));
    std::unique_ptr<Database> db = Database::openSqliteReadOnly(source);
    Query q(*db);
    q.prepare(QStringLiteral("VACUUM INTO :target"));
    // The target path is bound as a parameter, so quotes in it need no escaping.
    q.bind(QStringLiteral("target"), target).exec();
}

// Gives from the name to, never replacing a file already there (link fails when
// the name is taken); on success the old name is gone.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    // link fails with EEXIST when the name is taken, and errno is left for backupSqliteFile to
    // read.
    if (::link(f.constData(), t.constData()) != 0) return false;
    ::unlink(f.constData());
    return true;
}

} // namespace

// Built once, on the first call.
const QStringList &coreShopTables()
{
    static const QStringList tables = {QStringLiteral("登陆"), QStringLiteral("版本号"), QStringLiteral("商品列表"),
                                       QStringLiteral("库存总表"), QStringLiteral("库存尺码表"),
                                       QStringLiteral("销售总表"), QStringLiteral("销售明细表")};
    return tables;
}

QString checkShopFile(const QString &path)
{
    QFile f(path);
    if (!f.exists()) return QStringLiteral("文件不存在");
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("文件无法读取（%1）").arg(f.errorString());
    // Every SQLite 3 file starts with these 16 bytes, NUL included; checking them first gives a
    // non-database a plain message instead of an SQLite error.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16)) return QStringLiteral("它不是数据库文件");
    f.close();
    try {
        std::unique_ptr<Database> db = Database::openSqliteReadOnly(path);
        Query q(*db);
        q.exec(QStringLiteral("PRAGMA integrity_check"));
        QStringList faults;
        while (q.next() && faults.size() < 5) faults << q.value(0).toString();
        q.finish();
        if (faults != QStringList{QStringLiteral("ok")})
            return QStringLiteral("文件已损坏（完整性检查：%1）").arg(faults.join(QStringLiteral("；")));
        QStringList missing;
        for (const QString &t : coreShopTables())
            if (!db->tableExists(t)) missing << t;
        if (!missing.isEmpty())
            return QStringLiteral("其中没有本系统的数据表（缺少：%1）").arg(missing.join(QStringLiteral("、")));
        // Only the first version row is read.
        q.exec(QStringLiteral("select 版本号 from 版本号"));
        if (!q.next()) return QStringLiteral("其中没有版本号记录");
        const QString version = q.text(QStringLiteral("版本号")).trimmed();
        q.finish();
        bool ok = false;
        // "12" gives 12; an empty or non-integer text such as "1.2" leaves ok false.
        const qint64 v = version.toLongLong(&ok);
        if (!ok) return QStringLiteral("其中的版本号“%1”无法识别").arg(version);
        // Older data versions are accepted and newer ones refused: a file at 13 is refused by a
        // program whose schema version is 12.
        if (v > QByteArray(schema::kSchemaVersion).toLongLong())
            return QStringLiteral("它来自更新版本的程序（数据版本 %1），本程序无法使用").arg(version);
    } catch (const DbError &e) {
        // A DbError from opening the file or from any of the queries.
        return QStringLiteral("文件已损坏或无法作为数据库打开（%1）").arg(e.text());
    }
    return {};
}

QString freeFileName(const QString &path)
{
    if (!QFileInfo::exists(path)) return path;
    const QFileInfo fi(path);
    // Only the last extension is kept as the suffix: "a.tar.gz" gives base "a.tar", suffix ".gz",
    // and the candidate "a.tar(2).gz"; a name with no dot gets no suffix.
    const QString suffix = fi.completeSuffix().isEmpty() ? QString() : QStringLiteral(".") + fi.suffix();
    QString base = fi.fileName();
    base.chop(suffix.size());
    // Unbounded: it ends only when a free name is found.
    for (int n = 2;; ++n) {
        const QString candidate = fi.dir().filePath(QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

QString backupFileName(const QString &chosen)
{
    // "x.MDB" stays as it is; "x" becomes "x.mdb".
    if (chosen.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".mdb");
}

QString partFile(const QString &target) { return target + QStringLiteral(".part"); }

qint64 databaseBytes(const QString &path)
{
    // A missing file has size 0, so a database without a log counts only its main file.
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

bool syncFile(const QString &path)
{
    // Read-only is enough for fsync and also opens a directory, which is how a folder's entries
    // are flushed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString backupSqliteFile(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source))
        throw MaintenanceError(QStringLiteral("找不到数据文件：%1").arg(native(source)));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw MaintenanceError(QStringLiteral("备份文件夹不存在：%1").arg(native(folder)));
    // The copy grows beside the target, and a leftover from an earlier failed run is removed
    // first.
    const QString part = partFile(target);
    removeWithSidecars(part);
    try {
        copyDatabase(source, part);
    } catch (const DbError &e) {
        removeWithSidecars(part);
        throw MaintenanceError(QStringLiteral("无法写入备份文件 %1：%2").arg(native(part), e.text()));
    }
    if (!syncFile(part)) {
        removeWithSidecars(part);
        throw MaintenanceError(QStringLiteral("备份文件无法写入磁盘：%1").arg(native(part)));
    }
    const QString problem = checkShopFile(part);
    if (!problem.isEmpty()) {
        removeWithSidecars(part);
        throw MaintenanceError(QStringLiteral("备份文件检查没有通过：%1").arg(problem));
    }
    // A name nobody took meanwhile: the existing file is never replaced.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString final = freeFileName(target);
        if (renameNoReplace(part, final)) {
            // Flushes the folder so the new name survives a crash; its result is ignored.
            syncFile(folder);
            return final;
        }
        if (errno != EEXIST) break;
    }
    // Read before removeWithSidecars, whose calls could change errno.
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    removeWithSidecars(part);
    throw MaintenanceError(QStringLiteral("无法为备份文件命名：%1（%2）").arg(native(target), why));
}

bool usedByAnotherProcess(const QString &path)
{
    // Every connection to a database in WAL mode holds a shared lock on one byte of
    // its shared-memory index (byte 128) for as long as it is open.
    const QString shm = path + QStringLiteral("-shm");
    // With no shared-memory index no WAL connection is open, so the file counts as unused.
    if (!QFileInfo::exists(shm)) return false;
    const int fd = ::open(QFile::encodeName(shm).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 128;
    fl.l_len = 1;
    // F_GETLK reports whether a write lock on byte 128 would be blocked; locks of this same
    // process never block it, so only another process's shared lock shows, and l_type stays
    // F_UNLCK when none does.
    const bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

SqliteRestore::SqliteRestore(QString shopFile, QString chosen, RestoreHook hook)
    : shopFile_(std::move(shopFile)), chosen_(std::move(chosen)), hook_(std::move(hook))
{
}

void SqliteRestore::prepare()
{
    const QString problem = checkShopFile(chosen_);
    if (!problem.isEmpty())
        throw MaintenanceError(QStringLiteral("所选文件不是可用的数据备份：%1").arg(problem));
    step(RestoreStep::Checked);
    // A fixed name beside the shop file keeps the later rename on one filesystem, where it
    // replaces the file in one step.
    staged_ = shopFile_ + QStringLiteral(".restore");
    removeWithSidecars(staged_);
    try {
        copyDatabase(chosen_, staged_);
    } catch (const DbError &e) {
        discard();
        throw MaintenanceError(QStringLiteral("无法复制备份文件：%1").arg(e.text()));
    }
    if (!syncFile(staged_)) {
        discard();
        throw MaintenanceError(QStringLiteral("恢复的数据无法写入磁盘：%1").arg(native(staged_)));
    }
    const QString copied = checkShopFile(staged_);
    if (!copied.isEmpty()) {
        discard();
        throw MaintenanceError(QStringLiteral("复制出的数据检查没有通过：%1").arg(copied));
    }
    step(RestoreStep::Staged);
}

QString SqliteRestore::keepSafetyCopy()
{
    // The timestamp only goes down to seconds; two copies in one second still get distinct names
    // through freeFileName inside backupSqliteFile.
    const QString name = QStringLiteral("恢复前自动备份%1.mdb")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    safety_ = backupSqliteFile(shopFile_, QFileInfo(shopFile_).dir().filePath(name));
    step(RestoreStep::SafetyCopied);
    return safety_;
}

void SqliteRestore::discard()
{
    if (!staged_.isEmpty()) removeWithSidecars(staged_);
}

void SqliteRestore::replace(Database &main)
{
    // prepare must have run, and its staged copy must not have been used already.
    if (staged_.isEmpty() || !QFileInfo::exists(staged_))
        throw MaintenanceError(QStringLiteral("没有准备好要恢复的数据"));
    const QString inUse = QStringLiteral("其他程序（可能是其他工作站）正在使用数据文件，请先关闭它们再恢复。当前数据没有改动。");
    // Everything committed goes into the file itself, so the log can go.
    {
        Query q(main);
        // The first column of a TRUNCATE checkpoint's row is nonzero when another connection
        // blocked it, so the restore is refused before main is closed.
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const bool busy = q.next() && q.value(0).toInt() != 0;
        q.finish();
        if (busy) throw MaintenanceError(inUse);
    }
    // Closed so this process holds no lock or open handle on the file that is about to be
    // replaced.
    main.close();
    step(RestoreStep::Closed);
    // Reopens main on the old file before throwing; the staged copy stays until discard removes
    // it.
    auto reopenAndFail = [&](const QString &why) {
        main.reopen();
        throw MaintenanceError(why);
    };
    if (usedByAnotherProcess(shopFile_)) reopenAndFail(inUse);
    // The log of the old file must not outlive it: replayed into the new file it
    // would break it. After the checkpoint it holds nothing the old file lacks.
    const QString wal = shopFile_ + QStringLiteral("-wal");
    // A log that is not empty after the checkpoint means something wrote to the database since.
    if (QFileInfo(wal).size() > 0) reopenAndFail(inUse);
    for (const QString &s : sidecars(shopFile_))
        if (QFileInfo::exists(s) && !QFile::remove(s))
            reopenAndFail(QStringLiteral("无法删除旧的日志文件 %1，当前数据没有改动。").arg(native(s)));
    if (::rename(QFile::encodeName(staged_).constData(), QFile::encodeName(shopFile_).constData()) != 0)
        reopenAndFail(QStringLiteral("无法替换数据文件（%1），当前数据没有改动。")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
    syncFile(QFileInfo(shopFile_).absolutePath());
    // Cleared so that discard no longer deletes a file under this name and replace cannot run a
    // second time.
    staged_.clear();
    step(RestoreStep::Replaced);
    main.reopen();
    step(RestoreStep::Reopened);
}

} // namespace admin
