#pragma once

#include "app/Database.h"
#include "app/schema/Schema.h"
#include "support/TestShop.h"
#include "ui/FileChooser.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <map>

namespace maint {

inline QString S(const char *t) { return QString::fromUtf8(t); }
inline QString probePath() { return QStringLiteral(QV_BIN_DIR "/qv_post_probe"); }

inline void exec(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    q.bind(params);
    q.exec();
}

// The server ends a closed session's process a moment after its client has gone;
// until then a restore rightly still sees that workstation. Waits (up to 10 s)
// until no session matches `where` (a condition on pg_stat_activity); false when
// one is still there.
inline bool waitUntilNoSession(Database &watcher, const QString &where)
{
    Query q(watcher);
    q.prepare(QStringLiteral("select count(*) as n from pg_stat_activity where ") + where);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        q.exec();
        q.next();
        if (q.integer(QStringLiteral("n")) == 0) return true;
        if (waited.elapsed() > 10000) return false;
        QThread::msleep(50);
    }
}

inline qint64 count(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    q.bind(params);
    q.exec();
    return q.next() ? sqlvalue::wholeNumber(q.value(0)) : -1;
}

inline qint64 rows(Database &db, const QString &table)
{
    return count(db, QStringLiteral("select count(*) from %1").arg(table));
}

// A value of the column's type for a filler row (texts differ from row to row, so
// unique columns take another row).
inline QVariant sample(schema::Type t)
{
    static int n = 0;
    switch (t) {
    case schema::Type::Text: return QStringLiteral("样例%1").arg(++n);
    case schema::Type::Integer: return 1;
    case schema::Type::Currency: case schema::Type::Number: return 3;
    case schema::Type::DateTime: return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    case schema::Type::Bool: return true;
    default: return {};
    }
}

// One more row in every table of the main database (every column but the key
// filled), so a test sees which tables a statement emptied.
inline void fillEveryTable(Database &db)
{
    for (const schema::Table &t : schema::mainTables()) {
        QStringList cols, params;
        QVariantMap values;
        int i = 0;
        for (const schema::Column &c : t.columns) {
            if (c.type == schema::Type::AutoNumber) continue;
            cols << c.name;
            params << QStringLiteral(":p%1").arg(i);
            values.insert(QStringLiteral("p%1").arg(i), sample(c.type));
            ++i;
        }
        exec(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(t.name, cols.join(u','), params.join(u',')), values);
    }
}

inline std::map<QString, qint64> tableRows(Database &db)
{
    std::map<QString, qint64> out;
    for (const schema::Table &t : schema::mainTables()) out[t.name] = rows(db, t.name);
    return out;
}

// Hands the file dialogs a path (or "" for a cancel) and records what was asked.
class ChooseFile : public FileChooser {
public:
    QString next;
    QStringList captions;
    ChooseFile() { setFileChooser(this); }
    ~ChooseFile() override { setFileChooser(nullptr); }
    QString openFile(const QString &caption, const QString &) override { captions << caption; return next; }
    QString saveFile(const QString &caption, const QString &, const QString &) override
    {
        captions << caption;
        return next;
    }
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace maint
