#include "admin/ServerBackup.h"

#include "app/ServerSetup.h"
#include "app/ShopFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>

#include <memory>

#include <unistd.h>

namespace admin {

namespace {

struct ToolRun {
    bool ok = false;
    QString output;   // what the tool wrote (errors and messages)
    QByteArray stdoutData;
};

bool authenticationFailed(const QString &text)
{
    const QString t = text.toLower();
    return t.contains(QLatin1String("password authentication failed")) || t.contains(QLatin1String("no password supplied"))
           || t.contains(QLatin1String("fe_sendauth")) || t.contains(QLatin1String("authentication failed"));
}

ToolRun runTool(const QString &name, const QStringList &args, const QString &password)
{
    const QString program = findPgTool(name);
    if (program.isEmpty()) throw MaintenanceError(missingPgToolText(name));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool's messages in a form the program recognises; never a prompt.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("C"));
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted(30000)) {
        r.output = QStringLiteral("无法启动 %1：%2").arg(program, p.errorString());
        return r;
    }
    p.closeWriteChannel();
    p.waitForFinished(-1);
    r.stdoutData = p.readAllStandardOutput();
    r.output = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

QStringList connectionArgs(const PgParams &p)
{
    return {QStringLiteral("--host=%1").arg(p.host()), QStringLiteral("--port=%1").arg(p.port()),
            QStringLiteral("--username=%1").arg(p.user), QStringLiteral("--no-password")};
}

[[noreturn]] void failed(const QString &what, const ToolRun &r)
{
    if (authenticationFailed(r.output))
        throw PasswordNeeded(QStringLiteral("数据库服务器要求输入密码（或密码不正确）。\n%1").arg(r.output));
    throw MaintenanceError(QStringLiteral("%1\n%2").arg(what, r.output));
}

} // namespace

QString findPgTool(const QString &name)
{
    // A shop may name the client tools to use (say, a newer version for a newer server).
    const QString chosenDir = qEnvironmentVariable("QUENVAR_PG_BINDIR");
    if (!chosenDir.isEmpty()) {
        const QString tool = QDir(chosenDir).filePath(name);
        return QFileInfo(tool).isExecutable() ? tool : QString();
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty()) return onPath;
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = root.filePath(v + QStringLiteral("/bin/") + name);
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFileInfo(candidate).isExecutable() && (best.isEmpty() || n > bestVersion)) {
            best = candidate;
            bestVersion = n;
        }
    }
    return best;
}

QString missingPgToolText(const QString &name)
{
    return QStringLiteral("找不到 PostgreSQL 的 %1 程序，无法备份或恢复服务器上的数据库。\n"
                          "请在这台电脑上安装 PostgreSQL 客户端（Debian 软件包 postgresql-client）后再试。")
        .arg(name);
}

PgParams connectionParams(Database &main)
{
    const QSqlDatabase h = main.handle();
    PgParams p;
    p.server = QStringLiteral("%1:%2").arg(h.hostName()).arg(h.port() > 0 ? h.port() : 5432);
    p.user = h.userName();
    // The password the workstation logged in with (kf.ini's): a backup asks for
    // one only when the server refuses it.
    p.password = h.password();
    p.database = h.databaseName();
    return p;
}

QStringList dumpTables(const QString &file)
{
    const ToolRun r = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, QString());
    if (!r.ok) throw MaintenanceError(QStringLiteral("无法读取备份文件：%1").arg(r.output));
    QStringList tables;
    // TOC lines: "215; 1259 16390 TABLE public 登陆 postgres"
    for (const QString &line : QString::fromUtf8(r.stdoutData).split(u'\n')) {
        if (line.startsWith(u';')) continue;
        const QStringList f = line.simplified().split(u' ');
        const int at = f.indexOf(QStringLiteral("TABLE"));
        if (at > 0 && at + 2 < f.size() && !f[at - 1].endsWith(u';')) tables << f[at + 2];
    }
    return tables;
}

QString checkServerDump(const QString &file)
{
    if (!QFileInfo::exists(file)) return QStringLiteral("文件不存在");
    QStringList tables;
    try {
        tables = dumpTables(file);
    } catch (const MaintenanceError &e) {
        return e.text();
    }
    QStringList missing;
    for (const QString &t : coreShopTables())
        if (!tables.contains(t)) missing << t;
    if (!missing.isEmpty())
        return QStringLiteral("其中没有本系统的数据表（缺少：%1）").arg(missing.join(QStringLiteral("、")));
    return {};
}

QString backupServerDatabase(const PgParams &p, const QString &target)
{
    const QString part = partFile(target);
    QFile::remove(part);
    // The dump is its owner's alone, wherever it is saved: pg_dump writes into the
    // file made here and keeps its mode.
    if (!createOwnerOnlyFile(part))
        throw MaintenanceError(QStringLiteral("无法创建备份文件：%1").arg(QDir::toNativeSeparators(part)));
    ToolRun r;
    try {
        r = runTool(QStringLiteral("pg_dump"),
                    connectionArgs(p) << QStringLiteral("--format=custom") << QStringLiteral("--file=%1").arg(part)
                                      << QStringLiteral("--dbname=%1").arg(p.database),
                    p.password);
    } catch (...) {
        QFile::remove(part);   // no tool: nothing is left behind
        throw;
    }
    if (!r.ok) {
        QFile::remove(part);
        failed(QStringLiteral("数据库备份失败："), r);
    }
    syncFile(part);
    const QString problem = checkServerDump(part);
    if (!problem.isEmpty()) {
        QFile::remove(part);
        throw MaintenanceError(QStringLiteral("备份文件检查没有通过：%1").arg(problem));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString final = freeFileName(target);
        if (::link(QFile::encodeName(part).constData(), QFile::encodeName(final).constData()) == 0) {
            QFile::remove(part);
            syncFile(QFileInfo(final).absolutePath());
            return final;
        }
    }
    QFile::remove(part);
    throw MaintenanceError(QStringLiteral("无法为备份文件命名：%1").arg(QDir::toNativeSeparators(target)));
}

QStringList otherSessions(Database &main)
{
    Query q(main);
    q.prepare(QStringLiteral("select coalesce(application_name,'') as app, coalesce(host(client_addr),'') as addr "
                             "from pg_stat_activity where datname=current_database() and pid<>pg_backend_pid() "
                             "and backend_type='client backend' order by pid"));
    // The server ends a session's process a moment after its client has gone (a
    // workstation that has just quit, a connection of this program just closed):
    // those are read again for up to a second, and only the sessions that stay count.
    QStringList out;
    for (int tries = 0;; ++tries) {
        q.exec();
        out.clear();
        while (q.next()) {
            const QString app = q.text(QStringLiteral("app")).isEmpty() ? QStringLiteral("（未命名程序）") : q.text(QStringLiteral("app"));
            const QString addr = q.text(QStringLiteral("addr")).isEmpty() ? QStringLiteral("本机") : q.text(QStringLiteral("addr"));
            out << QStringLiteral("%1 (%2)").arg(app, addr);
        }
        if (out.isEmpty() || tries == 10) return out;
        QThread::msleep(100);
    }
}

namespace {

// The marks of the databases a restore makes beside the shop's.
const QString kBeingRestored = QStringLiteral("_恢复中_");
const QString kKeptBefore = QStringLiteral("_恢复前_");

// base + mark + stamp within the server's 63 bytes of a name (the base is shortened,
// never the mark, so a stopped restore's remains are found again).
QString besideName(const QString &base, const QString &mark, const QString &stamp)
{
    QString b = base;
    while (!b.isEmpty() && (b + mark + stamp).toUtf8().size() > 63) {
        b.chop(1);
        if (!b.isEmpty() && b.back().isHighSurrogate()) b.chop(1);
    }
    return b + mark + stamp;
}

std::unique_ptr<Database> connectAs(const PgParams &login, const QString &database, int idleSeconds = 60)
{
    PgParams p = login;
    p.database = database;
    p.idleTransactionSeconds = idleSeconds;
    try {
        return Database::openPostgres(p);
    } catch (const DbError &e) {
        if (authenticationFailed(e.text()))
            throw PasswordNeeded(QStringLiteral("数据库服务器要求输入密码（或密码不正确）。\n%1").arg(e.text()));
        throw MaintenanceError(QStringLiteral("无法连接数据库服务器上的数据库“%1”：%2\n%3")
                                   .arg(database, Database::connectionFailureReason(e.text()), e.text()));
    }
}

// A session on the server's own database, for work on the shop's from outside it.
std::unique_ptr<Database> connectToServer(const PgParams &login)
{
    try {
        return connectAs(login, QStringLiteral("postgres"));
    } catch (const PasswordNeeded &) {
        throw;
    } catch (const MaintenanceError &) {
        return connectAs(login, QStringLiteral("template1"));
    }
}

// The postings lock of the shop's database, taken in a session of its own and held
// until it is released (or the session ends: the server frees it with the session,
// also when this program is killed). The session has no idle limit: the restore
// may run longer than a posting may pause.
class PostingsHold {
public:
    explicit PostingsHold(const PgParams &owner) : db_(connectAs(owner, owner.database, 0))
    {
        tx_ = std::make_unique<Transaction>(*db_);
        try {
            db_->lockPostings();
        } catch (const DbError &e) {
            throw MaintenanceError(QStringLiteral("数据恢复没有开始，服务器上的数据没有改动：\n%1").arg(e.text()));
        }
    }
    // After the swap ended the session: nothing to roll back.
    ~PostingsHold()
    {
        try {
            tx_.reset();
        } catch (...) {
        }
    }
private:
    std::unique_ptr<Database> db_;
    std::unique_ptr<Transaction> tx_;
};

void report(const ServerRestoreProgress &progress, ServerRestoreStep step)
{
    if (progress) progress(step);
}

QStringList texts(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.bind(it.key(), it.value());
    q.exec();
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// One grant of the shop's database; relation: the table or sequence it is on ("" for
// the database, the schema and the defaults).
struct Grant {
    QString relation;
    QString statement;
};

// The grants the shop's database has, as statements for the database named target:
// the database's own (the workstation login's and any read-only login's CONNECT),
// and for each login with one, its rights on the schema, on each table and sequence,
// and on what the owner creates later. The dump's own grants are not restored: they
// may name logins this server does not have, or a role the restoring login is not.
QList<Grant> grantsOf(Database &shop, const QString &target)
{
    QList<Grant> out;
    const auto add = [&out](const QStringList &statements) {
        for (const QString &s : statements) out << Grant{QString(), s};
    };
    Query acl(shop);
    acl.exec(QStringLiteral("select datacl is null as unset from pg_database where datname=current_database()"));
    if (!acl.next() || acl.boolean(QStringLiteral("unset"))) return out;   // PUBLIC's defaults, as in any new database
    acl.finish();
    add({QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(quoteIdentifier(target))});
    // Role names are quoted by the server (quote_ident), PUBLIC is grantee 0.
    const QString who = QStringLiteral("case when g.grantee=0 then 'PUBLIC' else quote_ident(pg_get_userbyid(g.grantee)) end");
    add(texts(shop, QStringLiteral("select format('GRANT %s ON DATABASE %I TO %s', g.privilege_type, cast(:target as text), %1) "
                                   "from pg_database d, aclexplode(d.datacl) g "
                                   "where d.datname=current_database() and g.grantee<>d.datdba").arg(who),
              {{QStringLiteral("target"), target}}));
    // The logins the database grants something to, besides its owner.
    const QString logins = QStringLiteral("(select g.grantee from pg_database d, aclexplode(d.datacl) g "
                                          "where d.datname=current_database() and g.grantee not in (0, d.datdba))");
    add({QStringLiteral("REVOKE ALL ON SCHEMA public FROM PUBLIC")});
    add(texts(shop, QStringLiteral("select format('GRANT %s ON SCHEMA public TO %s', g.privilege_type, %1) "
                                   "from pg_namespace n, aclexplode(n.nspacl) g "
                                   "where n.nspname='public' and (g.grantee=0 or g.grantee in %2)").arg(who, logins)));
    Query rel(shop);
    rel.exec(QStringLiteral("select c.relname as name, format('GRANT %s ON %s public.%I TO %s', g.privilege_type, "
                            "case c.relkind when 'S' then 'SEQUENCE' else 'TABLE' end, c.relname, %1) as grant "
                            "from pg_class c, aclexplode(c.relacl) g "
                            "where c.relnamespace='public'::regnamespace and c.relkind in ('r','p','v','m','S') "
                            "and g.grantee in %2 order by 1").arg(who, logins));
    while (rel.next()) out << Grant{rel.text(QStringLiteral("name")), rel.text(QStringLiteral("grant"))};
    add(texts(shop, QStringLiteral("select format('ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT %s ON %s TO %s', "
                                   "g.privilege_type, case d.defaclobjtype when 'r' then 'TABLES' when 'S' then 'SEQUENCES' "
                                   "when 'f' then 'FUNCTIONS' else 'TYPES' end, %1) "
                                   "from pg_default_acl d, aclexplode(d.defaclacl) g "
                                   "where d.defaclnamespace='public'::regnamespace and d.defaclobjtype in ('r','S','f','T') "
                                   "and g.grantee in %2").arg(who, logins)));
    return out;
}

// Gives the grants in one transaction, those on tables and sequences only where
// target has them.
void applyGrants(Database &target, const QList<Grant> &grants)
{
    const QStringList relations = texts(target, QStringLiteral("select relname from pg_class where "
                                                               "relnamespace='public'::regnamespace"));
    Transaction tx(target);
    for (const Grant &g : grants)
        if (g.relation.isEmpty() || relations.contains(g.relation)) target.execute(g.statement);
    tx.commit();
}

void dropQuietly(Database &server, const QString &name)
{
    try {
        server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdentifier(name)));
    } catch (const DbError &) {
        // Found and dropped by the next restore.
    }
}

} // namespace

QStringList missingRestorePrivileges(const PgParams &owner)
{
    std::unique_ptr<Database> db = connectAs(owner, owner.database);
    Query q(*db);
    q.exec(QStringLiteral("select r.rolsuper as super, r.rolcreatedb as createdb, "
                          "pg_has_role(current_user, 'pg_signal_backend', 'USAGE') as signal, "
                          "pg_has_role(current_user, d.datdba, 'USAGE') as owns "
                          "from pg_roles r, pg_database d where r.rolname=current_user and d.datname=current_database()"));
    QStringList missing;
    if (!q.next()) return {QStringLiteral("服务器上查不到登录“%1”的权限").arg(owner.user)};
    if (q.boolean(QStringLiteral("super"))) return missing;
    if (!q.boolean(QStringLiteral("createdb")))
        missing << QStringLiteral("登录“%1”没有创建数据库的权限（CREATEDB）").arg(owner.user);
    if (!q.boolean(QStringLiteral("owns")))
        missing << QStringLiteral("登录“%1”不是数据库“%2”的所有者，不能给它改名").arg(owner.user, owner.database);
    if (!q.boolean(QStringLiteral("signal")))
        missing << QStringLiteral("登录“%1”不能断开其他工作站的连接（需要超级用户或 pg_signal_backend 角色）").arg(owner.user);
    return missing;
}

ServerRestoreResult restoreServerBeside(const PgParams &owner, const QString &file, const QString &safetyTarget,
                                        const ServerRestoreProgress &progress)
{
    const QString problem = checkServerDump(file);
    if (!problem.isEmpty())
        throw MaintenanceError(QStringLiteral("所选文件不是可用的数据备份：%1").arg(problem));
    const QString unchanged = QStringLiteral("数据恢复失败，服务器上的数据没有改动：");
    ServerRestoreResult result;
    report(progress, ServerRestoreStep::Locking);
    PostingsHold hold(owner);
    report(progress, ServerRestoreStep::SafetyCopy);
    if (!safetyTarget.isEmpty()) result.safetyFile = backupServerDatabase(owner, safetyTarget);

    std::unique_ptr<Database> server = connectToServer(owner);
    const QString shopDb = owner.database;
    Query info(*server);
    info.prepare(QStringLiteral("select pg_encoding_to_char(encoding) as enc, datcollate, datctype, "
                                "pg_get_userbyid(datdba) as owner, current_user as me from pg_database where datname=:d"));
    info.bind(QStringLiteral("d"), shopDb).exec();
    if (!info.next()) throw MaintenanceError(unchanged + QStringLiteral("服务器上没有数据库“%1”").arg(shopDb));
    const QString dbOwner = info.text(QStringLiteral("owner"));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString fresh = besideName(shopDb, kBeingRestored, stamp);
    const QString kept = besideName(shopDb, kKeptBefore, stamp);
    // The new database is made like the shop's (encoding, sorting, owner).
    QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING %2 LC_COLLATE %3 LC_CTYPE %4")
                         .arg(quoteIdentifier(fresh), quoteLiteral(info.text(QStringLiteral("enc"))),
                              quoteLiteral(info.text(QStringLiteral("datcollate"))),
                              quoteLiteral(info.text(QStringLiteral("datctype"))));
    if (dbOwner != info.text(QStringLiteral("me"))) create += QStringLiteral(" OWNER ") + quoteIdentifier(dbOwner);
    info.finish();

    // What a restore that was stopped left beside the shop's database never served
    // anyone: it goes before a new one is made.
    const QString leftoverPrefix = fresh.left(fresh.size() - stamp.size());
    for (const QString &old : texts(*server, QStringLiteral("select datname from pg_database where left(datname, cast(:n as integer))=cast(:p as text)"),
                                    {{QStringLiteral("n"), int(leftoverPrefix.size())}, {QStringLiteral("p"), leftoverPrefix}}))
        dropQuietly(*server, old);

    try {
        server->execute(create);
    } catch (const DbError &e) {
        throw MaintenanceError(unchanged + QStringLiteral("无法在服务器上新建数据库：%1").arg(e.text()));
    }
    bool swapped = false;
    try {
        report(progress, ServerRestoreStep::Restoring);
        const ToolRun r = runTool(QStringLiteral("pg_restore"),
                                  connectionArgs(owner) << QStringLiteral("--dbname=%1").arg(fresh)
                                                        << QStringLiteral("--single-transaction") << QStringLiteral("--no-owner")
                                                        << QStringLiteral("--no-privileges") << file,
                                  owner.password);
        if (!r.ok) failed(unchanged, r);

        report(progress, ServerRestoreStep::Granting);
        {
            std::unique_ptr<Database> shop = connectAs(owner, shopDb);
            const QList<Grant> grants = grantsOf(*shop, fresh);
            shop.reset();
            applyGrants(*connectAs(owner, fresh), grants);
        }

        // One transaction ends the other sessions and swaps the names: a workstation
        // that connects meanwhile waits for it and then finds the new database, or
        // makes the rename fail (it is tried again); a kill before the commit leaves
        // both names as they were.
        for (int attempt = 1;; ++attempt) {
            try {
                Transaction tx(*server);
                server->execute(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                               "where datname in (%1, %2) and pid<>pg_backend_pid()")
                                    .arg(quoteLiteral(shopDb), quoteLiteral(fresh)));
                server->execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoteIdentifier(shopDb), quoteIdentifier(kept)));
                server->execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoteIdentifier(fresh), quoteIdentifier(shopDb)));
                report(progress, ServerRestoreStep::Swapping);
                tx.commit();
                swapped = true;
                break;
            } catch (const DbError &e) {
                // 55006: a session arrived between the ending and the rename.
                if (e.sqlState() == QLatin1String("55006") && attempt < 5) continue;
                throw MaintenanceError(unchanged + QStringLiteral("无法切换到恢复的数据库：%1").arg(e.text()));
            }
        }
    } catch (const DbError &e) {
        if (!swapped) dropQuietly(*server, fresh);
        throw MaintenanceError(unchanged + e.text());
    } catch (...) {
        if (!swapped) dropQuietly(*server, fresh);
        throw;
    }
    result.keptDatabase = kept;
    report(progress, ServerRestoreStep::Done);
    return result;
}

ServerRestoreResult restoreServerInPlace(const PgParams &owner, const QString &file, const QString &safetyTarget,
                                         const ServerRestoreProgress &progress)
{
    const QString problem = checkServerDump(file);
    if (!problem.isEmpty())
        throw MaintenanceError(QStringLiteral("所选文件不是可用的数据备份：%1").arg(problem));
    ServerRestoreResult result;
    report(progress, ServerRestoreStep::Locking);
    // No workstation posts while the tables are replaced: each waits its bounded
    // time for the lock and gives up with nothing written.
    PostingsHold hold(owner);
    report(progress, ServerRestoreStep::SafetyCopy);
    if (!safetyTarget.isEmpty()) result.safetyFile = backupServerDatabase(owner, safetyTarget);
    QList<Grant> grants;
    {
        std::unique_ptr<Database> shop = connectAs(owner, owner.database);
        try {
            grants = grantsOf(*shop, owner.database);
        } catch (const DbError &e) {
            throw MaintenanceError(QStringLiteral("数据恢复失败，服务器上的数据没有改动：%1").arg(e.text()));
        }
    }
    report(progress, ServerRestoreStep::Restoring);
    // One transaction: dropping and recreating every table either all happens or
    // none of it does.
    const ToolRun r = runTool(QStringLiteral("pg_restore"),
                              connectionArgs(owner) << QStringLiteral("--dbname=%1").arg(owner.database)
                                                    << QStringLiteral("--single-transaction") << QStringLiteral("--clean")
                                                    << QStringLiteral("--if-exists") << QStringLiteral("--no-owner")
                                                    << QStringLiteral("--no-privileges") << file,
                              owner.password);
    if (!r.ok) failed(QStringLiteral("数据恢复失败，服务器上的数据没有改动："), r);
    // The tables are new: the logins get their rights on them again (the postings
    // lock is still held, so nobody posts before).
    report(progress, ServerRestoreStep::Granting);
    try {
        applyGrants(*connectAs(owner, owner.database), grants);
    } catch (const DbError &e) {
        throw MaintenanceError(QStringLiteral("数据已恢复，但没能把数据表的权限交给工作站的登录：%1\n"
                                              "请用服务器设置程序重新设置工作站的登录。").arg(e.text()));
    }
    report(progress, ServerRestoreStep::Done);
    return result;
}

} // namespace admin
