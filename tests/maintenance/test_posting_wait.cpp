// A posting that waits for another workstation's posting says so while it waits.
#include "MaintenanceFixture.h"

#include "app/PostingWait.h"
#include "ui/PostingWaitNotice.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace maint;

namespace {

// Runs once per engine that testEngines() yields.
class PostingWait : public ::testing::TestWithParam<Engine> {};

// Another workstation in the middle of a posting (the probe holds it until killed).
struct Holder {
    // A separate process that takes the postings lock for an article, standing in for another
    // workstation.
    QProcess probe;
    Holder(TestShop &shop, qint64 article)
    {
        QStringList args;
        if (shop.engine() == Engine::SQLite) {
            args = {S("sqlite"), shop.file(S("data.mdb"))};
        } else {
            const PgParams p = TestShop::pgServer();
            args = {S("pg"), p.server, p.user, shop.pgDatabase()};
        }
        // Engine-specific connection arguments come first, then "hold" and the article id.
        probe.start(probePath(), args << S("hold") << QString::number(article));
        EXPECT_TRUE(probe.waitForReadyRead(30000));
        // The probe prints HOLDING once it has the lock. Until then, a posting here might not wait
        // at all.
        EXPECT_TRUE(probe.readAllStandardOutput().contains("HOLDING"));
    }
    ~Holder()
    {
        // Killing the probe ends its connection and frees the lock, even when an expectation has
        // already failed.
        probe.kill();
        probe.waitForFinished();
    }
};

struct Seen {
    // One entry per notice call in each list, recorded at the moment of the call.
    QList<bool> calls;
    QStringList lines;       // the line's text at each call, "" when none showed
    QList<bool> waitCursor;
};

} // namespace

TEST_P(PostingWait, TheWindowSaysSoWhileAPostingWaitsAndNotOtherwise)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    exec(db, S("insert into 商品列表 (商品名称,货号,零售价格,数量) values ('探针','X',10,0)"));
    const qint64 article = count(db, S("select max(id) from 商品列表"));
    // Posting waits at most 3000 ms for the lock. Past that, the refusal text must be
    // DbError::lockWaitText(3).
    db.setLockWait(3000);
    Seen seen;
    // The hook shows the notice as the application would, then records whether the waiting line
    // was visible and what it said, and whether the wait cursor was set.
    postingwait::setNotice([&](bool waiting) {
        postingwait::showWaiting(waiting);
        seen.calls << waiting;
        QWidget *l = postingwait::waitingLine();
        seen.lines << (l && l->isVisible() ? l->property("text").toString() : QString());
        seen.waitCursor << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    const auto posting = [&db] {
        try {
            Transaction tx(db);
            db.lockPostings();
            exec(db, S("update 商品列表 set 数量=数量+1"));
            tx.commit();
            return QString();
        } catch (const DbError &e) {
            return e.text();
        }
    };
    struct Case {
        const char *name;
        bool held;
        int releaseAfterMs;   // -1: never
        bool stored;
    };
    // A release after 600 ms falls inside the 3000 ms wait, so the posting goes through. A holder
    // that is never released makes the posting fail once the wait runs out.
    const Case cases[] = {{"nobody else posts", false, -1, true},
                          {"the other posting ends during the wait", true, 600, true},
                          {"the other posting outlasts the wait", true, -1, false}};
    for (const Case &c : cases) {
        seen = Seen();
        std::unique_ptr<Holder> holder;
        if (c.held) holder = std::make_unique<Holder>(shop, article);
        std::thread release;
        if (holder && c.releaseAfterMs >= 0) {
            const qint64 pid = holder->probe.processId();
            // SIGKILL ends the probe in the middle of its hold, as a crashed workstation would,
            // without a clean unlock.
            release = std::thread([pid, ms = c.releaseAfterMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                ::kill(pid_t(pid), SIGKILL);
            });
        }
        const QString result = posting();
        // The killer thread is joined before the Holder is destroyed, so both kills are over
        // before the next case starts.
        if (release.joinable()) release.join();
        holder.reset();
        EXPECT_EQ(result, c.stored ? QString() : DbError::lockWaitText(3)) << c.name;
        if (!c.held) {
            EXPECT_TRUE(seen.calls.isEmpty()) << c.name;
        } else {
            // In both held cases the notice is shown exactly once and hidden exactly once, whether
            // the wait ended in success or in refusal.
            EXPECT_EQ(seen.calls, (QList<bool>{true, false})) << c.name;
            EXPECT_EQ(seen.lines, (QStringList{postingwait::waitingText(), QString()})) << c.name;
            EXPECT_EQ(seen.waitCursor, (QList<bool>{true, false})) << c.name;
        }
    }
    postingwait::setNotice({});
    // Removing the hook must leave no override cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(E, PostingWait, ::testing::ValuesIn(testEngines()), EngineParamName());
