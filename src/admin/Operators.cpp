/*
 * Reads and writes the operator rows of table 登陆 through Query and Transaction. addOperator and
 * editOperator validate the entry, hash the password before opening a transaction, take the
 * postings lock, and only then check the name, so the check and the write see the same rows.
 * Lookups by name use the row with the lowest id. Rights strings are turned into check boxes
 * through Session::granted and back into '1'/'0' strings. A password change verifies the stored
 * hash and writes only over that same hash.
 */
#include "admin/Operators.h"

#include "app/Login.h"
#include "app/Password.h"
#include "app/Session.h"

namespace admin {

const char *const kAdminName = "admin";

namespace {

// Twenty '1' characters, bound by addOperator to all nine columns right1..right9 of a new
// operator.
const QString kAllRights = QStringLiteral("11111111111111111111");

// Reads by column name, so every select that feeds it must return id, 用户 and 部门.
Operator rowOf(const Query &q)
{
    return {q.integer(QStringLiteral("id")), q.text(QStringLiteral("用户")), q.text(QStringLiteral("部门"))};
}

// The checks both modes share, in the editor's order.
void checkPassword(const OperatorEntry &e)
{
    using F = OperatorRefusal::Field;
    if (e.password.isEmpty()) throw OperatorRefusal(QStringLiteral("请输入密码"), F::Password);
    if (e.password != e.repeat) throw OperatorRefusal(QStringLiteral("两次密码输入的不一致！！"), F::Repeat);
}

// Whether another operator already has the name. Letter case is ignored: the login
// finds "Wang" for "wang", so two such operators could not be told apart there.
bool nameTaken(Database &db, const QString &name, qint64 exceptId)
{
    Query q(db);
    // The id<>:id term skips the operator being edited; with exceptId 0, as addOperator passes,
    // only a row keyed 0 would be skipped.
    q.prepare(QStringLiteral("select id from 登陆 where lower(用户)=lower(:用户) and id<>:id"));
    q.bind(QStringLiteral("用户"), name).bind(QStringLiteral("id"), exceptId).exec();
    const bool taken = q.next();
    q.finish();
    return taken;
}

} // namespace

std::vector<Operator> operators(Database &db)
{
    std::vector<Operator> out;
    Query q(db);
    q.exec(QStringLiteral("select id,用户,部门 from 登陆 order by id"));
    while (q.next()) out.push_back(rowOf(q));
    return out;
}

std::optional<Operator> operatorNamed(Database &db, const QString &name)
{
    Query q(db);
    // Exact, case-sensitive match; ordering by id makes the first row the oldest when a name
    // appears twice.
    q.prepare(QStringLiteral("select id,用户,部门 from 登陆 where 用户=:用户 order by id"));
    q.bind(QStringLiteral("用户"), name).exec();
    if (!q.next()) return std::nullopt;
    const Operator o = rowOf(q);
    q.finish();
    return o;
}

std::optional<Operator> operatorById(Database &db, qint64 id)
{
    Query q(db);
    q.prepare(QStringLiteral("select id,用户,部门 from 登陆 where id=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next()) return std::nullopt;
    const Operator o = rowOf(q);
    q.finish();
    return o;
}

QStringList branchChoices(Database &db)
{
    // "总部" always comes first, so the list is never empty, even when the shop has no 分店 rows.
    QStringList out{QStringLiteral("总部")};
    Query q(db);
    q.exec(QStringLiteral("select 分店 from 分店 order by id"));
    while (q.next()) out << q.text(QStringLiteral("分店"));
    return out;
}

qint64 addOperator(Database &db, const OperatorEntry &e)
{
    using F = OperatorRefusal::Field;
    if (e.name.isEmpty()) throw OperatorRefusal(QStringLiteral("请输入用户名"), F::Name);
    checkPassword(e);
    // Hashing takes a moment: done before the transaction, which holds the write lock.
    const QString hash = hashPassword(e.password);
    Transaction tx(db);
    // Two workstations adding the same name: the second waits and then finds it.
    db.lockPostings();
    if (nameTaken(db, e.name, 0)) throw OperatorRefusal(QStringLiteral("此用户名已经存在！！"), F::Name);
    Query q(db);
    q.prepare(QStringLiteral("insert into 登陆 (用户,密码,部门,right1,right2,right3,right4,right5,right6,right7,right8,right9) "
                             "values (:用户,:密码,:部门,:r,:r,:r,:r,:r,:r,:r,:r,:r) returning id"));
    q.bind(QStringLiteral("用户"), e.name)
        .bind(QStringLiteral("密码"), hash)
        .bind(QStringLiteral("部门"), e.branch)
        .bind(QStringLiteral("r"), kAllRights);
    // The key comes from the statement's "returning id".
    const qint64 id = q.execReturningKey();
    tx.commit();
    return id;
}

void editOperator(Database &db, qint64 id, const OperatorEntry &entry)
{
    using F = OperatorRefusal::Field;
    OperatorEntry e = entry;
    if (e.name.isEmpty()) throw OperatorRefusal(QStringLiteral("请输入用户名"), F::Name);
    checkPassword(e);
    // Unlike addOperator, an empty branch is refused here.
    if (e.branch.isEmpty()) throw OperatorRefusal(QStringLiteral("请选择权限！！"), F::Branch);
    const QString hash = hashPassword(e.password);
    Transaction tx(db);
    db.lockPostings();
    // Read after taking the lock, so the stored name compared below is current.
    const std::optional<Operator> stored = operatorById(db, id);
    if (!stored) throw DbError(QStringLiteral("该操作员已被删除"));
    // The stored name replaces the typed one before the uniqueness check, so an attempt to rename
    // "admin" is not refused but has no effect.
    if (stored->name == QLatin1String(kAdminName)) e.name = stored->name;
    if (nameTaken(db, e.name, id)) throw OperatorRefusal(QStringLiteral("此用户名已经存在！！"), F::Name);
    Query q(db);
    // The password is always rewritten, because checkPassword does not accept an empty one.
    q.prepare(QStringLiteral("update 登陆 set 用户=:用户,部门=:部门,密码=:密码 where id=:id"));
    q.bind(QStringLiteral("用户"), e.name)
        .bind(QStringLiteral("部门"), e.branch)
        .bind(QStringLiteral("密码"), hash)
        .bind(QStringLiteral("id"), id)
        .exec();
    tx.commit();
}

bool deleteOperator(Database &db, const QString &name)
{
    Transaction tx(db);
    // The check runs inside the transaction, and the delete then removes every row with that name,
    // including duplicates.
    if (!operatorNamed(db, name)) return false;
    Query q(db);
    q.prepare(QStringLiteral("delete from 登陆 where 用户=:用户"));
    q.bind(QStringLiteral("用户"), name).exec();
    tx.commit();
    return true;
}

QList<bool> rightsTicks(const QString &stored, int count)
{
    QList<bool> ticks;
    // Positions are counted from 1, so box 0 reflects the first character of the stored string.
    for (int i = 1; i <= count; ++i) ticks << Session::granted(stored, i);
    return ticks;
}

QString rightsString(const QList<bool> &ticks)
{
    QString s;
    // For example, {true, false, true} becomes "101".
    for (bool t : ticks) s += t ? u'1' : u'0';
    return s;
}

QStringList storedRights(Database &db, const QString &name)
{
    // Always five entries, so callers can index right1..right5 even when no operator has the name.
    QStringList out(5, QString());
    Query q(db);
    q.prepare(QStringLiteral("select * from 登陆 where 用户=:用户 order by id"));
    q.bind(QStringLiteral("用户"), name).exec();
    if (!q.next()) return out;
    // Only the oldest row's strings are returned when the name appears twice.
    for (int i = 0; i < 5; ++i) out[i] = q.text(QStringLiteral("right%1").arg(i + 1));
    q.finish();
    return out;
}

void storeRights(Database &db, const QString &name, int group, const QString &rights)
{
    const auto &groups = login::rightsGroups();
    // Both the range check and the column come from the program's own group table, so the %1
    // placed into the SQL never holds typed text.
    if (group < 1 || group > int(groups.size())) throw DbError(QStringLiteral("没有这个权限组"));
    const QString column = groups[group - 1].column;   // one of right1..right5, never typed
    Transaction tx(db);
    Query q(db);
    q.prepare(QStringLiteral("update 登陆 set %1=:rights where 用户=:用户").arg(column));
    q.bind(QStringLiteral("rights"), rights).bind(QStringLiteral("用户"), name).exec();
    tx.commit();
}

PasswordChange changePassword(Database &db, const QString &user, const QString &oldPassword,
                              const QString &newPassword, const QString &repeat)
{
    // Checked before any database read.
    if (newPassword != repeat) return PasswordChange::RepeatDiffers;
    const qint64 id = login::operatorId(db, user);
    // An unknown user gets the same answer as a wrong password.
    if (id == 0) return PasswordChange::WrongOldPassword;
    Query q(db);
    q.prepare(QStringLiteral("select 密码 from 登陆 where id=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next()) return PasswordChange::WrongOldPassword;
    const QString stored = q.text(QStringLiteral("密码"));
    q.finish();
    if (!verifyPassword(stored, oldPassword)) return PasswordChange::WrongOldPassword;
    const QString hash = hashPassword(newPassword);
    // Written only over the password just checked: a change made meanwhile from
    // another workstation is not overwritten with a password checked against the old one.
    Transaction tx(db);
    Query up(db);
    // The extra 密码=:原密码 condition makes the update depend on the hash that was just verified.
    up.prepare(QStringLiteral("update 登陆 set 密码=:新密码 where id=:id and 密码=:原密码"));
    up.bind(QStringLiteral("新密码"), hash).bind(QStringLiteral("id"), id).bind(QStringLiteral("原密码"), stored).exec();
    // No row means the stored hash changed after it was read, and the function returns without
    // committing.
    if (up.numRowsAffected() != 1) return PasswordChange::WrongOldPassword;
    tx.commit();
    return PasswordChange::Changed;
}

} // namespace admin
