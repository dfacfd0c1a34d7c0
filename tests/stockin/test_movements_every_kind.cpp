// One document of every kind that moves stock, posted one after another on one
// shop: after each, the three stores must say the same thing (the article total is
// the sum over warehouses, each warehouse row the sum of its size rows) and hold
// exactly the quantities the documents moved.
#include "stock/PurchaseReceipt.h"
#include "stock/PurchaseReturn.h"
#include "stock/ReceiptEdit.h"
#include "stock/StockCount.h"
#include "stock/StockInEntry.h"
#include "stock/StockOutEntry.h"
#include "stockin_fixture.h"

#include <gtest/gtest.h>

using namespace stockinfixture;

namespace {

class EveryKind : public ::testing::TestWithParam<Engine> {
protected:
    // Every article: total == sum of warehouse rows == sum of size rows, and every
    // warehouse row == the sum of its size rows.
    static void expectStoresAgree(Shop &s, const char *after)
    {
        SCOPED_TRACE(after);
        for (qint64 a : {s.shirt, s.jeans}) {
            const QVariantMap p{{QStringLiteral("a"), a}};
            const qint64 byWarehouse = scalar(s.db(), QStringLiteral("select coalesce(sum(数量),0) as v from 库存总表 where 商品编码=:a"), p);
            const qint64 bySize = scalar(s.db(), QStringLiteral("select coalesce(sum(数量),0) as v from 库存尺码表 where 商品编码=:a"), p);
            EXPECT_EQ(s.articleTotal(a), byWarehouse);
            EXPECT_EQ(byWarehouse, bySize);
            for (const QString &w : {zh(u"总仓"), zh(u"东仓")}) {
                const QVariantMap pw{{QStringLiteral("a"), a}, {QStringLiteral("w"), w}};
                EXPECT_EQ(s.warehouse(a, w),
                          scalar(s.db(), QStringLiteral("select coalesce(sum(数量),0) as v from 库存尺码表 "
                                                        "where 商品编码=:a and 库房名称=:w"), pw))
                    << qPrintable(w);
            }
        }
    }
};

TEST_P(EveryKind, ReceiptReturnEditAndCountMoveTheThreeStoresAlike)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    const QString main = zh(u"总仓"), east = zh(u"东仓"), red = zh(u"红"), black = zh(u"黑");
    const PostingContext cx{QStringLiteral("admin"), zh(u"总店"), QDateTime::currentDateTime(), Money::fromInt(1)};

    // A receipt into 总仓: the shirt by grid (S红 3, M黑 2), the jeans scanned twice.
    StockInEntry entry(s.db(), s.temp());
    SizeColourGrid g = SizeColourGrid::forArticle(s.db(), s.shirt);
    g.place(QStringLiteral("S"), red, QStringLiteral("3"));
    g.place(QStringLiteral("M"), black, QStringLiteral("2"));
    entry.confirmGrid({s.shirt, zh(u"条纹衬衫"), QStringLiteral("CS01"), Money::fromInt(10), QString()}, g);
    entry.scan(QStringLiteral("NZ02L2"));
    entry.scan(QStringLiteral("NZ02L2"));
    const DocumentNumber receipt =
        PurchaseReceipt(s.db(), s.temp()).post({QDate::currentDate(), main, zh(u"华纺服饰"), QString(), QString(), QString(), QString()}, cx);
    EXPECT_EQ(s.articleTotal(s.shirt), 5);
    EXPECT_EQ(s.size(s.shirt, main, QStringLiteral("S"), red), 3);
    EXPECT_EQ(s.size(s.shirt, main, QStringLiteral("M"), black), 2);
    EXPECT_EQ(s.warehouse(s.jeans, main), 2);
    EXPECT_EQ(s.size(s.jeans, main, QStringLiteral("L"), black), 2);
    expectStoresAgree(s, "receipt");

    // A return from 总仓: S红 1 and L红 1, a size the warehouse never held.
    SizeColourGrid out = SizeColourGrid::forArticle(s.db(), s.shirt);
    out.place(QStringLiteral("S"), red, QStringLiteral("1"));
    out.place(QStringLiteral("L"), red, QStringLiteral("1"));
    stockout::confirm(s.db(), s.temp(), {s.shirt, zh(u"条纹衬衫"), QStringLiteral("CS01"), QString(), main}, out);
    PurchaseReturn(s.db(), s.temp()).post({QDate::currentDate(), main, zh(u"华纺服饰"), QString(), QString(), QString(), QString()}, cx);
    EXPECT_EQ(s.articleTotal(s.shirt), 3);
    EXPECT_EQ(s.warehouse(s.shirt, main), 3);
    EXPECT_EQ(s.size(s.shirt, main, QStringLiteral("S"), red), 2);
    EXPECT_EQ(s.size(s.shirt, main, QStringLiteral("L"), red), -1);
    expectStoresAgree(s, "return");

    // The receipt edited into 东仓: its stock leaves 总仓 and arrives in 东仓; the
    // totals stay.
    ReceiptEdit edit(s.db(), s.temp());
    const std::optional<StoredReceipt> stored = edit.open(receipt.number);
    ASSERT_TRUE(stored.has_value());
    edit.save(receipt.number, {stored->date, east, stored->supplier, QString(), QString(), QString(), QString()});
    EXPECT_EQ(s.articleTotal(s.shirt), 3);
    EXPECT_EQ(s.articleTotal(s.jeans), 2);
    EXPECT_EQ(s.warehouse(s.shirt, main), -2);
    EXPECT_EQ(s.size(s.shirt, main, QStringLiteral("S"), red), -1);
    EXPECT_EQ(s.size(s.shirt, main, QStringLiteral("M"), black), 0);
    EXPECT_EQ(s.warehouse(s.shirt, east), 5);
    EXPECT_EQ(s.size(s.shirt, east, QStringLiteral("S"), red), 3);
    EXPECT_EQ(s.warehouse(s.jeans, main), 0);
    EXPECT_EQ(s.size(s.jeans, east, QStringLiteral("L"), black), 2);
    expectStoresAgree(s, "edit");

    // A count of 总仓 finds 4 shirts S红 and nothing else there: 总仓 becomes that,
    // 东仓 is untouched, the article totals follow.
    stockcount::importBook(s.db(), s.temp(), main);
    Query set(s.temp());
    set.prepare(QStringLiteral("update 库存盘点临时表 set 实盘数=4 where 商品编码=:a and 尺码='S' and 颜色=:c"));
    set.bind(QStringLiteral("a"), QString::number(s.shirt)).bind(QStringLiteral("c"), red).exec();
    ASSERT_EQ(set.numRowsAffected(), 1);
    const DocumentNumber count = stockcount::save(s.db(), s.temp(), main, QString(), cx);
    stockcount::approve(s.db(), count.number);
    EXPECT_EQ(s.warehouse(s.shirt, main), 4);
    EXPECT_EQ(s.size(s.shirt, main, QStringLiteral("S"), red), 4);
    EXPECT_EQ(s.size(s.shirt, main, QStringLiteral("L"), red), 0);
    EXPECT_EQ(s.warehouse(s.jeans, main), 0);
    EXPECT_EQ(s.warehouse(s.shirt, east), 5);
    EXPECT_EQ(s.size(s.jeans, east, QStringLiteral("L"), black), 2);
    EXPECT_EQ(s.articleTotal(s.shirt), 9);
    EXPECT_EQ(s.articleTotal(s.jeans), 2);
    expectStoresAgree(s, "count");
}

INSTANTIATE_TEST_SUITE_P(Engines, EveryKind, ::testing::ValuesIn(testEngines()), EngineParamName());

} // namespace
