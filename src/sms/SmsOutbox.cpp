#include "sms/SmsOutbox.h"

#include "app/Session.h"
#include "sms/SmsAccount.h"
#include "documents/Posting.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace sms {

QString sendingState() { return QStringLiteral("发送中"); }
QString timedOutState() { return QStringLiteral("发送超时"); }
QString expiredState() { return QStringLiteral("已过期"); }
QString gatewayNotSetText() { return QStringLiteral("短信网关地址未设置，短信暂停发送"); }

QDateTime parseTypedMoment(const QString &text)
{
    const QString t = text.simplified();
    if (t.isEmpty()) return {};
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy/M/d H:m:s", "yyyy/M/d H:m",
        "yyyy.M.d H:m:s", "yyyy.M.d H:m",
    };
    for (const char *f : formats) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

int queueMessages(Database &db, const QStringList &numbers, const QString &text, const std::optional<QDateTime> &at,
                  const QDateTime &now)
{
    // Refused before anything is queued: the gateway would get "?" for them and
    // answer with success.
    const QString unsendable = unsendableCharactersText(text);
    if (!unsendable.isEmpty()) throw InputError(unsendable);
    Transaction tx(db);
    Query q(db);
    q.prepare(QStringLiteral("insert into fasongneirong (neirong,shouji,xingming,fssj,fasongwanbi,rdsj) "
                             "values (:neirong,:shouji,:xingming,:fssj,:fasongwanbi,:rdsj)"));
    int n = 0;
    for (const QString &line : numbers) {
        const QString number = line.trimmed();
        if (number.isEmpty()) continue;
        q.bind(QStringLiteral("neirong"), text)
            .bind(QStringLiteral("shouji"), number)
            .bind(QStringLiteral("xingming"), QString(QLatin1String("")))
            .bind(QStringLiteral("fssj"), at ? QVariant(*at) : QVariant(QMetaType::fromType<QDateTime>()))
            .bind(QStringLiteral("fasongwanbi"), false)
            .bind(QStringLiteral("rdsj"), now)
            .exec();
        ++n;
    }
    tx.commit();
    return n;
}

std::vector<DueMessage> dueMessages(Database &db, const QDateTime &now, int limit)
{
    Query &due = db.cachedQuery(QStringLiteral(
        "select zdid, shouji, neirong from fasongneirong "
        "where (zt is null or zt='') and (fasongwanbi is null or fasongwanbi=:f) "
        "and (fssj is null or fssj<=:now) order by zdid limit :n"));
    due.bind(QStringLiteral("f"), false).bind(QStringLiteral("now"), now).bind(QStringLiteral("n"), limit).exec();
    std::vector<DueMessage> out;
    while (due.next())
        out.push_back({due.integer(QStringLiteral("zdid")), due.text(QStringLiteral("shouji")),
                       due.text(QStringLiteral("neirong"))});
    due.finish();
    return out;
}

bool claim(Database &db, qint64 zdid, const QDateTime &now)
{
    // One statement: of two workstations that both saw the row unattempted, only
    // the first to write finds zt still empty.
    Query &q = db.cachedQuery(QStringLiteral(
        "update fasongneirong set zt=:zt, fssj=:now where zdid=:zdid and (zt is null or zt='')"));
    q.bind(QStringLiteral("zt"), sendingState()).bind(QStringLiteral("now"), now)
        .bind(QStringLiteral("zdid"), zdid).exec();
    return q.numRowsAffected() == 1;
}

std::optional<DueMessage> claimNext(Database &db, const QDateTime &now)
{
    // A few rounds: rows another workstation claimed first are skipped.
    for (int round = 0; round < 4; ++round) {
        const std::vector<DueMessage> candidates = dueMessages(db, now, 8);
        if (candidates.empty()) return std::nullopt;
        for (const DueMessage &m : candidates)
            if (claim(db, m.zdid, now)) return m;
    }
    return std::nullopt;
}

void recordResult(Database &db, qint64 zdid, const QString &zt, bool finished, const QDateTime &now)
{
    Query q(db);
    q.prepare(QStringLiteral("update fasongneirong set zt=:zt, fasongwanbi=:f, fssj=:now where zdid=:zdid"));
    q.bind(QStringLiteral("zt"), zt).bind(QStringLiteral("f"), finished).bind(QStringLiteral("now"), now)
        .bind(QStringLiteral("zdid"), zdid).exec();
}

int expireStaleMessages(Database &db, const QDateTime &now, int maxAgeHours)
{
    // Only rows nobody attempted: the same condition a claim takes, so a row is
    // either claimed or expired, never both.
    Query &q = db.cachedQuery(QStringLiteral(
        "update fasongneirong set zt=:expired, fasongwanbi=:t "
        "where (zt is null or zt='') and (fasongwanbi is null or fasongwanbi=:f) "
        "and coalesce(fssj,rdsj)<:cutoff"));
    q.bind(QStringLiteral("expired"), expiredState()).bind(QStringLiteral("t"), true).bind(QStringLiteral("f"), false)
        .bind(QStringLiteral("cutoff"), now.addSecs(-qint64(maxAgeHours) * 3600)).exec();
    return q.numRowsAffected();
}

int expireAbandonedClaims(Database &db, const QDateTime &now, int seconds)
{
    Query q(db);
    q.prepare(QStringLiteral("update fasongneirong set zt=:timeout, fasongwanbi=:t where zt=:sending and fssj<:cutoff"));
    q.bind(QStringLiteral("timeout"), timedOutState()).bind(QStringLiteral("t"), true)
        .bind(QStringLiteral("sending"), sendingState()).bind(QStringLiteral("cutoff"), now.addSecs(-seconds)).exec();
    return q.numRowsAffected();
}

SmsSender::SmsSender(Database &db, QObject *parent) : QObject(parent), db_(db), client_(this) {}

SmsSender::Tick SmsSender::tick(const QDateTime &now)
{
    if (inFlight_) return Tick::Busy;
    // A posting that shows progress lets the timer run inside its transaction: a
    // claim made there would vanish with the posting's rollback after its request
    // went out, and the message would be sent again.
    if (db_.inTransaction()) return Tick::Busy;
    SmsAccount account;
    std::optional<DueMessage> m;
    try {
        account = loadAccount(db_);
        session().SmsGateway = account.gatewayName;
        if (account.user.isEmpty()) return Tick::NoAccount;
        if (account.base().isEmpty()) return Tick::NotConfigured;
        expireAbandonedClaims(db_, now);
        expireStaleMessages(db_, now);
        m = claimNext(db_, now);
    } catch (const DbError &) {
        // The timer runs in the middle of other work: a failing database is not
        // reported from here; the next tick tries again.
        return Tick::Failed;
    }
    if (!m) return Tick::NothingDue;
    // A row queued before the check (or by another program) is not sent garbled.
    if (!charactersGbkCannotHold(m->neirong).isEmpty()) {
        const QString zt = QStringLiteral("内容含有无法发送的字符");
        try {
            recordResult(db_, m->zdid, zt, true, now);
        } catch (const DbError &) {
            return Tick::Failed;   // left "发送中": later marked as timed out, never sent
        }
        emit messageFinished(m->zdid, zt);
        return Tick::NothingDue;
    }

    const Gateway g = account.gateway();
    const qint64 zdid = m->zdid;
    inFlight_ = zdid;
    session().LastSmsId = zdid;
    QPointer<SmsSender> self(this);
    client_.get(sendUrl(g, account.base(), account.user, account.password, m->shouji, m->neirong),
                [self, zdid, g](const GatewayReply &reply) {
        if (!self) return;
        QString zt;
        bool finished = true;
        switch (reply.status) {
        case GatewayReply::Status::Answered: {
            const SendResult r = interpretSendReply(g, reply.text);
            zt = r.zt;
            finished = r.finished;
            break;
        }
        case GatewayReply::Status::TimedOut:
            // The request may have reached the gateway: never sent again by itself.
            zt = timedOutState();
            finished = true;
            break;
        case GatewayReply::Status::Unreachable:
            zt = QStringLiteral("网关无法连接：") + reply.error;
            finished = false;
            break;
        }
        self->finish(zdid, zt, finished, QDateTime::currentDateTime());
    });
    return Tick::Started;
}

void SmsSender::finish(qint64 zdid, const QString &zt, bool finished, const QDateTime &at)
{
    // Written in a transaction of its own, never inside another one that could
    // still roll back (a posting whose progress box let the reply in).
    if (db_.inTransaction()) {
        QTimer::singleShot(200, this, [this, zdid, zt, finished, at] { finish(zdid, zt, finished, at); });
        return;
    }
    try {
        recordResult(db_, zdid, zt, finished, at);
    } catch (const DbError &) {
        // The row stays "发送中" and is later marked as timed out; never resent.
    }
    inFlight_ = 0;
    emit messageFinished(zdid, zt);
}

SmsSender::Tick timerTick(Database &db)
{
    // One sender for the program, owned by the application (so it goes before the
    // network layer does), made afresh when the main database is another one.
    static QPointer<SmsSender> sender;
    static Database *senderDb = nullptr;
    if (!sender || senderDb != &db) {
        delete sender.data();
        sender = new SmsSender(db, QCoreApplication::instance());
        senderDb = &db;
    }
    return sender->tick();
}

} // namespace sms
