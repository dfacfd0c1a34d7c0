// Two tills taking back the last piece of the same sale at the same moment: only one
// of them gets it, the other is told, and the piece comes back into stock once.
#include "ReturnFixture.h"
#include "support/TestShop.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace returnfixture;

namespace {

QString probePath() { return QStringLiteral(QV_BIN_DIR "/qv_post_probe"); }

QStringList target(TestShop &shop)
{
    if (shop.engine() == Engine::SQLite) return {S("sqlite"), shop.file(S("data.mdb"))};
    const PgParams server = TestShop::pgServer();
    return {S("pg"), server.server, server.user, shop.pgDatabase()};
}

class ConcurrentReturns : public ::testing::TestWithParam<Engine> {};

} // namespace

TEST_P(ConcurrentReturns, TwoTillsReturningTheLastPieceAtOnceGiveItBackOnce)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    const int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // A sale of two shirts, one of them already back: one piece is left.
        const QString sold = sell(shop, {{g.shirt, "M", "黑", "2"}}, storedValue("50", "148"), round * 10);
        sales::SaleReturn returns(db);
        const qint64 line = returns.load(sold).lines.front().lineId;
        returns.post(sold, {{line, S("1")}}, S("总仓"), at(round * 10 + 1));
        const Money stock = sizeStock(db, g.shirt, S("M"), S("黑"));
        const Money balanceBefore = balance(db);

        const QString go = shop.file(S("go%1").arg(round));
        std::vector<std::unique_ptr<QProcess>> tills;
        for (int i = 0; i < 2; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(probePath(), target(shop) << S("return") << sold << S("1") << go);
            ASSERT_TRUE(p->waitForStarted(10000));
            tills.push_back(std::move(p));
        }
        // Both have the sale on the screen before either posts.
        for (auto &p : tills) {
            while (!p->canReadLine()) ASSERT_TRUE(p->waitForReadyRead(30000)) << p->readAllStandardError().toStdString();
            ASSERT_EQ(p->readLine().trimmed(), QByteArray("READY"));
        }
        {
            QFile f(go);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        int returned = 0, refused = 0;
        for (auto &p : tills) {
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            const QString said = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            if (said.startsWith(S("RETURNED "))) ++returned;
            else if (said == S("REFUSED “衬衫 M 黑”最多还能退0，不能退1")
                     || said.startsWith(S("REFUSED “衬衫 M 黑”的可退数量已不足")))
                ++refused;
            else ADD_FAILURE() << said.toStdString();
        }
        EXPECT_EQ(returned, 1);
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(returnable(db, sold, g.shirt, "M", "黑"), Money());
        EXPECT_EQ(count(db, S("select count(*) from 销售明细表 where 原销售单号=:n"), {{S("n"), sold}}), 2);
        EXPECT_EQ(sizeStock(db, g.shirt, S("M"), S("黑")), stock + M("1"));
        // The stored value paid comes back once, in all: 25 with the first piece, 25 now.
        EXPECT_EQ(balance(db), balanceBefore + M("25"));
        EXPECT_EQ(money(db, S("select sum(账户支付) from 销售总表 where 销售单号=:n or 销售单号 in "
                              "(select 销售单号 from 销售明细表 where 原销售单号=:n)"),
                        {{S("n"), sold}}),
                  Money());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentReturns, ::testing::ValuesIn(testEngines()), EngineParamName());
