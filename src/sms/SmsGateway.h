#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// The two HTTP gateways of the SMS provider: their requests, how a reply is read,
// and an asynchronous client that never waits on the user-interface thread.
namespace sms {

// The stored names of the two gateways (短信帐户.网关).
QString gateway0739Name();   // "中亿传媒0739"
QString gateway106Name();    // "中亿传媒106"

enum class Gateway { G0739, G106 };
// An empty or unknown name is gateway 1, as it always was.
Gateway gatewayOf(const QString &storedName);
QString nameOf(Gateway g);

// A value placed in a request: its GBK bytes, every byte but the unreserved
// characters (letters, digits, "-", ".", "_", "~") percent-encoded, so "&", "#",
// "+", spaces and Chinese text arrive as typed.
QByteArray encodeValue(const QString &value);
// The characters of text that GBK cannot hold (each once, in the order they first
// appear): the gateways take GBK, and such a character would arrive as "?".
QStringList charactersGbkCannotHold(const QString &text);
// The refusal naming them, for the user; "" when every character can be sent.
QString unsendableCharactersText(const QString &text);

// The request URLs. base is the gateway's base address ("http://host:port", a
// trailing "/" is ignored); an invalid result (empty base) is an empty QUrl.
QUrl balanceUrl(Gateway g, const QString &base, const QString &account, const QString &password);
QUrl sendUrl(Gateway g, const QString &base, const QString &account, const QString &password,
             const QString &mobile, const QString &text);

// The text of a reply: the body's text (tags removed, entities resolved) when the
// reply is markup, otherwise the whole reply; trimmed. Bytes are read in the
// charset the reply names, else as UTF-8 when they are valid UTF-8, else as GBK.
QString replyText(const QByteArray &body, const QByteArray &contentType = QByteArray());

// The remaining balance in a balance reply; -1 when the text is not a whole number.
qint64 parseBalance(const QString &text);

// What a send reply means for the outbox row.
struct SendResult {
    bool understood = false;
    QString zt;              // the result text for the row
    bool finished = false;   // fasongwanbi
};
SendResult interpretSendReply(Gateway g, const QString &text);

// One finished GET.
struct GatewayReply {
    enum class Status { Answered, Unreachable, TimedOut };
    Status status = Status::Unreachable;
    QString text;       // replyText of the body (Answered)
    QString error;      // why it failed (Unreachable); never contains the URL
};

// Sends GETs asynchronously; each ends in exactly one call of its callback, on the
// thread of the client, after the reply, a network failure or the timeout.
class GatewayClient : public QObject {
    Q_OBJECT
public:
    explicit GatewayClient(QObject *parent = nullptr);
    void setTimeout(int ms) { timeoutMs_ = ms; }
    int timeout() const { return timeoutMs_; }
    void get(const QUrl &url, std::function<void(const GatewayReply &)> done);
private:
    QNetworkAccessManager nam_;
    int timeoutMs_ = 30000;
};

// The reply of an unreachable gateway, for the user.
QString unreachableText(const QString &error);

} // namespace sms
