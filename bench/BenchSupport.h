#pragma once

// What the benchmark programs share: time in milliseconds, the median of runs, a
// figure row "program beside bare statements", and the bare side itself: a
// connection of its own, plain Qt SQL, statements prepared once, values by position.
#include "app/Database.h"
#include "app/ServerSetup.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace bench {

inline double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

inline double median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline void report(const QString &name, double program, double bare, const QString &unit, const QString &note)
{
    std::printf("| %s | %.2f %s | %.2f %s | %.2f | %s |\n", name.toUtf8().constData(), program, unit.toUtf8().constData(), bare,
                unit.toUtf8().constData(), bare > 0 ? program / bare : 0.0, note.toUtf8().constData());
    std::fflush(stdout);
}

class Bare {
public:
    Bare(const QString &name, bool network, const QString &file, const PgParams &server = {})
    {
        if (network) {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db_.setHostName(server.host());
            db_.setPort(server.port());
            db_.setUserName(server.user);
            db_.setPassword(server.password);
            db_.setDatabaseName(server.database);
            db_.setNumericalPrecisionPolicy(QSql::HighPrecision);
        } else {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db_.setDatabaseName(file);
            db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (!db_.open()) throw DbError(db_.lastError().text());
        sqlite_ = !network;
        if (sqlite_) {
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            exec(QStringLiteral("PRAGMA synchronous=FULL"));
        }
    }
    bool sqlite() const { return sqlite_; }
    void exec(const QString &sql)
    {
        QSqlQuery q(db_);
        if (!q.exec(sql)) throw DbError(q.lastError().text() + u' ' + sql);
    }
    QSqlQuery &run(const QString &sql, const QVariantList &values)
    {
        auto it = cache_.find(sql);
        if (it == cache_.end()) {
            auto q = std::make_unique<QSqlQuery>(db_);
            q->setForwardOnly(true);
            if (!q->prepare(sql)) throw DbError(q->lastError().text() + u' ' + sql);
            it = cache_.emplace(sql, std::move(q)).first;
        }
        QSqlQuery &q = *it->second;
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) throw DbError(q.lastError().text() + u' ' + sql);
        return q;
    }
    void begin() { exec(sqlite_ ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")); }
    void commit() { exec(QStringLiteral("COMMIT")); }
    // Begins a posting as the program does: the write lock on SQLite, the postings
    // lock on the server.
    void beginPosting()
    {
        begin();
        if (!sqlite_) exec(QStringLiteral("select pg_advisory_xact_lock(1364590592)"));
    }
    struct Number {
        QString auxiliary;   // the day and its counter
        QString number;      // the prefix and the auxiliary
    };
    // The day's next number of a document kind, drawn by hand from its table.
    Number nextNumber(const QString &table, const QString &column, const QString &prefix, int digits, const QDate &day)
    {
        const QString d = day.toString(QStringLiteral("yyyyMMdd"));
        QSqlQuery &q = run(QStringLiteral("select %1 from %2 where %1>=? and %1<? order by length(%1) desc, %1 desc limit 1")
                               .arg(column, table),
                           {prefix + d, prefix + day.addDays(1).toString(QStringLiteral("yyyyMMdd"))});
        const qint64 counter = q.next() ? q.value(0).toString().mid(prefix.size() + 8).toLongLong() : 0;
        q.finish();
        const QString aux = d + QStringLiteral("%1").arg(counter + 1, digits, 10, QLatin1Char('0'));
        return {aux, prefix + aux};
    }
    QSqlDatabase &db() { return db_; }

private:
    QSqlDatabase db_;
    bool sqlite_ = true;
    std::map<QString, std::unique_ptr<QSqlQuery>> cache_;
};

} // namespace bench
