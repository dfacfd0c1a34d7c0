// Benchmarks of the sales query, the sales summary and the export of the sale
// lines, on a shop with many sale lines (the large demo shop: 1,000,000 lines).
// Figures only: nothing here passes or fails on a time. Each figure is the median
// of several runs after one warm-up run, beside the time a bare Qt SQL connection
// needs for the same work written by hand (the first page of the list and its
// footer sums; the summary's grouped statement read to the end; the lines read to
// the end for the export; the export's comparison is bench_export_bare).
//
//   bench_sales --shop FOLDER [--runs N] [--export FILE]
//
// The shop is opened as the program opens it (kf.ini chooses SQLite or PostgreSQL).
#include "app/ServerSetup.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "sales/SalesExport.h"
#include "sales/SalesQuery.h"
#include "ui/RecordList.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// One warm-up run, then `runs` runs, program and bare alternately; medians in ms.
std::pair<double, double> figures(int runs, const std::function<void()> &program, const std::function<void()> &bare)
{
    std::vector<double> p, b;
    for (int i = 0; i <= runs; ++i) {
        const double pm = timed(program);
        const double bm = bare ? timed(bare) : -1;
        if (i > 0) {
            p.push_back(pm);
            b.push_back(bm);
        }
    }
    return {median(p), bare ? median(b) : -1};
}

QString ms(double v)
{
    return QString::number(v, 'f', v < 10 ? 1 : 0) + QStringLiteral(" ms");
}

void row(const QString &name, std::pair<double, double> f, const QString &note = QString())
{
    const auto [program, bare] = f;
    const QString ratio = program > 0 && bare > 0 ? QString::number(program / bare, 'f', 2) : QStringLiteral("-");
    std::printf("| %s | %s | %s | %s | %s |\n", name.toUtf8().constData(), ms(program).toUtf8().constData(),
                bare > 0 ? ms(bare).toUtf8().constData() : "-", ratio.toUtf8().constData(), note.toUtf8().constData());
    std::fflush(stdout);
}

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The same statements by hand on a connection of its own: positional parameters,
// no paging layer, no types.
class Bare {
public:
    Bare(bool network, const QString &file, const PgParams &server)
    {
        if (network) {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_sales_bare"));
            db_.setHostName(server.host());
            db_.setPort(server.port());
            db_.setUserName(server.user);
            db_.setPassword(server.password);
            db_.setDatabaseName(server.database);
        } else {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_sales_bare"));
            db_.setDatabaseName(file);
        }
        if (!db_.open()) throw DbError(db_.lastError().text());
    }
    ~Bare()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench_sales_bare"));
    }
    // Runs a statement with positional values and reads every row and column.
    qint64 read(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) throw DbError(q.lastError().text());
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) throw DbError(q.lastError().text() + u' ' + sql);
        qint64 n = 0;
        const int cols = q.record().count();
        while (q.next()) {
            for (int c = 0; c < cols; ++c) q.value(c);
            ++n;
        }
        return n;
    }
    bool sqlite() const { return db_.driverName() == u"QSQLITE"; }
    // A day as the program stores and compares it.
    QVariant day(const QDate &d) const { return sqlite() ? QVariant(d.toString(Qt::ISODate)) : QVariant(d); }

private:
    QSqlDatabase db_;
};

const QString kLineColumns = QStringLiteral(
    "编号,销售单号,品名,条形码,计量单位,销售价,数量,可退数量,打折,金额合计,利润,操作员,日期时间,商品类别,尺码,颜色,销售类型");

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shopOpt(QStringLiteral("shop"), QStringLiteral("shop folder"), QStringLiteral("folder"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption exportOpt(QStringLiteral("export"), QStringLiteral("keep the exported file"), QStringLiteral("file"));
    const QCommandLineOption exportOnlyOpt(QStringLiteral("export-only"), QStringLiteral("only the export's figure"));
    parser.addOptions({shopOpt, runsOpt, exportOpt, exportOnlyOpt});
    parser.process(app);
    if (!parser.isSet(shopOpt)) {
        std::fprintf(stderr, "bench_sales --shop FOLDER [--runs N] [--export FILE]\n");
        return 2;
    }
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    paths().programDir = QCoreApplication::applicationDirPath();
    paths().shopDir = QDir(parser.value(shopOpt)).absolutePath();
    const bool network = TDM::runMode() == TDM::Mode::Network;
    const PgParams server = network ? ServerSetup(paths().shopFile(QStringLiteral("kf.ini"))).load().params() : PgParams();
    try {
        std::unique_ptr<TDM> dm = TDM::open();
        DM = dm.get();
        Database &db = dm->ADOConnection1;
        Bare bare(network, paths().shopFile(QStringLiteral("data.mdb")), server);
        qint64 lines = 0;
        {
            Query q(db);
            q.exec(QStringLiteral("select count(*) as n from 销售明细表"));
            if (q.next()) lines = q.integer(QStringLiteral("n"));
        }
        QString guide, card;
        {
            Query q(db);
            q.exec(QStringLiteral("select 导购员,会员卡号 from 销售总表 where 导购员<>'' and 会员卡号<>'' order by id limit 1"));
            if (q.next()) {
                guide = q.text(QStringLiteral("导购员"));
                card = q.text(QStringLiteral("会员卡号"));
            }
        }
        const QDate today = QDate::currentDate();
        std::printf("### %s, %lld sale lines, median of %d runs\n\n", network ? "PostgreSQL" : "SQLite", lines, runs);
        std::printf("| Figure | Program | Bare Qt SQL | Ratio | Note |\n|---|---:|---:|---:|---|\n");

        // 查询 of the sales query: the line list's first page and its footer sums,
        // then the header list's; bare: the same pages and sums written by hand.
        struct Case {
            QString name;
            salesquery::Filter f;
            QString lineWhere, headWhere;   // the bare conditions
            QVariantList lineValues, headValues;
        };
        salesquery::Filter none, month, returns, byGuide, byCard;
        month.from = today.addDays(-30);
        month.to = today;
        returns.returns = true;
        byGuide.guide = guide;
        byCard.card = card;
        const QVariantList period{bare.day(today.addDays(-30)), bare.day(today.addDays(1))};
        const std::vector<Case> cases = {
            {QStringLiteral("no filter"), none, QString(), QString(), {}, {}},
            {QStringLiteral("时间从: the last 30 days"), month, QStringLiteral(" and 日期时间>=? and 日期时间<?"),
             QStringLiteral(" and 日期时间>=? and 日期时间<?"), period, period},
            {QStringLiteral("退货"), returns, QStringLiteral(" and 数量<0"),
             QStringLiteral(" and 销售单号 in (select 销售单号 from 销售明细表 where 数量<0)"), {}, {}},
            {QStringLiteral("导购员 ") + guide, byGuide, QStringLiteral(" and 销售单号 in (select 销售单号 from 销售总表 where 导购员=?)"),
             QStringLiteral(" and 导购员=?"), {guide}, {guide}},
            {QStringLiteral("会员卡 ") + card, byCard, QStringLiteral(" and 销售单号 in (select 销售单号 from 销售总表 where 会员卡号=?)"),
             QStringLiteral(" and 会员卡号=?"), {card}, {card}},
        };
        for (const Case &c : cases) {
            if (parser.isSet(exportOnlyOpt)) break;
            RecordList lineList(db, QStringLiteral("销售明细表"));
            RecordList headList(db, QStringLiteral("销售总表"));
            const auto f = figures(runs, [&] {
                const auto l = salesquery::lines(c.f);
                lineList.load(l.sql, l.params);
                lineList.sums(l.sumColumns);
                const auto h = salesquery::headers(c.f);
                headList.load(h.sql, h.params);
                headList.sums(h.sumColumns);
            }, [&] {
                bare.read(QStringLiteral("select ") + kLineColumns + QStringLiteral(" from 销售明细表 where 1=1") + c.lineWhere
                              + QStringLiteral(" order by 编号 desc limit 256"), c.lineValues);
                bare.read(QStringLiteral("select sum(金额合计),sum(利润) from 销售明细表 where 1=1") + c.lineWhere, c.lineValues);
                bare.read(QStringLiteral("select id,销售单号,现金收入,账户支付,代金卷,信用卡收取,日期时间,操作员 from 销售总表 where 1=1")
                              + c.headWhere + QStringLiteral(" order by id desc limit 256"), c.headValues);
                bare.read(QStringLiteral("select sum(现金收入),sum(账户支付),sum(代金卷),sum(信用卡收取) from 销售总表 where 1=1")
                              + c.headWhere, c.headValues);
            });
            row(QStringLiteral("Sales query, ") + c.name, f,
                QStringLiteral("first pages (%1 lines, %2 headers read) and footer sums").arg(lineList.rowsRead()).arg(headList.rowsRead()));
        }

        // The summary over a year: the list (read whole, as the window reads it) and
        // its footer sums, from the kept figures with the part-months at the ends
        // from the lines.
        if (!parser.isSet(exportOnlyOpt)) {
            const salesquery::Period year{today.addYears(-1), today};
            RecordList list(db, QStringLiteral("销售月汇总"));
            const QVariantList p{bare.day(today.addYears(-1)), bare.day(today.addDays(1))};
            const auto f = figures(runs, [&] {
                const auto st = salesquery::summary(year, db.engine());
                list.load(st);
                list.sums(st.sumColumns);
            }, [&] {
                // What the summary was before the cost and the margin: one grouped statement.
                bare.read(QStringLiteral("select 品名,sum(数量) as 数量,sum(金额合计) as 金额合计 from 销售明细表 "
                                         "where 日期时间>=? and 日期时间<? group by 品名"), p);
            });
            row(QStringLiteral("Sales summary over a year"), f,
                QStringLiteral("list read whole and footer sums (kept monthly figures, lines for the part-months); bare: the plain grouped statement over the year's lines once"));
            const auto plain = figures(runs, [&] {
                const auto st = salesquery::summary(year, db.engine());
                list.load(st);
            }, [&] {
                // The same statement by hand: whole months from the kept figures, the
                // days before and after them from the lines.
                const QDate from = today.addYears(-1), first = QDate(from.year(), from.month(), 1).addMonths(1);
                const QDate last = QDate(today.year(), today.month(), 1).addDays(-1);
                const QString month = db.isSqlite() ? QStringLiteral("+月份") : QStringLiteral("月份");
                const QString lines = QStringLiteral("select coalesce(品名,'') as 品名,sum(coalesce(数量,0)) as 数量,sum(coalesce(金额合计,0)) as 金额合计,"
                                                     "sum(coalesce(数量*成本价,0)) as 成本,sum(case when 成本价 is null then 1 else 0 end) as 无成本行数"
                                                     " from 销售明细表 where 日期时间>=? and 日期时间<? group by coalesce(品名,'')");
                bare.read(QStringLiteral("select 品名,sum(数量),sum(金额合计),sum(成本),sum(金额合计)-sum(成本),sum(无成本行数) from ("
                                         "select 品名,sum(数量+退货数量) as 数量,sum(金额合计+退货金额) as 金额合计,sum(成本+退货成本) as 成本,"
                                         "sum(无成本行数) as 无成本行数 from 销售月汇总 where ")
                              + month + QStringLiteral(">=? and ") + month + QStringLiteral("<=? group by 品名 union all ")
                              + lines + QStringLiteral(" union all ") + lines
                              + QStringLiteral(") s group by 品名 order by 2 desc,1"),
                          {first.year() * 100 + first.month(), last.year() * 100 + last.month(), bare.day(from), bare.day(first),
                           bare.day(last.addDays(1)), bare.day(today.addDays(1))});
            });
            row(QStringLiteral("Sales summary list alone"), plain, QStringLiteral("the same grouped statement by hand"));
        }

        // The export of every line, in the line list's order, with a progress
        // callback as the window gives it (so the count for the progress bar is
        // part of the figure). Bare: the engine's own C API and libxlsxwriter in
        // a process of its own (bench_export_bare), the same cells in the same order.
        {
            QTemporaryDir dir;
            const QString path = parser.isSet(exportOpt) ? parser.value(exportOpt) : dir.filePath(QStringLiteral("lines.xlsx"));
            const QString barePath = dir.filePath(QStringLiteral("bare.xlsx"));
            RecordList list(db, QStringLiteral("销售明细表"));
            const auto st = salesquery::lines({});
            list.load(st.sql, st.params);
            const long before = peakKiB();
            qint64 written = 0;
            QString bareOut;
            const QString bareProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_export_bare");
            const QStringList bareArgs = network
                ? QStringList{QStringLiteral("--pg"),
                              QStringLiteral("host='%1' port='%2' user='%3' password='%4' dbname='%5'")
                                  .arg(server.host()).arg(server.port()).arg(server.user, server.password, server.database),
                              barePath}
                : QStringList{QStringLiteral("--sqlite"), paths().shopFile(QStringLiteral("data.mdb")), barePath};
            const auto f = figures(std::min(runs, 2), [&] {
                written = salesexport::exportList(db, st, list.orderClause(), salesexport::lineColumns(), path,
                                                  QStringLiteral("商品销售明细表"), [](qint64, qint64) { return true; });
            }, [&] {
                QProcess p;
                p.start(bareProgram, bareArgs);
                if (!p.waitForFinished(-1) || p.exitCode() != 0)
                    throw DbError(QStringLiteral("bench_export_bare failed: ") + QString::fromUtf8(p.readAllStandardError()));
                bareOut = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            });
            row(QStringLiteral("Export of every line to .xlsx"), f,
                QStringLiteral("%1 rows, %2 MiB file (bare %3 MiB), peak memory %4 MiB before, %5 MiB after; bare: C, engine API + libxlsxwriter (%6)")
                    .arg(written).arg(QFileInfo(path).size() / (1024 * 1024)).arg(QFileInfo(barePath).size() / (1024 * 1024))
                    .arg(before / 1024).arg(peakKiB() / 1024).arg(bareOut));
        }
        DM = nullptr;
    } catch (const StartupError &e) {
        std::fprintf(stderr, "start-up failed: %s\n", e.text().toUtf8().constData());
        return 1;
    } catch (const DbError &e) {
        std::fprintf(stderr, "database error: %s\n", e.text().toUtf8().constData());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
