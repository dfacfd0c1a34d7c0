// A workstation that posts small stock documents through the number rule and the
// document posting, for the tests that run several of them at once against one shop.
//
//   qv_post_probe sqlite <data.mdb> <docs> <articleId>
//   qv_post_probe pg <host:port> <user> <database> <docs> <articleId>
//   ... hold   (instead of <docs>: posts half a document, prints HOLDING, waits to be killed)
//   ... checkout <temp.mdb> <sales> <articleId> <lines>
//       (instead of <docs>: a till ringing up <sales> sales of <lines> lines each through
//       its own cart in <temp.mdb>, each posted by the sale posting; prints
//       "POSTED <number>" after each commit)
//   ... cart <temp.mdb> <articleId> <lines>
//       (instead of <docs>: a till scanning <lines> lines into its cart, printing
//       "ADDED <n>" after each, then killing itself with SIGKILL)
//   ... receipts <temp.mdb> <count> <warehouse> <supplier> <barcode>...
//       (instead of <docs>: <count> purchase receipts, each of the barcodes scanned
//       once, posted by the receipt posting; prints "POSTED <number>" after each)
//   ... transfers <temp.mdb> <count> <from> <to> <barcode>...
//       (instead of <docs>: <count> transfers from one warehouse to another, each of
//       the barcodes scanned once, posted by the transfer posting; prints
//       "POSTED <number>" after each)
//   ... return <saleNumber> <quantity> <goFile>
//       (instead of <docs>: a till with the sale on its screen: reads it, prints READY,
//       waits until <goFile> exists, then takes <quantity> pieces of its first line
//       back into "总仓"; prints "RETURNED <number>" or "REFUSED <reason>")
//   ... member <card> <holdMs>
//       (instead of <docs>: another workstation saving a new member with the card:
//       inserts it, prints HOLDING, keeps the transaction open for <holdMs> ms, commits
//       and prints STORED)
//   On a server, $QV_PROBE_IDLE_SECONDS sets the session's idle-in-transaction timeout.
//   qv_post_probe restore <data.mdb> <backup> <step>
//       restores the backup over data.mdb as the backup window does and kills itself
//       with SIGKILL when the restore reaches step <step> (0 = checked ... 5 = reopened;
//       -1: never); prints "STEP <n>" before each step's kill point and "RESTORED" at the end
//   ... count <temp.mdb> <count> <warehouse> <barcode>...
//       (instead of <docs>: <count> stock counts of the warehouse, each of the
//       barcodes scanned once, saved and approved; prints "POSTED <number>" after each)
//   ... backup <target>
//       (instead of <docs>: a backup of the shop's data as the backup window makes it,
//       checked; prints "BACKUP <file written>")
//   With $QV_PROBE_TIMES set, each posting is followed by "TOOK <milliseconds>".
//   qv_post_probe pgrestore <host:port> <user> <database> <backup> <step>
//       restores the backup beside the server database and swaps it in as the backup
//       window does, killing itself with SIGKILL when the restore reaches step <step>
//       (0 = locking ... 5 = done; -1: never); prints "STEP <n>" and "RESTORED" likewise
//
// Document i is a purchase receipt of 2 pieces (S and M, one each) when i is even and
// a retail sale of one piece (S) when i is odd, into the warehouse "总仓".
#include "admin/ServerBackup.h"
#include "admin/ShopBackup.h"
#include "app/Database.h"
#include "app/ScratchDatabase.h"
#include "app/schema/Schema.h"
#include "sales/Cart.h"
#include "sales/SalePosting.h"
#include "sales/SaleReturn.h"
#include "documents/Posting.h"
#include "stock/PurchaseReceipt.h"
#include "stock/StockInEntry.h"
#include "documents/DocumentNumbers.h"
#include "stock/StockCount.h"
#include "stock/Transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace {

const QString kWarehouse = QStringLiteral("总仓");

// How long each posting took, for the soak's report ($QV_PROBE_TIMES).
QElapsedTimer g_postingClock;
void postingStarts() { g_postingClock.start(); }
void postingEnded()
{
    static const bool wanted = qEnvironmentVariableIsSet("QV_PROBE_TIMES");
    if (!wanted) return;
    std::printf("TOOK %lld\n", static_cast<long long>(g_postingClock.elapsed()));
    std::fflush(stdout);
}

// A receipt of 2 pieces (S and M), posted as every receipt is; `hold` stops it
// before its commit, everything written.
void purchase(Database &db, qint64 article, bool hold)
{
    const QString name = QStringLiteral("探针"), articleNo = QStringLiteral("P1");
    DocumentToPost doc;
    doc.header = {{QStringLiteral("单据类型"), QStringLiteral("采购入库")},
                  {QStringLiteral("填表日期"), QDate::currentDate()},
                  {QStringLiteral("库房名称"), kWarehouse}};
    doc.lines.push_back({article, name, Money::fromInt(2), {name, articleNo, QString()}, {}});
    for (const QString &size : {QStringLiteral("S"), QStringLiteral("M")})
        doc.sizes.push_back({article, size, QStringLiteral("红"), Money::fromInt(1), {name, articleNo, QString()}, {}});
    if (hold)
        doc.alsoWrite = [](Database &, const DocumentNumber &n) {
            std::printf("HOLDING %s\n", qPrintable(n.number));
            std::fflush(stdout);
            for (;;) QThread::sleep(1);
        };
    postDocument(db, receipt::description(), doc, QDate::currentDate());
}

// A retail sale of one piece (S, 红), posted as the checkout posts it.
void sale(Database &db, qint64 article)
{
    sales::RetailHeader h;
    h.moment = QDateTime::currentDateTime();
    h.warehouse = kWarehouse;
    sales::RetailLine l;
    l.name = QStringLiteral("探针");
    l.articleNo = QStringLiteral("P1");
    l.barcode = QStringLiteral("P1S红");
    l.size = QStringLiteral("S");
    l.colour = QStringLiteral("红");
    l.quantity = l.returnable = Money::fromInt(1);
    l.articleId = article;
    DocumentToPost doc;
    doc.header = sales::retailHeaderRow(h);
    sales::addRetailLine(doc, h, l);
    postDocument(db, sales::retailDescription(), doc, h.moment.date());
}

// A checkout's till: the cart in its own scratch database, one posting per sale.
void checkout(Database &db, const QString &tempPath, int sales, qint64 article, int lines)
{
    std::unique_ptr<Database> temp = openScratchDatabase(tempPath);
    if (!temp->tableExists(QStringLiteral("销售临时表"))) schema::createScratchSchema(*temp);
    static const QStringList sizes = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                                      QStringLiteral("XL"), QStringLiteral("XXL")};
    static const QStringList colours = {QStringLiteral("红"), QStringLiteral("蓝"), QStringLiteral("绿"), QStringLiteral("黑"),
                                        QStringLiteral("白"), QStringLiteral("灰"), QStringLiteral("黄"), QStringLiteral("紫"),
                                        QStringLiteral("棕"), QStringLiteral("橙")};
    sales::Cart cart(db, *temp);
    sales::SalePosting posting(db, *temp);
    const sales::Article a = cart.article(article).value();
    sales::Settlement s;
    s.warehouse = kWarehouse;
    for (int i = 0; i < sales; ++i) {
        cart.clear();
        for (int l = 0; l < lines; ++l)
            cart.addOrMerge(a, sizes.at(l % sizes.size()), colours.at((l / sizes.size()) % colours.size()), QString());
        postingStarts();
        const sales::PostedSale sale = posting.post(s, {QStringLiteral("探针"), QStringLiteral("总部"),
                                                        QDateTime::currentDateTime(), Money::fromInt(1)});
        std::printf("POSTED %s\n", qPrintable(sale.number.number));
        std::fflush(stdout);
        postingEnded();
    }
    cart.clear();
}

// A till that scans lines into its cart and is killed: every line is committed
// (printed "ADDED <n>") before the process kills itself without closing anything.
[[noreturn]] void cartThenKilled(Database &db, const QString &tempPath, qint64 article, int lines)
{
    std::unique_ptr<Database> temp = openScratchDatabase(tempPath);
    if (!temp->tableExists(QStringLiteral("销售临时表"))) schema::createScratchSchema(*temp);
    sales::Cart cart(db, *temp);
    const sales::Article a = cart.article(article).value();
    for (int l = 0; l < lines; ++l) {
        cart.addOrMerge(a, QStringLiteral("S%1").arg(l), QStringLiteral("红"), QString());
        std::printf("ADDED %d\n", l + 1);
        std::fflush(stdout);
    }
    std::raise(SIGKILL);
    std::abort();
}

// A receiving workstation: each receipt scans the given barcodes into its own
// scratch database and posts from the scan page, 应付 10 and nothing paid.
void receipts(Database &db, const QString &tempPath, int count, const QString &warehouse, const QString &supplier,
              const QStringList &barcodes)
{
    std::unique_ptr<Database> temp = openScratchDatabase(tempPath);
    if (!temp->tableExists(QStringLiteral("入库临时表"))) schema::createScratchSchema(*temp);
    const PostingContext cx{QStringLiteral("探针"), QStringLiteral("总部"), QDateTime::currentDateTime(), Money::fromInt(1)};
    for (int i = 0; i < count; ++i) {
        StockInEntry entry(db, *temp);
        for (const QString &b : barcodes) entry.scan(b);
        postingStarts();
        const DocumentNumber n = PurchaseReceipt(db, *temp).post(
            {QDate::currentDate(), warehouse, supplier, QStringLiteral("10"), QString(), QString(), QString()}, cx, true);
        std::printf("POSTED %s\n", qPrintable(n.number));
        std::fflush(stdout);
        postingEnded();
    }
}

// A workstation sending goods to another warehouse: each transfer scans the given
// barcodes into its own scratch database and posts.
void transfers(Database &db, const QString &tempPath, int count, const QString &from, const QString &to,
               const QStringList &barcodes)
{
    std::unique_ptr<Database> temp = openScratchDatabase(tempPath);
    if (!temp->tableExists(QStringLiteral("出库临时表"))) schema::createScratchSchema(*temp);
    for (int i = 0; i < count; ++i) {
        for (const QString &b : barcodes) transfer::scan(db, *temp, b);
        const PostingContext cx{QStringLiteral("探针"), QStringLiteral("总部"), QDateTime::currentDateTime(), Money::fromInt(1)};
        postingStarts();
        const DocumentNumber n = transfer::post(db, *temp, {QDate::currentDate(), from, to, QString(), QString()}, cx);
        std::printf("POSTED %s\n", qPrintable(n.number));
        std::fflush(stdout);
        postingEnded();
    }
}

// A workstation counting a warehouse: each count scans the barcodes into its own
// scratch database, is saved and approved.
void counts(Database &db, const QString &tempPath, int count, const QString &warehouse, const QStringList &barcodes)
{
    std::unique_ptr<Database> temp = openScratchDatabase(tempPath);
    if (!temp->tableExists(QStringLiteral("库存盘点临时表"))) schema::createScratchSchema(*temp);
    for (int i = 0; i < count; ++i) {
        temp->execute(QStringLiteral("delete from 库存盘点临时表"));
        for (const QString &b : barcodes) stockcount::scan(db, *temp, b);
        const PostingContext cx{QStringLiteral("探针"), QStringLiteral("总部"), QDateTime::currentDateTime(), Money::fromInt(1)};
        postingStarts();
        const DocumentNumber n = stockcount::save(db, *temp, warehouse, QString(), cx);
        stockcount::approve(db, n.number);
        std::printf("POSTED %s\n", qPrintable(n.number));
        std::fflush(stdout);
        postingEnded();
    }
}

// A backup of the shop's data while the others post, as the backup window makes it.
void backup(Database &db, const QString &target)
{
    QString written;
    if (db.isSqlite()) {
        written = admin::backupSqliteFile(db.location(), target);
        const QString problem = admin::checkShopFile(written);
        if (!problem.isEmpty()) throw admin::MaintenanceError(problem);
    } else {
        written = admin::backupServerDatabase(admin::connectionParams(db), target);
    }
    std::printf("BACKUP %s\n", qPrintable(written));
    std::fflush(stdout);
}

// A till taking goods back against a receipt, started together with another one.
void giveBack(Database &db, const QString &saleNumber, const QString &quantity, const QString &goFile)
{
    sales::SaleReturn returns(db);
    const sales::ReturnableSale sale = returns.load(saleNumber);
    std::printf("READY\n");
    std::fflush(stdout);
    while (!QFileInfo::exists(goFile)) QThread::usleep(200);
    try {
        postingStarts();
        const sales::PostedReturn r = returns.post(sale.number, {{sale.lines.front().lineId, quantity}}, kWarehouse,
                                                   {QStringLiteral("探针"), QStringLiteral("总部"),
                                                    QDateTime::currentDateTime(), Money::fromInt(1)});
        std::printf("RETURNED %s\n", qPrintable(r.number.number));
        std::fflush(stdout);
        postingEnded();
    } catch (const InputError &e) {
        std::printf("REFUSED %s\n", e.text().toUtf8().constData());
    }
    std::fflush(stdout);
}

// A workstation saving a member a moment before another one saves the same card.
void member(Database &db, const QString &card, int holdMs)
{
    Transaction tx(db);
    Query q(db);
    q.prepare(QStringLiteral("insert into 零售会员 (客户姓名,手工编码) values (:n,:c)"));
    q.bind(QStringLiteral("n"), QStringLiteral("探针会员")).bind(QStringLiteral("c"), card).exec();
    std::printf("HOLDING\n");
    std::fflush(stdout);
    QThread::msleep(holdMs);
    tx.commit();
    std::printf("STORED\n");
    std::fflush(stdout);
}

// A restore that dies at a chosen step, as a power cut or a killed program would.
int restore(const QString &shopFile, const QString &backup, int killAt)
{
    std::unique_ptr<Database> main = Database::openSqlite(shopFile);
    admin::SqliteRestore r(shopFile, backup, [killAt](admin::RestoreStep s) {
        std::printf("STEP %d\n", int(s));
        std::fflush(stdout);
        if (int(s) == killAt) std::raise(SIGKILL);
    });
    r.prepare();
    r.keepSafetyCopy();
    r.replace(*main);
    std::printf("RESTORED\n");
    std::fflush(stdout);
    return 0;
}

// The same on a server: the restore beside the database and the swap.
int serverRestore(const QStringList &a)
{
    PgParams p;
    p.server = a.value(2);
    p.user = a.value(3);
    p.database = a.value(4);
    const int killAt = a.value(6).toInt();
    admin::restoreServerBeside(p, a.value(5), QString(), [killAt](admin::ServerRestoreStep s) {
        std::printf("STEP %d\n", int(s));
        std::fflush(stdout);
        if (int(s) == killAt) std::raise(SIGKILL);
    });
    std::printf("RESTORED\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    try {
        if (a.value(1) == u"restore") return restore(a.value(2), a.value(3), a.value(4).toInt());
        if (a.value(1) == u"pgrestore") return serverRestore(a);
        std::unique_ptr<Database> db;
        int next;
        if (a.value(1) == u"sqlite") {
            db = Database::openSqlite(a.value(2));
            next = 3;
        } else {
            PgParams p;
            p.server = a.value(2);
            p.user = a.value(3);
            p.database = a.value(4);
            if (qEnvironmentVariableIsSet("QV_PROBE_IDLE_SECONDS"))
                p.idleTransactionSeconds = qEnvironmentVariableIntValue("QV_PROBE_IDLE_SECONDS");
            db = Database::openPostgres(p);
            next = 5;
        }
        if (a.value(next) == u"receipts") {
            receipts(*db, a.value(next + 1), a.value(next + 2).toInt(), a.value(next + 3), a.value(next + 4),
                     a.mid(next + 5));
            return 0;
        }
        if (a.value(next) == u"transfers") {
            transfers(*db, a.value(next + 1), a.value(next + 2).toInt(), a.value(next + 3), a.value(next + 4),
                      a.mid(next + 5));
            return 0;
        }
        if (a.value(next) == u"count") {
            counts(*db, a.value(next + 1), a.value(next + 2).toInt(), a.value(next + 3), a.mid(next + 4));
            return 0;
        }
        if (a.value(next) == u"backup") {
            backup(*db, a.value(next + 1));
            return 0;
        }
        if (a.value(next) == u"return") {
            giveBack(*db, a.value(next + 1), a.value(next + 2), a.value(next + 3));
            return 0;
        }
        if (a.value(next) == u"member") {
            member(*db, a.value(next + 1), a.value(next + 2).toInt());
            return 0;
        }
        if (a.value(next) == u"cart") cartThenKilled(*db, a.value(next + 1), a.value(next + 2).toLongLong(), a.value(next + 3).toInt());
        if (a.value(next) == u"checkout") {
            checkout(*db, a.value(next + 1), a.value(next + 2).toInt(), a.value(next + 3).toLongLong(),
                     a.value(next + 4).toInt());
            return 0;
        }
        const qint64 article = a.value(next + 1).toLongLong();
        if (a.value(next) == u"hold") {
            purchase(*db, article, true);
            return 0;
        }
        const int docs = a.value(next).toInt();
        for (int i = 0; i < docs; ++i) {
            if (i % 2 == 0) purchase(*db, article, false);
            else sale(*db, article);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const admin::MaintenanceError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
