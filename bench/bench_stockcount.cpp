// Benchmark of a stock count on a large warehouse: importing its book quantities,
// saving the count and approving it, each beside the same statements run by hand
// on plain Qt SQL connections of their own (no statement layer, no number rule,
// no progress), so the program's overhead shows as a ratio. Figures only.
//
//   bench_stockcount --shop FOLDER [--rows 600000] [--runs 3]
//
// FOLDER is a shop made by quenvar-demo (single-user, or network mode with
// --server): kf.ini chooses the engine as it does for the program. The benchmark
// adds a warehouse "盘点仓" of --rows size rows (once; kept for later runs).
#include "app/Database.h"
#include "app/ServerSetup.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "stock/StockCount.h"
#include "ui/RecordList.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The warehouse name every statement here filters on. makeWarehouse creates it, and both the
// program side and the bare side import, save and approve against it, so each pass replaces the
// same warehouse's rows.
const QString kWarehouse = QStringLiteral("盘点仓");

// Takes the vector by value, so sorting leaves the caller's timings in run order. An odd count
// returns the middle value and an even count averages the two middle ones: {3,1,2} gives 2 and
// {4,1,3,2} gives 2.5. An empty vector returns -1, which row prints as "-1 ms".
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? -1 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs f once and converts the elapsed nanoseconds to milliseconds, so short steps keep their
// fraction: 2,500,000 ns gives 2.5 ms.
double timeIt(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Prints one Markdown table row. The ratio is program time over bare time, so 150 ms against 100
// ms prints 1.50. It prints 0.00 when the bare time is zero or negative, which avoids dividing by
// zero. The flush sends each row out at once, so rows keep their order with the stderr messages.
void row(const QString &name, double program, double bare, const QString &note)
{
    std::printf("| %s | %.0f ms | %.0f ms | %.2f | %s |\n", name.toUtf8().constData(), program, bare,
                bare > 0 ? program / bare : 0.0, note.toUtf8().constData());
    std::fflush(stdout);
}

// Plain connections: the shop's main database and this workstation's scratch file.
class Bare {
public:
    // Opens two connections under fixed names: "bare_main" for the shop's data and "bare_temp" for
    // the scratch file. In network mode the main connection uses QPSQL with the server parameters,
    // and otherwise it uses the SQLite file dataFile. The scratch connection is SQLite in both
    // modes.
    Bare(bool network, const PgParams &server, const QString &dataFile, const QString &tempFile)
    {
        if (network) {
            main_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bare_main"));
            main_.setHostName(server.host());
            main_.setPort(server.port());
            main_.setUserName(server.user);
            main_.setPassword(server.password);
            main_.setDatabaseName(server.database);
            // HighPrecision makes the driver return numeric columns as text instead of double, so
            // money and quantity values are not rounded when read.
            main_.setNumericalPrecisionPolicy(QSql::HighPrecision);
        } else {
            main_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare_main"));
            main_.setDatabaseName(dataFile);
            // When another connection, such as the program's own, holds the file's lock, SQLite
            // waits up to 10,000 ms before it fails with a busy error.
            main_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        temp_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare_temp"));
        temp_.setDatabaseName(tempFile);
        temp_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        // Both connections must open. The thrown text joins both lastError messages, one of which
        // is empty when only one connection failed.
        if (!main_.open() || !temp_.open()) throw DbError(main_.lastError().text() + temp_.lastError().text());
        sqlite_ = !network;
        for (QSqlDatabase *d : {&temp_, sqlite_ ? &main_ : nullptr})
            if (d) {
                run(*d, QStringLiteral("PRAGMA journal_mode=WAL"));
                run(*d, QStringLiteral("PRAGMA synchronous=FULL"));
            }
    }
    static void run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db);
        if (values.isEmpty()) {
            // Transaction control cannot be prepared on a server.
            if (!q.exec(sql)) throw DbError(q.lastError().text() + u' ' + sql);
            return;
        }
        if (!q.prepare(sql)) throw DbError(q.lastError().text() + u' ' + sql);
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) throw DbError(q.lastError().text() + u' ' + sql);
    }
    // Many rows to a statement, the full-batch statement prepared once.
    static void insertAll(QSqlDatabase &db, const QString &head, const QString &rowText, int params, int perStatement,
                          QSqlQuery &source, const std::function<void(QVariantList &)> &rowValues)
    {
        // Builds head followed by n copies of rowText joined by commas. With n = 2, that is "...
        // values (?,…),(?,…)".
        auto text = [&](int n) {
            QStringList rows;
            for (int i = 0; i < n; ++i) rows << rowText;
            return head + rows.join(u',');
        };
        // The full-size statement is prepared once and reused for every complete batch. Only a
        // final short batch needs a statement of its own.
        QSqlQuery full(db);
        if (!full.prepare(text(perStatement))) throw DbError(full.lastError().text());
        QVariantList pending;
        // n counts the complete rows waiting, since pending holds params values per row. A batch
        // of exactly perStatement rows reuses full, and a shorter batch prepares part with n
        // tuples. For the import, params is 7 and perStatement is 960 / 7 = 137, so a full batch
        // binds 959 values. 600,000 rows give 4,379 full batches and a last batch of 77 rows.
        auto flush = [&](bool all) {
            const int n = int(pending.size()) / params;
            if (n == 0) return;
            QSqlQuery part(db);
            QSqlQuery &q = n == perStatement ? full : part;
            if (n != perStatement && !part.prepare(text(n))) throw DbError(part.lastError().text());
            for (int i = 0; i < pending.size(); ++i) q.bindValue(i, pending[i]);
            if (!q.exec()) throw DbError(q.lastError().text());
            pending.clear();
            (void)all;
        };
        // rowValues must append exactly params values per source row, or the bindings shift. The
        // >= check flushes as soon as a full batch has built up, so pending never holds more than
        // perStatement rows.
        while (source.next()) {
            rowValues(pending);
            if (int(pending.size()) >= params * perStatement) flush(false);
        }
        // Sends the remainder. When the row count is an exact multiple of perStatement, n is 0 and
        // nothing runs.
        flush(true);
    }

    // Refills the scratch table 库存盘点临时表 from the warehouse's rows in 库存尺码表, with 单价 set to 0 and
    // 账面数 taken from 数量. On SQLite, both files are local, so one insert…select over an attached
    // file does the copy. On a server, the rows must be fetched and re-inserted in batches through
    // insertAll. Both branches run in one scratch transaction.
    void import()
    {
        if (sqlite_) {
            // The file name is bound because run prepares whenever values are given. The attach
            // comes before BEGIN because SQLite refuses ATTACH inside a transaction.
            run(temp_, QStringLiteral("attach database ? as qv_main"), {main_.databaseName()});
            run(temp_, QStringLiteral("BEGIN"));
            run(temp_, QStringLiteral("delete from 库存盘点临时表"));
            // The article code is cast to text, as the server branch also writes it through
            // QString::number. Ordering by 商品编码 and then id gives both branches the same line
            // order.
            run(temp_, QStringLiteral("insert into 库存盘点临时表 (商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,备注) "
                                      "select cast(商品编码 as text),商品名称,商品条码,商品尺码,颜色,货号,0,数量,'' "
                                      "from qv_main.库存尺码表 where 库房名称=? order by 商品编码,id"), {kWarehouse});
            run(temp_, QStringLiteral("COMMIT"));
            // The detach comes after COMMIT, so the next pass's attach does not fail on the alias
            // qv_main already being in use.
            run(temp_, QStringLiteral("detach database qv_main"));
            return;
        }
        run(temp_, QStringLiteral("BEGIN"));
        run(temp_, QStringLiteral("delete from 库存盘点临时表"));
        QSqlQuery src(main_);
        // Forward-only, so the driver need not keep rows that have already been read.
        src.setForwardOnly(true);
        src.prepare(QStringLiteral("select 商品编码,商品名称,商品条码,商品尺码,颜色,货号,数量 from 库存尺码表 where 库房名称=? order by 商品编码,id"));
        src.addBindValue(kWarehouse);
        if (!src.exec()) throw DbError(src.lastError().text());
        insertAll(temp_, QStringLiteral("insert into 库存盘点临时表 (商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,备注) values "),
                  QStringLiteral("(?,?,?,?,?,?,0,?,'')"), 7, 960 / 7, src, [&](QVariantList &v) {
                      // Seven values in the order of rowText's placeholders. The article code goes
                      // through toLongLong and back to text, so a stored 12 becomes "12".
                      v << QString::number(src.value(0).toLongLong()) << src.value(1).toString() << src.value(2).toString()
                        << src.value(3).toString() << src.value(4).toString() << src.value(5).toString() << src.value(6).toLongLong();
                  });
        run(temp_, QStringLiteral("COMMIT"));
    }

    // First completes the scratch lines: unset counts become 0, and 差异数 becomes 实盘数 minus 账面数,
    // with a null book quantity read as 0. For example, a count of 5 against a book of 7 gives -2.
    // Then, inside the posting lock, it writes one header under number and copies every scratch
    // line into 库存盘点明细表 in 编号 order. Both branches commit that single main transaction themselves.
    void save(const QString &number)
    {
        run(temp_, QStringLiteral("BEGIN"));
        run(temp_, QStringLiteral("update 库存盘点临时表 set 实盘数=0 where 实盘数 is null"));
        run(temp_, QStringLiteral("update 库存盘点临时表 set 差异数=实盘数-coalesce(账面数,0)"));
        run(temp_, QStringLiteral("COMMIT"));
        // The attach must come before beginPosting opens the transaction. The qv_temp alias lets
        // the detail insert read the scratch table directly.
        if (sqlite_) run(main_, QStringLiteral("attach database ? as qv_temp"), {temp_.databaseName()});
        beginPosting();
        // The day's last number, as the number rule reads it (the bare side keeps its own numbers).
        run(main_, QStringLiteral("select 盘点编号 from 库存盘点总表 where 盘点编号>=? and 盘点编号<? order by length(盘点编号) desc,"
                                  "盘点编号 desc limit 1"),
            {QStringLiteral("PD20000101"), QStringLiteral("PD20000102")});
        // 辅助编号 is the number without its first two characters. The state starts as "未审核", so
        // approve's update finds a row whose state differs from "已审核".
        run(main_, QStringLiteral("insert into 库存盘点总表 (库房名称,盘点人,盘点备注,盘点时间,盘点编号,辅助编号,状态) values (?,?,?,?,?,?,?)"),
            {kWarehouse, QStringLiteral("admin"), QString(), sqlvalue::momentText(QDateTime::currentDateTime()), number,
             number.mid(2), QStringLiteral("未审核")});
        if (sqlite_) {
            // Empty or blank article codes become NULL and the others are cast back to integer.
            // approve later skips lines whose code is null.
            run(main_, QStringLiteral("insert into 库存盘点明细表 (盘点编号,商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注) "
                                      "select ?,case when trim(coalesce(商品编码,''))='' then null else cast(商品编码 as integer) end,"
                                      "商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注 from qv_temp.库存盘点临时表 order by 编号"),
                {number});
            run(main_, QStringLiteral("COMMIT"));
            run(main_, QStringLiteral("detach database qv_temp"));
            return;
        }
        // Server branch: the scratch lines are read from the local SQLite file and shipped to the
        // server in batches.
        QSqlQuery src(temp_);
        src.setForwardOnly(true);
        if (!src.exec(QStringLiteral("select 商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注 from 库存盘点临时表 order by 编号")))
            throw DbError(src.lastError().text());
        if (!sqlite_) {
            // One array literal per column, 20,000 lines a statement, as the program.
            QSqlQuery ins(main_);
            // The statement takes the number and 11 array parameters. unnest turns the arrays into
            // rows, so row i takes element i of every array, and all eleven arrays must have the
            // same length.
            if (!ins.prepare(QStringLiteral("insert into 库存盘点明细表 (盘点编号,商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注) "
                                            "select cast(? as text),* from unnest(cast(? as integer[]),cast(? as text[]),cast(? as text[]),"
                                            "cast(? as text[]),cast(? as text[]),cast(? as text[]),cast(? as numeric[]),cast(? as numeric[]),"
                                            "cast(? as numeric[]),cast(? as numeric[]),cast(? as text[]))")))
                throw DbError(ins.lastError().text());
            // One text buffer per scratch column, in select order. pending counts the rows
            // gathered into the buffers.
            std::vector<QString> arrays(11);
            int pending = 0;
            // Wraps each buffer in braces to make a PostgreSQL array literal, so the values 1 and
            // 2 become {"1","2"}. It then binds, executes and clears the buffers for the next
            // batch. With nothing pending, it does nothing.
            auto flush = [&] {
                if (!pending) return;
                ins.bindValue(0, number);
                for (int c = 0; c < 11; ++c) ins.bindValue(c + 1, u'{' + arrays[size_t(c)] + u'}');
                if (!ins.exec()) throw DbError(ins.lastError().text());
                for (QString &a : arrays) a.clear();
                pending = 0;
            };
            while (src.next()) {
                // Each value is quoted, with backslashes and double quotes escaped, so commas or
                // braces inside a name cannot split an element. A null becomes the bare word NULL,
                // which the array literal reads as SQL null rather than the text "NULL".
                for (int c = 0; c < 11; ++c) {
                    QString &a = arrays[size_t(c)];
                    if (!a.isEmpty()) a += u',';
                    const QVariant v = src.value(c);
                    if (v.isNull()) { a += QStringLiteral("NULL"); continue; }
                    QString t = v.toString();
                    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
                    a += u'"' + t + u'"';
                }
                // Sends a statement every 20,000 rows, so 600,000 lines make 30 statements. The
                // flush after the loop sends any remainder.
                if (++pending == 20000) flush();
            }
            flush();
            run(main_, QStringLiteral("COMMIT"));
            return;
        }
        insertAll(main_, QStringLiteral("insert into 库存盘点明细表 (盘点编号,商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注) values "),
                  QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)"), 12, sqlite_ ? 960 / 12 : 6000 / 12, src, [&](QVariantList &v) {
                      v << number << src.value(0).toLongLong();
                      for (int c = 1; c <= 5; ++c) v << src.value(c).toString();
                      for (int c = 6; c <= 9; ++c) v << src.value(c).toLongLong();
                      v << src.value(10).toString();
                  });
        run(main_, QStringLiteral("COMMIT"));
    }

    // The write lock on SQLite, the postings lock on a server, as every posting takes them.
    void beginPosting()
    {
        // BEGIN IMMEDIATE takes SQLite's write lock at the start instead of at the first write. On
        // a server, the advisory lock is scoped to the transaction, so COMMIT releases it.
        run(main_, sqlite_ ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        if (!sqlite_) run(main_, QStringLiteral("select pg_advisory_xact_lock(1364590592)"));
    }

    // Marks the count approved, then replaces the warehouse's stock with the counted quantities.
    // First, article totals in 商品列表 lose the warehouse's old quantities. Next, the warehouse's
    // rows in both stock tables are deleted and rebuilt from the count's lines. Finally, the
    // totals gain the new quantities. The subtraction must read 库存总表 before the delete, and the
    // addition must come after the insert.
    void approve(const QString &number)
    {
        beginPosting();
        // The state condition makes a repeated approval of the same number match no row.
        run(main_, QStringLiteral("update 库存盘点总表 set 状态=? where 盘点编号=? and (状态 is null or 状态<>?)"),
            {QStringLiteral("已审核"), number, QStringLiteral("已审核")});
        run(main_, QStringLiteral("select 库房名称 from 库存盘点总表 where 盘点编号=?"), {number});
        const QVariantList w{kWarehouse, kWarehouse};
        // An article holding 4 in this warehouse and 10 in total drops to 6. The coalesce calls
        // keep a null 数量 or a missing warehouse row from turning the total null.
        run(main_, QStringLiteral("update 商品列表 set 数量=coalesce(数量,0)-coalesce((select sum(k.数量) from 库存总表 k "
                                  "where k.商品编码=商品列表.id and k.库房名称=?),0) where id in (select 商品编码 from 库存总表 where 库房名称=?)"), w);
        run(main_, QStringLiteral("delete from 库存尺码表 where 库房名称=?"), {kWarehouse});
        run(main_, QStringLiteral("delete from 库存总表 where 库房名称=?"), {kWarehouse});
        // Lines are grouped by article, size and colour, with null size or colour folded to '' so
        // that they merge into one row. Quantities are summed, with an unset count read as 0.
        // cast(? as text) gives the bound warehouse name a type on PostgreSQL.
        run(main_, QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品名称,商品条码,货号) "
                                  "select 商品编码,cast(? as text),coalesce(尺码,''),coalesce(颜色,''),sum(coalesce(实盘数,0)),"
                                  "max(商品名称),max(商品条码),max(货号) from 库存盘点明细表 where 盘点编号=? and 商品编码 is not null "
                                  "group by 商品编码,coalesce(尺码,''),coalesce(颜色,'')"), {kWarehouse, number});
        // One total row per article. max picks a single name and article number from each group.
        run(main_, QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) select 商品编码,cast(? as text),max(商品名称),"
                                  "max(货号),sum(coalesce(实盘数,0)) from 库存盘点明细表 where 盘点编号=? and 商品编码 is not null group by 商品编码"),
            {kWarehouse, number});
        // Reads the freshly inserted 库存总表 rows. Only articles present there are updated, so the
        // subquery returns a value for every updated row.
        run(main_, QStringLiteral("update 商品列表 set 数量=coalesce(数量,0)+(select k.数量 from 库存总表 k where k.商品编码=商品列表.id "
                                  "and k.库房名称=?) where id in (select 商品编码 from 库存总表 where 库房名称=?)"), w);
        run(main_, QStringLiteral("COMMIT"));
    }

    // The first screenful of the count grid and its footer, by hand.
    void openGrid()
    {
        // Reads the first 256 lines, with the difference computed in the query, and touches each
        // row's first value so the rows are really fetched. It then reads the four footer sums.
        // The results are discarded, because only the time counts.
        QSqlQuery q(temp_);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select 编号,商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,实盘数-coalesce(账面数,0) as 差异数,备注 "
                              "from 库存盘点临时表 order by 编号 limit 256"));
        while (q.next()) (void)q.value(0);
        q.exec(QStringLiteral("select sum(账面数),sum(实盘数),sum(实盘数-coalesce(账面数,0)),count(*) from 库存盘点临时表"));
        q.next();
    }

    // main uses these to run the "count everything as booked" update on the bare connections.
    QSqlDatabase &main() { return main_; }
    QSqlDatabase &temp() { return temp_; }

private:
    QSqlDatabase main_, temp_;
    bool sqlite_ = true;
};

// The warehouse to count: `rows` size rows over articles of 30 sizes and colours
// each, with their warehouse rows and article totals; made once.
void makeWarehouse(Database &db, qint64 rows)
{
    // The warehouse counts as made when it already has at least rows size rows. A later run with a
    // smaller --rows reuses it, and a larger --rows rebuilds it.
    Query have(db);
    have.prepare(QStringLiteral("select count(*) as n from 库存尺码表 where 库房名称=:w"));
    have.bind(QStringLiteral("w"), kWarehouse).exec();
    have.next();
    if (have.integer(QStringLiteral("n")) >= rows) return;
    std::fprintf(stderr, "making warehouse %s with %lld size rows...\n", kWarehouse.toUtf8().constData(), rows);
    // The number of articles needed at 30 size rows each, rounded up. 600,000 rows need 20,000
    // articles, and 100 rows need 4, with the last article getting only 10 rows.
    const qint64 articles = (rows + 29) / 30;
    Transaction tx(db);
    Query q(db);
    // The warehouse's old size and total rows are deleted first, so a rebuild replaces them
    // instead of adding to them.
    q.prepare(QStringLiteral("delete from 库存尺码表 where 库房名称=:w"));
    q.bind(QStringLiteral("w"), kWarehouse).exec();
    q.prepare(QStringLiteral("delete from 库存总表 where 库房名称=:w"));
    q.bind(QStringLiteral("w"), kWarehouse).exec();
    q.prepare(QStringLiteral("insert into 库房名称 (库房名称,所属分店) values (:w,'总部')"));
    q.bind(QStringLiteral("w"), kWarehouse).exec();
    // ids holds each new article's key in creation order. The size loop indexes it by the article
    // counter a.
    std::vector<qint64> ids;
    Query art(db);
    art.prepare(QStringLiteral("insert into 商品列表 (商品名称,货号,数量) values (:n,:h,0) returning id"));
    for (qint64 a = 0; a < articles; ++a)
        ids.push_back(art.bind(QStringLiteral("n"), QStringLiteral("盘点商品%1").arg(a)).bind(QStringLiteral("h"), QStringLiteral("PD%1").arg(a)).execReturningKey());
    // Size rows are inserted through a plain QSqlQuery on db's handle, 50 tuples of 8 values (400
    // placeholders) per statement.
    QSqlQuery size(db.handle());
    const int per = 50;
    QStringList tuples;
    for (int i = 0; i < per; ++i) tuples << QStringLiteral("(?,?,?,?,?,?,?,?)");
    const QString full = QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品名称,商品条码,货号) values ") + tuples.join(u',');
    size.prepare(full);
    qint64 made = 0;
    int inBatch = 0;
    QVariantList values;
    for (qint64 a = 0; a < articles && made < rows; ++a)
        for (int k = 0; k < 30 && made < rows; ++k, ++made) {
            // k runs from 0 to 29. The size is S0 to S5 from k/5, the colour C0 to C4 from k%5,
            // the quantity 0 to 6 from k%7, and the barcode is "PD" followed by a padded to six
            // digits and k to two. For a = 12 and k = 7, that gives S1, C2, quantity 0 and barcode
            // PD00001207.
            values << ids[size_t(a)] << kWarehouse << QStringLiteral("S%1").arg(k / 5) << QStringLiteral("C%1").arg(k % 5) << qlonglong(k % 7)
                   << QStringLiteral("盘点商品%1").arg(a) << QStringLiteral("PD%1%2").arg(a, 6, 10, QChar(u'0')).arg(k, 2, 10, QChar(u'0'))
                   << QStringLiteral("PD%1").arg(a);
            // At 50 buffered rows, the prepared statement runs, and the buffer and the counter
            // start again.
            if (++inBatch == per) {
                for (int i = 0; i < values.size(); ++i) size.bindValue(i, values[i]);
                if (!size.exec()) db.raise(size.lastError());
                values.clear();
                inBatch = 0;
            }
        }
    // A final partial batch gets a statement with exactly inBatch tuples. For example, 30 leftover
    // rows bind 240 values.
    if (inBatch) {
        QSqlQuery rest(db.handle());
        rest.prepare(QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品名称,商品条码,货号) values ")
                     + tuples.mid(0, inBatch).join(u','));
        for (int i = 0; i < values.size(); ++i) rest.bindValue(i, values[i]);
        if (!rest.exec()) db.raise(rest.lastError());
    }
    // The article totals are built from the new size rows and then added to 商品列表. The literal
    // '盘点仓' here must match kWarehouse.
    db.execute(QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) select 商品编码,库房名称,max(商品名称),max(货号),sum(数量) "
                              "from 库存尺码表 where 库房名称='盘点仓' group by 商品编码,库房名称"));
    db.execute(QStringLiteral("update 商品列表 set 数量=coalesce(数量,0)+(select k.数量 from 库存总表 k where k.商品编码=商品列表.id and k.库房名称='盘点仓') "
                              "where id in (select 商品编码 from 库存总表 where 库房名称='盘点仓')"));
    // Nothing since tx began is committed before this point.
    tx.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    // Picks the offscreen platform so QApplication starts without a display. A platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption shop(QStringLiteral("shop"), QStringLiteral("demo shop folder"), QStringLiteral("folder"));
    const QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("size rows of the counted warehouse"), QStringLiteral("N"),
                                     QStringLiteral("600000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({shop, rowsOpt, runsOpt});
    parser.process(app);
    if (!parser.isSet(shop)) {
        std::fprintf(stderr, "bench_stockcount --shop FOLDER [--rows N] [--runs N]\n");
        return 2;
    }
    // The shop folder must be set before kf.ini is located through paths().shopFile and before the
    // data module opens.
    paths().programDir = QCoreApplication::applicationDirPath();
    paths().shopDir = QDir(parser.value(shop)).absolutePath();
    const bool network = TDM::runMode() == TDM::Mode::Network;
    PgParams server;
    if (network) server = ServerSetup(paths().shopFile(QStringLiteral("kf.ini"))).load().params();
    const qint64 rows = parser.value(rowsOpt).toLongLong();
    // --rows is taken as given, while --runs is raised to at least 1.
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    try {
        std::unique_ptr<TDM> dm = TDM::open();
        // DM points at the open data module for the whole benchmark and is cleared again before dm
        // is destroyed.
        DM = dm.get();
        Database &db = dm->ADOConnection1;
        Database &temp = dm->ADOtemp;
        makeWarehouse(db, rows);
        // In network mode, data.mdb is passed but unused for the main connection, which goes to
        // the server.
        Bare bare(network, server, paths().shopFile(QStringLiteral("data.mdb")), paths().shopFile(QStringLiteral("temp.mdb")));
        const PostingContext cx{QStringLiteral("admin"), QStringLiteral("总部"), QDateTime::currentDateTime()};
        std::vector<double> pImport, bImport, pSave, bSave, pApprove, bApprove, pGrid, bGrid;
        qint64 progressCalls = 0;
        // Only counts the calls. The total goes to stderr after the table.
        const stockcount::Progress progress = [&](qint64, qint64) { ++progressCalls; };
        // Runs runs+1 passes and drops the timings of pass 0. --runs 3 therefore makes 4 passes
        // and takes the median of 3.
        for (int r = 0; r <= runs; ++r) {   // run 0 warms up
            double t;
            // The program: import, everything counted as booked, the grid opened, save, approve.
            t = timeIt([&] { stockcount::importBook(db, temp, kWarehouse, progress); });
            if (r) pImport.push_back(t);
            temp.execute(QStringLiteral("update 库存盘点临时表 set 实盘数=账面数"));
            t = timeIt([&] {
                RecordList lines(temp, QStringLiteral("库存盘点临时表"));
                const auto st = stockcount::linesStatement();
                lines.load(st.sql, st.params);
                (void)stockcount::totals(temp);
            });
            if (r) pGrid.push_back(t);
            DocumentNumber n;
            // n carries the number that the program assigned, which approve needs.
            t = timeIt([&] { n = stockcount::save(db, temp, kWarehouse, QString(), cx, progress); });
            if (r) pSave.push_back(t);
            t = timeIt([&] { stockcount::approve(db, n.number, progress); });
            if (r) pApprove.push_back(t);
            // By hand.
            t = timeIt([&] { bare.import(); });
            if (r) bImport.push_back(t);
            Bare::run(bare.temp(), QStringLiteral("update 库存盘点临时表 set 实盘数=账面数"));
            t = timeIt([&] { bare.openGrid(); });
            if (r) bGrid.push_back(t);
            // The epoch milliseconds plus r make each pass's number distinct, across passes and
            // across separate runs.
            const QString number = QStringLiteral("PDBARE%1%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(r);
            t = timeIt([&] { bare.save(number); });
            if (r) bSave.push_back(t);
            t = timeIt([&] { bare.approve(number); });
            if (r) bApprove.push_back(t);
            std::fprintf(stderr, "run %d done\n", r);
        }
        // The engine named in the heading follows the run mode detected above.
        std::printf("%s, warehouse of %lld size rows, %d runs (median)\n\n| Step | Program | Database alone | Ratio | Note |\n|---|---:|---:|---:|---|\n",
                    network ? "PostgreSQL" : "SQLite", rows, runs);
        row(QStringLiteral("Import book quantities (导入全部商品)"), median(pImport), median(bImport),
            network ? QStringLiteral("库存尺码表 → 库存盘点临时表, one scratch transaction, %1 rows a statement").arg(960 / 7)
                    : QStringLiteral("库存尺码表 → 库存盘点临时表, one insert…select with data.mdb attached to temp.mdb"));
        row(QStringLiteral("Count grid opens (first page and footer sums)"), median(pGrid), median(bGrid),
            QStringLiteral("RecordList over the scratch lines; bare: limit 256 and one sum statement"));
        row(QStringLiteral("Save the count (保存盘点单据)"), median(pSave), median(bSave),
            network ? QStringLiteral("number, header, lines 20,000 a statement as one array parameter per column (unnest), one transaction")
                    : QStringLiteral("number, header, lines by one insert…select with temp.mdb attached, one transaction"));
        row(QStringLiteral("Approve the count (审核)"), median(pApprove), median(bApprove),
            QStringLiteral("state, article totals, delete and insert…select of both stock tables, one transaction"));
        std::fprintf(stderr, "progress callbacks: %lld\n", progressCalls);
        DM = nullptr;
    } catch (const DbError &e) {
        std::fprintf(stderr, "database error: %s\n", e.text().toUtf8().constData());
        return 1;
    } catch (const StartupError &e) {
        std::fprintf(stderr, "start-up failed: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
