// Two workstations posting receipts at the same moment: every receipt gets its own
// number and every piece arrives. Each workstation is this test program started
// again on its own disabled probe case, with its own scratch database.
#include "app/schema/Schema.h"
#include "stock/Posting.h"
#include "stock/PurchaseReceipt.h"
#include "stock/StockInEntry.h"
#include "stockin_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace stockinfixture;

namespace {

const char *kProbeVariable = "QUENVAR_STOCKIN_PROBE";
constexpr int kReceipts = 25;

} // namespace

// The workstation: QUENVAR_STOCKIN_PROBE = "sqlite|<data.mdb>" or
// "pg|<host:port>|<user>|<database>". Posts kReceipts receipts of 2 shirts S红 and
// 1 pair of jeans, each scanned into its own scratch database.
TEST(DISABLED_ReceiptProbe, PostReceipts)
{
    const QStringList a = qEnvironmentVariable(kProbeVariable).split(u'|');
    ASSERT_GE(a.size(), 2);
    std::unique_ptr<Database> main;
    if (a[0] == u"sqlite") {
        main = Database::openSqlite(a[1]);
    } else {
        PgParams p;
        p.server = a.value(1);
        p.user = a.value(2);
        p.database = a.value(3);
        main = Database::openPostgres(p);
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> temp = Database::openSqlite(dir.filePath(QStringLiteral("temp.mdb")));
    schema::createScratchSchema(*temp);
    PostingContext cx{QStringLiteral("probe"), zh(u"总店"), QDateTime::currentDateTime(), Money::fromInt(1)};
    for (int i = 0; i < kReceipts; ++i) {
        StockInEntry entry(*main, *temp);
        entry.scan(QStringLiteral("CS01S1"));
        entry.scan(QStringLiteral("CS01S1"));
        entry.scan(QStringLiteral("NZ02L2"));
        PurchaseReceipt(*main, *temp).post({QDate::currentDate(), zh(u"总仓"), zh(u"华纺服饰"), QStringLiteral("10"), QString(),
                                            QString(), QString()}, cx, true);
    }
}

class ConcurrentReceipts : public ::testing::TestWithParam<Engine> {};

TEST_P(ConcurrentReceipts, TwoWorkstationsAtOnceGetDifferentNumbersAndExactStock)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    QString target;
    if (GetParam() == Engine::SQLite) {
        target = QStringLiteral("sqlite|") + s.shop.file(QStringLiteral("data.mdb"));
    } else {
        const PgParams server = TestShop::pgServer();
        target = QStringLiteral("pg|%1|%2|%3").arg(server.server, server.user, s.shop.pgDatabase());
    }
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kProbeVariable), target);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=DISABLED_ReceiptProbe.*")});
        ASSERT_TRUE(p->waitForStarted(10000));
        workers.push_back(std::move(p));
    }
    for (auto &p : workers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QByteArray out = p->readAll();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
    const int receipts = 2 * kReceipts;
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(distinct 单据编号) as v from 出库入库总表")), receipts);
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表")), receipts);
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(distinct 单据编号) as v from 出库入库明细表")), receipts);
    EXPECT_EQ(s.articleTotal(s.shirt), 2 * receipts);
    EXPECT_EQ(s.articleTotal(s.jeans), receipts);
    EXPECT_EQ(s.warehouse(s.shirt, zh(u"总仓")), 2 * receipts);
    EXPECT_EQ(s.size(s.shirt, zh(u"总仓"), QStringLiteral("S"), zh(u"红")), 2 * receipts);
    EXPECT_EQ(s.size(s.jeans, zh(u"总仓"), QStringLiteral("L"), zh(u"黑")), receipts);
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), Money::fromInt(100 + 10 * receipts));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentReceipts, ::testing::ValuesIn(testEngines()), EngineParamName());
