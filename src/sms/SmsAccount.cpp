/*
 * Reads, writes and deletes the SMS account row in 短信帐户, first adding the two gateway address
 * columns if an older table lacks them. loadAccount and storeAccount call ensureAccountColumns
 * before touching those columns, and storeAccount copies the saved gateway name into the session.
 */
#include "sms/SmsAccount.h"

#include "app/Session.h"
#include "app/SixBit.h"
#include "app/schema/Schema.h"

#include <QSet>

namespace sms {

namespace {

const QString kBase1 = QStringLiteral("网关1地址");
const QString kBase2 = QStringLiteral("网关2地址");

} // namespace

void ensureAccountColumns(Database &db)
{
    // The key includes the connection's generation, so a reopened connection is checked again
    // instead of trusting an earlier result.
    static QSet<QString> checked;
    const QString key = db.connectionName() + u'#' + QString::number(db.generation());
    if (checked.contains(key)) return;
    Query q(db);
    // 1=0 returns no rows but still reports the table's column list.
    q.exec(QStringLiteral("select * from 短信帐户 where 1=0"));
    const QStringList have = q.columns();
    q.finish();
    for (const QString &c : {kBase1, kBase2})
        if (!have.contains(c))
            db.execute(QStringLiteral("alter table 短信帐户 add column %1 %2")
                           .arg(c, schema::columnSql(schema::Type::Text, db.engine())));
    // The key is recorded only after every missing column was added; if an alter throws, the next
    // call checks again.
    checked.insert(key);
}

SmsAccount loadAccount(Database &db)
{
    ensureAccountColumns(db);
    SmsAccount a;
    Query q(db);
    q.exec(QStringLiteral("select * from 短信帐户 order by id limit 1"));
    // No row returns the default account, with stored false and every text empty.
    if (!q.next()) return a;
    a.stored = true;
    a.user = q.text(QStringLiteral("用户名"));
    a.password = DecodeSixBit(q.text(QStringLiteral("密码")));
    a.gatewayName = q.text(QStringLiteral("网关"));
    a.base0739 = q.text(kBase1).trimmed();
    a.base106 = q.text(kBase2).trimmed();
    return a;
}

void storeAccount(Database &db, const SmsAccount &account)
{
    ensureAccountColumns(db);
    Transaction tx(db);
    Query find(db);
    // Only the lowest id is updated, so any further rows are left untouched.
    find.exec(QStringLiteral("select id from 短信帐户 order by id limit 1"));
    const bool exists = find.next();
    const qint64 id = exists ? find.integer(QStringLiteral("id")) : 0;
    // The lookup is closed before the write query runs on the same connection.
    find.finish();
    Query w(db);
    if (exists) {
        w.prepare(QStringLiteral("update 短信帐户 set 用户名=:用户名, 密码=:密码, 网关=:网关, 网关1地址=:地址1, "
                                 "网关2地址=:地址2 where id=:id"));
        w.bind(QStringLiteral("id"), id);
    } else {
        w.prepare(QStringLiteral("insert into 短信帐户 (用户名,密码,网关,网关1地址,网关2地址) "
                                 "values (:用户名,:密码,:网关,:地址1,:地址2)"));
    }
    w.bind(QStringLiteral("用户名"), account.user)
        .bind(QStringLiteral("密码"), EncodeSixBit(account.password))
        .bind(QStringLiteral("网关"), account.gatewayName)
        .bind(QStringLiteral("地址1"), account.base0739.trimmed())
        .bind(QStringLiteral("地址2"), account.base106.trimmed())
        .exec();
    tx.commit();
    // Reached only when the write and commit did not throw, so a failed save leaves the session's
    // gateway unchanged.
    session().SmsGateway = account.gatewayName;
}

void deleteAccount(Database &db)
{
    Transaction tx(db);
    // No column is named here, so the address columns need not exist first.
    Query(db).exec(QStringLiteral("delete from 短信帐户"));
    tx.commit();
}

} // namespace sms
