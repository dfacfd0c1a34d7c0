/*
 * Drives the login window and the main window through their widgets. The tests cover logging in,
 * how each operator's stored rights enable menu entries and tool buttons, and the shop settings
 * read at login. They also cover the main window's stock overview, size-colour breakdown, today's
 * takings, change notices, help, closing, the SMS timer and fitting to a screen. Widgets are found
 * by object name through child(), and tests read h.msgs and h.modal to see the messages shown and
 * the modal windows opened. MainWindowTest fills a shop with two warehouses, three articles and
 * four stock entries before showing TFmain.
 */
#include "StockFixture.h"

#include "app/Login.h"
#include "app/Password.h"
#include "app/PoleDisplay.h"
#include "app/Session.h"
#include "shell/AllWindows.h"
#include "shell/Ulogin.h"
#include "shell/Umain.h"
#include "ui/UrlOpener.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// panel reads a QLabel's text and enabled reads a QAction's state; both are found under the main
// window by object name.
QString panel(TFmain &w, const char *name) { return child<QLabel>(&w, QString::fromLatin1(name))->text(); }

bool enabled(TFmain &w, const char *action) { return child<QAction>(&w, QString::fromLatin1(action))->isEnabled(); }

// Types a user and password into the login window and presses Enter in the password.
int logIn(TFlogin &login, const QString &user, const QString &password)
{
    login.setResult(QDialog::Rejected);
    child<QComboBox>(&login, QStringLiteral("ComboBox1"))->setEditText(user);
    auto *edit = child<QLineEdit>(&login, QStringLiteral("Edit2"));
    edit->setText(password);
    Q_EMIT edit->returnPressed();
    return login.result();
}

// A row of a grid as shown.
QStringList gridRow(QTableView *g, int row)
{
    QStringList cells;
    // Reads the display text of every column, so a cell with no data comes back as an empty
    // string.
    for (int c = 0; c < g->model()->columnCount(); ++c) cells << g->model()->index(row, c).data().toString();
    return cells;
}

// Collects the cells of every column whose header equals name, in row order; if no header matches,
// the list is empty.
QStringList column(QTableView *g, const QString &name)
{
    QStringList cells;
    const QAbstractItemModel *m = g->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == name)
            for (int r = 0; r < m->rowCount(); ++r) cells << m->index(r, c).data().toString();
    return cells;
}

// Stands in for every window the main window's entries open that this build
// lacks, for the tests of what the rights alone decide; taken out again at the end.
struct EveryWindowBuilt {
    QStringList added;
    explicit EveryWindowBuilt(TFmain &main)
    {
        for (QObject *o : main.findChildren<QObject *>()) {
            const QString cls = o->property("qv_window").toString();
            if (cls.isEmpty() || hasWindow(cls) || added.contains(cls)) continue;
            registerWindow(cls, [](QWidget *p) { return new QDialog(p); });
            added << cls;
        }
        // Availability is applied again so the entries pick up the new registrations.
        main.applyAvailability();
    }
    ~EveryWindowBuilt()
    {
        for (const QString &cls : added) unregisterWindow(cls);
    }
};

} // namespace

TEST(LoginWindow, RefusesUnknownUsersAndWrongPasswordsThenOpensTheSession)
{
    TestShop shop;
    Harness h;
    fixture::addOperator(shop.db(), QStringLiteral("王芳"), hashPassword(QStringLiteral("pw")), QStringLiteral("东门店"));
    TFmain main;
    TFlogin login(&main);
    login.show();
    EXPECT_EQ(login.windowTitle(), QStringLiteral("登录，版本号2013.03.01.00.00"));
    auto *users = child<QComboBox>(&login, QStringLiteral("ComboBox1"));
    // The list starts at admin and holds both operators of the shop, admin and then 王芳.
    EXPECT_EQ(users->currentText(), QStringLiteral("admin"));
    ASSERT_EQ(users->count(), 2);
    EXPECT_EQ(users->itemText(1), QStringLiteral("王芳"));

    // An unknown name and a password in the wrong case each stay Rejected, and each shows its own
    // message in this order.
    EXPECT_EQ(logIn(login, QStringLiteral("李四"), QString()), QDialog::Rejected);
    EXPECT_EQ(logIn(login, QStringLiteral("王芳"), QStringLiteral("PW")), QDialog::Rejected);
    EXPECT_EQ(h.msgs.infos, (QStringList{QStringLiteral("无此用户名！！"),
                                         QStringLiteral("密码错误！！首次使用该软件时，密码为空")}));
    // A failed attempt leaves the session without a user.
    EXPECT_TRUE(session().CurrentUser.isEmpty());

    // Capitals find "admin"; the session keeps the name as typed.
    EXPECT_EQ(logIn(login, QStringLiteral("ADMIN"), QString()), QDialog::Accepted);
    // A successful login adds no message.
    EXPECT_EQ(h.msgs.infos.size(), 2);
    EXPECT_EQ(session().CurrentUser, QStringLiteral("ADMIN"));
    EXPECT_EQ(session().CurrentBranch, QStringLiteral("总部"));
    EXPECT_EQ(panel(main, "sb1Panel1"), QStringLiteral("操作员：ADMIN"));
    // Logging in also sets PointsDivisor to 1 and leaves the N6 menu visible; the shop-settings
    // test below shows it hidden.
    EXPECT_EQ(session().PointsDivisor, Money::fromInt(1));
    EXPECT_TRUE(child<QMenu>(&main, QStringLiteral("N6"))->menuAction()->isVisible());
}

TEST(LoginWindow, RightsGateExactlyTheirEntriesAndShortStringsDeny)
{
    TestShop shop;
    Harness h;
    // Short rights strings: group 1 has a 0 at position 2, group 2 is empty, and groups 3 to 5 end
    // after two, three and one characters. Every position past a string's end is denied.
    fixture::addOperator(shop.db(), QStringLiteral("cashier"), hashPassword(QString()), QStringLiteral("东门店"),
                         {QStringLiteral("1011111"), QString(), QStringLiteral("11"), QStringLiteral("111"),
                          QStringLiteral("1")});
    TFmain main;
    const EveryWindowBuilt built(main);
    TFlogin login(&main);
    login.show();
    ASSERT_EQ(logIn(login, QStringLiteral("cashier"), QString()), QDialog::Accepted);
    // The expected denials come from that 0, the empty group 2 and positions past the ends of the
    // strings; every other gated entry stays enabled.
    const QSet<QString> denied = {QStringLiteral("N12"), QStringLiteral("N25"), QStringLiteral("N26"),
                                  QStringLiteral("N27"), QStringLiteral("N30"), QStringLiteral("N9"),
                                  QStringLiteral("N10"), QStringLiteral("N11"),
                                  // Entries added later: beyond the end of these short strings.
                                  QStringLiteral("N43"), QStringLiteral("N44"), QStringLiteral("N45"),
                                  QStringLiteral("N46"), QStringLiteral("N47"), QStringLiteral("N48"),
                                  QStringLiteral("N38")};
    for (const login::Gate &g : login::gates())
        EXPECT_EQ(enabled(main, g.entry), !denied.contains(QString::fromLatin1(g.entry))) << g.entry;
    // Entries that no gate covers stay enabled whatever the rights are.
    for (const char *free : {"N41", "N31", "N40", "N42", "N32", "N37", "N34", "N35", "N36", "N7", "N4", "N5", "N39"})
        EXPECT_TRUE(enabled(main, free)) << free;
    // The tool bar follows the menu: 会员资料 stands for 零售会员, denied here.
    for (QToolButton *b : main.findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^ToolButton\\d+$"))))
        EXPECT_EQ(b->isEnabled(), b->objectName() != QStringLiteral("ToolButton2")) << b->objectName().toStdString();
    // Exactly eight tool buttons match the ToolButton<n> pattern.
    EXPECT_EQ(main.findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^ToolButton\\d+$"))).size(), 8);

    // A single "0" disables only its own entry, and the next apply re-enables it.
    for (const login::Gate &gate : login::gates()) {
        // Each pass rebuilds all five strings as twenty '1's, so only the current gate's position
        // holds a 0. The indices subtract 1 because group and position are both counted from 1,
        // and entries are compared by gate address.
        QString rights[5];
        for (QString &r : rights) r = QStringLiteral("11111111111111111111");
        rights[gate.group - 1][gate.position - 1] = u'0';
        Session &s = session();
        s.RightsGroup1 = rights[0]; s.RightsGroup2 = rights[1]; s.RightsGroup3 = rights[2];
        s.RightsGroup4 = rights[3]; s.RightsGroup5 = rights[4];
        main.applyRights();
        for (const login::Gate &g : login::gates())
            EXPECT_EQ(enabled(main, g.entry), &g != &gate) << "denied " << gate.entry << ", checking " << g.entry;
    }
}

// A tool button is granted exactly when the menu entry it stands for is; 库存盘点
// and 退出 are never gated. 数据还原 has its own right, apart from 数据备份.
TEST(LoginWindow, ToolButtonsAndDataRestoreFollowTheRightsOfTheirEntries)
{
    TestShop shop;
    Harness h;
    // A cashier without 采购进货 (right3 position 1) and without 数据还原.
    fixture::addOperator(shop.db(), QStringLiteral("cashier"), hashPassword(QString()), QStringLiteral("东门店"),
                         {QStringLiteral("1111111"), QStringLiteral("1111111"), QStringLiteral("0111"),
                          QStringLiteral("11111"), QStringLiteral("1111")});
    TFmain main;
    const EveryWindowBuilt built(main);
    TFlogin login(&main);
    login.show();
    ASSERT_EQ(logIn(login, QStringLiteral("cashier"), QString()), QDialog::Accepted);
    // Neither ToolButton16 nor N38 opens a window for this operator.
    EXPECT_FALSE(click(&main, QStringLiteral("ToolButton16")));
    EXPECT_FALSE(click(&main, QStringLiteral("N38")));
    EXPECT_TRUE(h.modal.opened.isEmpty());
    // ToolButton10 and N37 are granted and open TFcaigou_tuihuo and Tshujv_guanli, in the order
    // they were clicked.
    ASSERT_TRUE(click(&main, QStringLiteral("ToolButton10")));
    ASSERT_TRUE(click(&main, QStringLiteral("N37")));
    EXPECT_EQ(h.modal.opened, (QStringList{QStringLiteral("TFcaigou_tuihuo"), QStringLiteral("Tshujv_guanli")}));

    struct Case {
        const char *button;
        int group, position;   // the right of the entry it stands for
        const char *window;
    };
    // Each case names a button, the group and position of its entry's right, and the window that
    // its click opens.
    const Case cases[] = {
        {"ToolButton1", 4, 1, "TFxiaoshou_fukuan"}, {"ToolButton4", 4, 3, "TFshangpin_pifa"},
        {"ToolButton2", 2, 1, "Tkehu_list"},        {"ToolButton16", 3, 1, "TFcaigou_jinhuo"},
        {"ToolButton10", 3, 2, "TFcaigou_tuihuo"},  {"ToolButton9", 4, 2, "TFxiaoshou_chaxun"},
    };
    const auto buttons = main.findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^ToolButton\\d+$")));
    // For each case: deny only that right, then check that only this button is disabled and its
    // click opens nothing. Then grant the right again and check that the click opens exactly its
    // window.
    for (const Case &c : cases) {
        QString rights[5];
        for (QString &r : rights) r = QStringLiteral("11111111111111111111");
        rights[c.group - 1][c.position - 1] = u'0';
        Session &s = session();
        s.RightsGroup1 = rights[0]; s.RightsGroup2 = rights[1]; s.RightsGroup3 = rights[2];
        s.RightsGroup4 = rights[3]; s.RightsGroup5 = rights[4];
        main.applyRights();
        for (QToolButton *b : buttons)
            EXPECT_EQ(b->isEnabled(), b->objectName() != QString::fromLatin1(c.button))
                << "denied " << c.button << ", checking " << b->objectName().toStdString();
        // The log is cleared so the check after granting sees only the window this case opens.
        h.modal.opened.clear();
        EXPECT_FALSE(click(&main, QString::fromLatin1(c.button)));
        EXPECT_TRUE(h.modal.opened.isEmpty()) << c.button;
        rights[c.group - 1][c.position - 1] = u'1';
        s.RightsGroup1 = rights[0]; s.RightsGroup2 = rights[1]; s.RightsGroup3 = rights[2];
        s.RightsGroup4 = rights[3]; s.RightsGroup5 = rights[4];
        main.applyRights();
        ASSERT_TRUE(click(&main, QString::fromLatin1(c.button))) << c.button;
        EXPECT_EQ(h.modal.opened, QStringList{QString::fromLatin1(c.window)});
    }
    // Nothing granted at all: stock count and exit stay.
    Session &s = session();
    // Null strings deny every position; only ToolButton5 and ToolButton3, the stock count and exit
    // buttons, stay enabled.
    s.RightsGroup1 = s.RightsGroup2 = s.RightsGroup3 = s.RightsGroup4 = s.RightsGroup5 = QString();
    main.applyRights();
    for (QToolButton *b : buttons)
        EXPECT_EQ(b->isEnabled(), b->objectName() == QStringLiteral("ToolButton5") || b->objectName() == QStringLiteral("ToolButton3"))
            << b->objectName().toStdString();
}

TEST(LoginWindow, ShopSettingsHideHelpAndAFailedDisplayDoesNotStopTheLogin)
{
    TestShop shop;
    Harness h;
    // sz.ini is written into the shop's directory before the login, which is where its settings
    // are read.
    QFile ini(shop.file(QStringLiteral("sz.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // As another program may have written it: UTF-8, an empty company name.
    ini.write(QStringLiteral("[公司简称]\r\n类型=\r\n[顾客显示屏]\r\n类型=12\r\n").toUtf8());
    ini.close();
    TFmain main;
    TFlogin login(&main);
    login.show();
    EXPECT_EQ(logIn(login, QStringLiteral("admin"), QString()), QDialog::Accepted);
    // Opening the display on port 12 fails and is reported, yet the login is still accepted and
    // DisplayPort keeps the value 12.
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("顾客显示屏打开失败")});
    EXPECT_EQ(session().CompanyShortName, QString());
    // With the empty company short name, the N6 menu is hidden.
    EXPECT_FALSE(child<QMenu>(&main, QStringLiteral("N6"))->menuAction()->isVisible());
    EXPECT_EQ(session().DisplayPort, QStringLiteral("12"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Quenvar店铺收银管理系统----版本号：2013.03.01.00.00"));
}

class MainWindowTest : public ::testing::Test {
protected:
    // main is a member, so it is built before SetUp runs, and this data goes in before main.show()
    // loads the overview. The shirt and coat use the S/M/L rule and the scarf uses a rule with no
    // sizes. Stock: shirt M red 5 and L black 3, coat S red 1, scarf red 4, which totals 13, of
    // which 门店 holds 4.
    void SetUp() override
    {
        using namespace fixture;
        Database &db = shop.db();
        addWarehouse(db, QStringLiteral("总仓"));
        addWarehouse(db, QStringLiteral("门店"));
        addSizes(db, QStringLiteral("上衣"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")});
        addSizes(db, QStringLiteral("均码"), {});
        addColours(db, QStringLiteral("基本色"), {QStringLiteral("红"), QStringLiteral("黑")});
        shirt = addArticle(db, QStringLiteral("衬衫"), QStringLiteral("CS-01"), QStringLiteral("上衣"), QStringLiteral("基本色"));
        coat = addArticle(db, QStringLiteral("风衣"), QStringLiteral("O'Neil-7"), QStringLiteral("上衣"), QStringLiteral("基本色"));
        scarf = addArticle(db, QStringLiteral("围巾"), QStringLiteral("WJ-1"), QStringLiteral("均码"), QStringLiteral("基本色"));
        addStock(db, shirt, QStringLiteral("总仓"), QStringLiteral("M"), QStringLiteral("红"), 5);
        addStock(db, shirt, QStringLiteral("门店"), QStringLiteral("L"), QStringLiteral("黑"), 3);
        addStock(db, coat, QStringLiteral("门店"), QStringLiteral("S"), QStringLiteral("红"), 1);
        // The scarf's stock has an empty size, to match its rule that has no sizes.
        addStock(db, scarf, QStringLiteral("总仓"), QString(), QStringLiteral("红"), 4);
        // Setting the session user lets the window open as if admin had logged in.
        session().CurrentUser = QStringLiteral("admin");
        main.show();
        grid = child<SizeColourGridView>(&main, QStringLiteral("StringGrid3"));
        articles = child<QTableView>(&main, QStringLiteral("DBGridEh1"));
        sizeRows = child<QTableView>(&main, QStringLiteral("DBGridEh2"));
    }
    // Clears the URL opener that the help test installs and calls resetWindows, so window
    // registrations made by one test do not reach the next.
    void TearDown() override
    {
        setUrlOpener(nullptr);
        resetWindows();
    }
    // Selects a row of the article overview through its first column; the breakdown follows the
    // selection.
    void select(int row) { articles->setCurrentIndex(articles->model()->index(row, 0)); }
    QString breakdownTitle() { return child<QGroupBox>(&main, QStringLiteral("GroupBox3"))->title(); }

    // Members are constructed in declaration order, so the shop and the harness exist before the
    // window is created.
    TestShop shop;
    Harness h;
    qint64 shirt = 0, coat = 0, scarf = 0;
    TFmain main;
    SizeColourGridView *grid = nullptr;
    QTableView *articles = nullptr;
    QTableView *sizeRows = nullptr;
};

TEST_F(MainWindowTest, OverviewAndBreakdownFollowTheSelection)
{
    auto *warehouses = child<QComboBox>(&main, QStringLiteral("ComboBox1"));
    // Three entries: 所有仓库 and then the two warehouses.
    ASSERT_EQ(warehouses->count(), 3);
    EXPECT_EQ(warehouses->itemText(0), QStringLiteral("所有仓库"));
    EXPECT_EQ(warehouses->itemText(2), QStringLiteral("门店"));
    EXPECT_EQ(articles->model()->rowCount(), 3);
    // Mode two has one row per stock entry, four here, and the footer sums them: 5+3+1+4 = 13.
    EXPECT_EQ(sizeRows->model()->rowCount(), 4);
    EXPECT_EQ(panel(main, "DBGridEh2Footer"), QStringLiteral("数量合计：13"));

    // The first article is shown on load, read-only, with its totals.
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isReadOnly());
    EXPECT_EQ(breakdownTitle(), QStringLiteral("衬衫在所有仓库的详细尺码库存"));
    // Row 0 is the header: an empty corner, the rule's sizes in order, and 合计. Colour rows leave a
    // cell blank where there is no stock and end with the row total, and the last row sums each
    // size, which is 0, 5, 3 and 8 for the shirt.
    EXPECT_EQ(gridRow(grid, 0), (QStringList{QString(), QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                                             QStringLiteral("合计")}));
    EXPECT_EQ(gridRow(grid, 1), (QStringList{QStringLiteral("红"), QString(), QStringLiteral("5"), QString(), QStringLiteral("5")}));
    EXPECT_EQ(gridRow(grid, 2), (QStringList{QStringLiteral("黑"), QString(), QString(), QStringLiteral("3"), QStringLiteral("3")}));
    EXPECT_EQ(gridRow(grid, 3), (QStringList{QStringLiteral("合计"), QStringLiteral("0"), QStringLiteral("5"),
                                             QStringLiteral("3"), QStringLiteral("8")}));

    // Another article never shows the previous one's numbers.
    select(1);
    EXPECT_EQ(breakdownTitle(), QStringLiteral("风衣在所有仓库的详细尺码库存"));
    EXPECT_EQ(gridRow(grid, 1), (QStringList{QStringLiteral("红"), QStringLiteral("1"), QString(), QString(), QStringLiteral("1")}));
    // The coat has no black stock: the row has blank cells and a total of 0, not the shirt's 3.
    EXPECT_EQ(gridRow(grid, 2), (QStringList{QStringLiteral("黑"), QString(), QString(), QString(), QStringLiteral("0")}));

    // A size rule without sizes: the colour column only.
    select(2);
    // The scarf's rule has no sizes, so the grid shrinks to one column over three rows.
    EXPECT_EQ(grid->model()->columnCount(), 1);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(gridRow(grid, 1), QStringList{QStringLiteral("红")});

    // Choosing a warehouse refreshes both modes.
    warehouses->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the signal is raised by hand to trigger the
    // refresh.
    Q_EMIT warehouses->activated(2);
    // At 门店 only the shirt, L black 3, and the coat, S red 1, have stock, for a total of 4.
    EXPECT_EQ(articles->model()->rowCount(), 2);
    EXPECT_EQ(sizeRows->model()->rowCount(), 2);
    EXPECT_EQ(panel(main, "DBGridEh2Footer"), QStringLiteral("数量合计：4"));
    select(0);
    EXPECT_EQ(breakdownTitle(), QStringLiteral("衬衫在门店的详细尺码库存"));
    // Red shows only a total of 0, because the shirt's red stock is all in 总仓.
    EXPECT_EQ(gridRow(grid, 1), (QStringList{QStringLiteral("红"), QString(), QString(), QString(), QStringLiteral("0")}));
    EXPECT_EQ(gridRow(grid, 2), (QStringList{QStringLiteral("黑"), QString(), QString(), QStringLiteral("3"), QStringLiteral("3")}));
}

TEST_F(MainWindowTest, ModeTwoListsSizesInTheRulesOrderAndShowsTheBreakdownOfTheRowChosen)
{
    using namespace fixture;
    // Adds coat S and coat M, black, 2 of each at 门店, which makes six stock rows.
    for (const char *size : {"S", "M"})
        addStock(shop.db(), coat, QStringLiteral("门店"),
                 QString::fromUtf8(size), QStringLiteral("黑"), 2);
    ASSERT_TRUE(click(&main, QStringLiteral("Button3")));
    // Alphabetically M would come before S; the rule puts S first.
    EXPECT_EQ(column(sizeRows, QStringLiteral("商品尺码")),
              (QStringList{QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("S"), QStringLiteral("S"),
                           QStringLiteral("M"), QString()}));
    EXPECT_EQ(column(sizeRows, QStringLiteral("颜色")),
              (QStringList{QStringLiteral("红"), QStringLiteral("黑"), QStringLiteral("红"), QStringLiteral("黑"),
                           QStringLiteral("黑"), QStringLiteral("红")}));

    // A row of mode two shows its own article.
    sizeRows->setCurrentIndex(sizeRows->model()->index(3, 0));
    EXPECT_EQ(breakdownTitle(), QStringLiteral("风衣在所有仓库的详细尺码库存"));
    EXPECT_EQ(gridRow(grid, 2), (QStringList{QStringLiteral("黑"), QStringLiteral("2"), QStringLiteral("2"), QString(),
                                             QStringLiteral("4")}));
}

TEST_F(MainWindowTest, CommittedChangesRefreshTheOverviewTakingsAndWarehousesOnceRollbacksNothing)
{
    using namespace fixture;
    Database &db = shop.db();
    auto *warehouseList = child<QComboBox>(&main, QStringLiteral("ComboBox1"));
    int overviewLoads = 0;
    // Counts resets of the overview model, one per reload.
    QObject::connect(articles->model(), &QAbstractItemModel::modelReset, [&] { ++overviewLoads; });

    // A rolled-back posting announces nothing.
    {
        Transaction tx(db);
        addStock(db, shirt, QStringLiteral("总仓"), QStringLiteral("S"),
                 QStringLiteral("黑"), 7);
        // The notice is announced inside a transaction that is never committed.
        announceChange(db, ChangeNotices::Stock);
    }
    // Processing events lets any queued refresh run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(overviewLoads, 0);

    // Two postings committed one after the other: one refresh.
    for (const QString &colour : {QStringLiteral("黑"), QStringLiteral("红")}) {
        Transaction tx(db);
        addStock(db, shirt, QStringLiteral("总仓"), QStringLiteral("S"),
                 colour, 7);
        announceChange(db, ChangeNotices::Stock);
        tx.commit();
    }
    EXPECT_EQ(overviewLoads, 0);   // not while the poster is still running
    QCoreApplication::processEvents();
    EXPECT_EQ(overviewLoads, 1);
    // 13 + 7 + 7 = 27. The shirt stays selected, so its red row is 7 + 5 = 12 and its black row is
    // 7 + 3 = 10.
    EXPECT_EQ(panel(main, "DBGridEh2Footer"), QStringLiteral("数量合计：27"));
    EXPECT_EQ(breakdownTitle(), QStringLiteral("衬衫在所有仓库的详细尺码库存"));
    EXPECT_EQ(gridRow(grid, 1), (QStringList{QStringLiteral("红"), QStringLiteral("7"), QStringLiteral("5"), QString(),
                                             QStringLiteral("12")}));
    EXPECT_EQ(gridRow(grid, 2), (QStringList{QStringLiteral("黑"), QStringLiteral("7"), QString(), QStringLiteral("3"),
                                             QStringLiteral("10")}));

    // The article looked at stays selected across a refresh.
    select(1);
    {
        Transaction tx(db);
        addStock(db, coat, QStringLiteral("门店"), QStringLiteral("L"),
                 QStringLiteral("红"), 2);
        announceChange(db, ChangeNotices::Stock);
        tx.commit();
    }
    QCoreApplication::processEvents();
    // Coat red is now S 1 plus the new L 2, a total of 3, which shows the coat stayed selected
    // through the reload.
    EXPECT_EQ(breakdownTitle(), QStringLiteral("风衣在所有仓库的详细尺码库存"));
    EXPECT_EQ(gridRow(grid, 1), (QStringList{QStringLiteral("红"), QStringLiteral("1"), QString(), QStringLiteral("2"),
                                             QStringLiteral("3")}));

    // A sale: today's takings, without the overview.
    overviewLoads = 0;
    {
        Transaction tx(db);
        // A sale of 3 pieces for 88.5 at 09:30 today; the Sales notice updates Label4 and Label7
        // without reloading the overview.
        addSale(db, QDateTime(QDate::currentDate(), QTime(9, 30)), 3, QStringLiteral("88.5"), QStringLiteral("88.5"),
                QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        announceChange(db, ChangeNotices::Sales);
        tx.commit();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(&main, QStringLiteral("Label4"))->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QLabel>(&main, QStringLiteral("Label7"))->text(), QStringLiteral("88.5"));
    EXPECT_EQ(overviewLoads, 0);

    // A new warehouse appears; renaming the chosen one falls back to every warehouse.
    warehouseList->setCurrentIndex(2);
    Q_EMIT warehouseList->activated(2);
    {
        Transaction tx(db);
        addWarehouse(db, QStringLiteral("西区仓"));
        // Renames the chosen warehouse, 门店, in the same transaction that adds 西区仓; the notice also
        // passes the 库房名称 table name.
        exec(db, QStringLiteral("update 库房名称 set 库房名称='门店一' where 库房名称='门店'"));
        announceChange(db, ChangeNotices::Warehouses, QStringLiteral("库房名称"));
        tx.commit();
    }
    QCoreApplication::processEvents();
    QStringList names;
    for (int i = 0; i < warehouseList->count(); ++i) names << warehouseList->itemText(i);
    EXPECT_EQ(names, (QStringList{QStringLiteral("所有仓库"), QStringLiteral("总仓"), QStringLiteral("门店一"),
                                  QStringLiteral("西区仓")}));
    // The chosen name no longer exists, so the list falls back to 所有仓库 and the overview shows all
    // three articles again.
    EXPECT_EQ(warehouseList->currentText(), QStringLiteral("所有仓库"));
    EXPECT_EQ(articles->model()->rowCount(), 3);
}

TEST_F(MainWindowTest, ArticleNumberFiltersOnRefreshAndAnEmptyOverviewShrinksTheBreakdown)
{
    auto *number = child<QLineEdit>(&main, QStringLiteral("Edit1"));
    // The text O'N holds a quote. The reload must not report an error on it, and it matches only
    // the coat O'Neil-7.
    number->setText(QStringLiteral("O'N"));
    EXPECT_EQ(articles->model()->rowCount(), 3);   // typing alone does not filter
    ASSERT_TRUE(click(&main, QStringLiteral("Button3")));
    EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
    ASSERT_EQ(articles->model()->rowCount(), 1);
    EXPECT_EQ(articles->model()->index(0, articles->model()->columnCount() - 1).data().toString().isEmpty(), false);
    EXPECT_EQ(sizeRows->model()->rowCount(), 1);
    // The coat has only S red 1 in stock, so there is one size row and a total of 1.
    EXPECT_EQ(panel(main, "DBGridEh2Footer"), QStringLiteral("数量合计：1"));

    number->setText(QStringLiteral("没有这个货号"));
    // Pressing Enter in the number field refreshes just as Button3 does.
    Q_EMIT number->returnPressed();
    EXPECT_EQ(articles->model()->rowCount(), 0);
    // With no articles, the breakdown shrinks to one row and one column.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->columnCount(), 1);
    EXPECT_EQ(panel(main, "DBGridEh2Footer"), QStringLiteral("数量合计：0"));
}

TEST_F(MainWindowTest, TodaysTakings)
{
    // The labels show, in this order: pieces, discounted amount, cash, account, credit card and
    // voucher. So the card amount, 20, comes before the voucher, 10.
    const QStringList labels = {QStringLiteral("Label4"), QStringLiteral("Label7"), QStringLiteral("Label10"),
                                QStringLiteral("Label13"), QStringLiteral("Label16"), QStringLiteral("Label19")};
    // A sale made yesterday at noon is not part of today's takings, so every label reads 0.
    fixture::addSale(shop.db(), QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)), 9, QStringLiteral("99"),
                     QStringLiteral("99"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    ASSERT_TRUE(click(&main, QStringLiteral("Button1")));
    for (const QString &l : labels) EXPECT_EQ(child<QLabel>(&main, l)->text(), QStringLiteral("0")) << l.toStdString();

    // A sale at midnight today counts, and 150.50 is shown as 150.5.
    fixture::addSale(shop.db(), QDateTime(QDate::currentDate(), QTime(0, 0)), 2, QStringLiteral("150.50"),
                     QStringLiteral("100"), QStringLiteral("20.5"), QStringLiteral("10"), QStringLiteral("20"));
    ASSERT_TRUE(click(&main, QStringLiteral("Button1")));
    QStringList shown;
    for (const QString &l : labels) shown << child<QLabel>(&main, l)->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("2"), QStringLiteral("150.5"), QStringLiteral("100"),
                                  QStringLiteral("20.5"), QStringLiteral("20"), QStringLiteral("10")}));
}

TEST_F(MainWindowTest, EntriesOpenTheirWindowsOrSayTheyAreNotThereYet)
{
    // An entry whose window is not built is disabled and says why; so is its tool button.
    // Every tool button's window is built by now: two are taken out of the build for
    // this check and put back after it.
    unregisterWindow(QStringLiteral("TFshangpin_pifa"));
    unregisterWindow(QStringLiteral("TFxiaoshou_chaxun"));
    main.applyAvailability();
    EXPECT_FALSE(click(&main, QStringLiteral("N23")));
    // With its window unregistered, N18's tooltip says the function is not there yet; after
    // registering again it reads 销售查询.
    EXPECT_EQ(child<QAction>(&main, QStringLiteral("N18"))->toolTip(), QStringLiteral("该功能尚未提供"));
    EXPECT_FALSE(click(&main, QStringLiteral("ToolButton4")));
    EXPECT_EQ(child<QToolButton>(&main, QStringLiteral("ToolButton4"))->toolTip(), QStringLiteral("该功能尚未提供"));
    // After registerWholesaleWindows and a fresh availability pass, ToolButton4 is enabled again.
    registerWholesaleWindows();
    main.applyAvailability();
    EXPECT_TRUE(child<QToolButton>(&main, QStringLiteral("ToolButton4"))->isEnabled());
    EXPECT_EQ(child<QAction>(&main, QStringLiteral("N18"))->toolTip(), QStringLiteral("销售查询"));
    EXPECT_TRUE(enabled(main, "N39"));   // the old-data upgrade needs no window of its own
    EXPECT_TRUE(child<QMenu>(&main, QStringLiteral("N2"))->toolTipsVisible());
    EXPECT_TRUE(h.modal.opened.isEmpty());

    // The operators window: the rights are read again when it closes.
    registerWindow(QStringLiteral("Tcaozuoyuan_list"), [](QWidget *p) { return new QDialog(p); });
    // While the operators window is open, the handler sets admin's right5 to 1101 in the database.
    // After it closes, the rights are re-read, so group 5 becomes 1101, which disables N10 and
    // leaves N9 enabled.
    h.modal.on(QStringLiteral("Tcaozuoyuan_list"), [this](QDialog &) {
        fixture::exec(shop.db(), QStringLiteral("update 登陆 set right5=:r where 用户=:u"),
                      {{QStringLiteral("r"), QStringLiteral("1101")}, {QStringLiteral("u"), QStringLiteral("admin")}});
    });
    // Group 5 starts fully granted so that N9 can be clicked.
    session().RightsGroup5 = QStringLiteral("1111");
    main.applyRights();
    ASSERT_TRUE(click(&main, QStringLiteral("N9")));
    EXPECT_EQ(h.modal.opened, QStringList{QStringLiteral("Tcaozuoyuan_list")});
    EXPECT_EQ(session().RightsGroup5, QStringLiteral("1101"));
    EXPECT_FALSE(enabled(main, "N10"));
    EXPECT_TRUE(enabled(main, "N9"));

    // Tool buttons open the same windows.
    registerWindow(QStringLiteral("Tkehu_list"), [](QWidget *p) { return new QDialog(p); });
    main.applyAvailability();
    ASSERT_TRUE(click(&main, QStringLiteral("ToolButton2")));
    EXPECT_EQ(h.modal.opened.last(), QStringLiteral("Tkehu_list"));

    // Help: the manual for the program's own name, the website otherwise.
    QList<QUrl> opened;
    // Collects the URLs instead of opening them.
    setUrlOpener([&](const QUrl &u) { opened << u; });
    ASSERT_TRUE(click(&main, QStringLiteral("N7")));
    session().CompanyShortName = QStringLiteral("东门服装");
    session().ContactWebsite = QStringLiteral("http://shop.example.net");
    ASSERT_TRUE(click(&main, QStringLiteral("N7")));
    ASSERT_EQ(opened.size(), 2);
    // The first click, with no company short name, opened a local file whose path ends with the
    // manual's name; the second opened the website set in the session.
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/服装销售系统使用说明书.doc")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("http://shop.example.net")));
}

TEST_F(MainWindowTest, OverviewHidesAndShowsAgain)
{
    auto *box = child<QGroupBox>(&main, QStringLiteral("GroupBox5"));
    // Button4 hides the overview box, and menu entry N42 shows it again.
    ASSERT_TRUE(click(&main, QStringLiteral("Button4")));
    EXPECT_TRUE(box->isHidden());
    ASSERT_TRUE(click(&main, QStringLiteral("N42")));
    EXPECT_FALSE(box->isHidden());
}

TEST_F(MainWindowTest, ClosingAsksAndCancelKeepsTheWindow)
{
    // The first close question is answered no, so the window stays open; the second is answered
    // yes.
    h.msgs.answers = {false, true};
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(h.msgs.questions, QStringList{QStringLiteral("确实要离开吗？")});
    session().DisplayPort = QStringLiteral("3");   // com_rest without an open display is harmless
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(main.isVisible());
    // After a confirmed close, the pole display is not open.
    EXPECT_FALSE(poleDisplayOpen());
}

TEST_F(MainWindowTest, SmsTimerRunsOnlyWithAnAccount)
{
    // The timer ticks every 1000 ms and stays stopped while there is no SMS account row.
    auto *timer = main.findChild<QTimer *>(QStringLiteral("Timer_duanxin"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isActive());

    // A window created after an account row exists starts the timer when it is shown.
    fixture::exec(shop.db(), QStringLiteral("insert into 短信帐户 (用户名,密码,网关) values ('shop01','x','中亿传媒106')"));
    TFmain second;
    second.show();
    EXPECT_TRUE(second.findChild<QTimer *>(QStringLiteral("Timer_duanxin"))->isActive());
    // From here on, any question is answered yes.
    h.msgs.defaultAnswer = true;
}

TEST_F(MainWindowTest, FitsTheScreenItOpensOnWithItsStatusBarInSight)
{
    auto *sb1 = main.findChild<QStatusBar *>(QStringLiteral("sb1"));
    ASSERT_NE(sb1, nullptr);
    // For each of the two screen sizes, fitTo must keep both the window and its minimum size hint
    // within the screen, with the status bar sb1 visible.
    for (const QSize screen : {QSize(1366, 768), QSize(1280, 720)}) {
        main.fitTo(QRect(QPoint(0, 0), screen));
        QCoreApplication::processEvents();
        EXPECT_LE(main.width(), screen.width()) << screen.width();
        EXPECT_LE(main.height(), screen.height()) << screen.height();
        EXPECT_LE(main.minimumSizeHint().height(), screen.height()) << screen.height();
        EXPECT_LE(main.minimumSizeHint().width(), screen.width()) << screen.width();
        EXPECT_TRUE(sb1->isVisible());
        const QRect bar = sb1->geometry();
        EXPECT_GT(bar.height(), 0);
        // bottom() is the last pixel row of the bar, hence the comparison with height() - 1.
        EXPECT_LE(bar.bottom(), main.height() - 1) << screen.height();
    }
    // Its caption is the program's title and version, nothing appended.
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral("----版本号：2013.03.01.00.00")));
}
