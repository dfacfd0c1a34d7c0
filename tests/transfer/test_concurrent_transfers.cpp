// Two workstations sending the last pieces of one size to other warehouses at the
// same moment: every transfer gets its own number and every piece is counted
// exactly once, out of the source and into its target. Each workstation is the
// posting probe with its own scratch database, scanning one 衬衫 S黑 per transfer.
#include "TransferFixture.h"
#include "support/TestShop.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace transferfixture;

namespace {

constexpr int kTransfers = 20;

class ConcurrentTransfers : public ::testing::TestWithParam<Engine> {};

} // namespace

TEST_P(ConcurrentTransfers, TwoWorkstationsMovingTheLastPiecesKeepStockExact)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    TransferShop s(db);
    // 总仓 holds the last two pieces of 衬衫 S黑.
    exec(db, QStringLiteral("update 库存尺码表 set 数量=2 where 库房名称='总仓' and 商品尺码='S' and 颜色='黑'"));
    exec(db, QStringLiteral("update 库存总表 set 数量=4 where 库房名称='总仓' and 商品编码=:a"), {{QStringLiteral("a"), s.goods.shirt}});
    exec(db, QStringLiteral("update 商品列表 set 数量=8 where id=:a"), {{QStringLiteral("a"), s.goods.shirt}});
    ASSERT_EQ(stores(db, s.goods.shirt), QStringLiteral("总数=8 | 总仓=4: S黑=2 M白=2 | 分仓=4: S黑=4 | 东门仓=:"));

    QStringList target;
    if (GetParam() == Engine::SQLite) {
        target << QStringLiteral("sqlite") << shop.file(QStringLiteral("data.mdb"));
    } else {
        const PgParams server = TestShop::pgServer();
        target << QStringLiteral("pg") << server.server << server.user << shop.pgDatabase();
    }
    QTemporaryDir scratch;
    const QStringList to = {QStringLiteral("分仓"), QStringLiteral("东门仓")};
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(QV_BIN_DIR "/qv_post_probe"),
                 target + QStringList{QStringLiteral("transfers"), scratch.filePath(QStringLiteral("temp%1.mdb").arg(i)),
                                      QString::number(kTransfers), QStringLiteral("总仓"), to[i], QStringLiteral("6901")});
        ASSERT_TRUE(p->waitForStarted(10000));
        workers.push_back(std::move(p));
    }
    for (auto &p : workers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QByteArray out = p->readAll();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_EQ(out.count("POSTED "), kTransfers) << out.toStdString();
    }
    EXPECT_EQ(count(db, QStringLiteral("select count(distinct 单据编号) from 调拨总表")), 2 * kTransfers);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 调拨明细表")), 2 * kTransfers);
    // The source went below zero by exactly what left it; each target got its own.
    EXPECT_EQ(stores(db, s.goods.shirt),
              QStringLiteral("总数=8 | 总仓=%1: S黑=%2 M白=2 | 分仓=%3: S黑=%3 | 东门仓=%4: S黑=%4")
                  .arg(4 - 2 * kTransfers)
                  .arg(2 - 2 * kTransfers)
                  .arg(4 + kTransfers)
                  .arg(kTransfers));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentTransfers, ::testing::ValuesIn(testEngines()), EngineParamName());
