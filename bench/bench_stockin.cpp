// Figures for goods coming in: a purchase receipt of 50 article lines posted from
// the scratch tables, and a barcode scanned into a receipt, each beside the same
// statements hand-written on bare connections. Never part of ctest.
//
//   bench_stockin --shop SHOP [--runs N] [--small SMALL_SHOP]
//
// SHOP is opened as the program opens it (kf.ini chooses SQLite or PostgreSQL).
// With --small, the scan is also measured on a second, small shop, to show that a
// scan costs the same whatever the number of barcodes. Everything posted is taken
// back afterwards, so the shop stays as it was.
#include "BenchSupport.h"
#include "app/Database.h"
#include "app/ServerSetup.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "documents/Posting.h"
#include "stock/PurchaseReceipt.h"
#include "stock/StockInEntry.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// 50 article lines of up to 6 size lines each make at most 300 size lines. fillScratch puts 2
// pieces on each size line.
constexpr int kLines = 50;       // article lines of the receipt
constexpr int kSizesPerLine = 6; // size lines per article line
constexpr int kScans = 50;       // barcodes scanned per measured run

// The 单据编号 of a new receipt's scratch lines (empty, never null).
const QString kNoNumber = QStringLiteral("");

using bench::Bare;
using bench::median;
using bench::msSince;
using bench::report;

// One barcode's size and colour, as read from 商品条码表.
struct SizeLine {
    QString size, colour, barcode;
};
// An article with its preset cost and up to kSizesPerLine barcoded sizes.
struct Line {
    qint64 article;
    QString name, articleNo;
    Money cost;
    std::vector<SizeLine> sizes;
};

// 50 articles that have barcodes, each with its first six barcodes.
std::vector<Line> sampleLines(Database &db)
{
    // Only articles that have at least one barcode are chosen, lowest ids first. The result has
    // fewer than 50 lines when the shop has fewer such articles.
    std::vector<Line> out;
    Query a(db);
    a.exec(QStringLiteral("select id,商品名称,货号,预设进价 from 商品列表 where id in (select 商品编码 from 商品条码表) "
                          "order by id limit 50"));
    while (a.next())
        out.push_back({a.integer(QStringLiteral("id")), a.text(QStringLiteral("商品名称")), a.text(QStringLiteral("货号")),
                       a.money(QStringLiteral("预设进价")), {}});
    Query b(db);
    // Prepared once and rebound for each article. It returns up to six barcodes in id order.
    b.prepare(QStringLiteral("select 尺码,颜色,商品条码 from 商品条码表 where 商品编码=:a order by id limit 6"));
    for (Line &l : out) {
        b.bind(QStringLiteral("a"), l.article).exec();
        while (b.next()) l.sizes.push_back({b.text(QStringLiteral("尺码")), b.text(QStringLiteral("颜色")), b.text(QStringLiteral("商品条码"))});
    }
    return out;
}

// The receipt's lines in the scratch tables, as the grid would have written them.
void fillScratch(Database &temp, const std::vector<Line> &lines)
{
    // All the receipt's scratch lines are written in one scratch transaction.
    Transaction tx(temp);
    Query a(temp), s(temp);
    a.prepare(QStringLiteral("insert into 入库临时表 (商品名称,数量,商品编码,临时码,货号,进货单价,金额,单据编号) "
                             "values (:n,:q,:a,:k,:h,:p,:m,'')"));
    s.prepare(QStringLiteral("insert into 入库尺码临时表 (商品编码,尺码,颜色,数量,临时码,货号,商品名称,单据编号,商品条码,单价,金额) "
                             "values (:a,:s,:c,2,:k,:h,:n,'',:b,:p,:m)"));
    // key numbers the article lines bench1, bench2 and so on. Each size line carries its article
    // line's key in 临时码.
    int key = 0;
    for (const Line &l : lines) {
        const QString k = QStringLiteral("bench%1").arg(++key);
        // The article quantity is 2 per size line, so 6 sizes give 12 and an amount of cost × 12.
        // Each size line's amount is cost × 2.
        const qint64 qty = 2 * qint64(l.sizes.size());
        // The article code is bound as text. The literal '' in 单据编号 marks the lines of a receipt
        // that has not been saved yet.
        a.bind(QStringLiteral("n"), l.name).bind(QStringLiteral("q"), qty).bind(QStringLiteral("a"), QString::number(l.article))
            .bind(QStringLiteral("k"), k).bind(QStringLiteral("h"), l.articleNo).bind(QStringLiteral("p"), QVariant::fromValue(l.cost))
            .bind(QStringLiteral("m"), QVariant::fromValue(l.cost * Money::fromInt(qty))).exec();
        for (const SizeLine &z : l.sizes)
            s.bind(QStringLiteral("a"), QString::number(l.article)).bind(QStringLiteral("s"), z.size).bind(QStringLiteral("c"), z.colour)
                .bind(QStringLiteral("k"), k).bind(QStringLiteral("h"), l.articleNo).bind(QStringLiteral("n"), l.name)
                .bind(QStringLiteral("b"), z.barcode).bind(QStringLiteral("p"), QVariant::fromValue(l.cost))
                .bind(QStringLiteral("m"), QVariant::fromValue(l.cost * Money::fromInt(2))).exec();
    }
    tx.commit();
}

// The receipt posting's statements by hand: read the scratch lines, lock, number,
// header, per article line the article total, the warehouse row and the detail,
// per size line the size row and its detail, the payable, commit, clear the lines.
QString bareReceipt(Bare &main, Bare &temp, const QString &warehouse, const QString &supplier)
{
    // A holds one scratch article line and S one scratch size line. Quantities and money stay
    // QVariant, so they are bound again exactly as read.
    struct A { QString article, name, no, key; QVariant qty, price, amount; };
    struct S { QString article, size, colour, key, no, name, barcode; QVariant qty; };
    std::vector<A> as;
    std::vector<S> ss;
    {
        // coalesce(单据编号,'') makes both null and '' match kNoNumber. All the lines are read before
        // the main transaction opens.
        QSqlQuery &q = temp.run(QStringLiteral("select * from 入库临时表 where coalesce(单据编号,'')=? order by ID"), {kNoNumber});
        while (q.next())
            as.push_back({q.value(QStringLiteral("商品编码")).toString(), q.value(QStringLiteral("商品名称")).toString(),
                          q.value(QStringLiteral("货号")).toString(), q.value(QStringLiteral("临时码")).toString(),
                          q.value(QStringLiteral("数量")), q.value(QStringLiteral("进货单价")), q.value(QStringLiteral("金额"))});
        QSqlQuery &z = temp.run(QStringLiteral("select * from 入库尺码临时表 where coalesce(单据编号,'')=? order by ID"), {kNoNumber});
        while (z.next())
            ss.push_back({z.value(QStringLiteral("商品编码")).toString(), z.value(QStringLiteral("尺码")).toString(),
                          z.value(QStringLiteral("颜色")).toString(), z.value(QStringLiteral("临时码")).toString(),
                          z.value(QStringLiteral("货号")).toString(), z.value(QStringLiteral("商品名称")).toString(),
                          z.value(QStringLiteral("商品条码")).toString(), z.value(QStringLiteral("数量"))});
    }
    const QDate today = QDate::currentDate();
    const QString dayText = sqlvalue::dayText(today);
    // The number is read only after the posting lock is taken. The header starts with payable and
    // paid both "0".
    main.beginPosting();
    const auto [aux, number] = main.nextNumber(QStringLiteral("出库入库总表"), QStringLiteral("单据编号"), QStringLiteral("JH"), 2, today);
    main.run(QStringLiteral("insert into 出库入库总表 (单据编号,填表日期,库房名称,应付货款,实付货款,经手员工,备注,单据类型,货单辅助编号,供货商) "
                            "values (?,?,?,?,?,?,?,?,?,?)"),
             {number, dayText, warehouse, QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QStringLiteral("采购入库"), aux, supplier});
    // Per article line: the article total is raised, the warehouse row is inserted or raised
    // through on conflict, and a detail row is written. The on conflict clause needs a unique key
    // on 商品编码 and 库房名称.
    for (const A &l : as) {
        main.run(QStringLiteral("update 商品列表 set 数量=coalesce(数量,0)+? where id=?"), {l.qty, l.article.toLongLong()});
        main.run(QStringLiteral("insert into 库存总表 (商品编码,库房名称,数量,商品名称,货号) values (?,?,?,?,?) "
                                "on conflict (商品编码,库房名称) do update set 数量=coalesce(库存总表.数量,0)+excluded.数量"),
                 {l.article.toLongLong(), warehouse, l.qty, l.name, l.no});
        main.run(QStringLiteral("insert into 出库入库明细表 (填表日期,单据编号,库房名称,经手员工,单据类型,商品名称,商品编码,数量,货号,进价,金额,临时码) "
                                "values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {dayText, number, warehouse, QString(), QStringLiteral("采购入库"), l.name, l.article.toLongLong(), l.qty, l.no, l.price,
                  l.amount, l.key});
    }
    // Per size line: the size row is inserted or raised on its four-column key, and a size detail
    // row is written under the receipt number.
    for (const S &z : ss) {
        main.run(QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品名称,货号,商品条码) values (?,?,?,?,?,?,?,?) "
                                "on conflict (商品编码,库房名称,商品尺码,颜色) do update set 数量=coalesce(库存尺码表.数量,0)+excluded.数量"),
                 {z.article.toLongLong(), warehouse, z.size, z.colour, z.qty, z.name, z.no, z.barcode});
        main.run(QStringLiteral("insert into 入库尺码明细表 (单据编号,商品编码,尺码,颜色,数量,临时码,货号,商品名称,商品条码) values (?,?,?,?,?,?,?,?,?)"),
                 {number, z.article.toLongLong(), z.size, z.colour, z.qty, z.key, z.no, z.name, z.barcode});
    }
    main.run(QStringLiteral("update 供货商 set 我方应付金额=coalesce(我方应付金额,0)+? where 供货商名称=?"), {QStringLiteral("0"), supplier});
    main.commit();
    // The scratch lines are cleared in their own scratch transaction, only after the main commit.
    temp.begin();
    temp.run(QStringLiteral("delete from 入库临时表 where coalesce(单据编号,'')=?"), {kNoNumber});
    temp.run(QStringLiteral("delete from 入库尺码临时表 where coalesce(单据编号,'')=?"), {kNoNumber});
    temp.commit();
    return number;
}

// One scan by hand: the barcode and its article, the receipt's scanned size line
// raised or added, the article's scanned line raised or added.
void bareScan(Bare &main, Bare &temp, const QString &barcode)
{
    // Takes the first matching barcode by id. The left join leaves the name null when the article
    // row is missing. An unknown barcode returns without touching the scratch tables, and finish
    // releases the result before the next statements.
    QSqlQuery &b = main.run(QStringLiteral("select b.商品编码,b.商品货号,b.颜色,b.尺码,a.商品名称 from 商品条码表 b "
                                           "left join 商品列表 a on a.id=b.商品编码 where b.商品条码=? order by b.id limit 1"),
                            {barcode});
    if (!b.next()) return;
    const QString article = b.value(0).toString(), no = b.value(1).toString(), colour = b.value(2).toString(),
                  size = b.value(3).toString(), name = b.value(4).toString();
    b.finish();
    // Every bare scan uses 临时码 "扫码". A repeat of the same barcode finds its size line, and a
    // repeat of any barcode of the same article finds the article line.
    const QString key = QStringLiteral("扫码");
    temp.begin();
    QSqlQuery &f = temp.run(QStringLiteral("select ID,数量,单价 from 入库尺码临时表 where 临时码=? and 商品条码=? and "
                                           "coalesce(单据编号,'')=? order by ID limit 1"), {key, barcode, kNoNumber});
    // An existing line gets quantity + 1 and an amount of quantity × unit price. For example,
    // quantity 2 at price 10 becomes 3 and 30. Lines inserted here have price 0, so their amounts
    // stay 0.
    if (f.next()) {
        const qint64 id = f.value(0).toLongLong(), qty = f.value(1).toLongLong() + 1;
        const Money amount = Money::fromInt(qty) * Money::fromVariant(f.value(2));
        f.finish();
        temp.run(QStringLiteral("update 入库尺码临时表 set 数量=?,金额=? where ID=?"), {qty, amount.toSqlText(), id});
    } else {
        f.finish();
        // New lines start at quantity 1, with price and amount 0.
        temp.run(QStringLiteral("insert into 入库尺码临时表 (商品编码,尺码,颜色,数量,临时码,货号,商品名称,商品条码,单价,金额,单据编号) "
                                "values (?,?,?,1,?,?,?,?,0,0,?)"), {article, size, colour, key, no, name, barcode, kNoNumber});
    }
    QSqlQuery &l = temp.run(QStringLiteral("select ID,数量,进货单价 from 入库临时表 where 临时码=? and 商品编码=? and "
                                           "coalesce(单据编号,'')=? order by ID limit 1"), {key, article, kNoNumber});
    if (l.next()) {
        const qint64 id = l.value(0).toLongLong(), qty = l.value(1).toLongLong() + 1;
        const Money amount = Money::fromInt(qty) * Money::fromVariant(l.value(2));
        l.finish();
        temp.run(QStringLiteral("update 入库临时表 set 数量=?,金额=? where ID=?"), {qty, amount.toSqlText(), id});
    } else {
        l.finish();
        temp.run(QStringLiteral("insert into 入库临时表 (商品名称,数量,商品编码,临时码,货号,进货单价,金额,单据编号) values (?,1,?,?,?,0,0,?)"),
                 {name, article, key, no, kNoNumber});
    }
    // Both lines of one scan change in a single scratch transaction.
    temp.commit();
}

// dm is the program's data module for the shop. main and temp are bare connections to the same
// shop: main goes to the server or data.mdb, and temp goes to temp.mdb.
struct Shop {
    QString dir;
    bool network = false;
    PgParams server;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Bare> main, temp;
};

// paths() is shared and repointed at this shop before TDM reads the run mode and opens, so opening
// the large shop after the small one moves it. tag keeps the bare connection names of the two
// shops apart.
std::unique_ptr<Shop> openShop(const QString &dir, const QString &programDir, const QString &tag)
{
    auto s = std::make_unique<Shop>();
    s->dir = QDir(dir).absolutePath();
    paths().programDir = programDir;
    paths().shopDir = s->dir;
    s->network = TDM::runMode() == TDM::Mode::Network;
    if (s->network) s->server = ServerSetup(paths().shopFile(QStringLiteral("kf.ini"))).load().params();
    s->dm = TDM::open();
    s->main = std::make_unique<Bare>(tag + QStringLiteral("main"), s->network, QDir(s->dir).filePath(QStringLiteral("data.mdb")), s->server);
    s->temp = std::make_unique<Bare>(tag + QStringLiteral("temp"), false, QDir(s->dir).filePath(QStringLiteral("temp.mdb")));
    return s;
}

qint64 count(Database &db, const QString &sql)
{
    Query q(db);
    q.exec(sql);
    // Returns column n of the first row, or 0 when the query returns no row.
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

QStringList barcodesOf(Database &db, int n)
{
    // Spread over the whole table: every k-th barcode by key.
    const qint64 total = count(db, QStringLiteral("select count(*) as n from 商品条码表"));
    // total / n, at least 1. With 100,000 barcodes and n = 50, every id divisible by 2,000
    // qualifies, and with 30 barcodes the step is 1. Gaps in the ids can yield fewer than n codes.
    const qint64 step = std::max<qint64>(1, total / n);
    Query q(db);
    q.prepare(QStringLiteral("select 商品条码 from 商品条码表 where id % :k = 0 order by id limit :n"));
    q.bind(QStringLiteral("k"), step).bind(QStringLiteral("n"), n).exec();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("商品条码"));
    return out;
}

void clearScratch(Database &temp)
{
    // Empties both scratch tables completely, not only the lines of the unsaved receipt.
    Transaction tx(temp);
    temp.execute(QStringLiteral("delete from 入库临时表"));
    temp.execute(QStringLiteral("delete from 入库尺码临时表"));
    tx.commit();
}

// Each pass clears the scratch tables, scans every code through one StockInEntry, clears again,
// then scans the same codes by hand. Both times are divided by the number of codes, so 50 scans in
// 40 ms report 0.8 ms per scan.
void benchScan(Shop &s, int runs, const QString &label)
{
    Database &db = s.dm->ADOConnection1;
    Database &temp = s.dm->ADOtemp;
    const qint64 barcodes = count(db, QStringLiteral("select count(*) as n from 商品条码表"));
    const QStringList codes = barcodesOf(db, kScans);
    std::vector<double> p, b;
    // runs+1 passes, as the first pass only warms up.
    for (int r = 0; r <= runs; ++r) {
        clearScratch(temp);
        QElapsedTimer t;
        t.start();
        StockInEntry entry(db, temp);
        for (const QString &c : codes) entry.scan(c);
        const double program = msSince(t) / codes.size();
        clearScratch(temp);
        t.restart();
        for (const QString &c : codes) bareScan(*s.main, *s.temp, c);
        const double bare = msSince(t) / codes.size();
        if (r > 0) { p.push_back(program); b.push_back(bare); }   // the first run warms up
    }
    clearScratch(temp);
    report(QStringLiteral("Scanning a barcode into a receipt, %1 barcodes in the shop").arg(barcodes), median(p), median(b),
           QStringLiteral("ms"),
           QStringLiteral("%1: %2 different barcodes per run, time per scan; bare: the same statements by hand").arg(label).arg(codes.size()));
}

void benchReceipt(Shop &s, int runs)
{
    Database &db = s.dm->ADOConnection1;
    Database &temp = s.dm->ADOtemp;
    const std::vector<Line> lines = sampleLines(db);
    int sizeLines = 0;
    for (const Line &l : lines) sizeLines += int(l.sizes.size());
    Query w(db);
    w.exec(QStringLiteral("select 库房名称 from 库房名称 order by id limit 1"));
    // The warehouse with the lowest id, or "总仓" when the shop has no warehouse.
    const QString warehouse = w.next() ? w.text(QStringLiteral("库房名称")) : QStringLiteral("总仓");
    w.finish();
    const QString supplier = QStringLiteral("基准供货商");
    {
        // Creates the supplier so that both sides' payable updates find a row. It is deleted again
        // at the end.
        Query q(db);
        q.prepare(QStringLiteral("insert into 供货商 (供货商名称,我方应付金额) values (:n,0)"));
        q.bind(QStringLiteral("n"), supplier).exec();
    }
    ReceiptHeader h{QDate::currentDate(), warehouse, supplier, QString(), QString(), QString(), QString()};
    const PostingContext cx{QStringLiteral("admin"), QString(), QDateTime::currentDateTime(), Money::fromInt(1)};

    QStringList posted;
    std::vector<double> p, b;
    clearScratch(temp);
    // Each pass refills the scratch tables before each posting. Every receipt number goes into
    // posted, so 2 × (runs+1) receipts are undone afterwards.
    for (int r = 0; r <= runs; ++r) {
        fillScratch(temp, lines);
        QElapsedTimer t;
        t.start();
        posted << PurchaseReceipt(db, temp).post(h, cx).number;
        const double program = msSince(t);
        fillScratch(temp, lines);
        t.restart();
        posted << bareReceipt(*s.main, *s.temp, warehouse, supplier);
        const double bare = msSince(t);
        if (r > 0) { p.push_back(program); b.push_back(bare); }
    }
    report(QStringLiteral("Posting a purchase receipt, %1 article lines").arg(lines.size()), median(p), median(b), QStringLiteral("ms"),
           QStringLiteral("%1 size lines (2 pieces each) from the scratch tables: lines read and checked, number, header, "
                          "ledger moves, detail rows, payable, one transaction, lines cleared; bare: the same statements by hand")
               .arg(sizeLines));

    // Take back what was posted, so the shop stays as it was.
    Transaction tx(db);
    // times is the number of receipts posted, which is 16 for --runs 7. An article with 6 sizes
    // loses 12 × 16 = 192 from its total and its warehouse row, and each of its size rows loses 2
    // × 16 = 32.
    const qint64 times = posted.size();
    for (const Line &l : lines) {
        const Money n = Money::fromInt(2 * qint64(l.sizes.size()) * times);
        Query u(db);
        u.prepare(QStringLiteral("update 商品列表 set 数量=数量-:n where id=:a"));
        u.bind(QStringLiteral("n"), QVariant::fromValue(n)).bind(QStringLiteral("a"), l.article).exec();
        u.prepare(QStringLiteral("update 库存总表 set 数量=数量-:n where 商品编码=:a and 库房名称=:w"));
        u.bind(QStringLiteral("n"), QVariant::fromValue(n)).bind(QStringLiteral("a"), l.article).bind(QStringLiteral("w"), warehouse).exec();
        u.prepare(QStringLiteral("update 库存尺码表 set 数量=数量-:n where 商品编码=:a and 库房名称=:w and 商品尺码=:s and 颜色=:c"));
        for (const SizeLine &z : l.sizes)
            u.bind(QStringLiteral("n"), QVariant::fromValue(Money::fromInt(2 * times))).bind(QStringLiteral("a"), l.article)
                .bind(QStringLiteral("w"), warehouse).bind(QStringLiteral("s"), z.size).bind(QStringLiteral("c"), z.colour).exec();
    }
    // Deletes each posted receipt's rows from the size detail, detail and header tables.
    for (const QString &n : posted)
        for (const char *t : {"入库尺码明细表", "出库入库明细表", "出库入库总表"}) {
            Query d(db);
            d.prepare(QStringLiteral("delete from %1 where 单据编号=:n").arg(QString::fromUtf8(t)));
            d.bind(QStringLiteral("n"), n).exec();
        }
    Query d(db);
    d.prepare(QStringLiteral("delete from 供货商 where 供货商名称=:n"));
    d.bind(QStringLiteral("n"), supplier).exec();
    // The stock corrections, the receipt deletions and the supplier's removal commit together.
    tx.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shop(QStringLiteral("shop"), QStringLiteral("demo shop folder"), QStringLiteral("folder"));
    const QCommandLineOption small(QStringLiteral("small"), QStringLiteral("a small demo shop for the scan"), QStringLiteral("folder"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("N"), QStringLiteral("7"));
    parser.addOptions({shop, small, runs});
    parser.process(app);
    if (!parser.isSet(shop)) {
        std::fprintf(stderr, "bench_stockin --shop FOLDER [--small FOLDER] [--runs N]\n");
        return 2;
    }
    // --runs defaults to 7 and is raised to at least 1.
    const int n = std::max(1, parser.value(runs).toInt());
    const QString programDir = QCoreApplication::applicationDirPath();
    try {
        // The small shop is measured first. DM is cleared before its Shop is destroyed at the end
        // of the block.
        if (parser.isSet(small)) {
            auto s = openShop(parser.value(small), programDir, QStringLiteral("small"));
            DM = s->dm.get();
            benchScan(*s, n, QStringLiteral("small shop"));
            DM = nullptr;
        }
        // The large shop takes the scan figure and then the receipt figure, with DM pointing at
        // its module.
        auto s = openShop(parser.value(shop), programDir, QStringLiteral("large"));
        DM = s->dm.get();
        std::fprintf(stderr, "shop %s: %s\n", s->dir.toUtf8().constData(), s->network ? "PostgreSQL" : "SQLite");
        benchScan(*s, n, QStringLiteral("large shop"));
        benchReceipt(*s, n);
        DM = nullptr;
    } catch (const DbError &e) {
        // Both handlers print the message and return 1. A missing --shop returns 2 earlier.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
