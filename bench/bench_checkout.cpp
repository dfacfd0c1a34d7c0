// Figures for the checkout: a barcode scanned into the cart, a sale of 5 and of 50
// lines posted, each beside the same statements hand-written on bare connections,
// and the sales per minute that eight tills sustain together. Never part of ctest.
//
//   bench_checkout --shop SHOP [--small SMALL_SHOP] [--runs N] [--tills 8] [--till-sales 100]
//   bench_checkout --till SHOP TEMP SALES      (one till of the eight; started by the bench)
//
// SHOP is opened as the program opens it (kf.ini chooses SQLite or PostgreSQL); the
// cart is the shop's temp.mdb. Every sale posted is taken back afterwards (stock
// restored, sales deleted), so the shop stays as it was.
#include "BenchSupport.h"
#include "app/ScratchDatabase.h"
#include "app/Database.h"
#include "app/ServerSetup.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "app/schema/Schema.h"
#include "sales/Cart.h"
#include "sales/SalePosting.h"
#include "sales/SalesFigures.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::Bare;
using bench::median;
using bench::msSince;
using bench::report;
// One shop's connections: the program's data module, a bare connection to its database and a bare
// SQLite connection to the cart file temp.mdb.
struct Shop {
    QString dir;
    bool network = false;
    PgParams server;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Bare> main, temp;
};

// The tag prefixes the bare connection names. Qt connection names must be unique in a process, and
// both the small and the large shop are opened in one run.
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
    // The cart file is always SQLite, whatever kf.ini chooses for the main database.
    s->temp = std::make_unique<Bare>(tag + QStringLiteral("temp"), false, QDir(s->dir).filePath(QStringLiteral("temp.mdb")));
    // The scratch file as the program keeps it (openScratchDatabase).
    s->temp->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return s;
}

// The statement must name its single value "n". With no row the result is 0.
qint64 count(Database &db, const QString &sql)
{
    Query q(db);
    q.exec(sql);
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

// Spreads n picks over the barcode table by taking ids divisible by total/n. For example, 10000
// barcodes and n 50 give step 200, so ids 200, 400, …, the first 50 of them. Gaps in the ids can
// return fewer than n.
QStringList barcodesOf(Database &db, int n)
{
    const qint64 total = count(db, QStringLiteral("select count(*) as n from 商品条码表"));
    const qint64 step = std::max<qint64>(1, total / n);
    Query q(db);
    q.prepare(QStringLiteral("select 商品条码 from 商品条码表 where id % :k = 0 order by id limit :n"));
    q.bind(QStringLiteral("k"), step).bind(QStringLiteral("n"), n).exec();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("商品条码"));
    return out;
}

// When the table has no row, this name is used instead.
QString firstWarehouse(Database &db)
{
    Query w(db);
    w.exec(QStringLiteral("select 库房名称 from 库房名称 order by id limit 1"));
    return w.next() ? w.text(QStringLiteral("库房名称")) : QStringLiteral("总仓");
}

// One scan by hand: the barcode, its article, the cart line raised or added.
void bareScan(Bare &main, Bare &temp, const QString &barcode)
{
    // An unknown barcode, or an article row that is missing, leaves the cart untouched.
    QSqlQuery &b = main.run(QStringLiteral("select 商品编码,尺码,颜色 from 商品条码表 where 商品条码=?"), {barcode});
    if (!b.next()) return;
    const qint64 article = b.value(0).toLongLong();
    const QString size = b.value(1).toString(), colour = b.value(2).toString();
    // Each finish releases the cached query's result before the next statement runs.
    b.finish();
    QSqlQuery &a = main.run(QStringLiteral("select * from 商品列表 where id=?"), {article});
    if (!a.next()) return;
    const QString name = a.value(QStringLiteral("商品名称")).toString(), no = a.value(QStringLiteral("货号")).toString(),
                  cat = a.value(QStringLiteral("商品类别")).toString();
    const Money price = Money::fromVariant(a.value(QStringLiteral("零售价格")));
    a.finish();
    // A cart line is matched by article, size and colour, with the article compared as text.
    QSqlQuery &f = temp.run(QStringLiteral("select id,销售价,数量 from 销售临时表 where 商品编码=? and 尺码=? and 颜色=?"),
                            {QString::number(article), size, colour});
    // An existing line gets quantity +1, and its amount becomes sale price times the new quantity.
    // For example, price 50 at quantity 2 becomes quantity 3 and amount 150.
    if (f.next()) {
        const qint64 id = f.value(0).toLongLong();
        const Money p = Money::fromVariant(f.value(1)), q = Money::fromVariant(f.value(2)) + Money::fromInt(1);
        f.finish();
        temp.run(QStringLiteral("update 销售临时表 set 数量=?,金额合计=? where id=?"), {q.toSqlText(), (p * q).toSqlText(), id});
        return;
    }
    f.finish();
    // A new line has discount rate 100 and quantity 1, with the retail price as unit price, sale
    // price and amount.
    temp.run(QStringLiteral("insert into 销售临时表 (商品编码,商品名称,货号,商品类别,条形码,尺码,颜色,单价,折扣率,销售价,数量,金额合计) "
                            "values (?,?,?,?,?,?,?,?,100,?,1,?)"),
             {QString::number(article), name, no, cat, barcode, size, colour, price.toSqlText(), price.toSqlText(), price.toSqlText()});
}

// The sale posting's statements by hand, every one the program runs and in its
// order: the cart read, the warehouse's branch, each line's cost; then lock,
// number, header, per line the article total and the warehouse row, per line the
// size row (name, number and barcode written onto it) and the detail row, the kept
// sales figures per article, commit.
QString bareSale(Bare &main, Bare &temp, const QString &warehouse)
{
    // One cart line. Its cost is a QVariant, so a missing cost stays null down to the detail row
    // and the figures.
    struct L {
        qint64 article;
        QString name, no, cat, barcode, size, colour;
        Money price, rate, qty, amount;
        QVariant cost;
    };
    std::vector<L> ls;
    Money total;
    {
        // The cart is read and totalled before any lock is taken.
        QSqlQuery &q = temp.run(QStringLiteral("select * from 销售临时表 order by id"), {});
        while (q.next()) {
            L l{q.value(QStringLiteral("商品编码")).toLongLong(), q.value(QStringLiteral("商品名称")).toString(),
                q.value(QStringLiteral("货号")).toString(), q.value(QStringLiteral("商品类别")).toString(),
                q.value(QStringLiteral("条形码")).toString(), q.value(QStringLiteral("尺码")).toString(),
                q.value(QStringLiteral("颜色")).toString(), Money::fromVariant(q.value(QStringLiteral("销售价"))),
                Money::fromVariant(q.value(QStringLiteral("折扣率"))), Money::fromVariant(q.value(QStringLiteral("数量"))),
                Money::fromVariant(q.value(QStringLiteral("金额合计"))), QVariant()};
            total += l.amount;
            ls.push_back(l);
        }
    }
    // A null typed as text, bound wherever the posting writes a null.
    const QVariant nullText(QMetaType::fromType<QString>());
    QSqlQuery &b = main.run(QStringLiteral("select 所属分店 from 库房名称 where 库房名称=? order by id"), {warehouse});
    const QString branch = b.next() ? b.value(0).toString() : QString();
    b.finish();
    // A missing article or a null cost leaves the line's cost null.
    for (L &l : ls) {
        QSqlQuery &c = main.run(QStringLiteral("select 预设进价 from 商品列表 where id=?"), {l.article});
        l.cost = c.next() && !c.value(0).isNull() ? QVariant(Money::fromVariant(c.value(0)).toSqlText()) : nullText;
        c.finish();
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // Every read above runs outside the posting transaction. Only the number and the writes happen
    // under the lock.
    main.beginPosting();
    // The number is read under the posting lock, so two tills cannot draw the same one. With four
    // digits, a first sale of the day gets counter 0001.
    const auto [aux, number] = main.nextNumber(QStringLiteral("销售总表"), QStringLiteral("销售单号"), QStringLiteral("LS"), 4, today);
    const QVariant at = sqlvalue::momentText(now);
    const QString zero = Money().toSqlText();
    // The whole total is booked as cash, with the other payment columns at zero.
    main.run(QStringLiteral("insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,账户支付,现金收入,代金卷,信用卡收取,收款方式,折后金额,签单人,交班完毕,会员卡号,获取积分,销售类型,导购员,库房名称,分店) "
                            "values (?,?,?,?,?,?,?,?,?,?,?,'否','',?,'零售','',?,?)"),
             {aux, number, QStringLiteral("admin"), at, zero, total.toSqlText(), zero, zero, nullText, total.toSqlText(), nullText,
              zero, warehouse, branch});
    // First pass: for each line, the article's quantity is lowered and the warehouse row is added
    // or lowered.
    for (const L &l : ls) {
        main.run(QStringLiteral("update 商品列表 set 数量=coalesce(数量,0)+? where id=?"), {(-l.qty).toSqlText(), l.article});
        // ON CONFLICT needs a unique index on the article and warehouse columns. An existing row
        // gets the negative quantity added.
        main.run(QStringLiteral("insert into 库存总表 (商品编码,库房名称,数量,商品名称,货号) values (?,?,?,?,?) "
                                "on conflict (商品编码,库房名称) do update set 数量=coalesce(库存总表.数量,0)+excluded.数量"),
                 {l.article, warehouse, (-l.qty).toSqlText(), l.name, l.no});
    }
    // Second pass: for each line, the size row and then the detail row, in the order the program
    // writes them.
    for (const L &l : ls) {
        // An empty barcode keeps the one already on the row. The name and number are overwritten.
        main.run(QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品名称,货号,商品条码) values (?,?,?,?,?,?,?,?) "
                                "on conflict (商品编码,库房名称,商品尺码,颜色) do update set 数量=coalesce(库存尺码表.数量,0)+excluded.数量,"
                                "商品名称=?,货号=?,商品条码=coalesce(nullif(?,''),库存尺码表.商品条码)"),
                 {l.article, warehouse, l.size, l.colour, (-l.qty).toSqlText(), l.name, l.no, l.barcode, l.name, l.no, l.barcode});
        main.run(QStringLiteral("insert into 销售明细表 (品名,条形码,计量单位,销售价,销售单号,数量,可退数量,金额合计,操作员,日期时间,打折,利润,销售类型,商品类别,尺码,颜色,导购员,会员卡号,商品编码,原销售单号,成本价) "
                                "values (?,?,'套',?,?,?,?,?,?,?,?,?,'零售',?,?,?,'','',?,?,?)"),
                 {l.name, l.barcode, l.price.toSqlText(), number, l.qty.toSqlText(), l.qty.toSqlText(), l.amount.toSqlText(),
                  QStringLiteral("admin"), at, l.rate.toSqlText(), (l.qty * l.price).toSqlText(), l.cat, l.size, l.colour,
                  l.article, nullText, l.cost});
    }
    // The kept sales figures: one row per article and name of the sale.
    struct Sums { Money qty, amount, cost; qint64 withoutCost = 0; };
    // Keyed by article and name, so lines of one article in several sizes or colours add into one
    // row. For example, quantities 1 and 2 give 3.
    std::map<std::pair<qint64, QString>, Sums> figures;
    for (const L &l : ls) {
        Sums &f = figures[{l.article, l.name}];
        f.qty += l.qty;
        f.amount += l.amount;
        // A line without cost is counted, not costed.
        if (l.cost.isNull()) ++f.withoutCost;
        else f.cost += l.qty * Money::fromVariant(l.cost);
    }
    // Year Y and month 3 give Y·100+3.
    const int month = today.year() * 100 + today.month();
    // Adds to the month's row, or creates it. The return columns are added as zero.
    for (const auto &[key, f] : figures)
        main.run(QStringLiteral("insert into 销售月汇总 (月份,分店,商品编码,品名,数量,金额合计,成本,退货数量,退货金额,退货成本,无成本行数) "
                                "values (?,?,?,?,?,?,?,?,?,?,?) on conflict (月份,分店,商品编码,品名) do update set "
                                "数量=销售月汇总.数量+excluded.数量,金额合计=销售月汇总.金额合计+excluded.金额合计,"
                                "成本=销售月汇总.成本+excluded.成本,退货数量=销售月汇总.退货数量+excluded.退货数量,"
                                "退货金额=销售月汇总.退货金额+excluded.退货金额,退货成本=销售月汇总.退货成本+excluded.退货成本,"
                                "无成本行数=销售月汇总.无成本行数+excluded.无成本行数"),
                 {month, branch.isEmpty() ? QStringLiteral("未注明分店") : branch, key.first, key.second, f.qty.toSqlText(),
                  f.amount.toSqlText(), f.cost.toSqlText(), zero, zero, zero, f.withoutCost});
    main.commit();
    return number;
}

// Puts `lines` lines of articles with barcodes in the cart (not timed).
void fillCart(sales::Cart &cart, const QStringList &codes, int lines)
{
    // The cart is cleared first. With fewer codes than lines, the cart gets fewer lines.
    cart.clear();
    for (int i = 0; i < lines && i < codes.size(); ++i) cart.enterCode(codes[i]);
}

// Takes the posted sales back: stock restored from their lines, rows deleted, the
// kept sales figures built again.
void takeBack(Database &db, const QStringList &numbers, const QString &warehouse)
{
    Transaction tx(db);
    for (const QString &n : numbers) {
        Query l(db);
        // Lines are matched back to articles through their barcode. A line whose barcode is not in
        // the barcode table is deleted without its stock being restored.
        l.prepare(QStringLiteral("select d.数量,d.尺码,d.颜色,b.商品编码 from 销售明细表 d join 商品条码表 b on b.商品条码=d.条形码 where d.销售单号=:n"));
        l.bind(QStringLiteral("n"), n).exec();
        struct R { Money q; QString s, c; qint64 a; };
        std::vector<R> rs;
        while (l.next()) rs.push_back({l.money(QStringLiteral("数量")), l.text(QStringLiteral("尺码")), l.text(QStringLiteral("颜色")), l.integer(QStringLiteral("商品编码"))});
        // Each line's quantity is added back to the article, to its row in the given warehouse and
        // to the size row.
        for (const R &r : rs) {
            Query u(db);
            u.prepare(QStringLiteral("update 商品列表 set 数量=数量+:q where id=:a"));
            u.bind(QStringLiteral("q"), QVariant::fromValue(r.q)).bind(QStringLiteral("a"), r.a).exec();
            u.prepare(QStringLiteral("update 库存总表 set 数量=数量+:q where 商品编码=:a and 库房名称=:w"));
            u.bind(QStringLiteral("q"), QVariant::fromValue(r.q)).bind(QStringLiteral("a"), r.a).bind(QStringLiteral("w"), warehouse).exec();
            u.prepare(QStringLiteral("update 库存尺码表 set 数量=数量+:q where 商品编码=:a and 库房名称=:w and 商品尺码=:s and 颜色=:c"));
            u.bind(QStringLiteral("q"), QVariant::fromValue(r.q)).bind(QStringLiteral("a"), r.a).bind(QStringLiteral("w"), warehouse)
                .bind(QStringLiteral("s"), r.s).bind(QStringLiteral("c"), r.c).exec();
        }
        // The detail rows are deleted before the header.
        for (const char *t : {"销售明细表", "销售总表"}) {
            Query d(db);
            d.prepare(QStringLiteral("delete from %1 where 销售单号=:n").arg(QString::fromUtf8(t)));
            d.bind(QStringLiteral("n"), n).exec();
        }
    }
    // The kept sales figures as the remaining lines give them.
    salesfigures::rebuild(db);
    tx.commit();
}

void benchScan(Shop &s, int runs, const QString &label)
{
    Database &db = s.dm->ADOConnection1;
    sales::Cart cart(db, s.dm->ADOtemp);
    // Read only for the report's label.
    const qint64 barcodes = count(db, QStringLiteral("select count(*) as n from 商品条码表"));
    const QStringList codes = barcodesOf(db, 50);
    std::vector<double> p, b;
    // runs+1 rounds, the first a warm-up left out of the medians.
    for (int r = 0; r <= runs; ++r) {
        // Both sides start from an empty cart and add the same barcodes to the same cart file.
        cart.clear();
        QElapsedTimer t;
        t.start();
        for (const QString &c : codes) cart.enterCode(c);
        // Time per scan: the whole loop divided by the number of barcodes.
        const double program = msSince(t) / codes.size();
        cart.clear();
        t.restart();
        for (const QString &c : codes) bareScan(*s.main, *s.temp, c);
        const double bare = msSince(t) / codes.size();
        if (r > 0) { p.push_back(program); b.push_back(bare); }
    }
    cart.clear();
    report(QStringLiteral("Scanning a barcode into the cart, %1 barcodes in the shop").arg(barcodes), median(p), median(b),
           QStringLiteral("ms"), QStringLiteral("%1: %2 barcodes per run, time per scan").arg(label).arg(codes.size()));
}

void benchSale(Shop &s, int runs, int lines)
{
    Database &db = s.dm->ADOConnection1;
    sales::Cart cart(db, s.dm->ADOtemp);
    sales::SalePosting posting(db, s.dm->ADOtemp);
    const QStringList codes = barcodesOf(db, lines);
    const QString warehouse = firstWarehouse(db);
    sales::Settlement st;
    st.warehouse = warehouse;
    QStringList posted;
    std::vector<double> p, b;
    for (int r = 0; r <= runs; ++r) {
        // Filled again each round, outside the timed part.
        fillCart(cart, codes, lines);
        // Which side goes first alternates: the first after the cart was filled finds
        // other pages in the caches, and the side whose commit crosses the
        // write-ahead log's checkpoint threshold pays for the checkpoint.
        double program = 0, bare = 0;
        for (int side = 0; side < 2; ++side) {
            QElapsedTimer t;
            t.start();
            // Even rounds time the program first and odd rounds the bare side first. For example,
            // round 1 posts bare and then program.
            if ((side + r) % 2 == 0) {
                // Both sides' sale numbers are collected so takeBack can undo every posting.
                posted << posting.post(st, {QStringLiteral("admin"), QString(), QDateTime::currentDateTime(), Money::fromInt(1)}).number.number;
                program = msSince(t);
            } else {
                posted << bareSale(*s.main, *s.temp, warehouse);
                bare = msSince(t);
            }
        }
        if (r > 0) { p.push_back(program); b.push_back(bare); }
    }
    cart.clear();
    // Stock is restored and the posted sales are removed once all rounds are done.
    takeBack(db, posted, warehouse);
    report(QStringLiteral("Posting a sale of %1 lines").arg(lines), median(p), median(b), QStringLiteral("ms"),
           QStringLiteral("cart read, branch and costs, number, header, three stock moves and a detail row per line, sales figures, one transaction"));
}

// Eight tills at once, each its own process with its own cart.
void benchTills(Shop &s, int tills, int sales)
{
    // Used only when taking back the sales the tills posted.
    const QString warehouse = firstWarehouse(s.dm->ADOConnection1);
    // The change in the sales count afterwards is reported as the number stored.
    const qint64 before = count(s.dm->ADOConnection1, QStringLiteral("select count(*) as n from 销售总表"));
    std::vector<std::unique_ptr<QProcess>> procs;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < tills; ++i) {
        auto p = std::make_unique<QProcess>();
        // The tills' errors appear on this console. Their standard output is kept to collect the
        // posted numbers.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each till is this same program in --till mode, with its own scratch file tillN.mdb. All
        // are started before any is waited for, so they run at once.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--till"), s.dir, QDir(s.dir).filePath(QStringLiteral("till%1.mdb").arg(i)), QString::number(sales)});
        procs.push_back(std::move(p));
    }
    QStringList posted;
    for (auto &p : procs) {
        // Output is read only after a till has finished. Each sale number comes on a line of its
        // own after "POSTED ".
        p->waitForFinished(-1);
        for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("POSTED ")) posted << QString::fromUtf8(line.mid(7));
    }
    // Wall time from the first start to the last finish, process start-up included. For example,
    // 800 sales in 2 minutes are reported as 400 a minute.
    const double minutes = msSince(t) / 60000.0;
    std::printf("| %d tills, %d sales of 3 lines each | %.0f sales per minute | %lld stored |\n", tills, tills * sales,
                posted.size() / minutes, count(s.dm->ADOConnection1, QStringLiteral("select count(*) as n from 销售总表")) - before);
    std::fflush(stdout);
    // The scratch files are removed after the sales are taken back.
    takeBack(s.dm->ADOConnection1, posted, warehouse);
    for (int i = 0; i < tills; ++i) QFile::remove(QDir(s.dir).filePath(QStringLiteral("till%1.mdb").arg(i)));
}

int runTill(const QString &dir, const QString &tempPath, int sales)
{
    // Paths are set as openShop sets them. The data module then opens the shop's database in
    // whatever mode it chooses.
    paths().programDir = QCoreApplication::applicationDirPath();
    paths().shopDir = dir;
    auto dm = TDM::open();
    // A scratch file of its own per till, so tills never share a cart. A new file gets the cart
    // schema first.
    std::unique_ptr<Database> temp = openScratchDatabase(tempPath);
    if (!temp->tableExists(QStringLiteral("销售临时表"))) schema::createScratchSchema(*temp);
    Database &db = dm->ADOConnection1;
    sales::Cart cart(db, *temp);
    sales::SalePosting posting(db, *temp);
    const QStringList codes = barcodesOf(db, 300);
    sales::Settlement st;
    st.warehouse = firstWarehouse(db);
    for (int i = 0; i < sales; ++i) {
        cart.clear();
        // Sale i takes codes 3i to 3i+2, modulo the number of codes. With 300 codes, sale 100
        // takes 0, 1 and 2 again.
        for (int l = 0; l < 3; ++l) cart.enterCode(codes.at((i * 3 + l) % codes.size()));
        const sales::PostedSale sale = posting.post(st, {QStringLiteral("admin"), QString(), QDateTime::currentDateTime(), Money::fromInt(1)});
        // Flushed after every sale, so every posted number reaches the parent even if the till
        // stops later.
        std::printf("POSTED %s\n", qPrintable(sale.number.number));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // Till mode is picked from the raw arguments before the parser, which would stop the
        // program on the unknown --till option.
        if (args.value(1) == u"--till") return runTill(args.value(2), args.value(3), args.value(4).toInt());
        QCommandLineParser parser;
        parser.addHelpOption();
        const QCommandLineOption shop(QStringLiteral("shop"), QStringLiteral("demo shop folder"), QStringLiteral("folder"));
        const QCommandLineOption small(QStringLiteral("small"), QStringLiteral("a small demo shop for the scan"), QStringLiteral("folder"));
        const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("N"), QStringLiteral("7"));
        const QCommandLineOption tills(QStringLiteral("tills"), QStringLiteral("tills at once"), QStringLiteral("N"), QStringLiteral("8"));
        const QCommandLineOption tillSales(QStringLiteral("till-sales"), QStringLiteral("sales per till"), QStringLiteral("N"), QStringLiteral("100"));
        parser.addOptions({shop, small, runs, tills, tillSales});
        parser.process(app);
        if (!parser.isSet(shop)) {
            std::fprintf(stderr, "bench_checkout --shop FOLDER [--small FOLDER] [--runs N] [--tills N] [--till-sales N]\n");
            return 2;
        }
        const int n = std::max(1, parser.value(runs).toInt());
        const QString programDir = QCoreApplication::applicationDirPath();
        // The small shop is scanned first. Its connections close when `s` leaves this block, after
        // the global module is cleared.
        if (parser.isSet(small)) {
            auto s = openShop(parser.value(small), programDir, QStringLiteral("small"));
            DM = s->dm.get();
            benchScan(*s, n, QStringLiteral("small shop"));
            DM = nullptr;
        }
        auto s = openShop(parser.value(shop), programDir, QStringLiteral("large"));
        DM = s->dm.get();
        std::fprintf(stderr, "shop %s: %s\n", s->dir.toUtf8().constData(), s->network ? "PostgreSQL" : "SQLite");
        benchScan(*s, n, QStringLiteral("large shop"));
        benchSale(*s, n, 5);
        benchSale(*s, n, 50);
        // A --tills of 0 or less skips the concurrent test.
        if (parser.value(tills).toInt() > 0) benchTills(*s, parser.value(tills).toInt(), parser.value(tillSales).toInt());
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
