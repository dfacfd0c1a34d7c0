/*
 * Talks to the SMS provider's two HTTP gateways. Stored gateway names map to a Gateway value;
 * balance and send URLs are built from a base address with GBK percent-encoded values, and
 * GatewayClient::get fetches one and reports a GatewayReply to its callback. An answered body is
 * decoded by its charset, cut down to the text inside <body> with tags and entities removed, and
 * then read by parseBalance or interpretSendReply. charactersGbkCannotHold and
 * unsendableCharactersText let a caller refuse a message before sending, since the text goes out
 * in GBK.
 */
#include "sms/SmsGateway.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>
#include <memory>

namespace sms {

QString gateway0739Name() { return QStringLiteral("中亿传媒0739"); }
QString gateway106Name() { return QStringLiteral("中亿传媒106"); }

Gateway gatewayOf(const QString &storedName)
{
    // Any other name, the empty one included, counts as G0739.
    return storedName == gateway106Name() ? Gateway::G106 : Gateway::G0739;
}

QString nameOf(Gateway g) { return g == Gateway::G106 ? gateway106Name() : gateway0739Name(); }

QByteArray encodeValue(const QString &value)
{
    QStringEncoder gbk("GBK");
    // When no GBK codec is available the value is sent as UTF-8 instead. Percent-encoding then
    // escapes every byte but letters, digits and -._~, so "a b+c" becomes a%20b%2Bc.
    const QByteArray bytes = gbk.isValid() ? QByteArray(gbk.encode(value)) : value.toUtf8();
    return bytes.toPercentEncoding();
}

QStringList charactersGbkCannotHold(const QString &text)
{
    QStringList out;
    // Iterating code points keeps a character outside the BMP as one entry rather than two
    // surrogate halves; each bad character is listed once, in order of first appearance.
    for (const char32_t c : text.toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        if (out.contains(ch)) continue;
        // Round trip, one character at a time with converters of its own (a failed
        // character leaves the converter's error standing): an encoder without the
        // character writes a substitute.
        QStringEncoder gbkOut("GBK");
        QStringDecoder gbkIn("GBK");
        const QByteArray bytes = gbkOut.encode(ch);
        const QString back = gbkIn.decode(bytes);
        if (gbkOut.hasError() || back != ch) out << ch;
    }
    return out;
}

QString unsendableCharactersText(const QString &text)
{
    const QStringList bad = charactersGbkCannotHold(text);
    // The empty text means every character can be sent.
    if (bad.isEmpty()) return QString();
    return QStringLiteral("短信内容中有短信网关无法发送的字符：%1\n请删除或换成其他文字后再发送。")
        .arg(bad.join(QStringLiteral("、")));
}

namespace {

QUrl build(const QString &base, const QByteArray &pathAndQuery)
{
    QString b = base.trimmed();
    while (b.endsWith(u'/')) b.chop(1);
    if (b.isEmpty()) return QUrl();
    if (!b.contains(QStringLiteral("://"))) b.prepend(QStringLiteral("http://"));
    const QUrl url = QUrl::fromEncoded(QUrl(b).toEncoded() + pathAndQuery, QUrl::StrictMode);
    // An empty base, an unparsable result or one without a host yields an empty QUrl, which get
    // reports as an unset gateway address.
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

} // namespace

QUrl balanceUrl(Gateway g, const QString &base, const QString &account, const QString &password)
{
    QByteArray q;
    if (g == Gateway::G0739)
        q = "/0576_GetAccount.asp?USERNAME=" + encodeValue(account) + "&PASSWORD=" + encodeValue(password);
    else
        q = "/daredo/pushsms/mingxun_score.jsp?CP_ID=" + encodeValue(account) + "&CP_PASSWORD=" + encodeValue(password);
    // The credentials travel in the query string with gateway-specific parameter names.
    return build(base, q);
}

QUrl sendUrl(Gateway g, const QString &base, const QString &account, const QString &password,
             const QString &mobile, const QString &text)
{
    QByteArray q;
    if (g == Gateway::G0739)
        q = "/0576_IO.asp?USERNAME=" + encodeValue(account) + "&password=" + encodeValue(password) +
            "&MOBILE=" + encodeValue(mobile) + "&CONTENT=" + encodeValue(text);
    else
        q = "/daredo/pushsms/mingxun_mt_rpt.jsp?CP_ID=" + encodeValue(account) + "&CP_PASSWORD=" +
            encodeValue(password) + "&PHONE=" + encodeValue(mobile) + "&DELIVEROID=0&MSG=" + encodeValue(text) +
            "&SPNUMBER=100301&SVCTYPE=TEST&LINKID=TEST&AUTHCODE=QXWZ";
    return build(base, q);
}

namespace {

QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_\\-]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = charsetRe.match(QString::fromLatin1(contentType));
    if (m.hasMatch()) {
        // For "text/html; charset=gb2312" the captured name is GB2312, which is read as GBK.
        QByteArray name = m.captured(1).toLatin1().toUpper();
        if (name == "GB2312") name = "GBK";   // GBK is a superset; gateways say GB2312 and mean GBK
        QStringDecoder d(name.constData());
        if (d.isValid()) return d.decode(body);
    }
    // Without a usable declared charset, strict UTF-8 is tried; on any invalid sequence the body
    // is read as GBK, or as Latin-1 when GBK is unavailable.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(body);
    if (!utf8.hasError()) return asUtf8;
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? QString(gbk.decode(body)) : QString::fromLatin1(body);
}

QString resolveEntities(QString s)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        bool ok = false;
        // Decimal unless the x is present: &#65; and &#x41; both give A, while &#1A; fails to
        // parse and is dropped.
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        // A zero, out-of-range or unparsable code is removed without replacement.
        if (ok && code > 0 && code < 0x110000) out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        last = m.capturedEnd();
    }
    out += s.mid(last);
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // &amp; goes last so "&amp;lt;" ends as the text "&lt;" and is not turned into "<".
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

} // namespace

QString replyText(const QByteArray &body, const QByteArray &contentType)
{
    const QString all = decodeBody(body, contentType);
    // The match is lazy and also ends at the end of the text, so a body with no closing tag is
    // still read.
    static const QRegularExpression bodyRe(QStringLiteral("<body[^>]*>(.*?)(</body>|$)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    const auto m = bodyRe.match(all);
    // Without a body tag the whole decoded text is returned, with tags and entities left as they
    // came.
    if (!m.hasMatch()) return all.trimmed();
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString inner = m.captured(1);
    inner.remove(tags);
    return resolveEntities(inner).trimmed();
}

qint64 parseBalance(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // Negative replies, which the gateways use as error codes, and any text that is not a whole
    // number both give -1.
    return ok && n >= 0 ? n : -1;
}

SendResult interpretSendReply(Gateway g, const QString &text)
{
    SendResult r;
    if (g == Gateway::G0739) {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        // Any positive number counts as accepted; "0" and unlisted negatives fall through to the
        // unrecognised case.
        if (ok && n >= 1) return {true, QStringLiteral("发送成功"), true};
        static const struct { const char *code; const char *zt; } codes[] = {
            {"-1", "余额不足"}, {"-2", "余额为０"}, {"-8", "内容为空"}, {"-9", "帐号不正确"},
            {"-999", "提交失败、帐号有误、参数有误"},
        };
        // A listed code returns its status text with the last flag false, where success sets it
        // true.
        for (const auto &c : codes)
            if (text == QLatin1String(c.code)) return {true, QString::fromUtf8(c.zt), false};
    } else {
        // OK is tested first, so a reply holding both words counts as sent.
        if (text.contains(QStringLiteral("OK"))) return {true, QStringLiteral("发送成功"), true};
        if (text.contains(QStringLiteral("ERROR"))) return {true, QStringLiteral("发送失败"), true};
    }
    // Not one of the gateway's answers: the attempt is over and what came back is
    // kept for whoever looks at the outbox; it is not sent again by itself.
    QString shown = text.simplified();
    // Whitespace is collapsed and the text cut to 60 characters, so "-3" is stored as 无法识别的回复：-3.
    if (shown.size() > 60) shown = shown.left(60) + QStringLiteral("…");
    r.understood = false;
    r.zt = QStringLiteral("无法识别的回复：") + shown;
    r.finished = true;
    return r;
}

GatewayClient::GatewayClient(QObject *parent) : QObject(parent)
{
    // The gateways are plain HTTP servers of the provider; no proxy from the
    // environment, and nothing is cached or redirected to another host.
    nam_.setProxy(QNetworkProxy::NoProxy);
}

void GatewayClient::get(const QUrl &url, std::function<void(const GatewayReply &)> done)
{
    // The callback sits in a shared pointer so the finished handler can hold it by copy.
    auto finish = std::make_shared<std::function<void(const GatewayReply &)>>(std::move(done));
    if (!url.isValid() || url.isEmpty()) {
        GatewayReply r;
        r.status = GatewayReply::Status::Unreachable;
        r.error = QStringLiteral("网关地址未设置");
        (*finish)(r);
        return;
    }
    QNetworkRequest req(url);
    // With manual redirects, a redirect comes back as an answer with its status instead of being
    // followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = nam_.get(req);
    // The timer is a child of the reply, so it is destroyed along with it.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // abort still emits finished; the flag set first lets that handler tell a timeout from
        // other failures.
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, finish, timedOut] {
        GatewayReply r;
        // Checked first, because an aborted reply also carries a network error.
        if (*timedOut) {
            r.status = GatewayReply::Status::TimedOut;
        } else if (reply->error() == QNetworkReply::NoError ||
                   reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            // Any answer of the server, an error status included, is read as its text.
            r.status = GatewayReply::Status::Answered;
            r.text = replyText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        } else {
            r.status = GatewayReply::Status::Unreachable;
            switch (reply->error()) {
            case QNetworkReply::ConnectionRefusedError: r.error = QStringLiteral("连接被拒绝"); break;
            case QNetworkReply::HostNotFoundError: r.error = QStringLiteral("找不到网关主机"); break;
            case QNetworkReply::RemoteHostClosedError: r.error = QStringLiteral("网关关闭了连接"); break;
            case QNetworkReply::TimeoutError: r.error = QStringLiteral("连接超时"); break;
            default: r.error = QStringLiteral("网络错误（%1）").arg(int(reply->error())); break;
            }
        }
        // deleteLater, not delete, because this runs inside the reply's own signal; the reply
        // stays valid while the callback runs.
        reply->deleteLater();
        (*finish)(r);
    });
    // The timer starts after the request is issued and covers connecting as well as receiving.
    timer->start(timeoutMs_);
}

QString unreachableText(const QString &error)
{
    // The network error is wrapped in a message that points the user at the gateway address and
    // the network.
    return QStringLiteral("无法连接短信网关：") + error + QStringLiteral("，请检查网关地址和网络。");
}

} // namespace sms
