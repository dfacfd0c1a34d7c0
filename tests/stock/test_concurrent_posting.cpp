// Several workstations posting at the same moment, and one killed in the middle of a
// posting: numbers never repeat, no movement is lost, no document is left half-written.
#include "documents/DocumentNumbers.h"
#include "documents/StockLedger.h"
#include "support/TestShop.h"
#include "support/ShopBuilder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <signal.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

QString probePath() { return QStringLiteral(QV_BIN_DIR "/qv_post_probe"); }

QStringList target(TestShop &shop)
{
    if (shop.engine() == Engine::SQLite)
        return {QStringLiteral("sqlite"), shop.file(QStringLiteral("data.mdb"))};
    const PgParams server = TestShop::pgServer();
    return {QStringLiteral("pg"), server.server, server.user, shop.pgDatabase()};
}

qint64 addArticle(Database &db)
{
    return ShopBuilder(db).article({.name = QStringLiteral("探针"), .articleNo = QStringLiteral("P1")});
}

qint64 number(Database &db, const QString &sql, qint64 article = 0)
{
    Query q(db);
    q.prepare(sql);
    if (sql.contains(QStringLiteral(":a"))) q.bind(QStringLiteral("a"), article);
    q.exec();
    return q.next() ? q.integer(QStringLiteral("v")) : -1;
}

} // namespace

class ConcurrentPosting : public ::testing::TestWithParam<Engine> {};

TEST_P(ConcurrentPosting, FourWorkstationsPostingAtOnceRepeatNoNumberAndLoseNoMovement)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    const qint64 article = addArticle(db);
    const int workers = 4, docs = 200;   // per worker: 100 receipts of 2 pieces, 100 sales of 1

    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < workers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(probePath(), target(shop) << QString::number(docs) << QString::number(article));
        ASSERT_TRUE(p->waitForStarted(10000));
        procs.push_back(std::move(p));
    }
    for (auto &p : procs) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }

    const qint64 receipts = workers * docs / 2, sales = workers * docs / 2;
    EXPECT_EQ(number(db, QStringLiteral("select count(distinct 单据编号) as v from 出库入库总表")), receipts);
    EXPECT_EQ(number(db, QStringLiteral("select count(*) as v from 出库入库总表")), receipts);
    EXPECT_EQ(number(db, QStringLiteral("select count(distinct 销售单号) as v from 销售总表")), sales);
    EXPECT_EQ(number(db, QStringLiteral("select count(*) as v from 销售总表")), sales);
    // The day's numbers run from 01 without a gap.
    EXPECT_EQ(number(db, QStringLiteral("select max(length(单据编号)) as v from 出库入库总表")), 13) << "JH + date + 3 digits";

    const qint64 expected = receipts * 2 - sales;
    EXPECT_EQ(number(db, QStringLiteral("select 数量 as v from 商品列表 where id=:a"), article), expected);
    EXPECT_EQ(number(db, QStringLiteral("select sum(数量) as v from 库存总表 where 商品编码=:a"), article), expected);
    EXPECT_EQ(number(db, QStringLiteral("select sum(数量) as v from 库存尺码表 where 商品编码=:a"), article), expected);
    EXPECT_EQ(number(db, QStringLiteral("select 数量 as v from 库存尺码表 where 商品编码=:a and 商品尺码='S'"), article),
              receipts - sales);
    EXPECT_EQ(number(db, QStringLiteral("select count(*) as v from 库存尺码表 where 商品编码=:a"), article), 2);
}

TEST_P(ConcurrentPosting, AWorkstationKilledInTheMiddleOfAPostingLeavesNoPartOfIt)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    const qint64 article = addArticle(db);

    QProcess p;
    p.start(probePath(), target(shop) << QStringLiteral("hold") << QString::number(article));
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(30000)) out += p.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("HOLDING ")) << out.toStdString() << p.readAllStandardError().toStdString();
    const QString held = QString::fromUtf8(out.mid(8).trimmed());
    p.kill();   // SIGKILL: no chance to roll back by itself
    ASSERT_TRUE(p.waitForFinished(10000));

    EXPECT_EQ(number(db, QStringLiteral("select count(*) as v from 出库入库总表")), 0);
    EXPECT_EQ(number(db, QStringLiteral("select 数量 as v from 商品列表 where id=:a"), article), 0);
    EXPECT_EQ(number(db, QStringLiteral("select count(*) as v from 库存总表")), 0);
    EXPECT_EQ(number(db, QStringLiteral("select count(*) as v from 库存尺码表")), 0);

    // The lock died with the process: this workstation posts, and the number is free again.
    Transaction tx(db);
    const DocumentNumber n = NextDocumentNumber(db, DocumentKind::PurchaseReceipt);
    EXPECT_EQ(n.number, held);
    StockLedger(db).AdjustArticleTotal(article, Money::fromInt(1));
    tx.commit();
    EXPECT_EQ(number(db, QStringLiteral("select 数量 as v from 商品列表 where id=:a"), article), 1);
}


// A workstation that stops in the middle of a posting (a frozen PC: SIGSTOP) holds
// the postings lock. Another workstation's posting waits its bounded time, then
// gives up with the Chinese message and writes nothing; on a server, the stopped
// session is ended after its idle-in-transaction timeout and the lock is free again.
TEST_P(ConcurrentPosting, StoppedHolderMakesOthersGiveUpAfterTheBoundedWait)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    const qint64 article = addArticle(db);
    const int idleSeconds = 3;

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_PROBE_IDLE_SECONDS"), QString::number(idleSeconds));
    p.setProcessEnvironment(env);
    p.start(probePath(), target(shop) << QStringLiteral("hold") << QString::number(article));
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(30000)) out += p.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("HOLDING ")) << out.toStdString() << p.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(p.processId()), SIGSTOP), 0);
    QElapsedTimer sinceStop;
    sinceStop.start();

    db.setLockWait(2000);
    QElapsedTimer waited;
    waited.start();
    try {
        Transaction tx(db);
        NextDocumentNumber(db, DocumentKind::PurchaseReceipt);
        StockLedger(db).AdjustArticleTotal(article, Money::fromInt(1));
        tx.commit();
        ADD_FAILURE() << "posted while another workstation held the lock";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.lockTimedOut()) << e.text().toStdString();
        EXPECT_EQ(e.text(), QStringLiteral("另一台工作站正在保存单据，已等待2秒，请稍后再试"));
    }
    EXPECT_GE(waited.elapsed(), 1900);
    EXPECT_LT(waited.elapsed(), 6000);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(number(db, QStringLiteral("select 数量 as v from 商品列表 where id=:a"), article), 0);

    if (GetParam() == Engine::PostgreSQL) {
        // The server ends the stopped session once its transaction has been idle for
        // idleSeconds; the next posting finds the lock free (a keepalive would do the
        // same for a workstation whose cable was pulled).
        bool posted = false;
        while (!posted && sinceStop.elapsed() < (idleSeconds + 10) * 1000) {
            try {
                Transaction tx(db);
                NextDocumentNumber(db, DocumentKind::PurchaseReceipt);
                StockLedger(db).AdjustArticleTotal(article, Money::fromInt(1));
                tx.commit();
                posted = true;
            } catch (const DbError &e) {
                ASSERT_TRUE(e.lockTimedOut()) << e.text().toStdString();
            }
        }
        EXPECT_TRUE(posted);
        EXPECT_LT(sinceStop.elapsed(), (idleSeconds + 10) * 1000);
        EXPECT_EQ(number(db, QStringLiteral("select 数量 as v from 商品列表 where id=:a"), article), 1);
        EXPECT_EQ(number(db, QStringLiteral("select count(*) as v from 出库入库总表")), 0) << "the holder's half document is gone";
    }
    p.kill();   // SIGKILL ends a stopped process too
    ASSERT_TRUE(p.waitForFinished(10000));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentPosting, ::testing::ValuesIn(testEngines()), EngineParamName());
