// One card, one member: the unique index on the card numbers, added to older
// databases at start-up, and two workstations saving one card at the same moment.
#include "app/Udm.h"
#include "shell/AllWindows.h"
#include "customers/Members.h"
#include "customers/ui/Ukehu_add.h"
#include "member_test_support.h"

#include <QLineEdit>
#include <QProcess>

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

qint64 membersWithCard(Database &db, const QString &card)
{
    Query q(db);
    q.prepare(QStringLiteral("select count(*) as n from 零售会员 where 手工编码=:c"));
    q.bind(QStringLiteral("c"), card).exec();
    return q.next() ? q.integer(QStringLiteral("n")) : -1;
}

bool cardIndexExists(Database &db)
{
    Query q(db);
    q.prepare(db.isSqlite()
                  ? QStringLiteral("select count(*) as n from sqlite_master where type='index' and name=:i")
                  : QStringLiteral("select count(*) as n from pg_indexes where indexname=:i"));
    q.bind(QStringLiteral("i"), s("ux_零售会员_手工编码")).exec();
    return q.next() && q.integer(QStringLiteral("n")) == 1;
}

// The text a statement's failure shows (empty when it succeeded).
QString failureOf(Database &db, const QString &sql)
{
    try {
        Query(db).exec(sql);
    } catch (const DbError &e) {
        return e.text();
    }
    return {};
}

} // namespace

class MemberCards : public ::testing::TestWithParam<Engine> {};

// A database made before the index: start-up adds it where no card repeats, names
// the repeated cards at every start until they are mended, and then adds it.
TEST_P(MemberCards, OlderDatabaseGetsTheIndexOnceRepeatedCardsAreMended)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    ASSERT_TRUE(cardIndexExists(db)) << "a new shop has it from the start";
    db.execute(s("drop index ux_零售会员_手工编码"));

    // Members without a card, empty or null, are no repeat.
    for (const char *name : {"甲", "乙"}) addMember(db, {{s("客户姓名"), s(name)}, {s("手工编码"), QString(QLatin1String(""))}});
    for (const char *name : {"丙", "丁"}) addMember(db, {{s("客户姓名"), s(name)}});
    const qint64 a = addMember(db, {{s("客户姓名"), s("张三")}, {s("手工编码"), s("VIP001")}});
    addMember(db, {{s("客户姓名"), s("李四")}, {s("手工编码"), s("VIP001")}});
    addMember(db, {{s("客户姓名"), s("王五")}, {s("手工编码"), s("VIP002")}});

    // What start-up says about the cards (the one notice about them).
    auto cardNotice = [&db] {
        for (const QString &n : uniqueIndexNotices(db))
            if (n.contains(s("会员卡号"))) return n;
        return QString();
    };
    const QString notice = cardNotice();
    EXPECT_TRUE(notice.contains(s("VIP001"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(s("VIP002"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(s("（空）"))) << notice.toStdString();
    EXPECT_TRUE(notice.startsWith(s("有1个会员卡号同时属于几个会员"))) << notice.toStdString();
    EXPECT_FALSE(cardIndexExists(db));
    EXPECT_EQ(cardNotice(), notice) << "said again at the next start";

    Query mend(db);
    mend.prepare(s("update 零售会员 set 手工编码='VIP003' where id=:id"));
    mend.bind(QStringLiteral("id"), a).exec();
    EXPECT_EQ(cardNotice(), QString());
    EXPECT_TRUE(cardIndexExists(db));
    EXPECT_EQ(cardNotice(), QString());

    // The index refuses a repeat in the words of the card check; empty cards stay free.
    struct Case { const char *what; const char *sql; const char *text; };
    const Case cases[] = {
        {"new member", "insert into 零售会员 (客户姓名,手工编码) values ('赵六','VIP002')", "新卡号和其他零售会员卡号重复"},
        {"edited card", "update 零售会员 set 手工编码='VIP002' where 手工编码='VIP003'", "修改后的卡号和其他资料重复"},
        {"another empty card", "insert into 零售会员 (客户姓名,手工编码) values ('孙七','')", ""},
        {"another member without card", "insert into 零售会员 (客户姓名) values ('周八')", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(failureOf(db, s(c.sql)), s(c.text)) << c.what;
    EXPECT_EQ(membersWithCard(db, s("VIP002")), 1);
    EXPECT_EQ(membersWithCard(db, s("VIP003")), 1);
}

// Two tills save a new member with one card at the same moment: the other
// workstation (a second process) has stored its member but not yet committed when
// this one's check runs, so the check finds nothing; the save then waits for the
// other's commit and is refused, storing nothing.
TEST_P(MemberCards, TwoWorkstationsSavingOneCardStoreOneMember)
{
    QV_REQUIRE_ENGINE(GetParam());
    registerCustomersWindows();
    resetWindows();
    TestShop shop(GetParam());
    Harness h;
    QStringList target;
    if (GetParam() == Engine::SQLite) {
        target << QStringLiteral("sqlite") << shop.file(QStringLiteral("data.mdb"));
    } else {
        const PgParams server = TestShop::pgServer();
        target << QStringLiteral("pg") << server.server << server.user << shop.pgDatabase();
    }
    const QString card = QStringLiteral("VIPRACE08");

    h.modal.on(s("Tkehu_list"), [&](QDialog &w) {
        ASSERT_TRUE(click(&w, s("Button1")));
        auto *ed = windowAs<Tkehu_add>(s("Tkehu_add"));
        ASSERT_TRUE(ed && ed->isVisible());
        child<QLineEdit>(ed, s("DBEdit3"))->setText(s("本机会员"));
        child<QLineEdit>(ed, s("DBEdit1"))->setText(card);

        QProcess other;
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(QStringLiteral(QV_BIN_DIR "/qv_post_probe"), target << QStringLiteral("member") << card << QStringLiteral("1500"));
        ASSERT_TRUE(other.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("HOLDING") && other.waitForReadyRead(30000)) out += other.readAll();
        ASSERT_TRUE(out.contains("HOLDING")) << out.toStdString();

        ASSERT_TRUE(click(ed, s("Button1")));
        ASSERT_TRUE(other.waitForFinished(30000));
        out += other.readAll();
        EXPECT_EQ(other.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("STORED")) << out.toStdString();

        EXPECT_EQ(h.msgs.errors, QStringList{s("新卡号和其他零售会员卡号重复")});
        EXPECT_TRUE(h.msgs.infos.isEmpty()) << h.msgs.infos.join(u'\n').toStdString();
        EXPECT_TRUE(ed->isVisible()) << "the typed member stays in the editor";
        ed->reject();
    });
    EXPECT_EQ(openWindow(s("Tkehu_list")), QDialog::Rejected);

    Database &db = shop.db();
    EXPECT_EQ(membersWithCard(db, card), 1);
    Query q(db);
    q.prepare(s("select count(*) as n from 零售会员 where 客户姓名='本机会员'"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("n")), 0);
    resetWindows();
}

INSTANTIATE_TEST_SUITE_P(Engines, MemberCards, ::testing::ValuesIn(testEngines()), EngineParamName());
