/*
 * Runs an HTTP server on a free local port that stands in for an SMS gateway. For each connection
 * it buffers bytes until the header terminator, records the request line in requests, and asks the
 * answer callback what to do. The callback can send a 200 reply with the chosen body and then
 * close, abort the connection, or stay silent. Tests point a gateway address at base(), pick
 * replies per request with param(), and then inspect requests. refusedPort gives a local port
 * where nothing is listening.
 */
#pragma once

// A stand-in for both SMS gateways: an HTTP server on 127.0.0.1 that records each
// request line and answers from a rule the test gives.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <functional>

// One scripted outcome: Reply sends body with contentType, Hang leaves the request unanswered, and
// Close aborts the socket without sending a byte.
struct GatewayAnswer {
    enum Kind { Reply, Hang, Close } kind = Reply;
    QByteArray body;
    QByteArray contentType = "text/html; charset=gb2312";
    static GatewayAnswer text(const QByteArray &b) { return {Reply, b, "text/plain"}; }
    // page wraps inner in an HTML document, so the client must dig the text out of the markup; it
    // keeps the default gb2312 content type.
    static GatewayAnswer page(const QByteArray &inner) { return {Reply, "<html><head><title>r</title></head><body>\r\n" + inner + "\r\n</body></html>"}; }
    static GatewayAnswer hang() { return {Hang, {}, {}}; }
};

class GatewayStandIn : public QObject {
public:
    // By default every request gets the plain text 1; tests replace this before any traffic
    // arrives.
    std::function<GatewayAnswer(const QByteArray &requestLine)> answer = [](const QByteArray &) {
        return GatewayAnswer::text("1");
    };
    QList<QByteArray> requests;    // "GET /path?query HTTP/1.1"

    GatewayStandIn()
    {
        // Port 0 lets the OS pick a free port, which base() reads back through serverPort.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // The value of a parameter in a request's query, percent-decoded bytes.
    static QByteArray param(const QByteArray &requestLine, const QByteArray &name)
    {
        const QByteArray target = requestLine.split(' ').value(1);
        // If the target has no '?', indexOf gives -1 and mid(0) scans the whole target.
        const QByteArray query = target.mid(target.indexOf('?') + 1);
        for (const QByteArray &kv : query.split('&'))
            if (kv.startsWith(name + '=')) return QByteArray::fromPercentEncoding(kv.mid(name.size() + 1));
        return {};
    }

private:
    QTcpServer server_;
    // Holds the partial request bytes for each socket until the blank line that ends the headers
    // arrives.
    QHash<QTcpSocket *, QByteArray> buffers_;

    void read(QTcpSocket *s)
    {
        QByteArray &buf = buffers_[s];
        buf += s->readAll();
        // Only the headers are awaited; any request body is never read.
        if (!buf.contains("\r\n\r\n")) return;
        const QByteArray line = buf.left(buf.indexOf("\r\n"));
        // The buffer is dropped before answering, so a later read on the same socket starts empty.
        buffers_.remove(s);
        requests << line;
        const GatewayAnswer a = answer(line);
        if (a.kind == GatewayAnswer::Hang) return;        // never answers
        if (a.kind == GatewayAnswer::Close) { s->abort(); return; }
        QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: " + a.contentType + "\r\nContent-Length: " +
                         QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        s->write(out);
        // Connection: close plus the disconnect ends each exchange after a single request.
        s->disconnectFromHost();
    }
};

// A port on 127.0.0.1 where nothing listens.
inline quint16 refusedPort()
{
    // The port is bound and then released, so nothing is listening on it when it is returned.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}
