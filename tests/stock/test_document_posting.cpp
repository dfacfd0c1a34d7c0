/*
 * Tests postDocument with the purchase-receipt description. One call draws a number and writes the
 * header, item lines, size lines, stock totals and the supplier balance in a single transaction,
 * then runs afterPosting. A failure before commit stores nothing and skips afterPosting: the
 * failure may be an unknown article, a throwing alsoWrite or a throwing reader. A throw from
 * afterPosting does not undo the stored document. The reader overload builds the document while
 * the posting transaction is already open.
 */
#include "documents/DocumentPosting.h"
#include "stock/PurchaseReceipt.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Inserts an article with zero stock and returns the generated id through the statement's
// returning clause.
qint64 addArticle(Database &db, const QString &name)
{
    Query q(db);
    q.prepare(QStringLiteral("insert into 商品列表 (商品名称,货号,数量) values (:n,'A1',0) returning id"));
    return q.bind(QStringLiteral("n"), name).execReturningKey();
}

QString scalar(Database &db, const QString &sql)
{
    Query q(db);
    q.exec(sql);
    return q.next() ? q.text(QStringLiteral("v")) : QStringLiteral("<none>");
}

// One receipt of 3 pieces at price 3 into warehouse 东仓 from supplier 华纺, with one size line M/红
// carrying barcode A1M. partnerDelta 30 is the amount added to the supplier's payable balance.
DocumentToPost receiptOf(qint64 article, const QString &name)
{
    DocumentToPost doc;
    doc.header = {{QStringLiteral("库房名称"), QStringLiteral("东仓")}, {QStringLiteral("供货商"), QStringLiteral("华纺")},
                  {QStringLiteral("单据类型"), QStringLiteral("采购入库")}};
    doc.lines.push_back({article, name, Money::fromInt(3), {name, QStringLiteral("A1"), std::nullopt},
                         {{QStringLiteral("商品编码"), article}, {QStringLiteral("数量"), 3}}});
    doc.sizes.push_back({article, QStringLiteral("M"), QStringLiteral("红"), Money::fromInt(3), {name, QStringLiteral("A1"), QStringLiteral("A1M")},
                         {{QStringLiteral("商品编码"), article}, {QStringLiteral("尺码"), QStringLiteral("M")}, {QStringLiteral("数量"), 3}}});
    doc.partner = QStringLiteral("华纺");
    doc.partnerDelta = Money::fromInt(30);
    return doc;
}

} // namespace

// A shop with one supplier owed nothing and one article without stock.
class DocumentPosting : public ::testing::TestWithParam<Engine> {
protected:
    // Each test starts with supplier 华纺 owing 0 and one article with quantity 0. Its id is kept in
    // article.
    void SetUp() override
    {
        QV_REQUIRE_ENGINE(GetParam());
        shop = std::make_unique<TestShop>(GetParam());
        shop->db().execute(QStringLiteral("insert into 供货商 (供货商名称,我方应付金额) values ('华纺',0)"));
        article = addArticle(shop->db(), QStringLiteral("衬衫"));
    }
    std::unique_ptr<TestShop> shop;
    qint64 article = 0;
};

TEST_P(DocumentPosting, StoresHeaderLinesStockAndBalanceUnderOneNumber)
{
    Database &db = shop->db();
    const qint64 a = article;
    bool cleared = false;
    DocumentToPost doc = receiptOf(a, QStringLiteral("衬衫"));
    doc.afterPosting = [&] { cleared = true; };
    // On 2026-12-13, the first purchase number of the day is JH2026121301.
    const DocumentNumber n = postDocument(db, receipt::description(), doc, QDate(2026, 12, 13));

    EXPECT_EQ(n.number, QStringLiteral("JH2026121301"));
    EXPECT_TRUE(cleared);
    // The header's auxiliary column holds the same date and counter without the JH prefix.
    EXPECT_EQ(scalar(db, QStringLiteral("select 货单辅助编号 as v from 出库入库总表")), QStringLiteral("2026121301"));
    EXPECT_EQ(scalar(db, QStringLiteral("select 单据编号 as v from 出库入库明细表")), n.number);
    EXPECT_EQ(scalar(db, QStringLiteral("select 单据编号 as v from 入库尺码明细表")), n.number);
    // Stock rises from 0 to 3, both on the article and in a new total for warehouse 东仓.
    EXPECT_EQ(scalar(db, QStringLiteral("select 数量 as v from 商品列表")).toDouble(), 3);
    EXPECT_EQ(scalar(db, QStringLiteral("select 数量 as v from 库存总表 where 库房名称='东仓'")).toDouble(), 3);
    // The size stock row takes its barcode from the size line.
    EXPECT_EQ(scalar(db, QStringLiteral("select 商品条码 as v from 库存尺码表 where 商品尺码='M'")), QStringLiteral("A1M"));
    // The payable balance rises from 0 by partnerDelta 30.
    EXPECT_EQ(scalar(db, QStringLiteral("select 我方应付金额 as v from 供货商")).toDouble(), 30);
}

TEST_P(DocumentPosting, AGoneArticleOrAKindsOwnRefusalStoresNothing)
{
    Database &db = shop->db();
    const qint64 a = article;
    bool cleared = false;

    // The id a + 1000 matches no stored article. The error must name the line's article 牛仔裤 so the
    // user can find it.
    DocumentToPost gone = receiptOf(a + 1000, QStringLiteral("牛仔裤"));
    gone.afterPosting = [&] { cleared = true; };
    try {
        postDocument(db, receipt::description(), gone, QDate(2026, 12, 13));
        ADD_FAILURE() << "posted";
    } catch (const DbError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("牛仔裤"))) << e.what();
    }

    DocumentToPost refused = receiptOf(a, QStringLiteral("衬衫"));
    // alsoWrite receives the open database and the drawn number. Its throw rolls back everything
    // postDocument wrote before it.
    refused.alsoWrite = [](Database &, const DocumentNumber &) { throw DbError(QStringLiteral("不行")); };
    refused.afterPosting = [&] { cleared = true; };
    EXPECT_THROW(postDocument(db, receipt::description(), refused, QDate(2026, 12, 13)), DbError);

    // Both failures must leave afterPosting uncalled.
    EXPECT_FALSE(cleared) << "entry lines of a document that was not stored stay";
    // Every table the posting writes stays empty, and the balance and article stock keep their
    // starting zeros.
    for (const char *table : {"出库入库总表", "出库入库明细表", "入库尺码明细表", "库存总表", "库存尺码表"})
        EXPECT_EQ(scalar(db, QStringLiteral("select count(*) as v from %1").arg(QString::fromUtf8(table))), QStringLiteral("0")) << table;
    EXPECT_EQ(scalar(db, QStringLiteral("select 我方应付金额 as v from 供货商")).toDouble(), 0);
    EXPECT_EQ(scalar(db, QStringLiteral("select 数量 as v from 商品列表")).toDouble(), 0);
}

TEST_P(DocumentPosting, EntryLinesThatCannotBeClearedLeaveTheDocumentStoredAndItsNumberReturned)
{
    Database &db = shop->db();
    const qint64 a = article;
    DocumentToPost doc = receiptOf(a, QStringLiteral("衬衫"));
    // This throw happens after commit. postDocument does not pass it on, and it returns the
    // number.
    doc.afterPosting = [] { throw DbError(QStringLiteral("database is locked")); };
    DocumentNumber n;
    EXPECT_NO_THROW(n = postDocument(db, receipt::description(), doc, QDate(2026, 12, 13)));
    EXPECT_EQ(scalar(db, QStringLiteral("select 单据编号 as v from 出库入库总表")), n.number);
}

TEST_P(DocumentPosting, AReaderRunsInsideThePostingAndItsRefusalStoresNothingNorUsesTheNumber)
{
    Database &db = shop->db();
    const qint64 a = article;
    bool inside = false;
    // The reader runs inside the posting transaction. Its InputError reaches the caller unchanged,
    // and nothing is stored.
    EXPECT_THROW(postDocument(
                     db, receipt::description(),
                     [&](Database &d) -> DocumentToPost {
                         inside = d.inTransaction();
                         throw InputError(QStringLiteral("已退过"));
                     },
                     QDate(2026, 12, 13)),
                 InputError);
    EXPECT_TRUE(inside);
    EXPECT_EQ(scalar(db, QStringLiteral("select count(*) as v from 出库入库总表")), QStringLiteral("0"));

    // The document the reader gives is stored, under the number the refusal left free.
    const DocumentNumber n = postDocument(
        db, receipt::description(), [&](Database &) { return receiptOf(a, QStringLiteral("衬衫")); }, QDate(2026, 12, 13));
    // The refused attempt consumed no counter value, so this document still gets 01.
    EXPECT_EQ(n.number, QStringLiteral("JH2026121301"));
    EXPECT_EQ(scalar(db, QStringLiteral("select 单据编号 as v from 入库尺码明细表")), n.number);
    EXPECT_EQ(scalar(db, QStringLiteral("select 数量 as v from 商品列表")).toDouble(), 3);
}

// Instantiates DocumentPosting once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentPosting, ::testing::ValuesIn(testEngines()), EngineParamName());
