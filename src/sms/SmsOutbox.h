#pragma once

#include "app/Database.h"
#include "sms/SmsGateway.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The outbox fasongneirong: queuing messages, and sending them one at a time.
//
// A message is due when it has not been attempted (zt empty) and its moment fssj
// is empty or has come. Before its request a row is claimed with one atomic
// statement (zt := "发送中" only where zt is still empty), so two workstations, or
// one started again after a request whose reply never came, never send the same
// row twice. Every attempt ends with zt set; a row whose zt is set is never picked
// again, and nothing is resent by itself.
namespace sms {

QString sendingState();    // "发送中"
QString timedOutState();   // "发送超时"
QString expiredState();    // "已过期"
// What the shop is told while its account has no address for its gateway:
// queued messages wait.
QString gatewayNotSetText();   // "短信网关地址未设置，短信暂停发送"

// A moment typed by the user ("2026-12-12 08:30:00", "2026-12-12 08:30",
// "2026/12/12 8:30" ...); invalid when the text is not one.
QDateTime parseTypedMoment(const QString &text);

// Queues one row per non-blank line of numbers (trimmed) with the message text,
// for sending now (at empty) or at the given moment, stamped with the moment it
// was queued (rdsj, now). One transaction. Returns how many rows were queued.
// Throws InputError naming the characters GBK cannot hold (nothing queued), DbError.
int queueMessages(Database &db, const QStringList &numbers, const QString &text,
                  const std::optional<QDateTime> &at = std::nullopt,
                  const QDateTime &now = QDateTime::currentDateTime());

struct DueMessage {
    qint64 zdid = 0;
    QString shouji;
    QString neirong;
};

// The first due rows, in zdid order, as they are now (another workstation may
// claim them the next moment). Throws DbError.
std::vector<DueMessage> dueMessages(Database &db, const QDateTime &now, int limit);
// Marks the row "发送中" if nobody has attempted it yet; false when someone has.
// Throws DbError.
bool claim(Database &db, qint64 zdid, const QDateTime &now);
// Claims the first due row (in zdid order) for this workstation; nothing when no
// row is due or every due row was claimed by someone else first. Throws DbError.
std::optional<DueMessage> claimNext(Database &db, const QDateTime &now);
// Writes an attempt's outcome and stamps fssj with now.
void recordResult(Database &db, qint64 zdid, const QString &zt, bool finished, const QDateTime &now);
// An unattempted row whose moment (fssj, or rdsj for a row to send at once) lies
// more than maxAgeHours before now is marked "已过期" and finished, never sent:
// a message meant for then is wrong by now. Returns how many were.
int expireStaleMessages(Database &db, const QDateTime &now, int maxAgeHours = 24);
// A row left "发送中" for longer than any attempt can take (its workstation ended
// in the middle of it) becomes "发送超时" and finished; it is not sent again.
int expireAbandonedClaims(Database &db, const QDateTime &now, int seconds = 120);

// Sends the outbox, one message per tick, through the stored account's gateway.
class SmsSender : public QObject {
    Q_OBJECT
public:
    enum class Tick {
        NoAccount,       // no account stored: the timer may stop
        NotConfigured,   // the account's gateway has no base address: nothing is sent
        Busy,            // the previous message's request is still out
        NothingDue,
        Started,         // a message was claimed and its request sent
        Failed           // the database failed; nothing was claimed
    };
    explicit SmsSender(Database &db, QObject *parent = nullptr);
    // Never waits: the request's outcome is written when it arrives.
    Tick tick(const QDateTime &now = QDateTime::currentDateTime());
    bool busy() const { return inFlight_ != 0; }
    void setTimeout(int ms) { client_.setTimeout(ms); }

signals:
    // After a message's outcome was written (zt as written).
    void messageFinished(qint64 zdid, const QString &zt);

private:
    void finish(qint64 zdid, const QString &zt, bool finished, const QDateTime &at);
    Database &db_;
    GatewayClient client_;
    qint64 inFlight_ = 0;
};

// The main window's timer: one tick of the program's sender on the main database.
// The caller stops its timer on NoAccount.
SmsSender::Tick timerTick(Database &db);

} // namespace sms
