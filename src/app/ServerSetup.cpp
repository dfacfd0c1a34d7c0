/*
 * Does the setup program's work on kf.ini and the PostgreSQL server. load and save move the five
 * settings through IniFile, with the password in six-bit form. testConnection, createDatabase and
 * upgradeDatabase each check the required values with missingValue first, and return every DbError
 * as an Outcome text rather than letting it escape. createDatabase can create a missing database
 * through the maintenance database, then builds the schema and the optional workstation login in
 * one transaction. upgradeDatabase runs SchemaUpgrade on the main database alone and opens the
 * patch database only when the upgrade asks for it.
 */
#include "app/ServerSetup.h"

#include "app/IniFile.h"
#include "app/SchemaUpgrade.h"
#include "app/Session.h"
#include "app/SixBit.h"
#include "app/schema/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <libpq-fe.h>

// Doubles each embedded double quote and wraps the whole name in double quotes, so ab"c becomes
// "ab""c" and the name cannot end the identifier early.
QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Doubles each single quote and wraps the text in single quotes, so O'Neil becomes 'O''Neil'.
QString quoteLiteral(const QString &text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

namespace {

// Every setting lives under this one key, in a section named after the setting.
const QString kKey = QStringLiteral("值");
// Passed as the fallback of each read, so reading this text back means the value is unset.
const QString kDefault = QStringLiteral("default");

// Checks server, then user, then database, and returns the prompt for the first missing one; a
// value of only spaces counts as missing. The password is not checked, and an empty result means
// all three are present.
QString missingValue(const ServerSettings &s)
{
    if (s.server.trimmed().isEmpty()) return QStringLiteral("请输入服务器名称！");
    if (s.user.trimmed().isEmpty()) return QStringLiteral("请输入用户名！");
    if (s.database.trimmed().isEmpty()) return QStringLiteral("请输入数据库名！");
    return QString();
}


// The login's password as the server stores it (a SCRAM-SHA-256 verifier), computed
// here: the password itself never travels to the server, so no statement log,
// failed-statement log or view of running statements can show it.
QString scramVerifier(Database &db, const QString &user, const QString &password)
{
    // The verifier is computed through the live libpq connection, so the connection must come out
    // of the Qt driver's handle.
    const QVariant h = db.handle().driver()->handle();
    PGconn *conn = nullptr;
    // The driver's handle is named after the struct behind libpq's typedef.
    if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
        conn = *static_cast<PGconn *const *>(h.constData());
    // Thrown when the handle is invalid or is not a libpq connection, for example under another
    // driver.
    if (!conn) throw DbError(QStringLiteral("无法取得数据库服务器的连接，工作站的登录没有建立。"));
    const QByteArray pw = password.toUtf8(), name = user.toUtf8();
    // Returns null on failure, with the reason in PQerrorMessage; a result that is returned must
    // be released with PQfreemem.
    char *verifier = PQencryptPasswordConn(conn, pw.constData(), name.constData(), "scram-sha-256");
    if (!verifier)
        throw DbError(QStringLiteral("无法计算工作站登录密码的校验值，登录没有建立：%1")
                          .arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    // Copied before the buffer is freed on the next line.
    const QString out = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return out;
}

QString failedConnection(const DbError &e)
{
    // Gives the short reason in Chinese first, then a blank line, then the server's raw text.
    return QStringLiteral("连接失败：") + Database::connectionFailureReason(e.text()) + QStringLiteral("\n\n") + e.text();
}

// Creates (or renews) the workstation login and gives it the rows of the shop's
// tables and sequences, now and for tables the owner adds later, but no right to
// change the structure. An existing login with administrative rights, or the
// administrator's own, is never taken over.
void grantWorkstation(Database &db, const QString &admin, const QString &database, const WorkstationLogin &w)
{
    // Quoted once for the statements below; the lookup in pg_roles binds the plain trimmed name
    // instead.
    const QString role = quoteIdentifier(w.user.trimmed());
    Query q(db);
    q.prepare(QStringLiteral("select rolsuper, rolcreaterole, rolcreatedb from pg_roles where rolname=:r"));
    q.bind(QStringLiteral("r"), w.user.trimmed()).exec();
    // An existing role is taken only when it is not the administrator and has none of superuser,
    // create-role or create-database; otherwise only its password is renewed.
    if (q.next()) {
        if (w.user.trimmed() == admin || q.boolean(QStringLiteral("rolsuper")) || q.boolean(QStringLiteral("rolcreaterole"))
            || q.boolean(QStringLiteral("rolcreatedb")))
            throw DbError(QStringLiteral("用户名 %1 已经存在并且有管理权限，不能作为工作站的登录，请换一个用户名。").arg(w.user.trimmed()));
        // Ends the open result before another statement runs on the same connection.
        q.finish();
        db.execute(QStringLiteral("ALTER ROLE %1 WITH LOGIN PASSWORD %2")
                       .arg(role, quoteLiteral(scramVerifier(db, w.user.trimmed(), w.password))));
    } else {
        q.finish();
        db.execute(QStringLiteral("CREATE ROLE %1 WITH LOGIN PASSWORD %2")
                       .arg(role, quoteLiteral(scramVerifier(db, w.user.trimmed(), w.password))));
    }
    // REVOKE comes first, so no login may create tables in public. Then come the rights on the
    // rows of existing tables and sequences. The default privileges cover tables and sequences
    // that the current login, the owner, creates later.
    const QString statements[] = {
        QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
        QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(quoteIdentifier(database), role),
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role),
        QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %1").arg(role),
        QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %1").arg(role),
    };
    // Runs inside the caller's transaction; any failing statement throws, and createDatabase then
    // commits nothing.
    for (const QString &sql : statements) db.execute(sql);
}

// Counts tables and views in every schema but the system ones; reads zero when no row comes back.
int userTableCount(Database &db)
{
    Query q(db);
    q.exec(QStringLiteral("select count(*) as n from information_schema.tables "
                          "where table_schema not in ('pg_catalog','information_schema')"));
    return q.next() ? int(q.integer(QStringLiteral("n"))) : 0;
}

} // namespace

// All values but the password are trimmed, since spaces may be part of a password.
PgParams ServerSettings::params() const
{
    PgParams p;
    p.server = server.trimmed();
    p.user = user.trimmed();
    p.password = password;
    p.database = database.trimmed();
    return p;
}

ServerSetup::ServerSetup(QString kfPath) : path_(std::move(kfPath)) {}

ServerSettings ServerSetup::load() const
{
    const IniFile kf(path_);
    auto value = [&](const QString &section) {
        const QString v = kf.read(section, kKey, kDefault);
        return v == kDefault ? QString() : v;
    };
    ServerSettings s;
    // Only the exact text 网络版 selects network mode; a missing or any other value reads as
    // single-user.
    s.mode = kf.read(QStringLiteral("运行模式"), kKey, kDefault) == QStringLiteral("网络版")
                 ? QStringLiteral("网络版") : QStringLiteral("单机版");
    s.server = value(QStringLiteral("服务器"));
    s.user = value(QStringLiteral("用户名"));
    s.password = DecodeSixBit(value(QStringLiteral("密码")));
    s.database = value(QStringLiteral("数据库名"));
    return s;
}

bool ServerSetup::save(const ServerSettings &s, QString *error)
{
    // The required values are checked only in network mode; single-user mode saves even empty
    // server values.
    const bool network = s.mode == QStringLiteral("网络版");
    if (network) {
        const QString missing = missingValue(s);
        if (!missing.isEmpty()) { *error = missing; return false; }
    }
    // The password's six-bit form only hides it: nobody but the file's owner may read it.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Creates the file first, so its mode is owner-only before the password is written into it.
    if (!QFileInfo::exists(path_)) {
        QFile create(path_);
        if (create.open(QIODevice::WriteOnly)) create.close();
    }
    QFile::setPermissions(path_, ownerOnly);
    IniFile kf(path_);
    // The && chain stops at the first failed write, and the later values are then not written.
    bool ok = kf.write(QStringLiteral("运行模式"), kKey, network ? QStringLiteral("网络版") : QStringLiteral("单机版"))
                    && kf.write(QStringLiteral("服务器"), kKey, s.server.trimmed())
                    && kf.write(QStringLiteral("用户名"), kKey, s.user.trimmed())
                    && kf.write(QStringLiteral("密码"), kKey, EncodeSixBit(s.password))
                    && kf.write(QStringLiteral("数据库名"), kKey, s.database.trimmed());
    // Sets the mode again after the writes; it is evaluated first, so it runs even when a write
    // failed, and its failure also fails the save.
    ok = QFile::setPermissions(path_, ownerOnly) && ok;
    if (!ok) *error = QStringLiteral("无法写入设置文件：%1").arg(path_);
    return ok;
}

ServerSetup::Outcome ServerSetup::testConnection(const ServerSettings &s)
{
    const QString missing = missingValue(s);
    if (!missing.isEmpty()) return {false, missing};
    try {
        // The connection is dropped at once; only whether the login succeeds matters.
        Database::openPostgres(s.params());
        return {true, QStringLiteral("连接成功！")};
    } catch (const DbError &e) {
        return {false, failedConnection(e)};
    }
}

ServerSetup::Outcome ServerSetup::createDatabase(const ServerSettings &s, const std::optional<WorkstationLogin> &workstation)
{
    const QString missing = missingValue(s);
    if (!missing.isEmpty()) return {false, missing};
    if (workstation && workstation->user.trimmed().isEmpty()) return {false, QStringLiteral("请输入工作站的用户名！")};
    if (workstation && workstation->password.isEmpty()) return {false, QStringLiteral("请输入工作站的密码！")};
    const PgParams target = s.params();
    std::unique_ptr<Database> db;
    try {
        // A failure here may mean a wrong login, an unreachable server or a database that does not
        // exist yet.
        db = Database::openPostgres(target);
    } catch (const DbError &first) {
        // The database may simply not exist yet: create it through the server's
        // maintenance database with the same login.
        PgParams maint = target;
        maint.database = QStringLiteral("postgres");
        try {
            auto server = Database::openPostgres(maint);
            Query q(*server);
            q.prepare(QStringLiteral("select count(*) as n from pg_database where datname=:name"));
            q.bind(QStringLiteral("name"), target.database).exec();
            // The database exists, so the first failure had another cause, such as a refused
            // password; that original failure is reported and nothing is created.
            if (q.next() && q.integer(QStringLiteral("n")) > 0)
                return {false, failedConnection(first)};
            // template0 lets the database be created as UTF8 whatever encoding template1 has.
            server->execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                                .arg(quoteIdentifier(target.database)));
            // The maintenance connection closes when this block ends; this one stays in use.
            db = Database::openPostgres(target);
        } catch (const DbError &e) {
            return {false, QStringLiteral("创建数据库失败：") + e.text()};
        }
    }
    try {
        // Refuses when any table exists in a non-system schema, so an existing database is never
        // built over.
        if (userTableCount(*db) > 0)
            return {false, QStringLiteral("数据库 %1 中已经有数据表，不能在其中创建新的数据库。").arg(target.database)};
        // The shop and its workstation login come into being together, or not at all
        // (the login's creation is transactional on the server too).
        Transaction tx(*db);
        // The schema and the login are committed together; a throw from either leaves both undone.
        schema::createNewMainDatabase(*db);
        if (workstation) grantWorkstation(*db, target.user, target.database, *workstation);
        tx.commit();
    } catch (const DbError &e) {
        return {false, QStringLiteral("创建数据库失败：") + e.text()};
    }
    if (workstation)
        return {true, QStringLiteral("数据库创建成功！\n工作站的登录“%1”已建立，它可以读写数据，但不能修改数据表结构。")
                          .arg(workstation->user.trimmed())};
    return {true, QStringLiteral("数据库创建成功！")};
}

ServerSetup::Outcome ServerSetup::upgradeDatabase(const ServerSettings &owner)
{
    const QString missing = missingValue(owner);
    if (!missing.isEmpty()) return {false, missing};
    std::unique_ptr<Database> db;
    try {
        db = Database::openPostgres(owner.params());
    } catch (const DbError &e) {
        return {false, failedConnection(e)};
    }
    std::unique_ptr<Database> patch;
    // The lambda opens the patch database on its first call; patch lives in this function, so it
    // outlasts the upgrade.
    SchemaUpgrade upgrade([&patch]() -> Database & {
        if (!patch) patch = Database::openSqliteReadOnly(paths().programFile(QStringLiteral("buding.mdb")));
        return *patch;
    }, *db, QStringLiteral("sql"));
    const SchemaUpgrade::Result r = upgrade.run();
    // A refusal is reported before a failure, since it means a login other than the owner's was
    // used.
    if (!r.refused.isEmpty())
        return {false, QStringLiteral("升级失败：这个登录没有修改数据表结构的权限，请使用数据库所有者的登录。\n\n") + r.refused};
    // On failure the notices hold the error that stopped the upgrade.
    if (r.failed) return {false, r.notices.join(u'\n')};
    return {true, QStringLiteral("数据库升级完成！")};
}
