// Tills posting sales at the same moment, and a till killed at a random point: every
// sale is whole or absent, numbers never repeat, and the three stock stores equal
// the sum of the posted lines.
#include "CheckoutFixture.h"
#include "app/ScratchDatabase.h"
#include "support/TestShop.h"

#include <QFileInfo>

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace checkoutfixture;

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }
QString probePath() { return QStringLiteral(QV_BIN_DIR "/qv_post_probe"); }

QStringList target(TestShop &shop)
{
    if (shop.engine() == Engine::SQLite) return {S("sqlite"), shop.file(S("data.mdb"))};
    const PgParams server = TestShop::pgServer();
    return {S("pg"), server.server, server.user, shop.pgDatabase()};
}

qint64 addArticle(Database &db)
{
    fixture::addWarehouse(db, S("总仓"));
    Query q(db);
    q.prepare(S("insert into 商品列表 (商品名称,货号,零售价格,数量) values ('探针','P1',10,0) returning id"));
    return q.execReturningKey();
}

std::unique_ptr<QProcess> till(TestShop &shop, int index, int sales, qint64 article, int lines)
{
    auto p = std::make_unique<QProcess>();
    p->start(probePath(), target(shop) << S("checkout") << shop.file(QStringLiteral("till%1.mdb").arg(index))
                                       << QString::number(sales) << QString::number(article) << QString::number(lines));
    return p;
}

// Every header has all its lines, and the stores hold exactly minus the posted lines.
void expectWholeSales(Database &db, qint64 article, int lines)
{
    EXPECT_EQ(count(db, S("select count(*) from 销售总表 h where (select count(*) from 销售明细表 d where d.销售单号=h.销售单号)<>:n"),
                    {{S("n"), lines}}), 0);
    EXPECT_EQ(count(db, S("select count(*) from 销售明细表 d where not exists (select 1 from 销售总表 h where h.销售单号=d.销售单号)")), 0);
    EXPECT_EQ(count(db, S("select count(distinct 销售单号) from 销售总表")), count(db, S("select count(*) from 销售总表")));
    const Money sold = money(db, S("select coalesce(sum(数量),0) from 销售明细表"));
    EXPECT_EQ(articleTotal(db, article), -sold);
    EXPECT_EQ(money(db, S("select coalesce(sum(数量),0) from 库存总表 where 商品编码=:a"), {{S("a"), article}}), -sold);
    EXPECT_EQ(money(db, S("select coalesce(sum(数量),0) from 库存尺码表 where 商品编码=:a"), {{S("a"), article}}), -sold);
    EXPECT_EQ(money(db, S("select coalesce(sum(折后金额),0) from 销售总表")), sold * Money::fromInt(10));
}

class CheckoutLoad : public ::testing::TestWithParam<Engine> {};

} // namespace

TEST_P(CheckoutLoad, EightTillsPostingAtOnceRepeatNoNumberAndLoseNoSale)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    const qint64 article = addArticle(db);
    const int tills = 8, sales = 200, lines = 3;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < tills; ++i) {
        procs.push_back(till(shop, i, sales, article, lines));
        ASSERT_TRUE(procs.back()->waitForStarted(10000));
    }
    for (auto &p : procs) {
        ASSERT_TRUE(p->waitForFinished(500000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_EQ(p->readAllStandardOutput().count("POSTED "), sales);
    }
    EXPECT_EQ(count(db, S("select count(*) from 销售总表")), tills * sales);
    EXPECT_EQ(count(db, S("select count(distinct 销售单号) from 销售总表")), tills * sales);
    EXPECT_EQ(articleTotal(db, article), Money::fromInt(-tills * sales * lines));
    expectWholeSales(db, article, lines);
}

TEST_P(CheckoutLoad, ATillKilledAtRandomPointsLeavesOnlyWholeSales)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    const qint64 article = addArticle(db);
    const int lines = 5;
    qint64 seen = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<QProcess> p = till(shop, 0, 1000, article, lines);
        ASSERT_TRUE(p->waitForStarted(10000));
        // Let it post a random number of sales, then kill it wherever it is.
        const int after = 5 + int(QRandomGenerator::global()->bounded(40));
        QByteArray out;
        while (out.count("POSTED ") < after && p->waitForReadyRead(30000)) out += p->readAllStandardOutput();
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        p->kill();
        ASSERT_TRUE(p->waitForFinished(10000));
        out += p->readAllStandardOutput();
        seen += out.count("POSTED ");
        // Every sale reported as posted is there; at most the one in flight beside them.
        const qint64 stored = count(db, S("select count(*) from 销售总表"));
        EXPECT_GE(stored, seen);
        EXPECT_LE(stored, seen + 1);
        seen = stored;
        expectWholeSales(db, article, lines);
    }
}

// The cart lives in the scratch file, which does not wait for the disk at each
// commit: a till killed after its scans still has every committed line.
TEST_P(CheckoutLoad, ATillKilledAfterItsScansKeepsEveryCartLine)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    const qint64 article = addArticle(shop.db());
    const QString cartFile = shop.file(S("till.mdb"));
    const int lines = 12;
    QProcess p;
    p.start(probePath(), target(shop) << S("cart") << cartFile << QString::number(article) << QString::number(lines));
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput().count("ADDED "), lines);
    // Killed, it never folded its log into the file.
    EXPECT_GT(QFileInfo(cartFile + S("-wal")).size(), 0);

    std::unique_ptr<Database> temp = openScratchDatabase(cartFile);
    EXPECT_EQ(count(*temp, S("select count(*) from 销售临时表 where 商品编码=:a"), {{S("a"), article}}), lines);
    // The shop's own scratch file is kept so.
    Query q(shop.temp());
    q.exec(S("PRAGMA synchronous"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);   // NORMAL
    q.exec(S("PRAGMA journal_mode"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), S("wal"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckoutLoad, ::testing::ValuesIn(testEngines()), EngineParamName());
