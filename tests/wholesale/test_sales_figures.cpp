#include "WholesaleFixture.h"
#include "admin/DataInitialisation.h"
#include "admin/Maintenance.h"
#include "admin/ui/WorkProgress.h"
#include "app/SchemaUpgrade.h"
#include "app/Session.h"
#include "app/schema/Schema.h"
#include "sales/Cart.h"
#include "sales/SalePosting.h"
#include "sales/SaleReturn.h"
#include "sales/SalesFigures.h"
#include "sales/SalesQuery.h"
#include "sales/Wholesale.h"
#include "support/TestShop.h"
#include "ui/RecordList.h"

#include <QApplication>
#include <QProgressDialog>
#include <gtest/gtest.h>

using namespace salesfixture;

namespace {

class SalesFigures : public ::testing::TestWithParam<Engine> {};

QString S(const char *t) { return QString::fromUtf8(t); }

struct Piece {
    qint64 article;
    const char *size, *colour, *barcode, *quantity;
};

// Rings the pieces up at the till and posts the sale from 总仓.
QString sell(TestShop &shop, const std::vector<Piece> &pieces, const QDateTime &moment)
{
    sales::Cart cart(shop.db(), shop.temp());
    cart.clear();
    for (const Piece &p : pieces) {
        const sales::Article a = *cart.article(p.article);
        const qint64 row = cart.addOrMerge(a, S(p.size), S(p.colour), S(p.barcode));
        cart.setQuantity(row, *Money::parse(S(p.quantity)));
    }
    sales::Settlement s;
    s.warehouse = S("总仓");
    const sales::PostedSale sale = sales::SalePosting(shop.db(), shop.temp()).post(s, at(moment));
    cart.clear();
    return sale.number.number;
}

// The summary as the window shows it: its rows and its footer sums, as text.
QStringList summaryRows(Database &db, const salesquery::Period &p, salesquery::Source source)
{
    const auto st = salesquery::summary(p, db.engine(), source);
    RecordList list(db, st.table);
    list.load(st);
    list.fetchAll();
    QStringList rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells{list.value(r, S("品名")).toString()};
        for (const char *c : {"数量", "金额合计", "成本", "毛利", "无成本行数"})
            cells << Money::fromVariant(list.value(r, S(c))).toString();
        rows << cells.join(u' ');
    }
    QStringList sums;
    for (const Money &m : list.sums(st.sumColumns)) sums << m.toString();
    rows << S("合计 ") + sums.join(u' ');
    return rows;
}

QStringList kept(Database &db, const salesquery::Period &p) { return summaryRows(db, p, salesquery::Source::Kept); }

// The summary read from the kept figures equals the one computed from the lines,
// for periods of whole months, part-months at either end, and open ends.
void expectKeptAsLines(Database &db, const char *when)
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    const std::vector<std::pair<const char *, salesquery::Period>> periods = {
        {"every sale", {}},
        {"today", {today, today}},
        {"this month", {first, first.addMonths(1).addDays(-1)}},
        {"last month", {first.addMonths(-1), first.addDays(-1)}},
        {"from the middle of last month", {first.addMonths(-1).addDays(14), today}},
        {"up to yesterday", {std::nullopt, today.addDays(-1)}},
        {"from three months ago", {first.addMonths(-3).addDays(3), std::nullopt}},
    };
    for (const auto &[name, p] : periods) {
        SCOPED_TRACE(std::string(when) + ", " + name);
        EXPECT_EQ(kept(db, p), summaryRows(db, p, salesquery::Source::Lines));
    }
}

} // namespace

// Sales, a return, a wholesale, a restore of older data (unknown articles, lines
// without cost or branch) and a data initialisation: after each, the kept figures
// give the summary the lines give.
TEST_P(SalesFigures, TheKeptFiguresGiveTheSummaryOfTheLinesAfterEveryWriter)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    paths().programDir = QStringLiteral(QV_BIN_DIR);   // the restore's upgrade reads the patches
    Database &db = shop.db();
    GoodsShop g(db);
    addCustomer(db, S("乙客户"), S("0"));
    exec(db, S("update 商品列表 set 零售价格=100,预设进价=60 where id=:a"), {{S("a"), g.shirt}});
    exec(db, S("update 商品列表 set 零售价格=300,预设进价=null where id=:a"), {{S("a"), g.coat}});
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    const salesquery::Period thisMonth{first, first.addMonths(1).addDays(-1)};

    const QString a = sell(shop, {{g.shirt, "S", "黑", "6901", "2"}, {g.coat, "L", "白", "7701", "1"}}, QDateTime(today, QTime(10, 0)));
    sell(shop, {{g.shirt, "M", "白", "6902", "1"}}, QDateTime(today.addDays(-40), QTime(15, 0)));
    // A dearer purchase price from now on: the return still takes back the cost it sold at.
    exec(db, S("update 商品列表 set 预设进价=70 where id=:a"), {{S("a"), g.shirt}});
    {
        sales::SaleReturn r(db);
        const sales::ReturnableSale sale = r.load(a);
        qint64 shirtLine = 0;
        for (const sales::ReturnableLine &l : sale.lines)
            if (l.articleId == g.shirt) shirtLine = l.lineId;
        r.post(a, {{shirtLine, S("1")}}, S("总仓"), at(QDateTime(today, QTime(11, 0))));
    }
    enterLine(db, shop.temp(), shirtIn(g.shirt), {{S("S"), S("黑"), S("2")}}, S("150"));
    Wholesale(db, shop.temp()).post({today, S("总仓"), S("乙客户"), S("0"), S("小李")}, at(QDateTime(today, QTime(12, 0))));

    EXPECT_EQ(money(db, S("select 成本价 from 销售明细表 where 数量<0")), Money::fromInt(60));
    EXPECT_EQ(count(db, S("select count(*) from 销售总表 where 库房名称='总仓' and 分店='总部'")), 4);
    // Shirt: 2 sold at 100 (cost 60), 1 back, 2 wholesaled at 150 (cost 70); the coat has no cost.
    EXPECT_EQ(kept(db, thisMonth), (QStringList{S("衬衫 3 400 200 200 0"), S("大衣 1 300 0 300 1"), S("合计 4 700 200 500 1")}));
    EXPECT_EQ(count(db, S("select count(*) from 销售月汇总 where 退货数量<0 and 退货成本=-60")), 1);
    expectKeptAsLines(db, "after sales, a return and a wholesale");

    // A restore brings lines another program wrote: an unknown article, a line found
    // only through its barcode, no cost, no branch; some of them months ago.
    addSale(db, S("LS1"), QDateTime(today.addDays(-70), QTime(9, 0)), QString(), QString(), S("0"),
            {{S("围巾"), S("9999"), 3, S("90")}, {S("大衣"), S("7701"), 2, S("500")}});
    addSale(db, S("LS2"), QDateTime(today, QTime(8, 0)), QString(), QString(), S("0"), {{S("围巾"), S("9999"), -1, S("-30")}});
    EXPECT_TRUE(admin::upgradeRestored(shop.dm()).isEmpty());
    EXPECT_EQ(kept(db, thisMonth),
              (QStringList{S("衬衫 3 400 200 200 0"), S("大衣 1 300 0 300 1"), S("围巾 -1 -30 0 -30 1"), S("合计 3 670 200 470 2")}));
    EXPECT_EQ(count(db, S("select count(*) from 销售月汇总 where 分店=:b"), {{S("b"), salesfigures::kNoBranch}}), 3);
    expectKeptAsLines(db, "after a restore");

    admin::initialiseData(db, admin::InitialisationChoice{false, true, false});
    EXPECT_EQ(count(db, S("select count(*) from 销售月汇总")), 0);
    expectKeptAsLines(db, "after a data initialisation");
    sell(shop, {{g.shirt, "S", "黑", "6901", "1"}}, QDateTime(today, QTime(13, 0)));
    EXPECT_EQ(kept(db, {}), (QStringList{S("衬衫 1 100 70 30 0"), S("合计 1 100 70 30 0")}));
    expectKeptAsLines(db, "after a sale on the initialised shop");
}

// A shop from before: its wholesales get their branch through their warehouse,
// its lines today's purchase price, and the figures are built from all its lines.
TEST_P(SalesFigures, TheUpgradeGivesOlderSalesTheirBranchAndCostAndBuildsTheFigures)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    const QDate today = QDate::currentDate();
    qint64 shirt = 0;
    {
        Database &db = shop.open().ADOConnection1;
        GoodsShop g(db);
        shirt = g.shirt;
        exec(db, S("update 商品列表 set 预设进价=60 where id=:a"), {{S("a"), g.shirt}});
        exec(db, S("update 商品列表 set 预设进价=null where id=:a"), {{S("a"), g.coat}});
        exec(db, S("insert into 库房名称 (库房名称,所属分店) values ('东仓','东店')"));
        addSale(db, S("LS1"), QDateTime(today.addMonths(-2), QTime(9, 0)), QString(), QString(), S("0"),
                {{S("衬衫"), S("6901"), 2, S("200"), g.shirt}, {S("衬衫"), S("6902"), 1, S("100")}, {S("围巾"), S("9999"), 1, S("50")},
                 {S("大衣"), S("7701"), 2, S("600"), g.coat}});
        addSale(db, S("PF1"), QDateTime(today, QTime(9, 0)), QString(), QString(), S("0"), {{S("衬衫"), S("6901"), 4, S("400"), g.shirt}},
                S("批发"));
        exec(db, S("insert into 批发明细表 (单据编号,填表日期,库房名称,商品编码,商品名称,数量) values ('PF1',:d,'东仓',:a,'衬衫',4)"),
             {{S("d"), today}, {S("a"), g.shirt}});
        db.execute(S("DROP TABLE 销售月汇总"));
        db.execute(S("ALTER TABLE 销售明细表 DROP COLUMN 成本价"));
        db.execute(S("ALTER TABLE 销售总表 DROP COLUMN 分店"));
        db.execute(S("ALTER TABLE 销售总表 DROP COLUMN 库房名称"));
        db.execute(S("update 版本号 set 版本号='201306010072'"));
        shop.close();
    }
    Database &db = shop.open().ADOConnection1;
    Query h(db);
    h.exec(S("select 销售单号,库房名称,分店 from 销售总表 order by 销售单号"));
    QStringList heads;
    while (h.next())
        heads << QStringList{h.text(S("销售单号")), h.text(S("库房名称")), h.text(S("分店"))}.join(u'/');
    EXPECT_EQ(heads, (QStringList{S("LS1//"), S("PF1/东仓/东店")}));
    Query l(db);
    l.exec(S("select 条形码,成本价 from 销售明细表 order by 编号"));
    QStringList costs;
    while (l.next())
        costs << l.text(S("条形码")) + u'=' + (l.value(S("成本价")).isNull() ? S("null") : l.money(S("成本价")).toString());
    // 6902 names no article but its barcode does; 9999 is unknown; the coat has no price.
    EXPECT_EQ(costs, (QStringList{S("6901=60"), S("6902=60"), S("9999=null"), S("7701=null"), S("6901=60")}));
    EXPECT_EQ(kept(db, {}), (QStringList{S("衬衫 7 700 420 280 0"), S("大衣 2 600 0 600 1"), S("围巾 1 50 0 50 1"),
                                         S("合计 10 1350 420 930 2")}));
    EXPECT_EQ(count(db, S("select count(*) from 销售月汇总 where 分店='东店' and 商品编码=:a"), {{S("a"), shirt}}), 1);
    expectKeptAsLines(db, "after the upgrade");
    // And the postings keep them from now on.
    sell(shop, {{shirt, "S", "黑", "6901", "1"}}, QDateTime(today, QTime(10, 0)));
    expectKeptAsLines(db, "after a sale on the upgraded shop");
}

// Upgrading an older shop builds its figures in steps the window shows: the
// dialog is on screen with the sales text while those steps run and gone after
// the last, and what it built is what the lines give.
TEST_P(SalesFigures, TheUpgradeShowsItsStepsWhileItBuildsTheFigures)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    const QDate today = QDate::currentDate();
    {
        Database &db = shop.open().ADOConnection1;
        GoodsShop g(db);
        exec(db, S("update 商品列表 set 预设进价=60 where id=:a"), {{S("a"), g.shirt}});
        addSale(db, S("LS1"), QDateTime(today.addMonths(-1), QTime(9, 0)), QString(), QString(), S("0"),
                {{S("衬衫"), S("6901"), 3, S("300"), g.shirt}, {S("围巾"), S("9999"), 1, S("50")}});
        addSale(db, S("LS2"), QDateTime(today, QTime(9, 0)), QString(), QString(), S("0"),
                {{S("衬衫"), S("6901"), -1, S("-100"), g.shirt}});
        db.execute(S("DROP TABLE 销售月汇总"));
        db.execute(S("ALTER TABLE 销售明细表 DROP COLUMN 成本价"));
        db.execute(S("ALTER TABLE 销售总表 DROP COLUMN 分店"));
        db.execute(S("ALTER TABLE 销售总表 DROP COLUMN 库房名称"));
        db.execute(S("update 版本号 set 版本号='201306010072'"));
        shop.close();
    }
    // What is on screen as each step is reported, through the window's own dialog.
    showUpgradeProgress(nullptr);
    const SchemaUpgrade::Progress shown = SchemaUpgrade::progress();
    struct Seen {
        QString step;
        int done, total;
        QString dialog;   // the visible dialog's text after the report, "" when none
    };
    std::vector<Seen> seen;
    auto visibleDialog = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->objectName() == S("UpgradeProgress") && d->isVisible())
                return d->labelText();
        return QString();
    };
    SchemaUpgrade::setProgress([&](const QString &step, int done, int total) {
        shown(step, done, total);
        seen.push_back({step, done, total, visibleDialog()});
    });
    // Whatever happens, later tests do not report into this one.
    struct Uninstall {
        ~Uninstall() { SchemaUpgrade::setProgress({}); }
    } uninstall;
    Database &db = shop.open().ADOConnection1;

    ASSERT_FALSE(seen.empty());
    const int total = seen.front().total;
    int salesSteps = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].step.toStdString() + " " + std::to_string(seen[i].done));
        EXPECT_EQ(seen[i].total, total);
        EXPECT_EQ(seen[i].done, int(i));
        if (seen[i].step == SchemaUpgrade::salesStepText()) {
            ++salesSteps;
            EXPECT_TRUE(seen[i].dialog.startsWith(S("正在整理销售汇总……（第%1步，共%2步）").arg(i + 1).arg(total)))
                << seen[i].dialog.toStdString();
        }
    }
    // The branch, the cost, the figures emptied and built.
    EXPECT_GE(salesSteps, 4);
    EXPECT_EQ(seen.back().done, total);
    EXPECT_TRUE(visibleDialog().isEmpty());
    EXPECT_EQ(kept(db, {}), (QStringList{S("衬衫 2 200 120 80 0"), S("围巾 1 50 0 50 1"), S("合计 3 250 120 130 1")}));
    expectKeptAsLines(db, "after the upgrade");
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesFigures, ::testing::ValuesIn(testEngines()), EngineParamName());
