/*
 * GUI tests for the customer windows: member types, regions, wholesale customers, suppliers, and
 * the numeric fields in their editors. Each test opens a list window with withList. Before it
 * clicks a list button, it registers with h.modal.on a handler keyed by the editor's object name,
 * and that handler drives the editor when it opens. Results are read back with rows, which joins
 * each row's columns with "|", and from the messages h.msgs recorded. In the list, Button1 opens a
 * new row, Button2 edits and Button3 deletes; in an editor, Button1 saves and Button2 cancels.
 */
#include "customers/ui/Windows.h"
#include "masterdata/test_organisation_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Looks a line edit up by object name; the editors name their fields DBEdit1, DBEdit2 and so on.
QLineEdit *edit(QDialog &d, const QString &name) { return child<QLineEdit>(&d, name); }

// Whether a label with this text is shown in the window.
bool labelShown(QDialog &d, const QString &text)
{
    // The first label with exactly this text decides the answer.
    for (QLabel *l : d.findChildren<QLabel *>())
        if (l->text() == text) return l->isVisible();
    // A missing label fails the test even where the caller expects false.
    ADD_FAILURE() << "no label " << text.toStdString();
    return false;
}

// Hands registerCustomersWindows to the base, so list and editor object names resolve to these
// windows.
class CustomerWindows : public ListWindowTest {
protected:
    CustomerWindows() : ListWindowTest(&registerCustomersWindows) {}
};

} // namespace

TEST_F(CustomerWindows, MemberTypeStartsAtFullPriceAndKeepsItsRate)
{
    withList(QStringLiteral("TFkehu_leixing_list"), [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("客户类型"));
        h.modal.on(QStringLiteral("TFkehu_leixing_add"), [](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("客户类型编辑"));
            // A new member type starts with rate 10.
            EXPECT_EQ(edit(d, QStringLiteral("DBEdit2"))->text(), QStringLiteral("10"));
            edit(d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("普通会员"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        EXPECT_EQ(rows(shop.db(), QStringLiteral("select 客户类型, 折扣率 from 客户类型")), QStringList{QStringLiteral("普通会员|10")});

        // Editing opens with the current row's values.
        h.modal.on(QStringLiteral("TFkehu_leixing_add"), [](QDialog &d) {
            EXPECT_EQ(edit(d, QStringLiteral("DBEdit1"))->text(), QStringLiteral("普通会员"));
            edit(d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("金卡会员"));
            edit(d, QStringLiteral("DBEdit2"))->setText(QStringLiteral("8.5"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_EQ(rows(shop.db(), QStringLiteral("select 客户类型, 折扣率 from 客户类型")), QStringList{QStringLiteral("金卡会员|8.5")});

        // Cancel discards the 5, so the rate stays 8.5.
        h.modal.on(QStringLiteral("TFkehu_leixing_add"), [](QDialog &d) {
            edit(d, QStringLiteral("DBEdit2"))->setText(QStringLiteral("5"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button2")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_EQ(rows(shop.db(), QStringLiteral("select 折扣率 from 客户类型")), QStringList{QStringLiteral("8.5")});

        // Confirmation answers are used in order: the first delete is declined and the row stays,
        // the second is accepted.
        h.msgs.answers = {false, true};
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(rows(shop.db(), QStringLiteral("select 客户类型 from 客户类型")).size(), 1);
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_TRUE(rows(shop.db(), QStringLiteral("select 客户类型 from 客户类型")).isEmpty());
        ASSERT_TRUE(click(&w, QStringLiteral("Button4")));
    });
}

TEST_F(CustomerWindows, RegionsAddEditCancelDelete)
{
    withList(QStringLiteral("TFkehu_qvyu_list"), [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("客户区域"));
        h.modal.on(QStringLiteral("TFkehu_qvyu_add"), [](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("客户区域编辑"));
            edit(d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("城东"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        h.modal.on(QStringLiteral("TFkehu_qvyu_add"), [](QDialog &d) {
            edit(d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("城西"));
            // Cancelling a new region writes nothing; only 城东 remains.
            ASSERT_TRUE(click(&d, QStringLiteral("Button2")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        EXPECT_EQ(rows(shop.db(), QStringLiteral("select 区域 from 区域")), QStringList{QStringLiteral("城东")});
        h.modal.on(QStringLiteral("TFkehu_qvyu_add"), [](QDialog &d) {
            EXPECT_EQ(edit(d, QStringLiteral("DBEdit1"))->text(), QStringLiteral("城东"));
            edit(d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("城南"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_EQ(rows(shop.db(), QStringLiteral("select 区域 from 区域")), QStringList{QStringLiteral("城南")});
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_TRUE(rows(shop.db(), QStringLiteral("select 区域 from 区域")).isEmpty());
        // Deleting with no rows left reports an error.
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("没有可以删除的记录")});
    });
}

namespace {

// One partner window pair: list and editor names, table, name and balance columns, the balance
// label and hint, and whether a blank name is refused.
struct Account {
    const char *list, *editor, *table, *name, *balance, *balanceLabel, *hint;
    bool blankNameRefused;
};

// The wholesale customer refuses a blank name; the supplier takes it.
const Account kAccounts[] = {
    {"TFpifa_kehu_list", "TFpifa_kehu_add", "批发客户资料", "客户名称", "我方应收金额", "期初应收", "期初时该客户欠我方的货款", true},
    {"TFgonghuoshang_list", "TFgonghuoshang_add", "供货商", "供货商名称", "我方应付金额", "期初应付",
     "期初时我方欠此供货商的货款金额", false},
};

class AccountWindows : public CustomerWindows, public ::testing::WithParamInterface<Account> {};

QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

TEST_P(AccountWindows, OpeningBalanceOnlyForNewRowsAndNameCheck)
{
    const Account a = GetParam();
    const QString table = s(a.table);
    // The column order matches the "|"-joined expected rows: name, contact, phone, address,
    // balance, note.
    const QString select = QStringLiteral("select %1, 联系人, 联系电话, 联系地址, %2, 备注 from %3").arg(s(a.name), s(a.balance), table);
    withList(s(a.list), [&](QDialog &w) {
        // A name of blanks: refused for a customer (editor open, nothing written), taken for a supplier.
        h.modal.on(s(a.editor), [&](QDialog &d) {
            // A new row shows the opening balance field, starting at 0, with its label and hint.
            EXPECT_TRUE(edit(d, QStringLiteral("DBEdit5"))->isVisible());
            EXPECT_TRUE(labelShown(d, s(a.balanceLabel)));
            EXPECT_TRUE(labelShown(d, s(a.hint)));
            EXPECT_EQ(edit(d, QStringLiteral("DBEdit5"))->text(), QStringLiteral("0"));
            edit(d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("   "));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
            // An editor still open after Button1 means the save was refused.
            EXPECT_EQ(d.isVisible(), a.blankNameRefused);
            if (a.blankNameRefused) {
                EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("客户姓名不能为空")});
                EXPECT_TRUE(rows(shop.db(), select).isEmpty());
            }
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        if (a.blankNameRefused)
            EXPECT_TRUE(rows(shop.db(), select).isEmpty());
        else
            EXPECT_EQ(rows(shop.db(), select), QStringList{QStringLiteral("   ||||0|")});
        // Cleared so later message checks start empty.
        h.msgs.clear();

        h.modal.on(s(a.editor), [&](QDialog &d) {
            edit(d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("华联"));
            edit(d, QStringLiteral("DBEdit2"))->setText(QStringLiteral("王经理"));
            edit(d, QStringLiteral("DBEdit3"))->setText(QStringLiteral("0571-1234"));
            edit(d, QStringLiteral("DBEdit4"))->setText(QStringLiteral("杭州"));
            edit(d, QStringLiteral("DBEdit5"))->setText(QStringLiteral("1500"));
            child<QPlainTextEdit>(&d, QStringLiteral("DBMemo1"))->setPlainText(QStringLiteral("月结\n老客户"));
            EXPECT_TRUE(labelShown(d, QStringLiteral("客户备注")));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
            EXPECT_FALSE(d.isVisible());
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        // contains, because the supplier table also holds the blank-name row.
        EXPECT_TRUE(rows(shop.db(), select).contains(QStringLiteral("华联|王经理|0571-1234|杭州|1500|月结\n老客户")));

        // 修改 hides the balance and leaves it as it is.
        h.modal.on(s(a.editor), [&](QDialog &d) {
            EXPECT_EQ(edit(d, QStringLiteral("DBEdit1"))->text(), QStringLiteral("华联"));
            // Editing hides the balance; after saving it is still 1500.
            EXPECT_FALSE(edit(d, QStringLiteral("DBEdit5"))->isVisible());
            EXPECT_FALSE(labelShown(d, s(a.balanceLabel)));
            EXPECT_FALSE(labelShown(d, s(a.hint)));
            edit(d, QStringLiteral("DBEdit2"))->setText(QStringLiteral("李经理"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_TRUE(rows(shop.db(), select).contains(QStringLiteral("华联|李经理|0571-1234|杭州|1500|月结\n老客户")));

        // A partner who still owes money is deleted after the confirmation.
        const int before = rows(shop.db(), select).size();
        // One yes answer; the delete asks exactly one question and then removes the row.
        h.msgs.answers = {true};
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.questions, QStringList{QStringLiteral("确实要删除吗？")});
        EXPECT_EQ(rows(shop.db(), select).size(), before - 1);
        EXPECT_FALSE(rows(shop.db(), select).join(u';').contains(QStringLiteral("华联")));
    });
}

INSTANTIATE_TEST_SUITE_P(Partners, AccountWindows, ::testing::ValuesIn(kAccounts),
                         [](const ::testing::TestParamInfo<Account> &i) { return std::string(i.param.blankNameRefused ? "Customer" : "Supplier"); });

namespace {

// One numeric editor field: windows, control name, the label used in the error text, and the table
// and column it saves to.
struct NumericField {
    const char *list, *editor, *control, *label, *table, *column;
};

const NumericField kNumericFields[] = {
    {"TFkehu_leixing_list", "TFkehu_leixing_add", "DBEdit2", "折扣率", "客户类型", "折扣率"},
    {"TFpifa_kehu_list", "TFpifa_kehu_add", "DBEdit5", "期初应收", "批发客户资料", "我方应收金额"},
    {"TFgonghuoshang_list", "TFgonghuoshang_add", "DBEdit5", "期初应付", "供货商", "我方应付金额"},
};

class NumericFields : public CustomerWindows, public ::testing::WithParamInterface<NumericField> {};

} // namespace

TEST_P(NumericFields, TextIsRefusedAndTheEditorKeepsIt)
{
    const NumericField f = GetParam();
    withList(s(f.list), [&](QDialog &w) {
        h.modal.on(s(f.editor), [&](QDialog &d) {
            // A name is entered so that only the numeric field can cause the refusal.
            edit(d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("甲"));
            // Words, a thousands separator and trailing letters after digits are all refused.
            for (const QString &typed : {QStringLiteral("八五折"), QStringLiteral("1,500"), QStringLiteral("12abc")}) {
                h.msgs.clear();
                edit(d, s(f.control))->setText(typed);
                ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
                EXPECT_EQ(h.msgs.errors, QStringList{s(f.label) + QStringLiteral("必须是数字！")}) << typed.toStdString();
                EXPECT_TRUE(d.isVisible());
                // The editor stays open and keeps the typed text.
                EXPECT_EQ(edit(d, s(f.control))->text(), typed);
                EXPECT_TRUE(rows(shop.db(), QStringLiteral("select * from ") + s(f.table)).isEmpty());
            }
            edit(d, s(f.control))->setText(QStringLiteral("9.5"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
            EXPECT_FALSE(d.isVisible());
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        // 9.5 is taken and stored as typed.
        EXPECT_EQ(rows(shop.db(), QStringLiteral("select %1 from %2").arg(s(f.column), s(f.table))), QStringList{QStringLiteral("9.5")});
    });
}

// The control name alone repeats (two use DBEdit5), so the index keeps test names unique.
INSTANTIATE_TEST_SUITE_P(Editors, NumericFields, ::testing::ValuesIn(kNumericFields),
                         [](const ::testing::TestParamInfo<NumericField> &i) { return std::string(i.param.control) + "_" + std::to_string(i.index); });
