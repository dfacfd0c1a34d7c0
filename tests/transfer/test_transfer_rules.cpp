/*
 * Checks, once per database engine, how transfer::post turns lines entered in the scratch database
 * into a posted transfer. The lines come from the size/colour grid and from barcode scans. The
 * post writes a header and one line per article, size and colour, moves each size's pieces out of
 * the source into the target, numbers the document per day and empties the entry. Further cases
 * show that a failure part way leaves stock and entry as they were, and that bad input is refused
 * before any write. They also cover renames reaching transfers, refused deletes, older databases
 * patched with the transfer tables, and the delivery note written as PDF.
 */
#include "TransferFixture.h"
#include "admin/DataInitialisation.h"
#include "masterdata/References.h"
#include "support/TestShop.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace transferfixture;

namespace {

// Parameterised by Engine, so each case below runs once for every engine that testEngines()
// returns.
class TransferRules : public ::testing::TestWithParam<Engine> {};

// Renders one posted transfer as "name 货号 size+colour barcode quantity" per line in id order, for
// example "衬衫 A01 S黑 6901 5", so a whole document compares as one string list.
QStringList transferLines(Database &db, const QString &number)
{
    Query q(db);
    q.prepare(QStringLiteral("select * from 调拨明细表 where 单据编号=:n order by id"));
    q.bind(QStringLiteral("n"), number).exec();
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2 %3%4 %5 %6")
                   .arg(q.text(QStringLiteral("商品名称")), q.text(QStringLiteral("货号")), q.text(QStringLiteral("尺码")),
                        q.text(QStringLiteral("颜色")), q.text(QStringLiteral("商品条码")), q.money(QStringLiteral("数量")).toString());
    return out;
}

} // namespace

TEST_P(TransferRules, GridAndScannedPiecesMoveEverySizeOutOfTheSourceIntoTheTarget)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    TransferShop s(db);
    const qint64 shirt = s.goods.shirt, coat = s.goods.coat;
    // Starting stock of 衬衫: 总仓 holds 7 (S黑 5, M白 2), 分仓 holds 4, 东门仓 has no rows.
    ASSERT_EQ(stores(db, shirt), QStringLiteral("总数=11 | 总仓=7: S黑=5 M白=2 | 分仓=4: S黑=4 | 东门仓=:"));

    // A cell typed as 0 adds no line: L黑 never appears in the posted lines below.
    enterGrid(db, shop.temp(), shirt, QStringLiteral("衬衫"), QStringLiteral("总仓"),
              {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("3")},
               {QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("2")},
               {QStringLiteral("L"), QStringLiteral("黑"), QStringLiteral("0")}});
    EXPECT_EQ(transfer::scan(db, shop.temp(), QStringLiteral("6901")), transfer::Scan::Added);
    // Scanning the same barcode again raises the existing scanned line instead of adding one.
    EXPECT_EQ(transfer::scan(db, shop.temp(), QStringLiteral("6901")), transfer::Scan::Raised);
    EXPECT_EQ(transfer::scan(db, shop.temp(), QStringLiteral("7701")), transfer::Scan::Added);
    // A barcode prefix is not found, so matching is on the whole code.
    EXPECT_EQ(transfer::scan(db, shop.temp(), QStringLiteral("690")), transfer::Scan::NotFound);
    // One scanned line per article, counting its pieces.
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库临时表 where 临时码='扫码'")), 2);
    // The two scans of 6901 sit in one size row with quantity 2.
    EXPECT_EQ(money(shop.temp(), QStringLiteral("select 数量 from 出库尺码临时表 where 条形码='6901' and 临时码='扫码'")), Money::fromInt(2));

    const DocumentNumber n = transfer::post(db, shop.temp(), header(QStringLiteral("总仓"), QStringLiteral("东门仓")), context());
    EXPECT_EQ(n.number, dayNumber(1));
    // The auxiliary number is the document number without its first two characters.
    EXPECT_EQ(n.auxiliary, n.number.mid(2));

    // Out of 总仓 and into 东门仓 for every size and colour; the article totals stay.
    EXPECT_EQ(stores(db, shirt), QStringLiteral("总数=11 | 总仓=0: S黑=0 M白=0 | 分仓=4: S黑=4 | 东门仓=7: S黑=5 M白=2"));
    // The one scanned 大衣 L白 moves too: 总仓 3 to 2, 东门仓 gets 1.
    EXPECT_EQ(stores(db, coat), QStringLiteral("总数=3 | 总仓=2: L白=2 | 分仓=: | 东门仓=1: L白=1"));
    // A row the target never held gets the article's name, 货号 and barcode.
    EXPECT_EQ(scalar(db, QStringLiteral("select 商品条码 from 库存尺码表 where 库房名称='东门仓' and 商品尺码='M'")).toString(),
              QStringLiteral("6902"));
    EXPECT_EQ(scalar(db, QStringLiteral("select 货号 from 库存总表 where 库房名称='东门仓' and 商品编码=:a"), {{QStringLiteral("a"), coat}})
                  .toString(),
              QStringLiteral("C01"));

    // The header and one line per article, size and colour (grid and scanner added up).
    EXPECT_EQ(transferLines(db, n.number), (QStringList{QStringLiteral("衬衫 A01 S黑 6901 5"), QStringLiteral("衬衫 A01 M白 6902 2"),
                                                       QStringLiteral("大衣 C01 L白 7701 1")}));
    Query h(db);
    h.prepare(QStringLiteral("select * from 调拨总表 where 单据编号=:n"));
    h.bind(QStringLiteral("n"), n.number).exec();
    ASSERT_TRUE(h.next());
    // The header carries the warehouses given to header() and the employee and remark that the
    // helpers supply, and it is dated today.
    EXPECT_EQ(h.text(QStringLiteral("调出库房")), QStringLiteral("总仓"));
    EXPECT_EQ(h.text(QStringLiteral("调入库房")), QStringLiteral("东门仓"));
    EXPECT_EQ(h.text(QStringLiteral("经手员工")), QStringLiteral("小李"));
    EXPECT_EQ(h.text(QStringLiteral("备注")), QStringLiteral("补货"));
    EXPECT_EQ(h.text(QStringLiteral("辅助编号")), n.auxiliary);
    EXPECT_EQ(h.moment(QStringLiteral("填表日期")).date(), QDate::currentDate());
    h.finish();
    // The entry is empty for the next transfer.
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库临时表")), 0);
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表")), 0);

    // The source may go below zero, as with every stock-out; the next number is 02.
    enterGrid(db, shop.temp(), coat, QStringLiteral("大衣"), QStringLiteral("总仓"),
              {{QStringLiteral("L"), QStringLiteral("白"), QStringLiteral("5")}});
    EXPECT_EQ(transfer::post(db, shop.temp(), header(QStringLiteral("总仓"), QStringLiteral("分仓")), context()).number, dayNumber(2));
    EXPECT_EQ(stores(db, coat), QStringLiteral("总数=3 | 总仓=-3: L白=-3 | 分仓=5: L白=5 | 东门仓=1: L白=1"));
}

TEST_P(TransferRules, AFailurePartWayMovesNothingAndKeepsTheEnteredLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    TransferShop s(db);
    enterGrid(db, shop.temp(), s.goods.shirt, QStringLiteral("衬衫"), QStringLiteral("总仓"),
              {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("2")}, {QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("1")}});
    transfer::scan(db, shop.temp(), QStringLiteral("7701"));
    const QString shirtBefore = stores(db, s.goods.shirt), coatBefore = stores(db, s.goods.coat);

    // The lines' table is missing: the header and every stock movement are already
    // written when the first line fails.
    db.execute(QStringLiteral("ALTER TABLE 调拨明细表 RENAME TO 调拨明细表_暂存"));
    EXPECT_THROW(transfer::post(db, shop.temp(), header(QStringLiteral("总仓"), QStringLiteral("分仓")), context()), DbError);
    db.execute(QStringLiteral("ALTER TABLE 调拨明细表_暂存 RENAME TO 调拨明细表"));
    EXPECT_EQ(stores(db, s.goods.shirt), shirtBefore);
    EXPECT_EQ(stores(db, s.goods.coat), coatBefore);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 调拨总表")), 0);
    // The entry is kept as it was: S黑 and M白 from the grid and L白 from the scan, three size rows.
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表")), 3);

    // Posted again, the same lines go through and take the first number.
    EXPECT_EQ(transfer::post(db, shop.temp(), header(QStringLiteral("总仓"), QStringLiteral("分仓")), context()).number, dayNumber(1));
    // 总仓 7 - 3 = 4 (S黑 5 - 2, M白 2 - 1) and 分仓 4 + 3 = 7 (S黑 6, M白 1).
    EXPECT_EQ(stores(db, s.goods.shirt), QStringLiteral("总数=11 | 总仓=4: S黑=3 M白=1 | 分仓=7: S黑=6 M白=1 | 东门仓=:"));
}

TEST_P(TransferRules, BadInputIsRefusedBeforeAnythingIsWritten)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    TransferShop s(db);
    // One refused input per case, with the exact InputError text expected for it.
    struct Case {
        QString from, to;
        QString cell;   // typed for 衬衫 S黑; empty: no line at all
        QString message;
    };
    // In order: no source; a target of only spaces counts as none; the same warehouse twice;
    // unknown source; unknown target; no line; "00" reads as zero and so as no line; a negative
    // cell named by article, size and colour.
    const Case cases[] = {
        {QString(), QStringLiteral("分仓"), QStringLiteral("1"), QStringLiteral("请选择调出库房")},
        {QStringLiteral("总仓"), QStringLiteral("  "), QStringLiteral("1"), QStringLiteral("请选择调入库房")},
        {QStringLiteral("总仓"), QStringLiteral("总仓"), QStringLiteral("1"), QStringLiteral("调出库房和调入库房不能相同")},
        {QStringLiteral("西仓"), QStringLiteral("总仓"), QStringLiteral("1"), QStringLiteral("调出库房“西仓”不存在")},
        {QStringLiteral("总仓"), QStringLiteral("西仓"), QStringLiteral("1"), QStringLiteral("调入库房“西仓”不存在")},
        {QStringLiteral("总仓"), QStringLiteral("分仓"), QString(), QStringLiteral("请选择调拨的商品")},
        {QStringLiteral("总仓"), QStringLiteral("分仓"), QStringLiteral("00"), QStringLiteral("请选择调拨的商品")},
        {QStringLiteral("总仓"), QStringLiteral("分仓"), QStringLiteral("-2"), QStringLiteral("衬衫（S，黑）的数量不能小于0")},
    };
    // Taken once, since no case may move stock.
    const QString before = stores(db, s.goods.shirt);
    for (const Case &c : cases) {
        // Each case starts from an empty entry, so a line from one case never reaches the next.
        stockout::clearLines(shop.temp());
        if (!c.cell.isEmpty())
            enterGrid(db, shop.temp(), s.goods.shirt, QStringLiteral("衬衫"), QStringLiteral("总仓"),
                      {{QStringLiteral("S"), QStringLiteral("黑"), c.cell}});
        try {
            transfer::post(db, shop.temp(), header(c.from, c.to), context());
            // Reached only if post returned, which counts as a failure that names the case.
            ADD_FAILURE() << "posted: " << c.message.toStdString();
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from 调拨总表")), 0) << c.message.toStdString();
        EXPECT_EQ(stores(db, s.goods.shirt), before) << c.message.toStdString();
    }
    // An article deleted after it was entered is named, and nothing moves.
    stockout::clearLines(shop.temp());
    transfer::scan(db, shop.temp(), QStringLiteral("7701"));
    // The article is deleted after its line was scanned, so post must find it missing at posting
    // time.
    exec(db, QStringLiteral("delete from 商品列表 where id=:a"), {{QStringLiteral("a"), s.goods.coat}});
    try {
        transfer::post(db, shop.temp(), header(QStringLiteral("总仓"), QStringLiteral("分仓")), context());
        ADD_FAILURE() << "posted a deleted article";
    } catch (const InputError &e) {
        // The refusal names the deleted article by its id, since its row is gone.
        EXPECT_TRUE(e.text().contains(QString::number(s.goods.coat))) << e.text().toStdString();
    }
    EXPECT_EQ(warehouseStock(db, s.goods.coat, QStringLiteral("总仓")), QStringLiteral("3"));
}

TEST_P(TransferRules, DeletingAScannedLineTakesOnlyItsOwnArticlesPieces)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    TransferShop s(db);
    // Two shirt scans (S黑, M白) go to one scanned shirt line, and two coat scans to one coat line
    // holding 2.
    for (const char *code : {"6901", "6902", "7701", "7701"}) transfer::scan(db, shop.temp(), QString::fromLatin1(code));
    // count() returns the first value of the query, here the id of the coat's scanned line.
    const qint64 coatLine = count(shop.temp(), QStringLiteral("select id from 出库临时表 where 商品名称='大衣'"));
    // Deleting the coat line removes only the coat's size rows; the shirt's two stay.
    ASSERT_TRUE(stockout::deleteLine(shop.temp(), coatLine));
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表 where 商品名称='衬衫'")), 2);
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表 where 商品名称='大衣'")), 0);
    transfer::post(db, shop.temp(), header(QStringLiteral("总仓"), QStringLiteral("分仓")), context());
    // Only the shirt's S黑 and M白 move, one each, and the coat stays at 3 in 总仓.
    EXPECT_EQ(stores(db, s.goods.shirt), QStringLiteral("总数=11 | 总仓=5: S黑=4 M白=1 | 分仓=6: S黑=5 M白=1 | 东门仓=:"));
    EXPECT_EQ(stores(db, s.goods.coat), QStringLiteral("总数=3 | 总仓=3: L白=3 | 分仓=: | 东门仓=:"));
}

TEST_P(TransferRules, RenamedWarehousesFollowAndUsedOnesAndArticlesAreNotDeleted)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    TransferShop s(db);
    transfer::scan(db, shop.temp(), QStringLiteral("7701"));
    const QString number = transfer::post(db, shop.temp(), header(QStringLiteral("总仓"), QStringLiteral("东门仓")), context()).number;
    // 东门仓 now holds stock; empty it so only the transfer still names it.
    exec(db, QStringLiteral("update 库存总表 set 数量=0 where 库房名称='东门仓'"));
    exec(db, QStringLiteral("update 库存尺码表 set 数量=0 where 库房名称='东门仓'"));

    {
        // Each warehouse row is renamed first and references::renameWarehouse then carries the
        // name into the referencing tables. Both steps run in one transaction committed at the
        // end.
        Transaction tx(db);
        exec(db, QStringLiteral("update 库房名称 set 库房名称='东门新仓' where 库房名称='东门仓'"));
        references::renameWarehouse(db, QStringLiteral("东门仓"), QStringLiteral("东门新仓"));
        exec(db, QStringLiteral("update 库房名称 set 库房名称='主仓' where 库房名称='总仓'"));
        references::renameWarehouse(db, QStringLiteral("总仓"), QStringLiteral("主仓"));
        tx.commit();
    }
    // The transfer follows both renames, on its source and its target column.
    EXPECT_EQ(scalar(db, QStringLiteral("select 调出库房 from 调拨总表 where 单据编号=:n"), {{QStringLiteral("n"), number}}).toString(),
              QStringLiteral("主仓"));
    EXPECT_EQ(scalar(db, QStringLiteral("select 调入库房 from 调拨总表 where 单据编号=:n"), {{QStringLiteral("n"), number}}).toString(),
              QStringLiteral("东门新仓"));

    // Refused because a transfer names the warehouse, even though it holds no stock.
    try {
        references::refuseWarehouseDelete(db, QStringLiteral("东门新仓"));
        ADD_FAILURE() << "a warehouse named by a transfer was let go";
    } catch (const references::Refused &e) {
        EXPECT_EQ(e.text(), QStringLiteral("库房“东门新仓”已用在库存调拨单中，不能删除。"));
    }
    // A warehouse without stock that no transfer names may go.
    exec(db, QStringLiteral("insert into 库房名称 (库房名称,所属分店) values ('空仓','总部')"));
    // A warehouse with no stock that no transfer names is not refused.
    EXPECT_NO_THROW(references::refuseWarehouseDelete(db, QStringLiteral("空仓")));
    // The coat's stock rows are removed, so only the transfer still names the article when its
    // delete is tried.
    exec(db, QStringLiteral("delete from 库存尺码表 where 商品编码=:a"), {{QStringLiteral("a"), s.goods.coat}});
    exec(db, QStringLiteral("delete from 库存总表 where 商品编码=:a"), {{QStringLiteral("a"), s.goods.coat}});
    try {
        Transaction tx(db);
        references::deleteArticleReferences(db, s.goods.coat, QStringLiteral("大衣"));
        ADD_FAILURE() << "an article named by a transfer was let go";
    } catch (const references::Refused &e) {
        EXPECT_EQ(e.text(), QStringLiteral("商品“大衣”已用在库存调拨单中，不能删除。"));
    }

    // Data initialisation empties the transfers with the stock.
    admin::InitialisationChoice stock;
    // Only the stock part of initialisation is chosen, and its statements are run directly.
    stock.stock = true;
    for (const QString &sql : admin::initialisationStatements(stock)) Query(db).exec(sql);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 调拨总表")), 0);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 调拨明细表")), 0);
}

TEST_P(TransferRules, AnOlderDatabaseGetsTheTransferTablesFromTheShippedPatches)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    // Set before the shop is opened again, so the reopening below runs with the program directory
    // at the build's binary directory.
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    {
        TDM &dm = shop.open();
        // Both transfer tables are dropped and the stored version is set back, so the next open
        // sees an older database.
        dm.ADOConnection1.execute(QStringLiteral("DROP TABLE 调拨明细表"));
        dm.ADOConnection1.execute(QStringLiteral("DROP TABLE 调拨总表"));
        dm.ADOConnection1.execute(QStringLiteral("update 版本号 set 版本号='201306010023'"));
        shop.close();
    }
    // Reopening must recreate both tables, since the scan and post below write to them.
    TDM &dm = shop.open();
    Database &db = dm.ADOConnection1;
    TransferShop s(db);
    transfer::scan(db, dm.ADOtemp, QStringLiteral("6901"));
    const QString number = transfer::post(db, dm.ADOtemp, header(QStringLiteral("总仓"), QStringLiteral("分仓")), context()).number;
    EXPECT_EQ(transferLines(db, number), QStringList{QStringLiteral("衬衫 A01 S黑 6901 1")});
    // The number is unique in the patched table too.
    EXPECT_THROW(exec(db, QStringLiteral("insert into 调拨总表 (单据编号) values (:n)"), {{QStringLiteral("n"), number}}), DbError);
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferRules, ::testing::ValuesIn(testEngines()), EngineParamName());

// The delivery note of a transfer between branches lists every size and colour.
TEST(DeliveryNote, BetweenBranchesItListsEverySizeAndColourAndIsWrittenAsPdf)
{
    TestShop shop;
    Database &db = shop.db();
    TransferShop s(db);
    // 总仓 and 分仓 belong to one branch and 东门仓 to another, so only the second pair counts as between
    // branches.
    EXPECT_FALSE(transfer::betweenBranches(db, QStringLiteral("总仓"), QStringLiteral("分仓")));
    EXPECT_TRUE(transfer::betweenBranches(db, QStringLiteral("总仓"), QStringLiteral("东门仓")));

    enterGrid(db, shop.temp(), s.goods.shirt, QStringLiteral("衬衫"), QStringLiteral("总仓"),
              {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("3")}, {QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("2")}});
    transfer::scan(db, shop.temp(), QStringLiteral("7701"));
    const QString number = transfer::post(db, shop.temp(), header(QStringLiteral("总仓"), QStringLiteral("东门仓")), context()).number;

    const transfer::DeliveryNote note = transfer::deliveryNote(db, number);
    EXPECT_EQ(note.sourceBranch, QStringLiteral("总部"));
    EXPECT_EQ(note.targetBranch, QStringLiteral("东门店"));
    // Three lines (衬衫 S黑 3, 衬衫 M白 2, 大衣 L白 1), totalling 6.
    ASSERT_EQ(note.lines.size(), 3u);
    EXPECT_EQ(note.total(), Money::fromInt(6));
    // An unknown number is refused with InputError rather than giving an empty note.
    EXPECT_THROW(transfer::deliveryNote(db, QStringLiteral("DB0")), InputError);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
    QString error;
    ASSERT_TRUE(transfer::writeDeliveryNotePdf(note, QStringLiteral("测试服装店"), pdf, &error)) << error.toStdString();
    QProcess text;
    // pdftotext with -layout keeps each table row on one text line, so rows can be matched line by
    // line below.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &want : {QStringLiteral("送货单"), number, QStringLiteral("测试服装店"), QStringLiteral("东门仓（东门店）"),
                                QStringLiteral("总仓（总部）"), QStringLiteral("小李")})
        EXPECT_TRUE(page.contains(want)) << want.toStdString() << "\n" << page.toStdString();
    // One row per article, size and colour, then the total.
    const QStringList rows = page.split(u'\n');
    // True when some single text line contains every cell as a substring, in any order.
    auto hasRow = [&](std::initializer_list<QString> cells) {
        for (const QString &r : rows) {
            bool all = true;
            for (const QString &c : cells) all = all && r.contains(c);
            if (all) return true;
        }
        return false;
    };
    EXPECT_TRUE(hasRow({QStringLiteral("衬衫"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral("6901"), QStringLiteral("3")})) << page.toStdString();
    EXPECT_TRUE(hasRow({QStringLiteral("衬衫"), QStringLiteral("白"), QStringLiteral("M"), QStringLiteral("6902"), QStringLiteral("2")})) << page.toStdString();
    EXPECT_TRUE(hasRow({QStringLiteral("大衣"), QStringLiteral("白"), QStringLiteral("L"), QStringLiteral("7701"), QStringLiteral("1")})) << page.toStdString();
    EXPECT_TRUE(hasRow({QStringLiteral("合计"), QStringLiteral("6")})) << page.toStdString();

    // A path under directories that do not exist fails, and the error names the file it could not
    // write.
    EXPECT_FALSE(transfer::writeDeliveryNotePdf(note, QString(), dir.filePath(QStringLiteral("无/此/目录.pdf")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件"))) << error.toStdString();
}
