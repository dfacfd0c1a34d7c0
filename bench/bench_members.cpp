// Benchmarks of the members' spreadsheet import and export and of the member list,
// on a shop whose members this program replaces with its own generated ones.
// Figures only: nothing here passes or fails on a time. Each figure is the median
// of several runs after one warm-up run, beside the time a bare Qt SQL connection
// needs for the same rows (a prepared insert of the typed rows in one transaction;
// a select of the nineteen columns read to the end).
//
//   bench_members --shop FOLDER [--members N] [--runs N]
//
// The shop is opened as the program opens it (kf.ini chooses SQLite or PostgreSQL).
// Its members are deleted.
#include "app/ServerSetup.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "shell/AllWindows.h"
#include "customers/Members.h"
#include "customers/Spreadsheet.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Sorts its own copy and takes the middle value, or the mean of the two middle values for an even
// count: {5, 1, 3, 2} sorts to {1, 2, 3, 5} and gives (2 + 3) / 2 = 2.5. Callers pass at least one
// value, since runs is at least 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Wall-clock time of one call of f in milliseconds, from nanoseconds: 2,500,000 ns gives 2.5 ms.
double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// One warm-up run, then `runs` runs; the median in ms. `before` runs untimed ahead of each.
double figure(int runs, const std::function<void()> &f, const std::function<void()> &before = {})
{
    std::vector<double> v;
    // The loop makes runs + 1 calls and drops the first (i == 0), so with runs = 3 it makes four
    // calls and keeps three.
    for (int i = 0; i <= runs; ++i) {
        if (before) before();
        const double ms = timed(f);
        if (i > 0) v.push_back(ms);
    }
    return median(v);
}

void row(const char *name, double program, double bare, const QString &note = QString())
{
    // The ratio is printed only when both times are positive. Callers pass -1 as bare for a figure
    // with no comparison, which prints "-" in both the bare and the ratio columns.
    const QString ratio = program > 0 && bare > 0 ? QString::number(program / bare, 'f', 2) : QStringLiteral("-");
    // The QByteArray temporaries from toUtf8() live to the end of the full expression, so their
    // constData() pointers stay valid for the whole printf.
    std::printf("| %s | %.0f ms | %s | %s | %s |\n", name, program,
                bare > 0 ? QString::number(bare, 'f', 0).append(QStringLiteral(" ms")).toUtf8().constData() : "-",
                ratio.toUtf8().constData(), note.toUtf8().constData());
    // Flushed after each row so a figure shows as soon as it is measured, even when stdout is a
    // pipe.
    std::fflush(stdout);
}

// The generated members, typed, in the sheet's column order.
std::vector<QVariantList> makeMembers(int n)
{
    // Each field cycles with i modulo its table's size. Every row holds nineteen values, the count
    // selectAll reads back.
    static const char16_t *types[] = {u"普通会员", u"银卡会员", u"金卡会员", u"钻石会员"};
    static const char16_t *regions[] = {u"城东", u"城西", u"城南", u"城北", u"开发区"};
    static const char16_t *grades[] = {u"好", u"中", u"差"};
    std::vector<QVariantList> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Birthdays fall within 15,000 days of 1960-01-01: for i = 1000, 37000 % 15000 = 7000 days
        // later.
        const QDate birthday = QDate(1960, 1, 1).addDays((i * 37) % 15000);
        // The phone number is "138" followed by i in eight zero-padded digits (i = 42 gives
        // 13800000042). The identity number is "330102", the birthday as yyyyMMdd, then i % 10000
        // in four digits.
        out.push_back({QString::fromUtf16(types[i % 4]), QString::fromUtf16(regions[i % 5]),
                       QStringLiteral("138%1").arg(i, 8, 10, QChar(u'0')), QStringLiteral("会员%1").arg(i),
                       QStringLiteral("单位%1").arg(i % 300), QStringLiteral("330102%1%2").arg(birthday.toString(QStringLiteral("yyyyMMdd"))).arg(i % 10000, 4, 10, QChar(u'0')),
                       birthday, QStringLiteral("杭州市某路%1号").arg(i), QStringLiteral("备注%1").arg(i % 50),
                       QString::fromUtf16(grades[i % 3]), i % 40, QVariant::fromValue(Money::fromUnits(qint64(i) * 12345 % 100000000)),
                       QVariant::fromValue(Money::fromUnits(qint64(i % 5000) * 5000)), QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')),
                       QStringLiteral("否"), QString::number(10000 + i), QVariant::fromValue(Money::fromUnits(qint64(i % 997) * 10000)),
                       birthday.month(), birthday.day()});
    }
    return out;
}

// The comparison connection runs under its own connection name, so it stands apart from any other
// Qt SQL connection in the process.
class Bare {
public:
    Bare(bool network, const QString &file, const PgParams &server)
    {
        if (network) {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_members_bare"));
            db_.setHostName(server.host());
            db_.setPort(server.port());
            db_.setUserName(server.user);
            db_.setPassword(server.password);
            db_.setDatabaseName(server.database);
            // HighPrecision makes the driver return numeric columns as strings rather than
            // doubles.
            db_.setNumericalPrecisionPolicy(QSql::HighPrecision);
        } else {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_members_bare"));
            db_.setDatabaseName(file);
            // A lock held by another connection to the same file is waited on for up to 10 s
            // instead of failing at once.
            db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        // The DbError is caught in main, which then exits with 1.
        if (!db_.open()) throw DbError(db_.lastError().text());
        if (!network) {
            QSqlQuery(db_).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            QSqlQuery(db_).exec(QStringLiteral("PRAGMA synchronous=FULL"));
        }
    }
    // db_ is emptied before removeDatabase because Qt warns and keeps the connection while a
    // QSqlDatabase still refers to it.
    ~Bare()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench_members_bare"));
    }
    // Values are bound by position to one "?" per sheet column, so each row must hold the sheet's
    // columns in order. Money is bound as its SQL text and dates as text, so 1979-03-02 goes in as
    // "1979-03-02 00:00:00". All rows go in under one commit.
    void insert(const std::vector<QVariantList> &members)
    {
        const QStringList &cols = members::sheetColumns();
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        db_.transaction();
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("insert into 零售会员 (%1) values (%2)").arg(cols.join(u','), marks.join(u',')));
        for (const QVariantList &m : members) {
            for (int i = 0; i < m.size(); ++i) {
                const QVariant &v = m[i];
                if (v.metaType() == QMetaType::fromType<Money>()) q.bindValue(i, v.value<Money>().toSqlText());
                else if (v.metaType().id() == QMetaType::QDate) q.bindValue(i, v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
                else q.bindValue(i, v);
            }
            if (!q.exec()) throw DbError(q.lastError().text());
        }
        db_.commit();
    }
    // The query is forward-only, so the driver need not keep rows for going back. Each of the
    // nineteen values is read so the driver fetches and converts it. The row count returned goes
    // into the export note.
    qint64 selectAll()
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select %1 from 零售会员 order by id").arg(members::sheetColumns().join(u',')));
        qint64 n = 0;
        while (q.next()) {
            for (int i = 0; i < 19; ++i) q.value(i);
            ++n;
        }
        return n;
    }
    // Used as the untimed step before each bare insert, so every run inserts into an empty table.
    void clear() { QSqlQuery(db_).exec(QStringLiteral("delete from 零售会员")); }

private:
    QSqlDatabase db_;
};

// Modal windows opened by the benchmark are shown and handed back at once.
class Runner : public ModalRunner {
public:
    // Runs while the dialog is shown, before it is hidden. Here it reads the member list's row
    // count.
    std::function<void(QDialog &)> onShow;
    // Shows the dialog without running an event loop and reports it as rejected, so openWindow
    // returns at once.
    int run(QDialog &d) override
    {
        d.show();
        if (onShow) onShow(d);
        d.hide();
        return QDialog::Rejected;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Windows can then be built without a display unless a platform is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shopOpt(QStringLiteral("shop"), QStringLiteral("shop folder"), QStringLiteral("folder"));
    const QCommandLineOption membersOpt(QStringLiteral("members"), QStringLiteral("members"), QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({shopOpt, membersOpt, runsOpt});
    parser.process(app);
    if (!parser.isSet(shopOpt)) {
        std::fprintf(stderr, "bench_members --shop FOLDER [--members N] [--runs N]\n");
        return 2;
    }
    // toInt gives 0 for text that is not a number, so "--members abc" becomes 1.
    const int n = std::max(1, parser.value(membersOpt).toInt());
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    // The folders are set before anything below builds shop paths with paths().shopFile.
    paths().programDir = QCoreApplication::applicationDirPath();
    paths().shopDir = QDir(parser.value(shopOpt)).absolutePath();
    const bool network = TDM::runMode() == TDM::Mode::Network;
    // Server parameters are loaded only in network mode. On SQLite, Bare ignores the default
    // PgParams.
    const PgParams server = network ? ServerSetup(paths().shopFile(QStringLiteral("kf.ini"))).load().params() : PgParams();
    try {
        registerAllWindows();
        std::unique_ptr<TDM> dm = TDM::open();
        // DM points into dm, so it is cleared at the end of the try block, before dm is destroyed.
        DM = dm.get();
        Database &db = dm->ADOConnection1;
        Bare bare(network, paths().shopFile(QStringLiteral("data.mdb")), server);
        // QTemporaryDir removes both spreadsheets when the try block ends.
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("members.xlsx"));
        const QString exported = dir.filePath(QStringLiteral("export.xlsx"));
        const std::vector<QVariantList> generated = makeMembers(n);
        {
            // The writer lives in its own block: a header row of column names, then the generated
            // rows, finished before the first read.
            SpreadsheetWriter w(source, QStringLiteral("零售会员"));
            QVariantList header;
            for (const QString &c : members::sheetColumns()) header << c;
            w.addRow(header);
            for (const QVariantList &m : generated) w.addRow(m);
            w.finish();
        }
        std::printf("### %s, %d members, median of %d runs\n\n", network ? "PostgreSQL" : "SQLite", n, runs);
        std::printf("| Figure | Program | Bare Qt SQL | Ratio | Note |\n|---|---:|---:|---:|---|\n");

        // Runs untimed before each check, store and whole-import run, so every run starts on an
        // empty member table.
        auto clearMembers = [&] { Query(db).exec(QStringLiteral("delete from 零售会员")); };
        SheetData sheet;
        members::ImportPlan plan;
        // The last run's sheet feeds the check, and the last run's plan feeds the store.
        const double read = figure(runs, [&] { sheet = readSpreadsheet(source); });
        const double check = figure(runs, [&] { plan = members::planImport(db, sheet); }, clearMembers);
        // Any check error, or a row count other than n, stops the benchmark. When only the count
        // differs, value(0) gives an empty message.
        if (!plan.errors.isEmpty() || qint64(plan.rows.size()) != n)
            throw DbError(QStringLiteral("generated sheet did not check: ") + plan.errors.value(0));
        const double store = figure(runs, [&] { members::storeImport(db, plan, false); }, clearMembers);
        const double bareInsert = figure(runs, [&] { bare.insert(generated); }, [&] { bare.clear(); });
        clearMembers();
        const double whole = figure(runs, [&] {
            const SheetData s = readSpreadsheet(source);
            members::storeImport(db, members::planImport(db, s), false);
        }, clearMembers);
        row("Import: read the .xlsx", read, -1, QStringLiteral("QuaZip + XML reader"));
        row("Import: check every row and card", check, -1);
        row("Import: store in one transaction", store, bareInsert, QStringLiteral("bare: prepared insert of the typed rows"));
        // The whole import is set beside the same bare insert figure as the store alone.
        row("Import: whole (read, check, store)", whole, bareInsert);

        qint64 written = 0;
        // The last whole-import run left the n members in the table, so the export and the list
        // below work on all of them.
        const double exportMs = figure(runs, [&] {
            written = members::exportMembers(db, members::regionStatement(QString()), QString(), exported);
        });
        qint64 selected = 0;
        const double bareSelect = figure(runs, [&] { selected = bare.selectAll(); });
        row("Export to .xlsx", exportMs, bareSelect,
            QStringLiteral("%1 rows, %2 KiB; bare: select of the 19 columns (%3 rows)")
                .arg(written).arg(QFileInfo(exported).size() / 1024).arg(selected));

        // The member list opens on all members, reading one page.
        Runner runner;
        // Modal windows opened by openWindow now go through runner until it is unset.
        setModalRunner(&runner);
        qint64 rowsRead = 0;
        runner.onShow = [&](QDialog &d) {
            auto *grid = d.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
            // rowsRead stays 0 unless the dialog has a table view named DBGridEh1 whose model is a
            // RecordList.
            if (auto *list = grid ? qobject_cast<RecordList *>(grid->model()) : nullptr) rowsRead = list->rowsRead();
        };
        const double listMs = figure(runs, [&] { openWindow(QStringLiteral("Tkehu_list")); });
        // Unset here so no later modal reaches runner after it goes out of scope.
        setModalRunner(nullptr);
        row("Member list opens (Tkehu_list)", listMs, bareSelect,
            QStringLiteral("%1 of %2 rows read; bare: all rows").arg(rowsRead).arg(n));
        resetWindows();
        DM = nullptr;
    } catch (const StartupError &e) {
        std::fprintf(stderr, "start-up failed: %s\n", e.text().toUtf8().constData());
        return 1;
    } catch (const DbError &e) {
        std::fprintf(stderr, "database error: %s\n", e.text().toUtf8().constData());
        return 1;
    } catch (const SpreadsheetError &e) {
        std::fprintf(stderr, "spreadsheet error: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
