/*
 * Tests NextDocumentNumber on every engine. Each document kind draws a prefixed number from its
 * own per-day counter. The counter widens past its digit width instead of carrying into the date.
 * A back-dated document still takes today's prefix, and numbers already stored are skipped.
 * Drawing outside a transaction throws DbError, and uniqueIndexNotices reports repeated numbers
 * where the unique index is missing. The helpers work as a pair: post opens a Transaction, draws a
 * number, writes it through store and commits, so every later draw in the same test sees the rows
 * of the earlier ones.
 */
#include "documents/DocumentNumbers.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

namespace {

// A fixed day keeps the expected numbers stable: 2026-12-11 becomes the date part 20261211 in
// every prefix below.
const QDate kDay(2026, 12, 11);

// Stores a document of the kind with the given numbers, as a posting would.
void store(Database &db, DocumentKind kind, const DocumentNumber &n, const QDate &documentDate = kDay)
{
    Query q(db);
    // Purchase receipts and returns share one header table and differ only in 单据类型; retail and
    // wholesale sales share another and differ in 销售类型. Stock counts and sales store a date-time
    // (the start of the day), while purchases store a plain date.
    switch (kind) {
    case DocumentKind::PurchaseReceipt:
    case DocumentKind::PurchaseReturn:
        q.prepare(QStringLiteral("insert into 出库入库总表 (单据编号,货单辅助编号,单据类型,填表日期) values (:n,:a,:t,:d)"));
        q.bind(QStringLiteral("t"), kind == DocumentKind::PurchaseReceipt ? QStringLiteral("采购入库") : QStringLiteral("采购退货"));
        q.bind(QStringLiteral("d"), documentDate);
        break;
    case DocumentKind::StockCount:
        q.prepare(QStringLiteral("insert into 库存盘点总表 (盘点编号,辅助编号,盘点时间) values (:n,:a,:d)"));
        q.bind(QStringLiteral("d"), documentDate.startOfDay());
        break;
    case DocumentKind::RetailSale:
    case DocumentKind::Wholesale:
        q.prepare(QStringLiteral("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间) values (:n,:a,:t,:d)"));
        q.bind(QStringLiteral("t"), kind == DocumentKind::RetailSale ? QStringLiteral("零售") : QStringLiteral("批发"));
        q.bind(QStringLiteral("d"), documentDate.startOfDay());
        break;
    }
    // The number goes into the kind's number column and the auxiliary value into its auxiliary
    // column. When store is called directly, outside post, the insert runs without a transaction.
    q.bind(QStringLiteral("n"), n.number).bind(QStringLiteral("a"), n.auxiliary).exec();
}

// Draws and stores one number in its own transaction, as a posting does.
QString post(Database &db, DocumentKind kind, const QDate &today = kDay, const QDate &documentDate = kDay)
{
    // The transaction must exist before the draw, because NextDocumentNumber throws DbError
    // without one. It commits only after store, so the drawn number and its row are written
    // together.
    Transaction tx(db);
    // Only today shapes the prefix; documentDate is just the date written into the stored row.
    const DocumentNumber n = NextDocumentNumber(db, kind, today);
    store(db, kind, n, documentDate);
    tx.commit();
    return n.number;
}

} // namespace

// Each test runs once per engine returned by testEngines() and builds its own TestShop on that
// engine.
class DocumentNumbers : public ::testing::TestWithParam<Engine> {};

TEST_P(DocumentNumbers, EachKindCountsItsOwnDayFromOne)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    struct Case { DocumentKind kind; const char *first; const char *second; };
    // Purchase and stock-count numbers have a two-digit counter (JH2026121101); sales numbers have
    // a four-digit counter (LS202612110001).
    const Case cases[] = {
        {DocumentKind::PurchaseReceipt, "JH2026121101", "JH2026121102"},
        {DocumentKind::PurchaseReturn, "TH2026121101", "TH2026121102"},
        {DocumentKind::StockCount, "PD2026121101", "PD2026121102"},
        {DocumentKind::RetailSale, "LS202612110001", "LS202612110002"},
        {DocumentKind::Wholesale, "PF202612110001", "PF202612110002"},
    };
    // Every kind starts at 01/0001 although the kinds before it already have numbers today.
    for (const Case &c : cases) EXPECT_EQ(post(db, c.kind), QString::fromLatin1(c.first));
    // The second pass yields 02/0002 for every kind. Receipts and returns share one table, yet
    // each keeps its own count.
    for (const Case &c : cases) EXPECT_EQ(post(db, c.kind), QString::fromLatin1(c.second));
    // The next day starts again, whatever the day before reached.
    EXPECT_EQ(post(db, DocumentKind::RetailSale, kDay.addDays(1), kDay.addDays(1)), QStringLiteral("LS202612120001"));
    // 12-12 starts at 01 even though 12-11 reached 02.
    EXPECT_EQ(post(db, DocumentKind::PurchaseReceipt, kDay.addDays(1), kDay.addDays(1)), QStringLiteral("JH2026121201"));
}

TEST_P(DocumentNumbers, PastTheCounterDigitsTheCounterGrowsInsteadOfCarryingIntoTheDate)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // Seeds the highest counters that still fit: 99 for a purchase and 9999 for a sale.
    store(db, DocumentKind::PurchaseReceipt, {QStringLiteral("2026121199"), QStringLiteral("JH2026121199")});
    store(db, DocumentKind::RetailSale, {QStringLiteral("202612119999"), QStringLiteral("LS202612119999")});
    // 99 + 1 = 100 is written with three digits, giving JH20261211100 rather than a rollover to
    // JH2026121200.
    EXPECT_EQ(post(db, DocumentKind::PurchaseReceipt), QStringLiteral("JH20261211100"));
    // "…100" sorts before "…99" as text; the counter is compared as a number.
    EXPECT_EQ(post(db, DocumentKind::PurchaseReceipt), QStringLiteral("JH20261211101"));
    // 9999 + 1 = 10000 widens the sales counter to five digits in the same way.
    EXPECT_EQ(post(db, DocumentKind::RetailSale), QStringLiteral("LS2026121110000"));
    EXPECT_EQ(post(db, DocumentKind::RetailSale), QStringLiteral("LS2026121110001"));
}

TEST_P(DocumentNumbers, ABackDatedPurchaseDocumentNeverRepeatsTodaysNumber)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    const QDate lastWeek = kDay.addDays(-7);
    // The first draw of the day gets 01.
    EXPECT_EQ(post(db, DocumentKind::PurchaseReceipt, kDay, kDay), QStringLiteral("JH2026121101"));
    // Dated last week, drawn today: today's prefix, after today's numbers.
    EXPECT_EQ(post(db, DocumentKind::PurchaseReceipt, kDay, lastWeek), QStringLiteral("JH2026121102"));
    // The back-dated row counts under today's prefix, so the next draw gets 03.
    EXPECT_EQ(post(db, DocumentKind::PurchaseReceipt, kDay, kDay), QStringLiteral("JH2026121103"));
}

TEST_P(DocumentNumbers, ANumberAlreadyStoredIsSkippedAndDrawingNeedsATransaction)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // An older database where a document's stored number ran ahead of its auxiliary number.
    store(db, DocumentKind::PurchaseReturn, {QStringLiteral("2026121101"), QStringLiteral("TH2026121101")});
    // This row leaves the number empty, and only its auxiliary value holds counter 02. The draw
    // still moves past it to 03.
    store(db, DocumentKind::PurchaseReturn, {QString(), QStringLiteral("TH2026121102")});
    EXPECT_EQ(post(db, DocumentKind::PurchaseReturn), QStringLiteral("TH2026121103"));
    // No Transaction is open here, so the draw itself throws.
    EXPECT_THROW(NextDocumentNumber(db, DocumentKind::PurchaseReturn, kDay), DbError);
}

TEST_P(DocumentNumbers, NumbersAreUniqueAndOlderDatabasesWithRepeatsAreReported)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    const DocumentNumber n{QStringLiteral("2026121101"), QStringLiteral("LS2026121101")};
    store(db, DocumentKind::RetailSale, n);
    // The unique index on 销售总表.销售单号 refuses a second row with the same number.
    EXPECT_THROW(store(db, DocumentKind::RetailSale, n), DbError);
    // With the index present and no repeats, there is nothing to report.
    EXPECT_TRUE(uniqueIndexNotices(db).isEmpty());

    // An older database: the index is missing and a number is stored twice.
    db.execute(QStringLiteral("DROP INDEX ux_销售总表_销售单号"));
    // Without the index, the duplicate insert succeeds and leaves two rows with the same number.
    store(db, DocumentKind::RetailSale, n);
    // Exactly one notice is expected, naming the table and column along with the repeated value.
    const QStringList problems = uniqueIndexNotices(db);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("销售总表.销售单号"))) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("LS2026121101"))) << problems[0].toStdString();
    // Once the repeat is gone, the next start adds the index.
    db.execute(QStringLiteral("delete from 销售总表 where id=(select max(id) from 销售总表)"));
    // With the repeat deleted, the call reports nothing and restores the index, which the next
    // throw confirms.
    EXPECT_TRUE(uniqueIndexNotices(db).isEmpty());
    EXPECT_THROW(store(db, DocumentKind::RetailSale, n), DbError);
}

// EngineParamName names each instantiation after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentNumbers, ::testing::ValuesIn(testEngines()), EngineParamName());
