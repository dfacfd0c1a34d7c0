#pragma once

#include "app/Database.h"
#include "app/IniFile.h"
#include "app/SixBit.h"
#include "support/TestShop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

// A PostgreSQL cluster of the test's own (the shared test server is never stopped):
// started with the project's test-server script, stopped and started again by the
// test. Optionally it asks for a password on its TCP connections.
class OwnCluster {
public:
    OwnCluster()
        : dir_(QStringLiteral("/tmp/qv-net-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter_))
    {
        QTcpServer probe;   // a port nobody uses right now
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
    }
    ~OwnCluster()
    {
        stop();
        QDir(dir_).removeRecursively();
    }

    bool start()
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), dir_, QString::number(port_)});
        p.waitForFinished(120000);
        server_ = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        running_ = p.exitCode() == 0 && !server_.isEmpty();
        if (!running_) ADD_FAILURE() << p.readAllStandardError().toStdString() << server_.toStdString();
        return running_;
    }
    void stop()
    {
        if (!running_) return;
        QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), dir_});
        running_ = false;
    }
    // Starts the stopped cluster again, keeping its data.
    bool restart()
    {
        running_ = pgCtl(QStringLiteral("start"));
        return running_;
    }
    // From now on TCP logins need the password (the superuser "postgres" gets it).
    bool requirePassword(const QString &password)
    {
        PgParams p = params();
        Database::openPostgres(p)->execute(
            QStringLiteral("ALTER ROLE postgres PASSWORD '%1'").arg(QString(password).replace(u'\'', QStringLiteral("''"))));
        QFile hba(dir_ + QStringLiteral("/data/pg_hba.conf"));
        if (!hba.open(QIODevice::ReadOnly)) return false;
        QByteArray text = hba.readAll();
        hba.close();
        QByteArray out;
        for (const QByteArray &line : text.split('\n'))
            out += (line.startsWith("host") ? QByteArray(line).replace("trust", "scram-sha-256") : line) + '\n';
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        hba.write(out);
        hba.close();
        return pgCtl(QStringLiteral("reload"));
    }

    PgParams params(const QString &database = QStringLiteral("postgres")) const
    {
        PgParams p;
        p.server = server_;
        p.user = QStringLiteral("postgres");
        p.database = database;
        return p;
    }
    const QString &server() const { return server_; }
    // The server's log (the test-server script's -l file).
    QString logFile() const { return dir_ + QStringLiteral("/server.log"); }
    // Runs a statement as the superuser on the maintenance database.
    void superuser(const QString &sql) const { Database::openPostgres(params())->execute(sql); }

private:
    static QString script() { return QStringLiteral(QV_SOURCE_DIR "/scripts/pg-test-server.sh"); }
    bool pgCtl(const QString &action)
    {
        // The options the test-server script starts the cluster with.
        const QString cmd = QStringLiteral(
            "PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1); "
            "run() { if [ \"$(id -u)\" = 0 ]; then runuser -u postgres -- \"$@\"; else \"$@\"; fi; }; "
            "run \"$PGBIN/pg_ctl\" -D \"$1/data\" -l \"$1/server.log\" -w "
            "-o \"-p $2 -k $1 -c listen_addresses=127.0.0.1 -c fsync=off\" \"$3\" >/dev/null");
        return QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), cmd, QStringLiteral("pg-ctl"), dir_,
                                                          QString::number(port_), action}) == 0;
    }
    static inline int counter_ = 0;
    QString dir_;
    quint16 port_ = 0;
    QString server_;
    bool running_ = false;
};

inline void writeNetworkKf(const TestShop &shop, const PgParams &p)
{
    IniFile kf(shop.file(QStringLiteral("kf.ini")));
    kf.write(QStringLiteral("运行模式"), QStringLiteral("值"), QStringLiteral("网络版"));
    kf.write(QStringLiteral("服务器"), QStringLiteral("值"), p.server);
    kf.write(QStringLiteral("用户名"), QStringLiteral("值"), p.user);
    kf.write(QStringLiteral("密码"), QStringLiteral("值"), EncodeSixBit(p.password));
    kf.write(QStringLiteral("数据库名"), QStringLiteral("值"), p.database);
}

