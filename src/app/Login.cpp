/*
 * Checks an operator's name and password against 登陆 and reads the rights strings right1 to right5,
 * and holds the fixed tables that tie menu entries and their captions to positions in those
 * strings. findUser is the shared lookup for check, readRights and operatorId: it leaves the query
 * on the chosen row, and each caller reads its columns from there. check alone writes: when
 * verifyPassword reports that the stored form should be replaced, it stores a fresh hash in its
 * own transaction. gates and rightsGroups are built once, on first call, as function-local
 * statics.
 */
#include "app/Login.h"

#include "app/Password.h"

namespace login {

namespace {

// The row of the operator: exact spelling first, then any spelling that differs
// only in letter case; on equal terms the oldest operator.
bool findUser(Query &q, const QString &user)
{
    // :nm appears twice but is bound once, since a parameter name maps to every placeholder that
    // uses it. For the rows "Admin" and "admin", the input "admin" matches both under lower(); the
    // exact spelling sorts 0 and wins, and id breaks any remaining tie.
    q.prepare(QStringLiteral("select * from 登陆 where lower(用户)=lower(:nm) "
                             "order by case when 用户=:nm then 0 else 1 end, id"));
    q.bind(QStringLiteral("nm"), user);
    q.exec();
    return q.next();
}

QStringList rightsOf(const Query &q)
{
    QStringList r;
    // Always five entries, in column order; a null column reads as "" through Query::text.
    for (int i = 1; i <= 5; ++i) r << q.text(QStringLiteral("right%1").arg(i));
    return r;
}

} // namespace

Result check(Database &db, const QString &user, const QString &password)
{
    Result result;
    Query q(db);
    // No row leaves the default Result, whose outcome is NoSuchUser with an empty branch and empty
    // rights.
    if (!findUser(q, user)) return result;
    bool needsRehash = false;
    if (!verifyPassword(q.text(QStringLiteral("密码")), password, &needsRehash)) {
        result.outcome = Outcome::WrongPassword;
        return result;
    }
    result.outcome = Outcome::Ok;
    result.branch = q.text(QStringLiteral("部门"));
    result.rights = rightsOf(q);
    if (needsRehash) {
        // The id comes from the row findUser left current. If the update throws, the guard rolls
        // back on scope exit and the DbError leaves check, so the login fails even though the
        // password matched.
        const qint64 id = q.integer(QStringLiteral("id"));
        Transaction tx(db);
        Query up(db);
        up.prepare(QStringLiteral("update 登陆 set 密码=:pw where id=:id"));
        up.bind(QStringLiteral("pw"), hashPassword(password));
        up.bind(QStringLiteral("id"), id);
        up.exec();
        tx.commit();
    }
    return result;
}

QStringList readRights(Database &db, const QString &user)
{
    Query q(db);
    // Five empty strings keep the shape of a found operator's rights, so callers can index
    // positions 0 to 4 either way.
    if (!findUser(q, user)) return QStringList(5, QString());
    return rightsOf(q);
}

qint64 operatorId(Database &db, const QString &user)
{
    Query q(db);
    if (!findUser(q, user)) return 0;
    const qint64 id = q.integer(QStringLiteral("id"));
    // Only the id is needed, so the read is ended here; an open read holds a snapshot on SQLite.
    q.finish();
    return id;
}

const std::vector<Gate> &gates()
{
    static const std::vector<Gate> g = {
        {1, 1, "N3"},  {1, 2, "N12"}, {1, 3, "N15"}, {1, 4, "N14"}, {1, 5, "N28"},
        {1, 6, "N20"}, {1, 7, "N22"}, {2, 1, "N25"}, {2, 2, "N26"}, {2, 3, "N27"},
        {2, 4, "N30"}, {3, 1, "N13"}, {3, 2, "N19"}, {4, 1, "N17"}, {4, 2, "N18"},
        {4, 3, "N23"}, {5, 1, "N21"}, {5, 2, "N9"},  {5, 3, "N10"}, {5, 4, "N11"},
        // Added later, appended to their menu's string.
        {3, 4, "N43"}, {2, 5, "N44"}, {2, 6, "N45"}, {2, 7, "N46"}, {4, 4, "N47"}, {4, 5, "N48"},
        {5, 5, "N38"},
    };
    return g;
}

const std::vector<RightsGroup> &rightsGroups()
{
    // The order of the captions is the order of the positions in the rights string: the first
    // caption is position 1.
    auto list = [](std::initializer_list<const char *> captions) {
        QStringList out;
        for (const char *c : captions) out << QString::fromUtf8(c);
        return out;
    };
    static const std::vector<RightsGroup> g = {
        {QStringLiteral("1. 基础资料"), QStringLiteral("right1"),
         list({"商品类别设置", "商品尺码设置", "商品颜色设置", "商品设置", "分店设置", "库房设置", "品牌设置"})},
        {QStringLiteral("2. 客户资料"), QStringLiteral("right2"),
         list({"零售会员", "批发客户", "供货商管理", "零售会员类型设置", "付款单", "收款单", "往来对账"})},
        {QStringLiteral("3. 库存管理"), QStringLiteral("right3"), list({"采购进货", "采购退货", "进货价查看", "库存调拨"})},
        {QStringLiteral("4. 日常销售"), QStringLiteral("right4"), list({"前台零售", "销售查询", "商品批发", "按小票退货", "交班"})},
        {QStringLiteral("5. 系统设置"), QStringLiteral("right5"), list({"系统设置", "权限管理", "密码修改", "数据初始化", "数据还原"})},
    };
    return g;
}

} // namespace login
