// Figures for the statement of account: a busy supplier's year of documents
// (receipts, returns, payments) read, put in date order with their effects and the
// running balance and compared with the stored balance, beside the same statements
// hand-written on a bare connection; and the statement exported to .xlsx. Never
// part of ctest.
//
//   bench_accounts --shop SHOP [--runs N] [--per-day K]
//
// SHOP is opened as the program opens it (kf.ini chooses SQLite or PostgreSQL).
// A supplier of its own is added with K receipts a day over the past year, a
// return a week and a payment every third day; everything is taken out again
// afterwards, so the shop stays as it was.
#include "BenchSupport.h"
#include "app/Database.h"
#include "app/ServerSetup.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "customers/Accounts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Bare;
using bench::median;
using bench::msSince;
using bench::report;

// Every generated row carries this supplier name, and removeGenerated deletes every document,
// payment and supplier row with it. It must therefore be a name the shop does not already use, or
// that supplier's rows go as well.
const QString kSupplier = QStringLiteral("对账基准供货商");

// Everything one run holds on the shop: the program's data module and a bare connection of its own
// to the same database. Both are opened once, so the bare side's prepared statements last across
// all runs.
struct Shop {
    QString dir;
    bool network = false;
    PgParams server;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Bare> main;
};

// The paths are set before the run mode is asked and the data module opened. In network mode the
// server parameters come from the shop's kf.ini, so the bare side reaches the same server the
// program uses.
std::unique_ptr<Shop> openShop(const QString &dir, const QString &programDir)
{
    auto s = std::make_unique<Shop>();
    s->dir = QDir(dir).absolutePath();
    paths().programDir = programDir;
    paths().shopDir = s->dir;
    s->network = TDM::runMode() == TDM::Mode::Network;
    if (s->network) s->server = ServerSetup(paths().shopFile(QStringLiteral("kf.ini"))).load().params();
    s->dm = TDM::open();
    // Bare uses the data.mdb path only for SQLite. In network mode it connects with the server
    // parameters and the file is ignored.
    s->main = std::make_unique<Bare>(QStringLiteral("accountsmain"), s->network,
                                     QDir(s->dir).filePath(QStringLiteral("data.mdb")), s->server);
    return s;
}

// Counts of the rows generate wrote. They are used only in the note of the first report.
struct Generated {
    int receipts = 0, returns = 0, payments = 0;
};

// The busy supplier's year, written straight into the tables (not timed): numbers
// with a counter from 900 up, so they never meet the shop's own.
Generated generate(Database &db, int perDay, const QDate &today)
{
    Generated g;
    // The supplier, every document, every payment and the final balance update all go into this
    // one transaction, committed at the end.
    Transaction tx(db);
    Query sup(db);
    sup.prepare(QStringLiteral("insert into 供货商 (供货商名称,我方应付金额,期初应付) values (:n,:b,:b)"));
    sup.bind(QStringLiteral("n"), kSupplier).bind(QStringLiteral("b"), QVariant::fromValue(Money::fromInt(25000))).exec();
    Query doc(db);
    doc.prepare(QStringLiteral("insert into 出库入库总表 (单据编号,货单辅助编号,单据类型,填表日期,库房名称,供货商,应付货款,实付货款,经手员工,备注) "
                               "values (:no,:aux,:k,:d,'总仓',:s,:p,:paid,'小王','')"));
    Query pay(db);
    pay.prepare(QStringLiteral("insert into 收付款单 (单据编号,单据类型,日期,往来单位,金额,付款方式,经手员工,备注,操作员,录入时间) "
                               "values (:no,'付款单',:d,:s,:a,'银行转账','小王','',  'admin',:t)"));
    // This follows what a statement folds: the opening 25000, plus each receipt's unpaid part,
    // less each return and each payment.
    Money balance = Money::fromInt(25000);
    // Counts down from 365 to 0, which is 366 days written oldest first and ending today.
    for (int day = 365; day >= 0; --day) {
        const QDate d = today.addDays(-day);
        const QString ds = d.toString(QStringLiteral("yyyyMMdd"));
        for (int k = 0; k < perDay; ++k) {
            // Units = (1000 + 37·((day·perDay+k) mod 400))·100 + 5000. For example, day 1, perDay
            // 8, k 2 gives index 10, then 1370·100+5000 = 142000. The mod keeps the result between
            // 105000 and 1581300.
            const Money payable = Money::fromUnits(qint64(1000 + 37 * ((day * perDay + k) % 400)) * 100 + 5000);
            // Lines with k 0, 3, 6, … are paid in full. The others are paid half, by integer
            // halving of the units, and the rest stays owed.
            const Money paid = (k % 3 == 0) ? payable : Money::fromUnits(payable.units() / 2);
            // The auxiliary is the yyyyMMdd day followed by 900+k, so k 3 ends in 903.
            const QString aux = ds + QString::number(900 + k);
            doc.bind(QStringLiteral("no"), QStringLiteral("JH") + aux).bind(QStringLiteral("aux"), aux)
                .bind(QStringLiteral("k"), QStringLiteral("采购入库")).bind(QStringLiteral("d"), d).bind(QStringLiteral("s"), kSupplier)
                .bind(QStringLiteral("p"), QVariant::fromValue(payable)).bind(QStringLiteral("paid"), QVariant::fromValue(paid)).exec();
            balance += payable - paid;
            ++g.receipts;
        }
        // Days 364, 357, …, 0 each get one return, 53 in all. Nothing is paid on a return, so its
        // whole 800 comes off the balance.
        if (day % 7 == 0) {
            const QString aux = ds + QStringLiteral("900");
            const Money payable = Money::fromInt(800);
            doc.bind(QStringLiteral("no"), QStringLiteral("TH") + aux).bind(QStringLiteral("aux"), aux)
                .bind(QStringLiteral("k"), QStringLiteral("采购退货")).bind(QStringLiteral("d"), d).bind(QStringLiteral("s"), kSupplier)
                .bind(QStringLiteral("p"), QVariant::fromValue(payable)).bind(QStringLiteral("paid"), QVariant::fromValue(Money())).exec();
            balance -= payable;
            ++g.returns;
        }
        // Days 363, 360, …, 0 each get one payment, 122 in all.
        if (day % 3 == 0) {
            // Integer arithmetic: perDay 8 gives 3000·8/2+7 = 12007, and perDay 1 gives 1507.
            const Money amount = Money::fromInt(3000 * perDay / 2 + 7);
            pay.bind(QStringLiteral("no"), QStringLiteral("FK") + ds + QStringLiteral("900")).bind(QStringLiteral("d"), d)
                .bind(QStringLiteral("s"), kSupplier).bind(QStringLiteral("a"), QVariant::fromValue(amount))
                .bind(QStringLiteral("t"), QDateTime(d, QTime(16, 0))).exec();
            balance -= amount;
            ++g.payments;
        }
    }
    // The stored payable is set to the folded balance, so a correct statement finds it equal to
    // its documents' balance.
    Query b(db);
    b.prepare(QStringLiteral("update 供货商 set 我方应付金额=:b where 供货商名称=:n"));
    b.bind(QStringLiteral("b"), QVariant::fromValue(balance)).bind(QStringLiteral("n"), kSupplier).exec();
    tx.commit();
    return g;
}

// Called before generate, so rows left by a run that stopped early do not double the data, and
// again after the figures. The three deletes share one transaction.
void removeGenerated(Database &db)
{
    Transaction tx(db);
    for (const QString &sql : {QStringLiteral("delete from 出库入库总表 where 供货商=:n"),
                               QStringLiteral("delete from 收付款单 where 往来单位=:n"),
                               QStringLiteral("delete from 供货商 where 供货商名称=:n")}) {
        Query q(db);
        q.prepare(sql);
        q.bind(QStringLiteral("n"), kSupplier).exec();
    }
    tx.commit();
}

// The statement's statements by hand: the partner's row, the sums before the
// range, the documents from its start, put in date order and folded into running
// balances.
qint64 bareStatement(Bare &db, const QDate &from, const QDate &to, Money *end)
{
    const QString f = from.toString(QStringLiteral("yyyy-MM-dd"));
    // One movement: its date text, its document number and its signed effect on what is owed to
    // the supplier.
    struct M { QString date, number; Money effect; };
    std::vector<M> ms;
    // All reads run inside one transaction. Sorting and folding happen after the commit.
    db.begin();
    // With duplicate supplier rows, the one with the lowest id is used.
    QSqlQuery &p = db.run(QStringLiteral("select 我方应付金额, 期初应付 from 供货商 where 供货商名称=? order by id limit 1"), {kSupplier});
    p.next();
    const Money stored = Money::fromVariant(p.value(0));
    // The running balance starts from the opening payable. The sums before the range are added to
    // it next.
    Money running = Money::fromVariant(p.value(1));
    p.finish();
    // One sum per document kind before the start. Returns are subtracted and receipts added. For
    // example, receipts summing 900 and returns summing 100 add 800.
    QSqlQuery &s = db.run(QStringLiteral("select 单据类型, sum(coalesce(应付货款,0)-coalesce(实付货款,0)) from 出库入库总表 "
                                         "where 供货商=? and 填表日期<? and 单据类型 in ('采购入库','采购退货') group by 单据类型"),
                          {kSupplier, f});
    while (s.next()) running += s.value(0).toString() == QStringLiteral("采购退货") ? -Money::fromVariant(s.value(1)) : Money::fromVariant(s.value(1));
    // Only a lower date bound is used. Documents after `to` still enter the balance but are not
    // counted as lines.
    QSqlQuery &d = db.run(QStringLiteral("select 单据编号, 单据类型, 填表日期, 应付货款, 实付货款, 库房名称, 备注 from 出库入库总表 "
                                         "where 供货商=? and 填表日期>=? and 单据类型 in ('采购入库','采购退货')"),
                          {kSupplier, f});
    while (d.next()) {
        // A document's effect is payable minus paid, negated for a return.
        const Money owed = Money::fromVariant(d.value(3)) - Money::fromVariant(d.value(4));
        ms.push_back({d.value(2).toString().left(10), d.value(0).toString(), d.value(1).toString() == QStringLiteral("采购退货") ? -owed : owed});
    }
    // Payments before the range lower the opening balance.
    QSqlQuery &ps = db.run(QStringLiteral("select sum(金额) from 收付款单 where 往来单位=? and 单据类型='付款单' and 日期<?"), {kSupplier, f});
    if (ps.next()) running -= Money::fromVariant(ps.value(0));
    QSqlQuery &pd = db.run(QStringLiteral("select 单据编号, 日期, 金额, 付款方式, 备注 from 收付款单 where 往来单位=? and 单据类型='付款单' and 日期>=?"),
                           {kSupplier, f});
    while (pd.next()) ms.push_back({pd.value(1).toString().left(10), pd.value(0).toString(), -Money::fromVariant(pd.value(2))});
    db.commit();
    // Sorted by date, then number. Within one day, a payment ("FK…") comes before a receipt
    // ("JH…"), and a receipt before a return ("TH…").
    std::stable_sort(ms.begin(), ms.end(), [](const M &a, const M &b) { return a.date != b.date ? a.date < b.date : a.number < b.number; });
    const QString t = to.toString(QStringLiteral("yyyy-MM-dd"));
    qint64 n = 0;
    // Every movement is folded into the balance. Only those dated up to `to` are counted, and main
    // compares that count with the statement's lines.
    for (const M &m : ms) {
        running += m.effect;
        if (m.date <= t) ++n;
    }
    *end = running;
    (void)stored;
    return n;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shop(QStringLiteral("shop"), QStringLiteral("demo shop folder"), QStringLiteral("folder"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption perDay(QStringLiteral("per-day"), QStringLiteral("receipts a day"), QStringLiteral("K"), QStringLiteral("8"));
    parser.addOptions({shop, runs, perDay});
    parser.process(app);
    if (!parser.isSet(shop)) {
        std::fprintf(stderr, "bench_accounts --shop FOLDER [--runs N] [--per-day K]\n");
        return 2;
    }
    // A missing or non-numeric value reads as 0 and is raised to 1.
    const int n = std::max(1, parser.value(runs).toInt());
    const int k = std::max(1, parser.value(perDay).toInt());
    try {
        auto s = openShop(parser.value(shop), QCoreApplication::applicationDirPath());
        // The global data module points at this shop for the whole run and is cleared only on the
        // normal path.
        DM = s->dm.get();
        Database &db = s->dm->ADOConnection1;
        std::fprintf(stderr, "shop %s: %s\n", s->dir.toUtf8().constData(), s->network ? "PostgreSQL" : "SQLite");
        removeGenerated(db);
        const QDate today = QDate::currentDate();
        const Generated g = generate(db, k, today);
        // A year back is 365 or 366 days, and generate goes back exactly 365. So every generated
        // document lies on or after `from`, and the sums before it are empty.
        const QDate from = today.addYears(-1);
        std::vector<double> p, b, x;
        // The .xlsx is written into this temporary folder on every run, each time over the same
        // name.
        QTemporaryDir dir;
        qint64 lines = 0;
        bool agrees = true;
        // n+1 runs: the first warms caches and prepared statements and is left out of the medians.
        for (int r = 0; r <= n; ++r) {
            QElapsedTimer t;
            t.start();
            const accounts::Statement st = accounts::statement(db, accounts::Side::Supplier, kSupplier, from, today);
            const double program = msSince(t);
            t.restart();
            Money end;
            const qint64 bareLines = bareStatement(*s->main, from, today, &end);
            const double bare = msSince(t);
            t.restart();
            accounts::exportStatement(st, dir.filePath(QStringLiteral("对账单.xlsx")));
            const double exported = msSince(t);
            // The statement's entries less one, checked against the bare count of movements dated
            // up to today.
            lines = qint64(st.entries.size()) - 1;
            // Once any run differs, the flag stays false and the report notes the difference.
            agrees = agrees && st.agrees() && end == st.documentsBalance && bareLines == lines;
            if (r > 0) {
                p.push_back(program);
                b.push_back(bare);
                x.push_back(exported);
            }
        }
        // The ratio column is program time over bare time.
        report(QStringLiteral("Statement of account, a year of a busy supplier (%1 documents)").arg(lines), median(p), median(b),
               QStringLiteral("ms"),
               QStringLiteral("%1 receipts, %2 returns, %3 payments; read, date order, running balance, compared with the stored "
                              "balance%4; bare: the same statements by hand")
                   .arg(g.receipts).arg(g.returns).arg(g.payments)
                   .arg(agrees ? QString() : QStringLiteral(" (DIFFERENCE FOUND)")));
        // Export time set beside the statement time, so the ratio is the cost of writing the file
        // per statement built.
        report(QStringLiteral("The same statement written to .xlsx"), median(x), median(p), QStringLiteral("ms"),
               QStringLiteral("through SpreadsheetWriter; beside: the statement itself"));
        // Skipped when an exception leaves early. The removeGenerated call at the start of the
        // next run clears those rows.
        removeGenerated(db);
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
