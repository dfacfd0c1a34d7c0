// The operators, password, settings and about windows driven by their controls.
#include "admin/Operators.h"
#include "admin/ui/Uabout.h"
#include "admin/ui/Ucaozuoyuan_add.h"
#include "admin/ui/Ucaozuoyuan_list.h"
#include "admin/ui/Uxiugai_mima.h"
#include "admin/ui/Uxitong_shezhi.h"
#include "app/Login.h"
#include "app/Password.h"
#include "app/Session.h"
#include "app/ShopSettings.h"
#include "sales/Shift.h"
#include "sales/ui/Windows.h"
#include "shell/Ulogin.h"
#include "shell/Umain.h"
#include "ui/UrlOpener.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Logs in through the login window's controls and returns the dialog's result.
int logIn(TFlogin &login, const QString &user, const QString &password)
{
    // Set first, so a refused login, which leaves the dialog open, reads as Rejected instead of a
    // result left from before.
    login.setResult(QDialog::Rejected);
    child<QComboBox>(&login, QStringLiteral("ComboBox1"))->setEditText(user);
    auto *edit = child<QLineEdit>(&login, QStringLiteral("Edit2"));
    edit->setText(password);
    // Acts as Enter in the password field, which submits the login.
    Q_EMIT edit->returnPressed();
    return login.result();
}

// Looks the action up by object name; the test's named entries must exist.
bool enabled(QWidget &main, const char *action) { return child<QAction>(&main, QString::fromLatin1(action))->isEnabled(); }

// Finds an operator's top-level node by its text, or returns nullptr.
QTreeWidgetItem *operatorNode(QTreeWidget *tree, const QString &name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == name) return tree->topLevelItem(i);
    return nullptr;
}

// The top-level node texts in tree order; each is one operator.
QStringList operatorNames(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
}

// Fills the operator editor and presses Enter in the repeated password.
void fillEditor(QDialog &w, const QString &name, const QString &password, const QString &repeat,
                const QString &branch = QString())
{
    child<QLineEdit>(&w, QStringLiteral("Edit1"))->setText(name);
    child<QLineEdit>(&w, QStringLiteral("Edit2"))->setText(password);
    child<QLineEdit>(&w, QStringLiteral("Edit3"))->setText(repeat);
    // A null branch leaves the combo as it is. An empty but non-null one, as at 635, clears it.
    if (!branch.isNull()) child<QComboBox>(&w, QStringLiteral("ComboBox1"))->setEditText(branch);
    // Enter in the repeated password submits the editor.
    Q_EMIT child<QLineEdit>(&w, QStringLiteral("Edit3"))->returnPressed();
}

// Each right as + or − by its check state, followed by its label.
QStringList rightsShown(QListWidget *clb)
{
    QStringList out;
    for (int i = 0; i < clb->count(); ++i)
        out << (clb->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-")) + clb->item(i)->text();
    return out;
}

// Each test gets a new shop and message harness. TearDown drops the URL opener and the windows, so
// a callback that captured a test's locals cannot run in a later test.
class AdminWindows : public ::testing::Test {
protected:
    void TearDown() override
    {
        setUrlOpener(nullptr);
        resetWindows();
    }
    TestShop shop;
    Harness h;
};

} // namespace

TEST_F(AdminWindows, RightsClearedInTheOperatorsWindowDisableTheirEntriesAtTheNextLogin)
{
    session().CurrentUser = QStringLiteral("admin");
    // The operators window, shown as a plain window so the test can call its members directly.
    auto *list = windowAs<Tcaozuoyuan_list>(QStringLiteral("Tcaozuoyuan_list"));
    ASSERT_NE(list, nullptr);
    list->show();
    h.modal.on(QStringLiteral("Tcaozuoyuan_add"), [](QDialog &w) {
        fillEditor(w, QStringLiteral("cashier"), QStringLiteral("c1"), QStringLiteral("c1"), QStringLiteral("东门店"));
    });
    ASSERT_TRUE(click(list, QStringLiteral("Button1")));
    // Adding the cashier raised no message at all.
    EXPECT_TRUE(h.msgs.all.isEmpty()) << h.msgs.all.join(u'\n').toStdString();
    EXPECT_EQ(operatorNames(list->TreeView1), (QStringList{QStringLiteral("admin"), QStringLiteral("cashier")}));

    // A click before any group was chosen writes nothing.
    QTreeWidgetItem *cashier = operatorNode(list->TreeView1, QStringLiteral("cashier"));
    ASSERT_NE(cashier, nullptr);
    // A new operator has five group nodes under its name, the fifth being 5. 系统设置.
    ASSERT_EQ(cashier->childCount(), 5);
    EXPECT_EQ(cashier->child(4)->text(0), QStringLiteral("5. 系统设置"));
    // A click on the list before any group is chosen must not write rights.
    list->clbClick();
    list->TreeView1->setCurrentItem(cashier);
    // An operator node is not a group, so no rights are listed.
    EXPECT_EQ(list->clb->count(), 0);

    list->TreeView1->setCurrentItem(cashier->child(4));
    // Label2 shows the group's key and Label3 the operator it belongs to.
    EXPECT_EQ(list->Label2->text(), QStringLiteral("right5"));
    EXPECT_EQ(list->Label3->text(), QStringLiteral("cashier"));
    EXPECT_EQ(rightsShown(list->clb), (QStringList{QStringLiteral("+系统设置"), QStringLiteral("+权限管理"),
                                                   QStringLiteral("+密码修改"), QStringLiteral("+数据初始化"),
                                                   QStringLiteral("+数据还原")}));
    // Unchecking writes at once; no save step follows before storedRights is read.
    list->clb->item(1)->setCheckState(Qt::Unchecked);
    list->clb->item(2)->setCheckState(Qt::Unchecked);
    list->TreeView1->setCurrentItem(cashier->child(0));
    // Group 1 lists seven rights.
    ASSERT_EQ(list->clb->count(), 7);
    list->clb->item(2)->setCheckState(Qt::Unchecked);   // 商品颜色设置
    // Each digit is one right in list order. Group 1 has its third cleared (1101111), group 5 its
    // second and third (10011), and the untouched groups stay all ones.
    EXPECT_EQ(admin::storedRights(shop.db(), QStringLiteral("cashier")),
              (QStringList{QStringLiteral("1101111"), QStringLiteral("11111111111111111111"),
                           QStringLiteral("11111111111111111111"), QStringLiteral("11111111111111111111"),
                           QStringLiteral("10011")}));
    // admin keeps every right.
    EXPECT_EQ(admin::storedRights(shop.db(), QStringLiteral("admin")).value(4), QStringLiteral("11111111111111111111"));
    // Shown again, the group reads what was stored.
    list->TreeView1->setCurrentItem(cashier->child(4));
    // Choosing the group again reloads it from what was stored.
    EXPECT_EQ(rightsShown(list->clb), (QStringList{QStringLiteral("+系统设置"), QStringLiteral("-权限管理"),
                                                   QStringLiteral("-密码修改"), QStringLiteral("+数据初始化"),
                                                   QStringLiteral("+数据还原")}));
    // Button3 closes the window.
    ASSERT_TRUE(click(list, QStringLiteral("Button3")));
    EXPECT_FALSE(list->isVisible());

    // The cashier logs in: exactly the cleared entries are off.
    TFmain main;
    TFlogin login(&main);
    login.show();
    // The cashier's new password is accepted.
    ASSERT_EQ(logIn(login, QStringLiteral("cashier"), QStringLiteral("c1")), QDialog::Accepted);
    // The branch chosen in the editor becomes the session's branch.
    EXPECT_EQ(session().CurrentBranch, QStringLiteral("东门店"));
    // Of the gated entries, N9, N10 and N15 must be off and the rest on. An entry whose window is
    // not registered is off either way.
    for (const login::Gate &g : login::gates()) {
        const QString e = QString::fromLatin1(g.entry);
        const bool denied = e == QStringLiteral("N9") || e == QStringLiteral("N10") || e == QStringLiteral("N15");
        if (hasWindow(child<QAction>(&main, e)->property("qv_window").toString()))
            EXPECT_EQ(enabled(main, g.entry), !denied) << g.entry;
        else
            EXPECT_FALSE(enabled(main, g.entry)) << g.entry;
    }
    // N21 and N4 stay enabled for the cashier.
    EXPECT_TRUE(enabled(main, "N21"));
    EXPECT_TRUE(enabled(main, "N4"));
}

TEST_F(AdminWindows, TheMainWindowReappliesRightsWhenTheOperatorsWindowCloses)
{
    TFmain main;
    TFlogin login(&main);
    login.show();
    // An admin name typed in capitals with the empty password is accepted.
    ASSERT_EQ(logIn(login, QStringLiteral("ADMIN"), QString()), QDialog::Accepted);
    // N10 starts enabled, so the later change is visible.
    ASSERT_TRUE(enabled(main, "N10"));
    h.modal.on(QStringLiteral("Tcaozuoyuan_list"), [](QDialog &w) {
        auto &list = dynamic_cast<Tcaozuoyuan_list &>(w);
        QTreeWidgetItem *admin = operatorNode(list.TreeView1, QStringLiteral("admin"));
        ASSERT_NE(admin, nullptr);
        list.TreeView1->setCurrentItem(admin->child(4));
        // Clears admin's own group 5 right while the window is open.
        list.clb->item(2)->setCheckState(Qt::Unchecked);   // 密码修改
        ASSERT_TRUE(click(&list, QStringLiteral("Button3")));
    });
    // N9 opens the operators window modally, and the callback above runs in it.
    ASSERT_TRUE(click(&main, QStringLiteral("N9")));
    EXPECT_EQ(h.modal.opened, QStringList{QStringLiteral("Tcaozuoyuan_list")});
    // After the window closes, the session holds the new group 5 rights (third digit 0). The main
    // window then disables N10 and keeps N9.
    EXPECT_EQ(session().RightsGroup5, QStringLiteral("11011"));
    EXPECT_FALSE(enabled(main, "N10"));
    EXPECT_TRUE(enabled(main, "N9"));
    EXPECT_TRUE(h.msgs.all.isEmpty()) << h.msgs.all.join(u'\n').toStdString();
}

TEST_F(AdminWindows, TheEditorRefusesEmptyAndTakenNamesAndTheListGuardsItsNodes)
{
    Database &db = shop.db();
    admin::addOperator(db, {QStringLiteral("王芳"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("总部")});
    admin::addOperator(db, {QStringLiteral("李四"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("总部")});
    session().CurrentUser = QStringLiteral("Admin");   // as typed at login
    auto *list = windowAs<Tcaozuoyuan_list>(QStringLiteral("Tcaozuoyuan_list"));
    list->show();
    QTreeWidgetItem *wang = operatorNode(list->TreeView1, QStringLiteral("王芳"));
    ASSERT_NE(wang, nullptr);

    // Nothing selected: nothing happens.
    list->TreeView1->setCurrentItem(nullptr);
    // The clicks report a found button but open nothing and say nothing.
    EXPECT_TRUE(click(list, QStringLiteral("Button2")));
    EXPECT_TRUE(click(list, QStringLiteral("Button4")));
    EXPECT_TRUE(h.modal.opened.isEmpty());
    EXPECT_TRUE(h.msgs.all.isEmpty());

    // A group node is not an operator.
    list->TreeView1->setCurrentItem(wang->child(1));
    // Both edit and delete refuse a group node with the same message.
    ASSERT_TRUE(click(list, QStringLiteral("Button2")));
    ASSERT_TRUE(click(list, QStringLiteral("Button4")));
    EXPECT_EQ(h.msgs.infos, (QStringList{QStringLiteral("请选择低一层节点"), QStringLiteral("请选择低一层节点")}));
    h.msgs.clear();

    // Edit mode: the fields start from the operator, passwords empty; each refusal keeps the window open.
    QStringList seen;
    // Runs one editor session through four refusals and then a successful rename.
    h.modal.on(QStringLiteral("Tcaozuoyuan_add"), [&](QDialog &w) {
        seen << child<QLineEdit>(&w, QStringLiteral("Edit1"))->text() << child<QComboBox>(&w, QStringLiteral("ComboBox1"))->currentText()
             << child<QLineEdit>(&w, QStringLiteral("Edit2"))->text();
        // An empty name is refused first.
        fillEditor(w, QString(), QStringLiteral("x"), QStringLiteral("x"));
        fillEditor(w, QStringLiteral("李四"), QStringLiteral("x"), QStringLiteral("x"));
        // admin is taken like any other operator's name.
        fillEditor(w, QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("x"));
        // 王芳 keeping its own name is not counted as taken; the cleared branch is what is refused,
        // as 请选择权限.
        fillEditor(w, QStringLiteral("王芳"), QStringLiteral("x"), QStringLiteral("x"), QString(""));
        EXPECT_TRUE(w.isVisible());
        // A valid rename with a new password and branch saves and closes the editor.
        fillEditor(w, QStringLiteral("王小芳"), QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("西店"));
        EXPECT_FALSE(w.isVisible());
    });
    list->TreeView1->setCurrentItem(wang);
    ASSERT_TRUE(click(list, QStringLiteral("Button2")));
    // The editor opened with the operator's name and branch and an empty password.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("王芳"), QStringLiteral("总部"), QString()}));
    EXPECT_EQ(h.msgs.infos, (QStringList{QStringLiteral("请输入用户名"), QStringLiteral("此用户名已经存在！！"),
                                         QStringLiteral("此用户名已经存在！！"), QStringLiteral("请选择权限！！"),
                                         QStringLiteral("修改完毕")}));
    // The renamed operator keeps its place in the tree.
    EXPECT_EQ(operatorNames(list->TreeView1),
              (QStringList{QStringLiteral("admin"), QStringLiteral("王小芳"), QStringLiteral("李四")}));
    const std::optional<admin::Operator> renamed = admin::operatorNamed(db, QStringLiteral("王小芳"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->branch, QStringLiteral("西店"));
    // The new password logs the renamed operator in.
    EXPECT_EQ(login::check(db, QStringLiteral("王小芳"), QStringLiteral("new")).outcome, login::Outcome::Ok);
    h.msgs.clear();

    // admin's name is read-only in the editor.
    bool readOnly = false;
    // Only reads the field; the editor is left without saving.
    h.modal.on(QStringLiteral("Tcaozuoyuan_add"), [&](QDialog &w) { readOnly = child<QLineEdit>(&w, QStringLiteral("Edit1"))->isReadOnly(); });
    list->TreeView1->setCurrentItem(operatorNode(list->TreeView1, QStringLiteral("admin")));
    ASSERT_TRUE(click(list, QStringLiteral("Button2")));
    EXPECT_TRUE(readOnly);

    // The add mode: an empty form, the same refusals.
    h.modal.on(QStringLiteral("Tcaozuoyuan_add"), [&](QDialog &w) {
        EXPECT_TRUE(child<QLineEdit>(&w, QStringLiteral("Edit1"))->text().isEmpty());
        EXPECT_FALSE(child<QLineEdit>(&w, QStringLiteral("Edit1"))->isReadOnly());
        fillEditor(w, QStringLiteral("李四"), QStringLiteral("x"), QStringLiteral("x"));
        // Besides the taken name, an empty password is refused, and no operator is added.
        fillEditor(w, QStringLiteral("赵六"), QString(), QString());
    });
    ASSERT_TRUE(click(list, QStringLiteral("Button1")));
    EXPECT_EQ(h.msgs.infos, (QStringList{QStringLiteral("此用户名已经存在！！"), QStringLiteral("请输入密码")}));
    EXPECT_EQ(list->TreeView1->topLevelItemCount(), 3);
    h.msgs.clear();

    // Deleting: not oneself (found as the login found it), others after the question.
    list->TreeView1->setCurrentItem(operatorNode(list->TreeView1, QStringLiteral("admin")));
    // The session user "Admin" is matched to the admin node as the login matched it. The delete is
    // refused before any question.
    ASSERT_TRUE(click(list, QStringLiteral("Button4")));
    EXPECT_EQ(h.msgs.all, QStringList{QStringLiteral("info:不能删除自己")});
    h.msgs.clear();
    list->TreeView1->setCurrentItem(operatorNode(list->TreeView1, QStringLiteral("李四")));
    // The first question is answered no, keeping 李四; the second is answered yes.
    h.msgs.answers = {false, true};
    ASSERT_TRUE(click(list, QStringLiteral("Button4")));
    EXPECT_EQ(list->TreeView1->topLevelItemCount(), 3);
    ASSERT_TRUE(click(list, QStringLiteral("Button4")));
    EXPECT_EQ(h.msgs.questions, (QStringList{QStringLiteral("确实要删除吗？"), QStringLiteral("确实要删除吗？")}));
    EXPECT_EQ(operatorNames(list->TreeView1), (QStringList{QStringLiteral("admin"), QStringLiteral("王小芳")}));
    // The deleted operator is gone from the database too.
    EXPECT_FALSE(admin::operatorNamed(db, QStringLiteral("李四")));
}

TEST_F(AdminWindows, RenamingOneselfKeepsTheSessionOnTheSameOperator)
{
    admin::addOperator(shop.db(), {QStringLiteral("Wang"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("总部")});
    TFmain main;
    TFlogin login(&main);
    login.show();
    // Logging in as "wang" finds the operator Wang.
    ASSERT_EQ(logIn(login, QStringLiteral("wang"), QStringLiteral("1")), QDialog::Accepted);
    h.modal.on(QStringLiteral("Tcaozuoyuan_list"), [](QDialog &w) {
        auto &list = dynamic_cast<Tcaozuoyuan_list &>(w);
        // Button2 on the logged-in operator opens the editor, whose callback at 703 renames Wang
        // to 王.
        list.TreeView1->setCurrentItem(operatorNode(list.TreeView1, QStringLiteral("Wang")));
        ASSERT_TRUE(click(&list, QStringLiteral("Button2")));
        // Its own right to this window is kept; 数据初始化 is taken away.
        list.TreeView1->setCurrentItem(operatorNode(list.TreeView1, QStringLiteral("王")) ->child(4));
        list.clb->item(3)->setCheckState(Qt::Unchecked);
    });
    h.modal.on(QStringLiteral("Tcaozuoyuan_add"), [](QDialog &w) {
        fillEditor(w, QStringLiteral("王"), QStringLiteral("2"), QStringLiteral("2"));
    });
    ASSERT_TRUE(click(&main, QStringLiteral("N9")));
    // The session follows the rename, and the status bar shows the new name.
    EXPECT_EQ(session().CurrentUser, QStringLiteral("王"));
    EXPECT_EQ(child<QLabel>(&main, QStringLiteral("sb1Panel1"))->text(), QStringLiteral("操作员：王"));
    // Only index 3 is cleared (11101), so N9 stays on and N11 is turned off.
    EXPECT_EQ(session().RightsGroup5, QStringLiteral("11101"));
    EXPECT_TRUE(enabled(main, "N9"));
    EXPECT_FALSE(enabled(main, "N11"));
}

TEST_F(AdminWindows, PasswordChangeChecksTheOldPasswordOfTheOperatorLoggedIn)
{
    Database &db = shop.db();
    admin::addOperator(db, {QStringLiteral("Wang"), QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("总部")});
    // The session name differs in case from the stored Wang.
    session().CurrentUser = QStringLiteral("WANG");   // typed so at login
    auto *w = windowAs<Txiugai_mima>(QStringLiteral("Txiugai_mima"));
    ASSERT_NE(w, nullptr);
    // Showing the window clears whatever was left in the old password field.
    w->Edit1->setText(QStringLiteral("left over"));
    w->show();
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    auto attempt = [&](const char *oldPw, const char *newPw, const char *repeat) {
        w->Edit1->setText(QString::fromUtf8(oldPw));
        w->Edit2->setText(QString::fromUtf8(newPw));
        w->Edit3->setText(QString::fromUtf8(repeat));
        Q_EMIT w->Edit3->returnPressed();
    };
    // Mismatched new passwords are reported even though the old password is right.
    attempt("old", "n1", "n2");
    // A wrong old password is refused.
    attempt("wrong", "n1", "n1");
    EXPECT_TRUE(w->isVisible());
    // Neither refusal changed the stored password.
    EXPECT_EQ(login::check(db, QStringLiteral("Wang"), QStringLiteral("old")).outcome, login::Outcome::Ok);
    attempt("old", "新的", "新的");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(h.msgs.infos, (QStringList{QStringLiteral("两次输入的密码不相同！！"), QStringLiteral("原密码错误！！"),
                                         QStringLiteral("密码修改成功！！")}));
    Query q(db);
    q.exec(QStringLiteral("select 密码 from 登陆 where 用户='Wang'"));
    ASSERT_TRUE(q.next());
    // The new password is stored as a hash that verifies, not as the text.
    EXPECT_TRUE(isPasswordHash(q.text(QStringLiteral("密码"))));
    EXPECT_TRUE(verifyPassword(q.text(QStringLiteral("密码")), QStringLiteral("新的")));
    q.finish();
    // admin's empty password is untouched.
    EXPECT_EQ(login::check(db, QStringLiteral("admin"), QString()).outcome, login::Outcome::Ok);
}

TEST_F(AdminWindows, SettingsAreWrittenToSzIniAsGbkAndTakeEffectInTheSession)
{
    // The settings file does not exist until a save writes it.
    const QString szIni = shop.file(QStringLiteral("sz.ini"));
    auto *w = windowAs<TFxitong_shezhi>(QStringLiteral("TFxitong_shezhi"));
    ASSERT_NE(w, nullptr);
    // Showing the window reads the session's receipt style and copy count.
    session().ReceiptStyle = QStringLiteral("样式二");
    session().ReceiptCopies = QStringLiteral("2");
    w->show();
    EXPECT_TRUE(w->rbys2->isChecked());
    EXPECT_EQ(w->SpinEdit1->value(), 2);
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("0"));
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("系统打印机"));
    QStringList ports;
    for (int i = 0; i < w->ComboBox1->count(); ++i) ports << w->ComboBox1->itemText(i);
    // The display port choices as listed, with no 11.
    EXPECT_EQ(ports.join(u','), QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,12"));

    // ESC/POS without its device: refused, nothing written.
    w->rbys5->setChecked(true);
    w->SpinEdit1->setValue(3);
    w->ComboBox1->setCurrentText(QStringLiteral("4"));
    w->ComboBox2->setCurrentText(QStringLiteral("ESC/POS"));
    // Edit2 is the drawer port and Edit1, left empty, the printer device. ESC/POS without a device
    // is refused, and the file is still not written.
    w->Edit2->setText(QStringLiteral("/dev/ttyS0"));
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    EXPECT_EQ(h.msgs.errors.size(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFile::exists(szIni));

    // With a device given, the save goes through and closes the window.
    w->Edit1->setText(QStringLiteral("/dev/usb/lp1"));
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    EXPECT_FALSE(w->isVisible());
    QFile f(szIni);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QStringEncoder gbk("GBK");
    // The file is GBK with CRLF line ends and sections in this order; the float setting is written
    // as 否 for a new shop.
    const QByteArray expected = gbk.encode(QStringLiteral(
        "[默认自定义打印报表样式]\r\n类型=样式五\r\n[打印份数]\r\n类型=3\r\n[顾客显示屏]\r\n类型=4\r\n"
        "[小票打印机]\r\n类型=ESC/POS\r\n设备=/dev/usb/lp1\r\n[钱箱接口]\r\n类型=/dev/ttyS0\r\n"
        "[条码打印机]\r\n名称=\r\n[开班时清点备用金]\r\n类型=否\r\n"));
    EXPECT_EQ(bytes, expected);
    // Saving also updates the running session.
    EXPECT_EQ(session().ReceiptStyle, QStringLiteral("样式五"));
    EXPECT_EQ(session().ReceiptCopies, QStringLiteral("3"));
    EXPECT_EQ(session().ReceiptPrinterType, QStringLiteral("ESC/POS"));
    EXPECT_EQ(session().ReceiptPrinterDevice, QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(session().DrawerPort, QStringLiteral("/dev/ttyS0"));

    // Shown again (the display port as stored), then cancelled: nothing changes.
    w->show();
    // Shown again, the window reads the saved style, display port 4 and device.
    EXPECT_TRUE(w->rbys5->isChecked());
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("4"));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("/dev/usb/lp1"));
    w->rbys1->setChecked(true);
    // Button2 cancels, and the session keeps 样式五.
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    EXPECT_EQ(session().ReceiptStyle, QStringLiteral("样式五"));

    // The next login reads them back.
    Session fresh;
    // A new session loaded from the file gets the saved values back.
    shopsettings::load(fresh, szIni);
    EXPECT_EQ(fresh.ReceiptStyle, QStringLiteral("样式五"));
    EXPECT_EQ(fresh.DisplayPort, QStringLiteral("4"));
    EXPECT_EQ(fresh.DrawerPort, QStringLiteral("/dev/ttyS0"));
}

// 开班时清点备用金: shown as the shop would decide it (on for a shop that keeps
// shifts, off for a new one) without writing anything, and stored with the rest.
TEST_F(AdminWindows, TheFloatSettingShowsTheShopsAnswerAndIsStoredWithTheOthers)
{
    const QString szIni = shop.file(QStringLiteral("sz.ini"));
    auto *w = windowAs<TFxitong_shezhi>(QStringLiteral("TFxitong_shezhi"));
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(w->CheckBox1->text(), QStringLiteral("开班时清点备用金"));
    // A new shop, with no shift opened, shows the setting off.
    EXPECT_FALSE(w->CheckBox1->isChecked());   // a new shop
    w->hide();
    // Opening a shift makes the shop one that keeps shifts.
    sales::Shift(shop.db()).open(QStringLiteral("admin"), QStringLiteral("100"), QDateTime::currentDateTime());
    w->show();
    EXPECT_TRUE(w->CheckBox1->isChecked());   // it keeps shifts
    // Showing the shop's answer wrote no file.
    EXPECT_FALSE(QFile::exists(szIni));
    w->CheckBox1->setChecked(false);
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    EXPECT_EQ(h.msgs.errors, QStringList());
    // The saved off is what the shift code now reads from the file.
    EXPECT_FALSE(sales::Shift(shop.db()).countsFloatAtOpen(szIni, false));
    w->show();
    // Shown again, the box reads the saved value and not the shop's.
    EXPECT_FALSE(w->CheckBox1->isChecked());
    w->CheckBox1->setChecked(true);
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    EXPECT_TRUE(sales::Shift(shop.db()).countsFloatAtOpen(szIni, false));
}

TEST_F(AdminWindows, TheReceiptButtonOpensTheDesignerOnTheChosenStyle)
{
    auto *w = windowAs<TFxitong_shezhi>(QStringLiteral("TFxitong_shezhi"));
    w->show();
    // Remembered, so the designer windows can be registered again at the end.
    const bool designerBuilt = hasWindow(QStringLiteral("TFxiaopiao_sheji"));
    if (designerBuilt) unregisterWindow(QStringLiteral("TFxiaopiao_sheji"));
    // With no designer window registered, the button only reports that the function is not
    // provided.
    ASSERT_TRUE(click(w, QStringLiteral("Button44")));
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("该功能尚未提供")});
    EXPECT_TRUE(h.modal.opened.isEmpty());

    // A plain QDialog under the designer's name lets the callback read the style property it was
    // opened with.
    registerWindow(QStringLiteral("TFxiaopiao_sheji"), [](QWidget *p) { return new QDialog(p); });
    QString style;
    h.modal.on(QStringLiteral("TFxiaopiao_sheji"), [&](QDialog &d) { style = d.property("style").toString(); });
    w->rbys6->setChecked(true);
    ASSERT_TRUE(click(w, QStringLiteral("Button44")));
    EXPECT_EQ(h.modal.opened, QStringList{QStringLiteral("TFxiaopiao_sheji")});
    // The chosen rbys6 reaches the designer as 样式六.
    EXPECT_EQ(style, QStringLiteral("样式六"));
    unregisterWindow(QStringLiteral("TFxiaopiao_sheji"));
    // Restores the registry for later tests.
    if (designerBuilt) registerDesignerWindows();
}

TEST_F(AdminWindows, AboutShowsTheContactsAndOpensOnlyWebAddresses)
{
    Session &s = session();
    s.ProgramTitle = QStringLiteral("东门店铺收银系统");
    s.CompanyFullName = QStringLiteral("东门服装有限公司");
    s.ContactPhone = QStringLiteral("0731-1234567");
    s.ContactQQ = QStringLiteral("12345");
    s.ContactEmail = QStringLiteral("shop@example.net");
    s.ContactWebsite = QStringLiteral("https://shop.example.net/");
    QList<QUrl> opened;
    // Records every URL the about window asks to open, instead of opening it.
    setUrlOpener([&](const QUrl &u) { opened << u; });
    auto *w = windowAs<Tabout>(QStringLiteral("Tabout"));
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(w->Label1->text(), QStringLiteral("东门店铺收银系统"));
    // The version line is a fixed text.
    EXPECT_EQ(w->Label2->text(), QStringLiteral("版本号：2013.03.01.00.00"));
    EXPECT_EQ(w->Label8->text(), QStringLiteral("东门服装有限公司"));
    EXPECT_EQ(w->Label5->text(), QStringLiteral("电话：0731-1234567"));
    EXPECT_EQ(w->Label4->text(), QStringLiteral("服务QQ：12345"));
    EXPECT_EQ(w->Label3->text(), QStringLiteral("EMAIL：shop@example.net"));
    EXPECT_TRUE(w->Label7->text().contains(QStringLiteral("https://shop.example.net/")));
    // Activating the link opens exactly the website.
    Q_EMIT w->Label7->linkActivated(QStringLiteral("https://shop.example.net/"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://shop.example.net/")));

    // For each value that is not a web address, showing the window again rebuilds Label7 without a
    // link, and a click on it opens nothing.
    for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm"}) {
        s.ContactWebsite = QString::fromUtf8(bad);
        w->hide();
        w->show();
        EXPECT_FALSE(w->Label7->text().contains(QStringLiteral("<a"))) << bad;
        w->Label7Click();
    }
    // Only the one web address was ever opened.
    EXPECT_EQ(opened.size(), 1);
    // BitBtn1 closes the window.
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
    EXPECT_FALSE(w->isVisible());
}
