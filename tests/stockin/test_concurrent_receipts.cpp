// Two workstations posting receipts at the same moment: every receipt gets its own
// number and every piece arrives. Each workstation is the posting probe with its
// own scratch database, scanning 2 shirts S红 and 1 pair of jeans per receipt.
#include "stockin_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace stockinfixture;

namespace {

// The number of receipts each workstation posts. With two workstations that makes 50.
constexpr int kReceipts = 25;

} // namespace

class ConcurrentReceipts : public ::testing::TestWithParam<Engine> {};

TEST_P(ConcurrentReceipts, TwoWorkstationsAtOnceGetDifferentNumbersAndExactStock)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    QStringList target;
    // Tells the probe which database to open: the SQLite file, or the server, user and database
    // name for pg.
    if (GetParam() == Engine::SQLite) {
        target << QStringLiteral("sqlite") << s.shop.file(QStringLiteral("data.mdb"));
    } else {
        const PgParams server = TestShop::pgServer();
        target << QStringLiteral("pg") << server.server << server.user << s.shop.pgDatabase();
    }
    // Gives each worker its own scratch file, temp0.mdb and temp1.mdb, inside one temporary
    // directory.
    QTemporaryDir scratch;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        // The arguments after the warehouse and supplier are the scans for each receipt: CS01S1
        // twice and NZ02L2 once.
        p->start(QStringLiteral(QV_BIN_DIR "/qv_post_probe"),
                 target + QStringList{QStringLiteral("receipts"), scratch.filePath(QStringLiteral("temp%1.mdb").arg(i)),
                                      QString::number(kReceipts), zh(u"总仓"), zh(u"华纺服饰"), QStringLiteral("CS01S1"),
                                      QStringLiteral("CS01S1"), QStringLiteral("NZ02L2")});
        // Waits up to 10 seconds for each probe to start.
        ASSERT_TRUE(p->waitForStarted(10000));
        workers.push_back(std::move(p));
    }
    for (auto &p : workers) {
        // Waits up to 300 seconds for each worker. Its merged output is printed when a check
        // fails.
        ASSERT_TRUE(p->waitForFinished(300000));
        const QByteArray out = p->readAll();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        // Each posted receipt must print one "POSTED " line.
        EXPECT_EQ(out.count("POSTED "), kReceipts) << out.toStdString();
    }
    const int receipts = 2 * kReceipts;
    // As many distinct numbers as header rows means no two receipts share a number.
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(distinct 单据编号) as v from 出库入库总表")), receipts);
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表")), receipts);
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(distinct 单据编号) as v from 出库入库明细表")), receipts);
    // 2 shirts × 50 receipts = 100 pieces, all in 总仓, S红.
    EXPECT_EQ(s.articleTotal(s.shirt), 2 * receipts);
    EXPECT_EQ(s.articleTotal(s.jeans), receipts);
    EXPECT_EQ(s.warehouse(s.shirt, zh(u"总仓")), 2 * receipts);
    EXPECT_EQ(s.size(s.shirt, zh(u"总仓"), QStringLiteral("S"), zh(u"红")), 2 * receipts);
    EXPECT_EQ(s.size(s.jeans, zh(u"总仓"), QStringLiteral("L"), zh(u"黑")), receipts);
    // The starting 100 plus 10 for each of the 50 receipts gives 600.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), Money::fromInt(100 + 10 * receipts));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentReceipts, ::testing::ValuesIn(testEngines()), EngineParamName());
