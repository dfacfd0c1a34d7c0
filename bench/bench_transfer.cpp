// Figures for stock moved between warehouses: a transfer of 50 article lines
// posted from the scratch tables, beside the same statements hand-written on bare
// connections. Never part of ctest.
//
//   bench_transfer --shop SHOP [--runs N]
//
// SHOP is opened as the program opens it (kf.ini chooses SQLite or PostgreSQL).
// Everything posted is taken back afterwards, so the shop stays as it was.
#include "BenchSupport.h"
#include "app/Database.h"
#include "app/ServerSetup.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "documents/Posting.h"
#include "stock/Transfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// An upper bound, not a guarantee: sampleLines takes at most this many articles that the source
// warehouse stocks, so a smaller shop gives fewer lines, and the report prints the real count.
constexpr int kLines = 50;        // article lines of the transfer
// Also an upper bound per article. fillScratch writes every size line with quantity 2, so an
// article with six sizes moves 12 pieces in each posting.
constexpr int kSizesPerLine = 6;  // size lines per article line, 2 pieces each

using bench::Bare;
using bench::median;
using bench::msSince;
using bench::report;

// One size and colour row of an article as found in the source warehouse's size stock; the barcode
// is carried into the scratch rows and the transfer's detail rows.
struct SizeLine {
    QString size, colour, barcode;
};
// An article id plus the name, article number and category that fillScratch copies into both
// scratch tables; sizes may be empty when the source holds no size rows for it.
struct Line {
    qint64 article;
    QString name, articleNo, category;
    std::vector<SizeLine> sizes;
};

// 50 articles the source holds, each with (up to) six of its sizes and colours there.
std::vector<Line> sampleLines(Database &db, const QString &source)
{
    std::vector<Line> out;
    Query a(db);
    // Ordering by id makes every run sample the same articles, so the program and the bare
    // statements always post identical lines.
    a.prepare(QStringLiteral("select a.id,a.商品名称,a.货号,a.商品类别 from 商品列表 a where a.id in "
                             "(select 商品编码 from 库存总表 where 库房名称=:w) order by a.id limit :n"));
    a.bind(QStringLiteral("w"), source).bind(QStringLiteral("n"), kLines).exec();
    while (a.next())
        out.push_back({a.integer(QStringLiteral("id")), a.text(QStringLiteral("商品名称")), a.text(QStringLiteral("货号")),
                       a.text(QStringLiteral("商品类别")), {}});
    Query s(db);
    // Prepared once and rebound for each article; the limit keeps each article to kSizesPerLine
    // rows.
    s.prepare(QStringLiteral("select 商品尺码,颜色,商品条码 from 库存尺码表 where 商品编码=:a and 库房名称=:w order by id limit :n"));
    for (Line &l : out) {
        s.bind(QStringLiteral("a"), l.article).bind(QStringLiteral("w"), source).bind(QStringLiteral("n"), kSizesPerLine).exec();
        while (s.next())
            l.sizes.push_back({s.text(QStringLiteral("商品尺码")), s.text(QStringLiteral("颜色")), s.text(QStringLiteral("商品条码"))});
    }
    return out;
}

// The transfer's lines in the stock-out scratch tables, as the grid writes them.
void fillScratch(Database &temp, const std::vector<Line> &lines)
{
    // All scratch rows go in one transaction, so the timed postings never see half-written lines.
    Transaction tx(temp);
    Query a(temp), s(temp);
    a.prepare(QStringLiteral("insert into 出库临时表 (商品名称,数量,商品编码,临时码,货号,单价,金额) values (:n,:q,:a,:k,:h,0,0)"));
    s.prepare(QStringLiteral("insert into 出库尺码临时表 (商品编码,尺码,颜色,数量,临时码,商品名称,商品类别,条形码) "
                             "values (:a,:s,:c,2,:k,:n,:t,:b)"));
    // The key runs bench1, bench2 and so on, one per article. It is written into both tables' 临时码
    // so each header row and its size rows belong together.
    int key = 0;
    for (const Line &l : lines) {
        const QString k = QStringLiteral("bench%1").arg(++key);
        // The header quantity is 2 × the number of size rows. For example, six sizes give 12,
        // which matches the sum of that article's size rows.
        a.bind(QStringLiteral("n"), l.name).bind(QStringLiteral("q"), 2 * qint64(l.sizes.size()))
            .bind(QStringLiteral("a"), QString::number(l.article)).bind(QStringLiteral("k"), k)
            .bind(QStringLiteral("h"), l.articleNo).exec();
        for (const SizeLine &z : l.sizes)
            s.bind(QStringLiteral("a"), QString::number(l.article)).bind(QStringLiteral("s"), z.size).bind(QStringLiteral("c"), z.colour)
                .bind(QStringLiteral("k"), k).bind(QStringLiteral("n"), l.name).bind(QStringLiteral("t"), l.category)
                .bind(QStringLiteral("b"), z.barcode).exec();
    }
    tx.commit();
}

// The transfer posting's statements by hand: read the scratch lines and the
// articles, lock, number, header, per article both warehouse rows, per size line
// both size rows, the detail rows, commit, clear the lines.
QString bareTransfer(Bare &main, Bare &temp, const QString &source, const QString &target)
{
    // One scratch size row; qty stays a QVariant so the detail rows receive the value exactly as
    // read.
    struct S { qint64 article; QString size, colour, barcode; QVariant qty; };
    std::vector<S> ss;
    std::vector<qint64> order;
    std::map<qint64, qint64> totals;
    {
        QSqlQuery &z = temp.run(QStringLiteral("select * from 出库尺码临时表 order by id"), {});
        while (z.next()) {
            const qint64 a = z.value(QStringLiteral("商品编码")).toLongLong();
            ss.push_back({a, z.value(QStringLiteral("尺码")).toString(), z.value(QStringLiteral("颜色")).toString(),
                          z.value(QStringLiteral("条形码")).toString(), z.value(QStringLiteral("数量"))});
            // order records each article once, at its first size row, so warehouse rows are
            // written in scratch order. totals sums the quantities: six rows of 2 give 12.
            if (!totals.count(a)) order.push_back(a);
            totals[a] += z.value(QStringLiteral("数量")).toLongLong();
        }
    }
    std::map<qint64, std::pair<QString, QString>> names;
    for (qint64 a : order) {
        QSqlQuery &q = main.run(QStringLiteral("select 商品名称,货号 from 商品列表 where id=?"), {a});
        // An article missing from 商品列表 leaves no entry; the later names[a] lookups then insert
        // empty strings.
        if (q.next()) names[a] = {q.value(0).toString(), q.value(1).toString()};
        // finish() ends this result before the same connection runs its next statement.
        q.finish();
    }
    const QDate today = QDate::currentDate();
    // The posting transaction starts before the number is drawn, so the number, header, stock rows
    // and details are committed together at main.commit().
    main.beginPosting();
    const auto [aux, number] = main.nextNumber(QStringLiteral("调拨总表"), QStringLiteral("单据编号"), QStringLiteral("DB"), 2, today);
    main.run(QStringLiteral("insert into 调拨总表 (单据编号,辅助编号,填表日期,调出库房,调入库房,经手员工,备注) values (?,?,?,?,?,?,?)"),
             {number, aux, sqlvalue::dayText(today), source, target, QString(), QString()});
    // Upsert: a missing row is inserted, and an existing one has the amount added, with a NULL
    // quantity counted as 0. With a total of 12, the source gets −12 and the target +12, and the
    // target row is created if the warehouse never held the article.
    const QString warehouseUpsert = QStringLiteral("insert into 库存总表 (商品编码,库房名称,数量,商品名称,货号) values (?,?,?,?,?) "
                                                   "on conflict (商品编码,库房名称) do update set 数量=coalesce(库存总表.数量,0)+excluded.数量");
    for (qint64 a : order) {
        main.run(warehouseUpsert, {a, source, -totals[a], names[a].first, names[a].second});
        main.run(warehouseUpsert, {a, target, totals[a], names[a].first, names[a].second});
    }
    // The same upsert per size and colour, keyed by article, warehouse, size and colour.
    const QString sizeUpsert = QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品名称,货号,商品条码) values (?,?,?,?,?,?,?,?) "
                                              "on conflict (商品编码,库房名称,商品尺码,颜色) do update set 数量=coalesce(库存尺码表.数量,0)+excluded.数量");
    for (const S &z : ss) {
        // The source side negates the quantity, and the target side passes it unchanged, so each
        // size line nets to zero across both warehouses.
        main.run(sizeUpsert, {z.article, source, z.size, z.colour, -z.qty.toLongLong(), names[z.article].first, names[z.article].second, z.barcode});
        main.run(sizeUpsert, {z.article, target, z.size, z.colour, z.qty, names[z.article].first, names[z.article].second, z.barcode});
    }
    for (const S &z : ss)
        main.run(QStringLiteral("insert into 调拨明细表 (单据编号,商品编码,商品名称,货号,尺码,颜色,商品条码,数量) values (?,?,?,?,?,?,?,?)"),
                 {number, z.article, names[z.article].first, names[z.article].second, z.size, z.colour, z.barcode, z.qty});
    main.commit();
    // The scratch tables are cleared only after the main commit, in their own transaction on the
    // temp connection, so the next fillScratch starts from empty tables.
    temp.begin();
    temp.run(QStringLiteral("delete from 出库尺码临时表"), {});
    temp.run(QStringLiteral("delete from 出库临时表"), {});
    temp.commit();
    return number;
}

// Holds the program's data module and two bare connections to the same files, so both sides of the
// comparison use the same database.
struct Shop {
    QString dir;
    bool network = false;
    PgParams server;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Bare> main, temp;
};

std::unique_ptr<Shop> openShop(const QString &dir, const QString &programDir)
{
    auto s = std::make_unique<Shop>();
    s->dir = QDir(dir).absolutePath();
    // The shop's paths are set before the run mode is asked and the data module is opened.
    paths().programDir = programDir;
    paths().shopDir = s->dir;
    s->network = TDM::runMode() == TDM::Mode::Network;
    if (s->network) s->server = ServerSetup(paths().shopFile(QStringLiteral("kf.ini"))).load().params();
    s->dm = TDM::open();
    s->main = std::make_unique<Bare>(QStringLiteral("benchmain"), s->network, QDir(s->dir).filePath(QStringLiteral("data.mdb")), s->server);
    // The scratch database is always opened as a local file, whatever the main database's mode.
    s->temp = std::make_unique<Bare>(QStringLiteral("benchtemp"), false, QDir(s->dir).filePath(QStringLiteral("temp.mdb")));
    return s;
}

void clearScratch(Database &temp)
{
    Transaction tx(temp);
    temp.execute(QStringLiteral("delete from 出库临时表"));
    temp.execute(QStringLiteral("delete from 出库尺码临时表"));
    tx.commit();
}

void benchTransfer(Shop &s, int runs)
{
    Database &db = s.dm->ADOConnection1;
    Database &temp = s.dm->ADOtemp;
    Query w(db);
    // The first two warehouses by id serve as source and target.
    w.exec(QStringLiteral("select 库房名称 from 库房名称 order by id limit 2"));
    QStringList warehouses;
    while (w.next()) warehouses << w.text(QStringLiteral("库房名称"));
    // Caught in main, which prints the message and exits with 1.
    if (warehouses.isEmpty()) throw DbError(QStringLiteral("the shop has no warehouse"));
    const QString source = warehouses[0];
    // A warehouse of its own when the shop has only one; removed afterwards.
    const bool ownTarget = warehouses.size() < 2;
    const QString target = ownTarget ? QStringLiteral("基准调入仓") : warehouses[1];
    if (ownTarget) {
        Query q(db);
        q.prepare(QStringLiteral("insert into 库房名称 (库房名称,所属分店) values (:w,'总部')"));
        q.bind(QStringLiteral("w"), target).exec();
    }
    // Sampled once; every posting in the loop moves exactly these lines.
    const std::vector<Line> lines = sampleLines(db, source);
    int sizeLines = 0;
    for (const Line &l : lines) sizeLines += int(l.sizes.size());
    const PostingContext cx{QStringLiteral("admin"), QString(), QDateTime::currentDateTime(), Money::fromInt(1)};
    const transfer::Header h{QDate::currentDate(), source, target, QString(), QString()};

    QStringList posted;
    std::vector<double> p, b;
    // Leftover scratch rows would otherwise be posted along with the first run's lines.
    clearScratch(temp);
    // r runs from 0 to runs inclusive, so there are runs + 1 rounds with two postings each. With
    // the default 7, that makes 16 postings, and r = 0 is left out of the medians.
    for (int r = 0; r <= runs; ++r) {
        // Refilled before each posting, because each posting clears the scratch tables.
        fillScratch(temp, lines);
        QElapsedTimer t;
        t.start();
        posted << transfer::post(db, temp, h, cx).number;
        const double program = msSince(t);
        fillScratch(temp, lines);
        t.restart();
        posted << bareTransfer(*s.main, *s.temp, source, target);
        const double bare = msSince(t);
        if (r > 0) { p.push_back(program); b.push_back(bare); }   // the first run warms up
    }
    report(QStringLiteral("Posting a transfer, %1 article lines").arg(lines.size()), median(p), median(b), QStringLiteral("ms"),
           QStringLiteral("%1 size lines (2 pieces each) from the scratch tables: lines read and checked, articles read, number, "
                          "header, both warehouses' rows moved per article and per size, detail rows, one transaction, lines "
                          "cleared; bare: the same statements by hand")
               .arg(sizeLines));

    // Take back what was posted, so the shop stays as it was.
    Transaction tx(db);
    // Both sides' postings are counted. For example, runs = 7 gives 16.
    const qint64 times = posted.size();
    for (const Line &l : lines) {
        // The total moved per article over all postings. Six sizes and 16 postings give 2 × 6 × 16
        // = 192 pieces, added back to the source and taken from the target.
        const Money n = Money::fromInt(2 * qint64(l.sizes.size()) * times);
        Query u(db);
        u.prepare(QStringLiteral("update 库存总表 set 数量=数量+:n where 商品编码=:a and 库房名称=:w"));
        u.bind(QStringLiteral("n"), QVariant::fromValue(n)).bind(QStringLiteral("a"), l.article).bind(QStringLiteral("w"), source).exec();
        u.bind(QStringLiteral("n"), QVariant::fromValue(-n)).bind(QStringLiteral("a"), l.article).bind(QStringLiteral("w"), target).exec();
        // The same Query is re-prepared for the size rows; each size line moved 2 pieces in every
        // posting, so m = 2 × times.
        u.prepare(QStringLiteral("update 库存尺码表 set 数量=数量+:n where 商品编码=:a and 库房名称=:w and 商品尺码=:s and 颜色=:c"));
        const Money m = Money::fromInt(2 * times);
        for (const SizeLine &z : l.sizes) {
            u.bind(QStringLiteral("n"), QVariant::fromValue(m)).bind(QStringLiteral("a"), l.article).bind(QStringLiteral("w"), source)
                .bind(QStringLiteral("s"), z.size).bind(QStringLiteral("c"), z.colour).exec();
            u.bind(QStringLiteral("n"), QVariant::fromValue(-m)).bind(QStringLiteral("a"), l.article).bind(QStringLiteral("w"), target)
                .bind(QStringLiteral("s"), z.size).bind(QStringLiteral("c"), z.colour).exec();
        }
    }
    // Every posted number's detail rows and header are deleted, detail first.
    for (const QString &n : posted)
        for (const char *t : {"调拨明细表", "调拨总表"}) {
            Query d(db);
            d.prepare(QStringLiteral("delete from %1 where 单据编号=:n").arg(QString::fromUtf8(t)));
            d.bind(QStringLiteral("n"), n).exec();
        }
    // A warehouse made for the bench is removed along with all its stock rows, leaving the
    // warehouse list as it was.
    if (ownTarget)
        for (const char *t : {"库存尺码表", "库存总表", "库房名称"}) {
            Query d(db);
            d.prepare(QStringLiteral("delete from %1 where 库房名称=:w").arg(QString::fromUtf8(t)));
            d.bind(QStringLiteral("w"), target).exec();
        }
    // Everything is taken back in one transaction, so a failure rolls back the whole cleanup.
    tx.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shop(QStringLiteral("shop"), QStringLiteral("demo shop folder"), QStringLiteral("folder"));
    // Defaults to 7 measured runs per figure.
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("N"), QStringLiteral("7"));
    parser.addOptions({shop, runs});
    parser.process(app);
    if (!parser.isSet(shop)) {
        std::fprintf(stderr, "bench_transfer --shop FOLDER [--runs N]\n");
        // Exit code 2 marks a usage error, kept apart from 1 for database and other errors.
        return 2;
    }
    // A missing, non-numeric or non-positive value falls back to 1 run.
    const int n = std::max(1, parser.value(runs).toInt());
    try {
        auto s = openShop(parser.value(shop), QCoreApplication::applicationDirPath());
        // The global DM points at this shop's data module while the bench runs, and is reset
        // afterwards.
        DM = s->dm.get();
        std::fprintf(stderr, "shop %s: %s\n", s->dir.toUtf8().constData(), s->network ? "PostgreSQL" : "SQLite");
        benchTransfer(*s, n);
        DM = nullptr;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
