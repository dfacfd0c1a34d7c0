/*
 * Drives the member list window Tkehu_list, its editor Tkehu_add and the recharge dialog
 * TFzhanghu_chongzhi by clicks and checks the database afterwards. withList opens the list and
 * runs the test body while it is shown, and h.modal answers a modal dialog by its window name.
 * h.msgs collects the errors, infos and questions shown and supplies the answers to questions in
 * order. files stands in for the file choosers through nextOpen and nextSave. The list's rows are
 * read from the RecordList model behind the grid DBGridEh1; import files are written by Python
 * scripts and exported files are read back by openpyxlCells.
 */
#include "customers/ui/Windows.h"
#include "customers/ui/Ukehu_add.h"
#include "customers/ui/Ukehu_list.h"
#include "member_test_support.h"
#include "app/Notices.h"
#include "app/Session.h"
#include "ui/RecordList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

class MemberWindows : public ListWindowTest {
protected:
    // registerCustomersWindows is handed to the harness so the customer windows can be opened by
    // name.
    MemberWindows() : ListWindowTest(&registerCustomersWindows) {}

    // The grid's model is the RecordList all row reads and selections go through.
    static RecordList &listOf(QDialog &w) { return *qobject_cast<RecordList *>(child<QTableView>(&w, s("DBGridEh1"))->model()); }
    // The names the list shows, in its order (every row read).
    static QString shownNames(QDialog &w)
    {
        RecordList &l = listOf(w);
        // fetchAll first, so rows the list has not yet fetched are counted too.
        l.fetchAll();
        QStringList r;
        for (int i = 0; i < l.rowCount(); ++i) r << l.value(i, s("客户姓名")).toString();
        return r.join(u',');
    }
    // Makes the first row with that name current, as a click on it would; the list buttons then
    // act on that member.
    static void select(QDialog &w, const QString &name)
    {
        RecordList &l = listOf(w);
        l.fetchAll();
        for (int i = 0; i < l.rowCount(); ++i)
            if (l.value(i, s("客户姓名")).toString() == name) {
                l.setCurrentRow(i);
                return;
            }
        ADD_FAILURE() << "no member " << name.toStdString();
    }
    // Looked up by window name on every call, so it finds the editor whichever list button opened
    // it.
    static Tkehu_add *editor() { return windowAs<Tkehu_add>(s("Tkehu_add")); }
    static QLineEdit *edit(QWidget *w, const char *name) { return child<QLineEdit>(w, s(name)); }

    // Answers the open and save choosers with the paths the test sets, without showing a dialog.
    TestFileChooser files;
    QTemporaryDir dir;
};

} // namespace

TEST_F(MemberWindows, AddAndEditRefuseACardHeldByAnotherMember)
{
    // The list is also the editor's owner here: opening the editor locks the list until the editor
    // closes.
    withList(s("Tkehu_list"), [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), s("零售会员资料"));
        ASSERT_TRUE(click(&w, s("Button1")));
        Tkehu_add *ed = editor();
        ASSERT_TRUE(ed && ed->isVisible());
        EXPECT_EQ(ed->windowTitle(), s("客户管理"));
        // A new member's editor starts with credit level 中, which is what gets stored when the
        // user leaves it.
        EXPECT_EQ(ed->DBComboBox2->currentText(), s("中"));
        // While the editor is open nothing reloads or moves the list under it.
        for (const char *b : {"Button1", "Button2", "Button4", "Button5", "Button6", "Button8", "Button9", "Button10"})
            EXPECT_FALSE(click(&w, s(b))) << b;
        EXPECT_FALSE(child<QTreeWidget>(&w, s("TreeView1"))->isEnabled());
        EXPECT_FALSE(child<QTableView>(&w, s("DBGridEh1"))->isEnabled());

        // An empty name is refused before anything is stored.
        ASSERT_TRUE(click(ed, s("Button1")));
        EXPECT_EQ(h.msgs.errors, QStringList{s("请填写客户姓名！！")});
        edit(ed, "DBEdit3")->setText(s("张三"));
        edit(ed, "DBEdit1")->setText(s("A1"));
        ed->DBDateTimeEditEh1->setDate(QDate(1990, 3, 4));
        // CheckBox1 is stored into 黑名单, as 是 in the row checked below.
        ed->CheckBox1->setChecked(true);
        ASSERT_TRUE(click(ed, s("Button1")));
        EXPECT_EQ(h.msgs.infos, QStringList{s("保存成功")});
        EXPECT_FALSE(ed->isVisible());
        EXPECT_TRUE(child<QPushButton>(&w, s("Button1"))->isEnabled());
        // A new member's birthday is split into month and day at once.
        EXPECT_EQ(rows(shop.db(), s("select 客户姓名,手工编码,积分,帐户余额,购物次数,购物金额,黑名单,信用等级,生日月,生日日 from 零售会员")),
                  QStringList{s("张三|A1|0|0|0|0|是|中|3|4")});
        h.msgs.clear();

        // A second member may not take the card; members without cards never collide.
        ASSERT_TRUE(click(&w, s("Button1")));
        edit(ed, "DBEdit3")->setText(s("李四"));
        edit(ed, "DBEdit1")->setText(s("A1"));
        edit(ed, "DBEdit2")->setText(s("30"));
        ASSERT_TRUE(click(ed, s("Button1")));
        // The refusal keeps the editor open with what was typed, so the user can change the card
        // instead of typing again.
        EXPECT_EQ(h.msgs.errors, QStringList{s("新卡号和其他零售会员卡号重复")});
        EXPECT_TRUE(ed->isVisible());
        EXPECT_EQ(edit(ed, "DBEdit3")->text(), s("李四"));
        EXPECT_EQ(rows(shop.db(), s("select id from 零售会员")).size(), 1);
        edit(ed, "DBEdit1")->setText(QString());
        // DBEdit2 holds the points; a non-number is refused with its own message before the card
        // check matters.
        edit(ed, "DBEdit2")->setText(s("三十"));
        h.msgs.clear();
        ASSERT_TRUE(click(ed, s("Button1")));
        EXPECT_EQ(h.msgs.errors, QStringList{s("可用积分必须是数字！")});
        edit(ed, "DBEdit2")->setText(s("30"));
        ASSERT_TRUE(click(ed, s("Button1")));
        EXPECT_FALSE(ed->isVisible());
        ASSERT_TRUE(click(&w, s("Button1")));
        edit(ed, "DBEdit3")->setText(s("王五"));
        ASSERT_TRUE(click(ed, s("Button1")));
        EXPECT_FALSE(ed->isVisible());
        EXPECT_EQ(rows(shop.db(), s("select 客户姓名,手工编码,积分 from 零售会员 order by id")),
                  QStringList({s("张三|A1|0"), s("李四||30"), s("王五||0")}));
        h.msgs.clear();

        // Editing: another member's card is refused, one's own card passes.
        select(w, s("李四"));
        ASSERT_TRUE(click(&w, s("Button2")));
        ASSERT_TRUE(ed->isVisible());
        EXPECT_EQ(edit(ed, "DBEdit3")->text(), s("李四"));
        EXPECT_FALSE(ed->CheckBox1->isChecked());
        edit(ed, "DBEdit1")->setText(s("A1"));
        ASSERT_TRUE(click(ed, s("Button1")));
        EXPECT_EQ(h.msgs.errors, QStringList{s("修改后的卡号和其他资料重复")});
        EXPECT_TRUE(ed->isVisible());
        // Button2 closes the editor without storing.
        ASSERT_TRUE(click(ed, s("Button2")));
        EXPECT_FALSE(ed->isVisible());
        select(w, s("张三"));
        ASSERT_TRUE(click(&w, s("Button2")));
        // Reopening 张三 shows the stored 是 as a checked box, and keeping its own card A1 passes the
        // check.
        EXPECT_TRUE(ed->CheckBox1->isChecked());
        edit(ed, "DBEdit8")->setText(s("13800138000"));
        h.msgs.clear();
        ASSERT_TRUE(click(ed, s("Button1")));
        EXPECT_EQ(h.msgs.infos, QStringList{s("保存成功")});
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
        // The editor stays on the member; the next 确定 stores what is typed next.
        ASSERT_TRUE(ed->isVisible());
        edit(ed, "DBEdit10")->setText(s("12345"));
        // Setting the minimum date clears the birthday, so month and day are stored as 0.
        ed->DBDateTimeEditEh1->setDate(ed->DBDateTimeEditEh1->minimumDate());
        ASSERT_TRUE(click(ed, s("Button1")));
        EXPECT_EQ(rows(shop.db(), s("select 手工编码,联系电话,QQ,生日月,生日日 from 零售会员 where 客户姓名='张三'")),
                  QStringList{s("A1|13800138000|12345|0|0")});
        ASSERT_TRUE(click(ed, s("Button2")));
        // Closing the editor unlocks the grid again.
        EXPECT_TRUE(child<QTableView>(&w, s("DBGridEh1"))->isEnabled());
    });
}

TEST_F(MemberWindows, TheGridNeitherTakesAHeldCardNorBalancesOrPoints)
{
    addMember(shop.db(), {{s("客户姓名"), s("张三")}, {s("手工编码"), s("A1")}, {s("积分"), 5}, {s("帐户余额"), 10}});
    addMember(shop.db(), {{s("客户姓名"), s("李四")}, {s("手工编码"), s("B2")}});
    withList(s("Tkehu_list"), [&](QDialog &w) {
        RecordList &l = listOf(w);
        for (const char *c : {"积分", "帐户余额"})
            EXPECT_FALSE(l.flags(l.index(0, l.columnIndex(s(c)))) & Qt::ItemIsEditable) << c;
        EXPECT_TRUE(l.flags(l.index(0, l.columnIndex(s("手工编码")))) & Qt::ItemIsEditable);
        select(w, s("李四"));
        const int row = l.currentRow();
        // setData only changes the row in the list; it is stored or refused when the row is left.
        ASSERT_TRUE(l.setData(l.index(row, l.columnIndex(s("手工编码"))), s("A1")));
        select(w, s("张三"));   // leaving the row stores it, or refuses
        EXPECT_EQ(h.msgs.errors, QStringList{s("修改后的卡号和其他资料重复")});
        // The refused change leaves both cards as they were in the database.
        EXPECT_EQ(rows(shop.db(), s("select 手工编码 from 零售会员 order by id")), QStringList({s("A1"), s("B2")}));
    });
}

TEST_F(MemberWindows, SearchesTreeAndBirthdayFilter)
{
    const QDate today = QDate::currentDate();
    // 城西 is inserted before 城东, so the tree's order below comes from sorting the names, not from
    // insertion.
    Query(shop.db()).exec(s("insert into 区域 (区域) values ('城西')"));
    Query(shop.db()).exec(s("insert into 区域 (区域) values ('城东')"));
    addMember(shop.db(), {{s("客户姓名"), s("张三")}, {s("客户地区"), s("城东")}, {s("联系电话"), s("13800138000")}, {s("QQ"), s("111")}});
    addMember(shop.db(), {{s("客户姓名"), s("李四")}, {s("客户地区"), s("城西")}, {s("联系电话"), s("13900139000")}, {s("QQ"), s("222")}});
    addMember(shop.db(), {{s("客户姓名"), s("张小四")}, {s("客户地区"), s("城东")}, {s("联系电话"), s("0571-138")}, {s("QQ"), s("212")}});
    withList(s("Tkehu_list"), [&](QDialog &w) {
        auto *tl = dynamic_cast<Tkehu_list *>(&w);
        ASSERT_NE(tl, nullptr);
        EXPECT_EQ(shownNames(w), s("张三,李四,张小四"));
        // The tree: regions sorted by name under the root.
        QTreeWidgetItem *root = tl->TreeView1->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 2);
        EXPECT_EQ(root->text(0), s("全部区域"));
        EXPECT_EQ(root->child(0)->text(0), s("城东"));
        EXPECT_EQ(root->child(1)->text(0), s("城西"));
        // A region node shows only that region's members; the root shows all again.
        tl->TreeView1Click(root->child(0));
        EXPECT_EQ(shownNames(w), s("张三,张小四"));
        tl->TreeView1Click(root);
        EXPECT_EQ(shownNames(w), s("张三,李四,张小四"));

        struct Case {
            bool region, phone, qq, name;
            const char *regionText, *phoneText, *qqText, *nameText, *expected;
        };
        // Each case sets all four switches and texts before searching with Button5, so no
        // condition carries over from the case before; checked conditions combine with AND, phone
        // and QQ match substrings (138 is in 0571-138), and % is matched as a character, so it
        // finds nobody.
        const Case cases[] = {
            {true, false, false, false, "城西", "", "", "", "李四"},
            {false, true, false, false, "", "138", "", "", "张三,张小四"},
            {false, false, true, false, "", "", "2", "", "李四,张小四"},
            {false, false, false, true, "", "", "", "四", "李四,张小四"},
            {true, true, false, true, "城东", "138", "", "张", "张三,张小四"},
            {false, true, true, true, "", "138", "2", "四", "张小四"},
            {false, false, false, true, "", "", "", "%", ""},
            {false, false, false, false, "", "", "", "", "张三,李四,张小四"},
        };
        for (const Case &c : cases) {
            tl->CheckBox1->setChecked(c.region);
            tl->DBLookupComboBox1->setCurrentText(s(c.regionText));
            tl->CheckBox2->setChecked(c.phone);
            tl->Edit1->setText(s(c.phoneText));
            tl->CheckBox3->setChecked(c.qq);
            tl->Edit2->setText(s(c.qqText));
            tl->CheckBox5->setChecked(c.name);
            tl->Edit3->setText(s(c.nameText));
            ASSERT_TRUE(click(&w, s("Button5")));
            EXPECT_EQ(shownNames(w), s(c.expected)) << c.expected;
        }
        // The switches are cleared so the birthday search below is the only condition.
        tl->CheckBox1->setChecked(false);
        tl->CheckBox2->setChecked(false);
        tl->CheckBox3->setChecked(false);
        tl->CheckBox5->setChecked(false);

        // A member entered today with a birthday of another year is found by 今天生日.
        ASSERT_TRUE(click(&w, s("Button1")));
        edit(editor(), "DBEdit3")->setText(s("寿星"));
        // 1985 has no 29 February, so on that day the leap year 1996 is used; either way the year
        // differs from this year and only month and day must match.
        editor()->DBDateTimeEditEh1->setDate(today.month() == 2 && today.day() == 29 ? QDate(1996, 2, 29) : QDate(1985, today.month(), today.day()));
        ASSERT_TRUE(click(editor(), s("Button1")));
        // CheckBox4 searches for today's birthday.
        tl->CheckBox4->setChecked(true);
        ASSERT_TRUE(click(&w, s("Button5")));
        EXPECT_EQ(shownNames(w), s("寿星"));
    });
    EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
}

TEST_F(MemberWindows, RechargeShowsTheNewBalanceAndWithoutAMemberWritesNothing)
{
    addMember(shop.db(), {{s("客户姓名"), s("张三")}, {s("手工编码"), s("A1")}, {s("帐户余额"), QVariant::fromValue(*Money::parse(s("120.5")))}});
    withList(s("Tkehu_list"), [&](QDialog &w) {
        select(w, s("张三"));
        h.modal.on(s("TFzhanghu_chongzhi"), [&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), s("帐户充值"));
            // The dialog opens filled from the current member: name, card, balance 120.5 and an
            // amount of 0.
            EXPECT_EQ(edit(&d, "Edit3")->text(), s("张三"));
            EXPECT_EQ(edit(&d, "Edit9")->text(), s("A1"));
            EXPECT_EQ(edit(&d, "Edit6")->text(), s("120.5"));
            EXPECT_EQ(edit(&d, "Edit7")->text(), s("0"));
            // 5O with a letter O is refused and the dialog stays open for a new amount.
            edit(&d, "Edit7")->setText(s("5O"));
            ASSERT_TRUE(click(&d, s("Button1")));
            EXPECT_EQ(h.msgs.errors, QStringList{s("充值金额必须是数字！")});
            EXPECT_TRUE(d.isVisible());
            edit(&d, "Edit7")->setText(s("50"));
            ASSERT_TRUE(click(&d, s("Button1")));
            EXPECT_EQ(h.msgs.infos, QStringList{s("充值完毕")});
        });
        ASSERT_TRUE(click(&w, s("Button8")));
        EXPECT_EQ(rows(shop.db(), s("select 充值前余额,充值金额,充值后余额 from 充值记录")), QStringList{s("120.5|50|170.5")});
        RecordList &l = listOf(w);
        // The grid shows the new balance in the current row after the dialog closes.
        EXPECT_EQ(l.data(l.index(l.currentRow(), l.columnIndex(s("帐户余额")))).toString(), s("170.5"));
        h.modal.on(s("TFzhanghu_chongzhi"), [&](QDialog &d) {
            // Reopening resets the amount to 0 and shows the new balance; Button2 closes without a
            // recharge.
            EXPECT_EQ(edit(&d, "Edit7")->text(), s("0"));
            EXPECT_EQ(edit(&d, "Edit6")->text(), s("170.5"));
            ASSERT_TRUE(click(&d, s("Button2")));
        });
        ASSERT_TRUE(click(&w, s("Button8")));

        // A search that finds nobody: no member is chosen, and nothing is written.
        auto *tl = dynamic_cast<Tkehu_list *>(&w);
        tl->CheckBox5->setChecked(true);
        tl->Edit3->setText(s("无此人"));
        ASSERT_TRUE(click(&w, s("Button5")));
        h.msgs.clear();
        h.modal.on(s("TFzhanghu_chongzhi"), [&](QDialog &d) {
            EXPECT_EQ(edit(&d, "Edit8")->text(), QString());
            edit(&d, "Edit7")->setText(s("50"));
            ASSERT_TRUE(click(&d, s("Button1")));
            EXPECT_EQ(h.msgs.errors, QStringList{s("没有选择会员，不能充值")});
            EXPECT_TRUE(h.msgs.infos.isEmpty());
        });
        ASSERT_TRUE(click(&w, s("Button8")));
    });
    // Only the one 50 recharge was written and the balance is still its result.
    EXPECT_EQ(rows(shop.db(), s("select 帐户余额 from 零售会员")), QStringList{s("170.5")});
    EXPECT_EQ(rows(shop.db(), s("select id from 充值记录")).size(), 1);
}

// A top-up records who took it and how: cash unless the cashier picks the card, so
// the shift close counts only the cash that went into the drawer.
TEST_F(MemberWindows, RechargeRecordsTheOperatorAndTheWayItWasPaid)
{
    // The session's current user is what gets written as 操作员 in each record.
    session().CurrentUser = s("收银员");
    addMember(shop.db(), {{s("客户姓名"), s("张三")}, {s("手工编码"), s("A1")}});
    withList(s("Tkehu_list"), [&](QDialog &w) {
        select(w, s("张三"));
        // The first recharge keeps the preset payment and the second picks 信用卡; an empty payment
        // text means keep the preset.
        for (const auto &[amount, payment] : {std::pair{"30", ""}, std::pair{"20", "信用卡"}}) {
            h.modal.on(s("TFzhanghu_chongzhi"), [&](QDialog &d) {
                auto *pay = child<QComboBox>(&d, s("ComboBox1"));
                // The payment choice goes back to 现金 every time the dialog opens, not only the
                // first time.
                EXPECT_EQ(pay->currentText(), s("现金"));   // each time the dialog opens
                EXPECT_EQ(pay->count(), 2);
                if (*payment) pay->setCurrentText(s(payment));
                edit(&d, "Edit7")->setText(s(amount));
                ASSERT_TRUE(click(&d, s("Button1")));
            });
            ASSERT_TRUE(click(&w, s("Button8")));
        }
    });
    EXPECT_EQ(h.msgs.errors, QStringList());
    // Neither record gets a 交班编号; coalesce turns the null into an empty string for the comparison.
    EXPECT_EQ(rows(shop.db(), s("select 充值金额,付款方式,操作员,coalesce(交班编号,'') from 充值记录 order by id")),
              (QStringList{s("30|现金|收银员|"), s("20|信用卡|收银员|")}));
}

TEST_F(MemberWindows, ExportWritesTheShownMembersReadBackBySecondReader)
{
    addMember(shop.db(), {{s("客户类型"), s("金卡")}, {s("客户地区"), s("城东")}, {s("联系电话"), s("13800138000")},
                          {s("客户姓名"), s("张三")}, {s("身份证号"), s("110101199001051234")}, {s("生日"), QDate(1990, 1, 5).startOfDay()},
                          {s("联系地址"), s("杭州路1号")}, {s("信用等级"), s("好")}, {s("购物次数"), 3},
                          {s("购物金额"), QVariant::fromValue(*Money::parse(s("99.5")))}, {s("积分"), 30}, {s("手工编码"), s("0001")},
                          {s("黑名单"), s("否")}, {s("帐户余额"), QVariant::fromValue(*Money::parse(s("170.5")))}, {s("生日月"), 1}, {s("生日日"), 5}});
    addMember(shop.db(), {{s("客户姓名"), s("李四")}, {s("联系地址"), s("城西")}});
    addMember(shop.db(), {{s("客户姓名"), s("张小四")}, {s("联系地址"), s("城南")}});
    const QString path = dir.filePath(s("会员.xlsx"));
    withList(s("Tkehu_list"), [&](QDialog &w) {
        auto *tl = dynamic_cast<Tkehu_list *>(&w);
        tl->CheckBox5->setChecked(true);
        tl->Edit3->setText(s("张"));
        // The search for 张 finds 张三 and 张小四; 李四 must not be exported.
        ASSERT_TRUE(click(&w, s("Button5")));
        // Sorted by name, descending, as the grid shows it.
        RecordList &l = listOf(w);
        // The sort is set on the list after the search, and the export follows it, so 张小四 comes
        // before 张三.
        l.sort(l.columnIndex(s("客户姓名")), Qt::DescendingOrder);
        files.nextSave = dir.filePath(s("会员"));   // the suffix is added
        ASSERT_TRUE(click(&w, s("Button9")));
        // The message counts the two exported members and names the file with the suffix the
        // export added.
        EXPECT_EQ(h.msgs.infos, QStringList{s("导出完毕，共导出2个会员到“会员.xlsx”")});
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
    });
    const QStringList cells = openpyxlCells(path);
    // One header row plus one row per exported member; each cell is type and value, so the header
    // must be all text.
    ASSERT_EQ(cells.size(), 3);
    QStringList header;
    for (const QString &c : members::sheetColumns()) header << s("str:") + c;
    EXPECT_EQ(cells[0], header.join(u'|'));
    EXPECT_EQ(cells[1], s("NoneType:None|NoneType:None|NoneType:None|str:张小四|NoneType:None|NoneType:None|NoneType:None|str:城南|"
                          "NoneType:None|NoneType:None|NoneType:None|NoneType:None|NoneType:None|NoneType:None|"
                          "NoneType:None|NoneType:None|int:0|NoneType:None|NoneType:None"));   // the list set the empty balance to 0
    // Counts and 积分 30 come back as int, money as float and the birthday as a datetime; the card
    // 0001 stays text with its leading zeros.
    EXPECT_EQ(cells[2], s("str:金卡|str:城东|str:13800138000|str:张三|NoneType:None|str:110101199001051234|datetime:1990-01-05 00:00:00|"
                          "str:杭州路1号|NoneType:None|str:好|int:3|float:99.5|int:30|str:0001|str:否|NoneType:None|float:170.5|int:1|int:5"));

    // A file that is there is replaced only when the user says so.
    h.msgs.clear();
    // The file's bytes are kept to show a refused replace leaves it untouched.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    withList(s("Tkehu_list"), [&](QDialog &w) {
        files.nextSave = path;
        // The answer false goes to the question whether to replace the existing file.
        h.msgs.answers = {false};
        ASSERT_TRUE(click(&w, s("Button9")));
        // The question comes before anything is written, and no info is shown after the refusal.
        EXPECT_EQ(h.msgs.questions, QStringList{s("文件“会员.xlsx”已存在，要替换它吗？")});
        EXPECT_TRUE(h.msgs.infos.isEmpty());
    });
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MemberWindows, ImportOfASecondWritersXlsxStopsAtTheBlankAddressAndSaysWhatIsLeft)
{
    const QString path = dir.filePath(s("导入.xlsx"));
    // The script writes the name with spaces, the phone and QQ as numbers and the birthday as a
    // date, while the birthday month and day cells are left empty.
    runPython(QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["客户类型","客户地区","联系电话","客户姓名","客户单位","身份证号","生日","联系地址","客户备注","信用等级",
           "购物次数","购物金额","积分","手工编码","黑名单","QQ","帐户余额","生日月","生日日"])
ws.append(["金卡","城东",13800138000," 张三 ","华联","110101199001051234",datetime.date(1990,1,5),"杭州路1号","老客户","好",
           3,99.5,30,"A001","否",12345678,170.5,None,None])
ws.append([None,None,None,"李四",None,None,None,"城西",None,"一般",None,None,None,None,None,None,None,None,None])
ws.append([None,None,None,"无地址",None,None,None,None,None,None,None,None,None,None,None,None,None,None,None])
ws.append([None,None,None,"王五",None,None,None,"城南"])
ws.append([None,None,None,"赵六",None,None,None,"城北"])
wb.save(sys.argv[1])
)"),
              {path});
    withList(s("Tkehu_list"), [&](QDialog &w) {
        files.nextOpen = path;
        h.msgs.answers = {true};
        // The one answer true accepts importing the rows above the stop.
        ASSERT_TRUE(click(&w, s("Button6")));
        ASSERT_GE(h.msgs.infos.size(), 2);
        // A notice about stopping at a blank address comes first.
        EXPECT_TRUE(h.msgs.infos[0].startsWith(s("请注意，遇到地址为空的记录，导入过程会自动停止")));
        // 无地址 is sheet row 4 with a blank address; below it 王五 and 赵六 have content, so 2 rows are
        // named as left out and the 2 above are offered.
        EXPECT_EQ(h.msgs.questions, QStringList{s("第4行的地址为空，导入在此停止，其下还有2行有内容的行不会导入。\n是否导入前面的2行？")});
        EXPECT_EQ(h.msgs.infos.last(), s("导入完毕，共导入2个会员"));
        EXPECT_EQ(shownNames(w), s("张三,李四"));
    });
    // The name is trimmed, numbers from number cells come back as plain text without decimals,
    // month 1 and day 5 come from the birthday, and 李四's empty numbers are stored as 0.
    EXPECT_EQ(rows(shop.db(), s("select 客户类型,客户地区,联系电话,客户姓名,客户单位,身份证号,联系地址,客户备注,信用等级,购物次数,购物金额,积分,"
                                "手工编码,黑名单,QQ,帐户余额,生日月,生日日 from 零售会员 order by id")),
              QStringList({s("金卡|城东|13800138000|张三|华联|110101199001051234|杭州路1号|老客户|好|3|99.5|30|A001|否|12345678|170.5|1|5"),
                           s("|||李四|||城西||一般|0|0|0||||0||")}));
    Query q(shop.db());
    q.exec(s("select 生日 from 零售会员 order by id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.moment(s("生日")).date(), QDate(1990, 1, 5));

    // Said no to the stop: nothing is stored.
    h.msgs.clear();
    withList(s("Tkehu_list"), [&](QDialog &w) {
        files.nextOpen = path;
        // Refusing the stop question stores nothing, and no further question is asked.
        h.msgs.answers = {false};
        ASSERT_TRUE(click(&w, s("Button6")));
        EXPECT_EQ(h.msgs.questions.size(), 1);
    });
    EXPECT_EQ(rows(shop.db(), s("select id from 零售会员")).size(), 2);
}

TEST_F(MemberWindows, ImportOfALegacyXls)
{
    const QString path = dir.filePath(s("old.xls"));
    // The legacy .xls has cells written out of column order and a date with a number format; only
    // one member row.
    runPython(QStringLiteral(R"(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("会员")
day = xlwt.easyxf(num_format_str="YYYY-MM-DD")
for c, name in enumerate(["客户类型","客户地区","联系电话","客户姓名","客户单位","身份证号","生日","联系地址","客户备注","信用等级",
                          "购物次数","购物金额","积分","手工编码","黑名单","QQ","帐户余额","生日月","生日日"]):
    ws.write(0, c, name)
ws.write(1, 3, "钱七")
ws.write(1, 2, 13900139000)
ws.write(1, 5, "110101198512310011")
ws.write(1, 6, datetime.date(1985, 12, 31), day)
ws.write(1, 7, "上海")
ws.write(1, 16, 88.25)
wb.save(sys.argv[1])
)"),
              {path});
    withList(s("Tkehu_list"), [&](QDialog &w) {
        files.nextOpen = path;
        ASSERT_TRUE(click(&w, s("Button6")));
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
        EXPECT_EQ(h.msgs.infos.last(), s("导入完毕，共导入1个会员"));
    });
    // The phone written as a number is stored as its digits, and month 12 and day 31 come from the
    // formatted date.
    EXPECT_EQ(rows(shop.db(), s("select 客户姓名,联系电话,身份证号,联系地址,帐户余额,生日月,生日日 from 零售会员")),
              QStringList{s("钱七|13900139000|110101198512310011|上海|88.25|12|31")});
}

TEST_F(MemberWindows, AnImportWithAHeldCardStoresNothingUntilTheUserChooses)
{
    addMember(shop.db(), {{s("客户姓名"), s("老会员")}, {s("手工编码"), s("A1")}});
    const QString path = dir.filePath(s("dup.xlsx"));
    // The header row holds only its first cell, yet name, address and card are still read from
    // their positions 4, 8 and 14.
    runPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["客户类型"])
for name, card in [("甲", "A1"), ("乙", "B2"), ("丙", "B2"), ("丁", None)]:
    ws.append([None, None, None, name, None, None, None, "杭州", None, None, None, None, None, card])
wb.save(sys.argv[1])
)"),
              {path});
    // Both held and repeated cards are listed with their sheet rows in one question, and the
    // answer decides for all of them.
    const QString expectedQuestion = s("以下行的会员卡号已有会员使用或在表中重复：\n第2行：会员卡号“A1”已是会员老会员的卡号\n"
                                       "第4行：会员卡号“B2”与第3行重复\n确定：跳过这些行，导入其余会员；取消：不导入。");
    withList(s("Tkehu_list"), [&](QDialog &w) {
        files.nextOpen = path;
        // Cancel leaves only the old member; the second click reads the file again and asks the
        // same question.
        h.msgs.answers = {false};
        ASSERT_TRUE(click(&w, s("Button6")));
        EXPECT_EQ(h.msgs.questions, QStringList{expectedQuestion});
        EXPECT_EQ(rows(shop.db(), s("select 客户姓名 from 零售会员")), QStringList{s("老会员")});
        h.msgs.clear();
        h.msgs.answers = {true};
        ASSERT_TRUE(click(&w, s("Button6")));
        EXPECT_EQ(h.msgs.questions, QStringList{expectedQuestion});
        // Accepting skips rows 2 and 4 and stores 乙 and 丁, and the message counts both the stored
        // and the skipped rows.
        EXPECT_EQ(h.msgs.infos.last(), s("导入完毕，共导入2个会员，跳过2行卡号重复的行"));
    });
    EXPECT_EQ(rows(shop.db(), s("select 客户姓名,手工编码 from 零售会员 order by id")),
              QStringList({s("老会员|A1"), s("乙|B2"), s("丁|")}));
}

TEST_F(MemberWindows, AnImportWithABadCellNamesItsRowAndStoresNothing)
{
    const QString path = dir.filePath(s("bad.xlsx"));
    runPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["客户类型"])
ws.append([None, None, None, "甲", None, None, None, "杭州"])
ws.append([None, None, None, "乙", None, None, "生日不详", "杭州", None, None, "三次"])
wb.save(sys.argv[1])
)"),
              {path});
    withList(s("Tkehu_list"), [&](QDialog &w) {
        files.nextOpen = path;
        // Every bad cell of row 3 is listed and nothing is stored, not even the good row 甲.
        ASSERT_TRUE(click(&w, s("Button6")));
        EXPECT_EQ(h.msgs.errors, QStringList{s("文件中有不能导入的内容，没有导入任何会员：\n第3行G列：生日“生日不详”不是日期\n"
                                               "第3行K列：购物次数“三次”必须是数字")});
        // Not a spreadsheet at all.
        h.msgs.clear();
        QFile f(dir.filePath(s("notes.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
        f.close();
        files.nextOpen = f.fileName();
        ASSERT_TRUE(click(&w, s("Button6")));
        // A file that is not a spreadsheet is refused by name before any rows are read.
        EXPECT_EQ(h.msgs.errors, QStringList{s("文件“notes.txt”不是Excel文件（.xlsx或.xls）")});
    });
    EXPECT_TRUE(rows(shop.db(), s("select id from 零售会员")).isEmpty());
}

TEST_F(MemberWindows, StoredMembersAndRechargesAreAnnouncedAfterTheirCommit)
{
    QList<ChangeNotices::Changes> heard;
    // Each change notice's flags are recorded; the connection is dropped at the end because the
    // lambda refers to this test's local list.
    const auto c = QObject::connect(&changeNotices(), &ChangeNotices::changed,
                                    [&](ChangeNotices::Changes what, const QString &) { heard << what; });
    withList(s("Tkehu_list"), [&](QDialog &w) {
        heard.clear();
        ASSERT_TRUE(click(&w, s("Button1")));
        edit(editor(), "DBEdit3")->setText(s("张三"));
        edit(editor(), "DBEdit1")->setText(s("A1"));
        ASSERT_TRUE(click(editor(), s("Button1")));
        // A stored new member raises a notice with the Members flag.
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](auto x) { return x.testFlag(ChangeNotices::Members); }));
        // A refused save announces nothing.
        heard.clear();
        ASSERT_TRUE(click(&w, s("Button1")));
        edit(editor(), "DBEdit3")->setText(s("李四"));
        edit(editor(), "DBEdit1")->setText(s("A1"));
        ASSERT_TRUE(click(editor(), s("Button1")));
        // The save refused for the card A1 raises no notice at all.
        EXPECT_TRUE(heard.isEmpty());
        ASSERT_TRUE(click(editor(), s("Button2")));
        select(w, s("张三"));
        h.modal.on(s("TFzhanghu_chongzhi"), [&](QDialog &d) {
            edit(&d, "Edit7")->setText(s("20"));
            ASSERT_TRUE(click(&d, s("Button1")));
        });
        ASSERT_TRUE(click(&w, s("Button8")));
        // The recharge is also announced under Members, since it changes a member's balance.
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](auto x) { return x.testFlag(ChangeNotices::Members); }));
    });
    QObject::disconnect(c);
}
