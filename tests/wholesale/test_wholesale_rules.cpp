/*
 * Checks the Wholesale posting rules directly, without windows. enterLine writes entry lines into
 * the shop's scratch tables, and Wholesale::post validates a Header, then writes the sale header,
 * sale lines and wholesale detail. post also lowers stock, adjusts the customer's receivable and
 * empties the scratch tables. The tests cover refused input, a failure that rolls back, the price
 * refresh of a line, and the patches run when an older shop opens.
 */
#include "WholesaleFixture.h"
#include "sales/Wholesale.h"
#include "app/Udm.h"
#include "app/schema/Schema.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace salesfixture;

namespace {

class WholesaleRules : public ::testing::TestWithParam<Engine> {};

// Packs both scratch counts into one number: size rows × 1000 + entry lines, so 1 size row and 1
// line give 1001. It reads correctly only while there are fewer than 1000 lines.
qint64 scratchRows(Database &temp)
{
    return count(temp, QStringLiteral("select count(*) from 出库尺码临时表")) * 1000 + count(temp, QStringLiteral("select count(*) from 出库临时表"));
}

// The fields are date, warehouse, customer, amount paid and guide; the defaults are 乙客户 and 小李.
Wholesale::Header header(const QString &paid, const QString &customer = QStringLiteral("乙客户"))
{
    return {QDate::currentDate(), QStringLiteral("总仓"), customer, paid, QStringLiteral("小李")};
}

} // namespace

TEST_P(WholesaleRules, ASaleOfTwoArticlesLowersStockRaisesTheReceivableAndEmptiesTheEntry)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    addCustomer(db, QStringLiteral("乙客户"), QStringLiteral("100"));
    // The shirt in two sizes (4 pieces at 200), the coat in one (1 piece at 200): 1000.
    enterLine(db, shop.temp(), shirtIn(g.shirt), {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("3")},
                                                  {QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("1")}}, QStringLiteral("200"));
    enterLine(db, shop.temp(), coatIn(g.coat), {{QStringLiteral("L"), QStringLiteral("白"), QStringLiteral("1")}}, QStringLiteral("200"));
    // Shirt 3+1 pieces at 200 is 800, and the coat 1 at 200 is 200, so 1000 is payable.
    EXPECT_EQ(Wholesale::payable(shop.temp()), Money::fromInt(1000));

    const QDateTime moment(QDate::currentDate(), QTime(10, 30));
    Wholesale rule(db, shop.temp());
    // at(moment) fixes the posting time, which must come back unchanged in 日期时间.
    const DocumentNumber n = rule.post(header(QStringLiteral("600")), at(moment));
    EXPECT_EQ(n.number, QStringLiteral("PF") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001"));

    Query h(db);
    h.exec(QStringLiteral("select * from 销售总表"));
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.text(QStringLiteral("销售单号")), n.number);
    EXPECT_EQ(h.text(QStringLiteral("销售类型")), QStringLiteral("批发"));
    EXPECT_EQ(h.text(QStringLiteral("客户名称")), QStringLiteral("乙客户"));
    EXPECT_EQ(h.text(QStringLiteral("导购员")), QStringLiteral("小李"));
    EXPECT_EQ(h.money(QStringLiteral("折后金额")), Money::fromInt(1000));
    EXPECT_EQ(h.money(QStringLiteral("现金收入")), Money::fromInt(600));
    EXPECT_EQ(h.moment(QStringLiteral("日期时间")), moment);
    EXPECT_FALSE(h.next());

    // The wholesale detail holds one row per article (shirt 800, coat 200), while the sale lines
    // hold one row per size/colour with its own barcode.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 批发明细表 where 单据编号=:n"), {{QStringLiteral("n"), n.number}}), 2);
    EXPECT_EQ(money(db, QStringLiteral("select 金额 from 批发明细表 where 商品编码=:a"), {{QStringLiteral("a"), g.shirt}}), Money::fromInt(800));
    Query l(db);
    l.exec(QStringLiteral("select * from 销售明细表 order by 编号"));
    QStringList lines;
    while (l.next())
        lines << QStringLiteral("%1 %2/%3 %4x%5=%6 %7 %8").arg(l.text(QStringLiteral("品名")), l.text(QStringLiteral("尺码")),
                                                             l.text(QStringLiteral("颜色")), l.money(QStringLiteral("数量")).toString(),
                                                             l.money(QStringLiteral("销售价")).toString(), l.money(QStringLiteral("金额合计")).toString(),
                                                             l.text(QStringLiteral("条形码")), QString::number(l.integer(QStringLiteral("商品编码"))));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("衬衫 S/黑 3x200=600 6901 %1").arg(g.shirt),
                                  QStringLiteral("衬衫 M/白 1x200=200 6902 %1").arg(g.shirt),
                                  QStringLiteral("大衣 L/白 1x200=200 7701 %1").arg(g.coat)}));

    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("S"), QStringLiteral("黑")), QStringLiteral("2"));
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("M"), QStringLiteral("白")), QStringLiteral("1"));
    EXPECT_EQ(sizeStock(db, g.coat, QStringLiteral("总仓"), QStringLiteral("L"), QStringLiteral("白")), QStringLiteral("2"));
    EXPECT_EQ(warehouseStock(db, g.shirt, QStringLiteral("总仓")), QStringLiteral("3"));
    EXPECT_EQ(warehouseStock(db, g.coat, QStringLiteral("总仓")), QStringLiteral("2"));
    EXPECT_EQ(articleTotal(db, g.shirt), QStringLiteral("7"));
    EXPECT_EQ(articleTotal(db, g.coat), QStringLiteral("2"));
    // The receivable goes from 100 to 100 + 1000 − 600 = 500, and the scratch tables end empty.
    EXPECT_EQ(money(db, QStringLiteral("select 我方应收金额 from 批发客户资料")), Money::fromInt(500));
    EXPECT_EQ(scratchRows(shop.temp()), 0);

    // Paying more than owed lowers the receivable; the next number follows.
    enterLine(db, shop.temp(), coatIn(g.coat), {{QStringLiteral("L"), QStringLiteral("白"), QStringLiteral("1")}}, QStringLiteral("1000"));
    // 500 + 1000 − 1200 = 300; the second posting of the day ends in 0002.
    EXPECT_TRUE(rule.post(header(QStringLiteral("1200")), at(moment)).number.endsWith(QStringLiteral("0002")));
    EXPECT_EQ(money(db, QStringLiteral("select 我方应收金额 from 批发客户资料")), Money::fromInt(300));
}

TEST_P(WholesaleRules, BadInputIsRefusedBeforeAnythingIsWrittenAndAFailedPostingKeepsTheLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    addCustomer(db, QStringLiteral("乙客户"), QStringLiteral("0"));
    exec(db, QStringLiteral("insert into 库房名称 (库房名称,所属分店) values ('外仓','分店一')"));
    Wholesale rule(db, shop.temp());

    // With no line entered.
    try {
        // With no line entered, the goods check comes first, before any header field is looked at.
        rule.post(header(QStringLiteral("0")), at());
        ADD_FAILURE() << "accepted";
    } catch (const InputError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("请选择批发的商品"));
    }

    enterLine(db, shop.temp(), shirtIn(g.shirt), {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("2")}}, QStringLiteral("50"));
    struct Case {
        Wholesale::Header h;
        QString message;
    };
    const QDate today = QDate::currentDate();
    const std::vector<Case> cases = {
        {{today, QStringLiteral("总仓"), QStringLiteral("  "), QStringLiteral("0"), QString()}, QStringLiteral("请选择客户名称")},
        {{today, QStringLiteral("总仓"), QStringLiteral("丙客户"), QStringLiteral("0"), QString()}, QStringLiteral("客户名称不正确")},
        {{today, QString(), QStringLiteral("乙客户"), QStringLiteral("0"), QString()}, QStringLiteral("请选择库房名称")},
        // A warehouse of another branch, or one that does not exist, is refused.
        {{today, QStringLiteral("外仓"), QStringLiteral("乙客户"), QStringLiteral("0"), QString()}, QStringLiteral("库房名称不正确")},
        {{today, QStringLiteral("北仓"), QStringLiteral("乙客户"), QStringLiteral("0"), QString()}, QStringLiteral("库房名称不正确")},
        {{today, QStringLiteral("总仓"), QStringLiteral("乙客户"), QStringLiteral("六百"), QString()}, QStringLiteral("实付货款必须是数字！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            rule.post(c.h, at());
            ADD_FAILURE() << "accepted";
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
    }
    // A price typed as text into the entry list.
    exec(shop.temp(), QStringLiteral("update 出库临时表 set 单价='五十'"));
    // A text price left in the scratch table is refused as input, not as a database error.
    EXPECT_THROW(rule.post(header(QStringLiteral("0")), at()), InputError);
    exec(shop.temp(), QStringLiteral("update 出库临时表 set 单价=50"));

    // A failure inside the transaction (the article was deleted meanwhile) rolls
    // everything back and leaves the entered lines for another attempt.
    exec(db, QStringLiteral("delete from 商品列表 where id=:a"), {{QStringLiteral("a"), g.shirt}});
    // The database error rolls everything back: no sale rows, S/黑 stock still 5, receivable still
    // empty. The one size row and one line stay, shown as 1001.
    EXPECT_THROW(rule.post(header(QStringLiteral("0")), at()), DbError);
    for (const char *table : {"销售总表", "销售明细表", "批发明细表"})
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))), 0) << table;
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("S"), QStringLiteral("黑")), QStringLiteral("5"));
    EXPECT_EQ(money(db, QStringLiteral("select 我方应收金额 from 批发客户资料")), Money());
    EXPECT_EQ(scratchRows(shop.temp()), 1001);
}

TEST_P(WholesaleRules, AChangedPriceSetsTheLinesAmountAndTheSums)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    // Setting every size stock to 20 lets ten pieces be entered.
    exec(db, QStringLiteral("update 库存尺码表 set 数量=20"));
    const qint64 line = enterLine(db, shop.temp(), shirtIn(g.shirt), {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("10")}},
                                  QStringLiteral("50"));
    EXPECT_EQ(Wholesale::payable(shop.temp()), Money::fromInt(500));
    exec(shop.temp(), QStringLiteral("update 出库临时表 set 单价=45 where id=:id"), {{QStringLiteral("id"), line}});
    // refreshAmount recomputes the line from its new price, 10 × 45 = 450, and reports false for
    // an id with no line.
    ASSERT_TRUE(Wholesale::refreshAmount(shop.temp(), line));
    EXPECT_EQ(money(shop.temp(), QStringLiteral("select 金额 from 出库临时表")), Money::fromInt(450));
    EXPECT_EQ(Wholesale::payable(shop.temp()), Money::fromInt(450));
    EXPECT_FALSE(Wholesale::refreshAmount(shop.temp(), line + 1));
}

// A shop from before sale lines recorded their article and sales their customer:
// the shipped patches add both columns and find the article of the older lines
// through their barcode.
TEST_P(WholesaleRules, AnOlderShopGetsTheNewColumnsAndItsLinesTheirArticleAtStart)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    // Barcode 6902 belongs to the shirt, while 0000 matches no article, so only the first line
    // should get an article id.
    addSale(db, QStringLiteral("LS1"), QDateTime::currentDateTime(), QString(), QString(), QStringLiteral("10"),
            {{QStringLiteral("衬衫"), QStringLiteral("6902"), 1, QStringLiteral("10")}, {QStringLiteral("旧货"), QStringLiteral("0000"), 1, QStringLiteral("5")}});
    // Each index is dropped before its column, since some engines will not drop a column an index
    // uses. The version is then set back to an older value so reopening runs the patches.
    for (const char *sql : {"DROP INDEX ix_销售明细表_4", "ALTER TABLE 销售明细表 DROP COLUMN 商品编码", "DROP INDEX ix_销售总表_5",
                            "ALTER TABLE 销售总表 DROP COLUMN 客户名称", "update 版本号 set 版本号='201306010010'"})
        db.execute(QString::fromUtf8(sql));
    shop.close();
    // Reopening the shop applies the patches; no notices are expected.
    shop.open();
    EXPECT_TRUE(shop.dm().notices.isEmpty()) << shop.dm().notices.join(u'\n').toStdString();
    Database &again = shop.db();
    Query q(again);
    q.exec(QStringLiteral("select 品名,商品编码 from 销售明细表 order by 编号"));
    QStringList lines;
    while (q.next()) lines << q.text(QStringLiteral("品名")) + u'=' + q.text(QStringLiteral("商品编码"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("衬衫=%1").arg(g.shirt), QStringLiteral("旧货=")}));
    // The new customer column stays null for the existing sale, and the version ends at the
    // current schema version.
    EXPECT_EQ(count(again, QStringLiteral("select count(*) from 销售总表 where 客户名称 is null")), 1);
    EXPECT_EQ(outfixture::scalar(again, QStringLiteral("select 版本号 from 版本号")).toString(), QString::fromLatin1(schema::kSchemaVersion));
}

INSTANTIATE_TEST_SUITE_P(Engines, WholesaleRules, ::testing::ValuesIn(testEngines()), EngineParamName());
