/*
 * Builds the retail member window: a search bar and a region tree around the record grid, buttons
 * that add, edit, delete, export, import, recharge and round points, and a row hook that every
 * stored member row passes through. showRows is the one place that loads a statement into the
 * list, and it remembers that statement in shown_, so the export writes the rows the grid was last
 * filtered to. Opening the editor first puts the list into append or edit state, then disables
 * browsing until the editor's finished signal calls editorClosed. A programmatic show runs
 * FormShow, which reloads all members and rebuilds the region combo and tree.
 */
#include "customers/ui/Ukehu_list.h"

#include "app/Notices.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "customers/ui/Ukehu_add.h"
#include "customers/ui/Uzhanghu_chongzhi.h"
#include "documents/Posting.h"
#include "ui/FileChooser.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Registry name used to look up the editor in editor() and done(). It must match the name
// Tkehu_add is registered under.
const QString kEditor = QStringLiteral("Tkehu_add");

// The grid's columns and the ones typed over in place. Points and stored value
// change only through the editor, recharges and sales, never by typing in the grid.
const QStringList &gridColumns()
{
    // The order here is the grid's column order, and attach receives this same list. The static
    // local is built once and shared by both functions below.
    static const QStringList c = {QStringLiteral("客户类型"), QStringLiteral("客户地区"), QStringLiteral("信用等级"),
                                  QStringLiteral("黑名单"),   QStringLiteral("客户姓名"), QStringLiteral("手工编码"),
                                  QStringLiteral("联系地址"), QStringLiteral("联系电话"), QStringLiteral("QQ"),
                                  QStringLiteral("积分"),     QStringLiteral("帐户余额"), QStringLiteral("客户单位"),
                                  QStringLiteral("客户备注"), QStringLiteral("身份证号"), QStringLiteral("生日")};
    return c;
}

// Returns a copy of the grid columns without the two read-only ones. removeAll on a name that is
// absent leaves the list unchanged.
QStringList editableColumns()
{
    QStringList c = gridColumns();
    c.removeAll(QStringLiteral("积分"));
    c.removeAll(QStringLiteral("帐户余额"));
    return c;
}

// Columns whose title does not sort.
bool unsortable(const QString &column)
{
    // eventFilter checks this before a header click reaches the view, so clicks on these three
    // headings are swallowed instead of sorting.
    return column == u"黑名单" || column == u"QQ" || column == u"帐户余额";
}

// Progress of long work in a box with a cancel button; shown after a moment.
class ProgressBox {
public:
    // The range starts at 0..100, but the first callback replaces the maximum. Because autoClose
    // and autoReset are off, reaching the maximum neither hides nor resets the box. It goes away
    // when the object on the caller's stack is destroyed.
    ProgressBox(QWidget *parent, const QString &label) : box_(label, QStringLiteral("取消"), 0, 100, parent)
    {
        box_.setWindowTitle(session().ProgramTitle);
        box_.setWindowModality(Qt::WindowModal);
        box_.setMinimumDuration(400);
        box_.setAutoClose(false);
        box_.setAutoReset(false);
    }
    members::Progress callback()
    {
        // The lambda captures this, so it must not be called after the ProgressBox is gone. It
        // returns true to go on and false once cancel has been pressed. For total 250 and done 100
        // the maximum becomes 250 and the value 100. For total 0 the maximum becomes 1, so the bar
        // never has an empty range. processEvents lets the cancel click be seen while the work
        // runs on this thread.
        return [this](qint64 done, qint64 total) {
            box_.setMaximum(int(qMax<qint64>(total, 1)));
            box_.setValue(int(qMin(done, qMax<qint64>(total, 1))));
            QApplication::processEvents();
            return !box_.wasCanceled();
        };
    }

private:
    QProgressDialog box_;
};

} // namespace

Tkehu_list::Tkehu_list(QWidget *parent) : ListWindow(QStringLiteral("零售会员"), QStringLiteral("零售会员资料"), parent)
{
    setObjectName(QStringLiteral("Tkehu_list"));
    // Adds the button to the window's own button bar and wires it to one of the slots below.
    auto button = [this](const QString &name, const QString &caption, void (Tkehu_list::*slot)()) {
        QPushButton *b = addButton(name, caption);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("新建"), &Tkehu_list::Button1Click);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("修改"), &Tkehu_list::Button2Click);
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("删除"), &Tkehu_list::Button4Click);
    Button9 = button(QStringLiteral("Button9"), QStringLiteral("导出至excel文件"), &Tkehu_list::Button9Click);
    Button6 = button(QStringLiteral("Button6"), QStringLiteral("excel文件成批导入"), &Tkehu_list::Button6Click);
    Button7 = button(QStringLiteral("Button7"), QStringLiteral("导出的单据编号不能正常显示？？"), &Tkehu_list::Button7Click);
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("退出"), &Tkehu_list::Button3Click);

    // The search above, the region tree beside the grid.
    browse_ = new QWidget(this);
    auto *v = new QVBoxLayout(browse_);
    v->setContentsMargins(0, 0, 0, 0);
    auto *search = new QGroupBox(QStringLiteral("查询条件"), browse_);
    auto *g = new QHBoxLayout(search);
    auto check = [search](const QString &name, const QString &caption) {
        auto *c = new QCheckBox(caption, search);
        c->setObjectName(name);
        return c;
    };
    auto edit = [search](const QString &name) {
        auto *e = new QLineEdit(search);
        e->setObjectName(name);
        e->setMaximumWidth(150);
        return e;
    };
    CheckBox1 = check(QStringLiteral("CheckBox1"), QStringLiteral("区域"));
    DBLookupComboBox1 = new QComboBox(search);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(110);
    CheckBox2 = check(QStringLiteral("CheckBox2"), QStringLiteral("电话号码"));
    Edit1 = edit(QStringLiteral("Edit1"));
    CheckBox3 = check(QStringLiteral("CheckBox3"), QStringLiteral("QQ号"));
    Edit2 = edit(QStringLiteral("Edit2"));
    CheckBox4 = check(QStringLiteral("CheckBox4"), QStringLiteral("今天生日"));
    CheckBox5 = check(QStringLiteral("CheckBox5"), QStringLiteral("姓名"));
    Edit3 = edit(QStringLiteral("Edit3"));
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, DBLookupComboBox1, CheckBox2, Edit1, CheckBox3, Edit2,
                                                       CheckBox4, CheckBox5, Edit3})
        g->addWidget(w);
    auto searchButton = [&](const QString &name, const QString &caption, void (Tkehu_list::*slot)()) {
        auto *b = new QPushButton(caption, search);
        b->setObjectName(name);
        // With autoDefault off, Enter in a search field does not press this button as the dialog
        // default. The returnPressed connections below send Enter to Button5 instead.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        g->addWidget(b);
        return b;
    };
    Button5 = searchButton(QStringLiteral("Button5"), QStringLiteral("查询"), &Tkehu_list::Button5Click);
    Button8 = searchButton(QStringLiteral("Button8"), QStringLiteral("账户充值"), &Tkehu_list::Button8Click);
    Button10 = searchButton(QStringLiteral("Button10"), QStringLiteral("积分取整"), &Tkehu_list::Button10Click);
    g->addStretch(1);
    // Enter in a search field searches.
    for (QLineEdit *e : {Edit1, Edit2, Edit3}) connect(e, &QLineEdit::returnPressed, Button5, &QPushButton::click);
    v->addWidget(search);

    auto *split = new QSplitter(Qt::Horizontal, browse_);
    auto *treeBox = new QGroupBox(QStringLiteral("区域树状图"), split);
    auto *tv = new QVBoxLayout(treeBox);
    TreeView1 = new QTreeWidget(treeBox);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    tv->addWidget(TreeView1);
    // The grid is taken out of the body layout before it is reparented, so the layout keeps no
    // entry for a widget that now lives in the splitter.
    body()->removeWidget(grid());
    grid()->setParent(split);
    split->addWidget(treeBox);
    split->addWidget(grid());
    // Only the grid stretches, so extra width goes to it. The tree starts at 170 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({170, 1000});
    v->addWidget(split, 1);
    body()->addWidget(browse_, 1);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { TreeView1Click(item); });

    // Selects the double-clicked row first, so Button2Click edits that row rather than the
    // previously current one.
    connect(grid(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid()) return;
        list().setCurrentRow(index.row());
        Button2Click();
    });
    // Header clicks arrive at the header's viewport, not at the header itself, so the filter is
    // installed there.
    grid()->horizontalHeader()->viewport()->installEventFilter(this);

    // Only the headings of these three columns change. The code elsewhere still names columns by
    // their table names, such as "QQ" in unsortable.
    for (const QString &c : {QStringLiteral("手工编码")}) list().setTitle(c, QStringLiteral("会员卡号"));
    list().setTitle(QStringLiteral("QQ"), QStringLiteral("QQ号码"));
    list().setTitle(QStringLiteral("积分"), QStringLiteral("可用积分"));

    // Whatever stores a member (the editor, a cell typed over in the grid) keeps
    // card numbers unique and the birthday's month and day in step with it.
    list().setRowHook([](Database &db, const RecordList::RowChange &c) {
        // Whoever follows members (the checkout's member lookup) hears of it.
        announceChange(db, ChangeNotices::Members, QStringLiteral("零售会员"));
        // The announce above runs before this return, so it also runs for deletes and even when
        // the card check below then throws. An insert always has its card checked. An update has
        // it checked only when 手工编码 changed, so editing just a phone number skips the check.
        // cardHolder receives the row's own key, and the DbError text differs between a new card
        // and a changed card.
        if (c.kind == RecordList::RowChange::Kind::Delete) return;
        const bool insert = c.kind == RecordList::RowChange::Kind::Insert;
        if (insert || c.changed(QStringLiteral("手工编码"))) {
            const QString card = c.after.value(QStringLiteral("手工编码")).toString().trimmed();
            if (!members::cardHolder(db, card, c.key).isEmpty())
                throw DbError(insert ? members::duplicateNewCardText() : members::duplicateChangedCardText());
        }
        // On insert, parts are stored only for a non-null birthday. On update, any change to 生日
        // stores them, including clearing it to null.
        const QVariant birthday = c.after.value(QStringLiteral("生日"));
        if (insert ? !birthday.isNull() : c.changed(QStringLiteral("生日")))
            members::storeBirthdayParts(db, c.key, birthday);
    });
    resize(1280, 680);
}

Tkehu_add *Tkehu_list::editor()
{
    // windowAs may return null; every caller checks for that. Reparenting with Qt::Dialog keeps
    // the editor a separate window while making it a child of this list.
    auto *ed = windowAs<Tkehu_add>(kEditor);
    if (ed && ed->parentWidget() != this) {
        // Shown beside this (modal) list, so it must belong to it to take input.
        ed->setParent(this, ed->windowFlags() | Qt::Dialog);
    }
    // editor() runs on every open, and UniqueConnection keeps finished from being connected more
    // than once.
    if (ed) connect(ed, &QDialog::finished, this, &Tkehu_list::editorClosed, Qt::UniqueConnection);
    return ed;
}

void Tkehu_list::editorOpen(bool open)
{
    // Disabling browse_ also disables Button8 and Button10, which sit in the search box. Exit and
    // Button7 stay usable.
    browse_->setEnabled(!open);
    for (QPushButton *b : {Button1, Button2, Button4, Button9, Button6}) b->setEnabled(!open);
}

void Tkehu_list::editorClosed() { editorOpen(false); }

void Tkehu_list::showEvent(QShowEvent *event)
{
    // Spontaneous shows, such as restoring from minimized, do not reload. Only a programmatic show
    // runs FormShow.
    if (!event->spontaneous()) FormShow();
    ListWindow::showEvent(event);
}

void Tkehu_list::done(int result)
{
    // Closing the list closes the editor too, discarding what it did not store.
    if (auto *ed = windowAs<Tkehu_add>(kEditor); ed && ed->isVisible()) ed->reject();
    ListWindow::done(result);
}

bool Tkehu_list::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid()->horizontalHeader()->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        // logicalIndexAt returns -1 off any section, so such clicks pass on. Returning true
        // swallows both press and release, and the header never sorts on those columns.
        const int section = grid()->horizontalHeader()->logicalIndexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (section >= 0 && unsortable(list().columnName(section))) return true;
    }
    return ListWindow::eventFilter(watched, event);
}

void Tkehu_list::showRows(const members::Statement &st)
{
    // Each load replaces shown_. attach runs only on the first load, guarded by attached_.
    list().load(st);
    shown_ = st;
    if (!attached_) {
        list().attach(grid(), gridColumns(), editableColumns());
        // A double-click opens the editor; a cell is typed over in place or with F2.
        grid()->setEditTriggers(grid()->editTriggers() & ~QAbstractItemView::DoubleClicked);
        attached_ = true;
    }
}

void Tkehu_list::FormShow()
{
    guarded([&] {
        editorOpen(false);
        // Runs inside guarded, like the rest of the refresh, before every member is reloaded.
        members::repairBalances(list().database());
        showRows({QStringLiteral("select * from 零售会员"), {}});
        // The chosen region is kept across the rebuild. If it is gone, findText gives -1 and qMax
        // falls back to index 0, the first region in name order.
        const QString region = DBLookupComboBox1->currentText();
        DBLookupComboBox1->clear();
        TreeView1->clear();
        // The root item is the tree's only top-level item, and every region hangs under it.
        auto *root = new QTreeWidgetItem(TreeView1, {QStringLiteral("全部区域")});
        Query q(list().database());
        q.exec(QStringLiteral("select 区域 from 区域 order by 区域"));
        while (q.next()) {
            const QString r = q.text(QStringLiteral("区域"));
            DBLookupComboBox1->addItem(r);
            new QTreeWidgetItem(root, {r});
        }
        DBLookupComboBox1->setCurrentIndex(qMax(0, DBLookupComboBox1->findText(region)));
        root->setExpanded(true);
    });
}

void Tkehu_list::TreeView1Click(QTreeWidgetItem *item)
{
    if (!item || !browse_->isEnabled()) return;
    // A click on the root has no parent and passes an empty region. Any other item passes its own
    // text. Clicks are ignored while the editor has browsing disabled.
    guarded([&] { showRows(members::regionStatement(item->parent() ? item->text(0) : QString())); });
}

void Tkehu_list::Button5Click()
{
    members::Search s;
    s.byRegion = CheckBox1->isChecked();
    s.region = DBLookupComboBox1->currentText();
    s.byPhone = CheckBox2->isChecked();
    s.phone = Edit1->text();
    s.byQQ = CheckBox3->isChecked();
    s.qq = Edit2->text();
    s.birthdayToday = CheckBox4->isChecked();
    // Today's date is read at click time, so a window left open overnight searches the new day's
    // birthdays.
    s.today = QDate::currentDate();
    s.byName = CheckBox5->isChecked();
    s.name = Edit3->text();
    guarded([&] { showRows(members::searchStatement(s)); });
}

void Tkehu_list::openEditor(bool newMember)
{
    guarded([&] {
        Tkehu_add *ed = editor();
        // When the editor cannot be found, the list is left untouched. No row is appended and edit
        // state is not entered.
        if (!ed) return;
        if (newMember) {
            // A new row starts with 帐户余额 preset to 0. When edit() refuses, an error is shown and
            // the editor stays closed.
            list().append({{QStringLiteral("帐户余额"), 0}});
        } else if (!list().edit()) {
            messages().error(QStringLiteral("没有可以修改的记录"));
            return;
        }
        // The editor gets the list and the mode before it is shown, because its FormShow runs on
        // show.
        ed->setList(&list());
        ed->NewMember = newMember;
        editorOpen(true);
        ed->show();
        ed->raise();
        ed->activateWindow();
    });
}

void Tkehu_list::Button1Click() { openEditor(true); }

void Tkehu_list::Button2Click() { openEditor(false); }

void Tkehu_list::Button4Click() { guarded([&] { deleteRecord(true); }); }

void Tkehu_list::Button3Click() { close(); }

void Tkehu_list::Button10Click()
{
    // Points are rounded in the database, then the search reruns with the current search-box
    // conditions. The grid shows the search result, even if the region tree chose the rows before.
    if (!guarded([&] { members::roundPoints(list().database()); })) return;
    Button5Click();
}

void Tkehu_list::Button8Click()
{
    auto *w = windowAs<TFzhanghu_chongzhi>(QStringLiteral("TFzhanghu_chongzhi"));
    if (!w) return;
    // The recharge window is filled only from a current row while the list is browsing. Otherwise
    // every field is blank and the balance shows "0".
    const bool has = list().currentRow() >= 0 && list().state() == RecordList::State::Browse;
    auto value = [&](const QString &column) {
        return has ? sqlvalue::display(list().current(column)) : QString();
    };
    w->Edit1->setText(value(QStringLiteral("客户类型")));
    w->Edit2->setText(value(QStringLiteral("客户地区")));
    w->Edit3->setText(value(QStringLiteral("客户姓名")));
    w->Edit4->setText(value(QStringLiteral("联系电话")));
    w->Edit5->setText(value(QStringLiteral("联系地址")));
    w->Edit8->setText(value(QStringLiteral("id")));
    w->Edit9->setText(value(QStringLiteral("手工编码")));
    const QString balance = value(QStringLiteral("帐户余额"));
    w->Edit6->setText(balance.isEmpty() ? QStringLiteral("0") : balance);
    w->ModeText = QStringLiteral("帐户充值");
    // The list reloads only after an accepted recharge, so the changed balance appears in the
    // grid.
    if (showModal(*w) == QDialog::Accepted) guarded([&] { list().reload(); });   // the new balance shows
}

void Tkehu_list::Button9Click()
{
    const QString path = chooseFileToWrite(QStringLiteral("导出至excel文件"), QStringLiteral("零售会员.xlsx"),
                                           QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral(".xlsx"));
    if (path.isEmpty()) return;
    // Outcome codes: -1 stays when nothing ran, -2 marks a spreadsheet error already reported, and
    // any other negative count is reported as cancelled. When guarded returns false, nothing more
    // is shown here.
    qint64 n = -1;
    const bool ok = guarded([&] {
        ProgressBox progress(this, QStringLiteral("正在导出零售会员……"));
        try {
            // shown_ and orderClause are passed, so the file holds the grid's current filter in
            // its current order.
            n = members::exportMembers(list().database(), shown_, list().orderClause(), path, progress.callback());
        } catch (const SpreadsheetError &e) {
            messages().error(e.text());
            n = -2;
        }
    });
    if (!ok || n == -2) return;
    if (n < 0) messages().information(QStringLiteral("导出已取消"));
    else messages().information(QStringLiteral("导出完毕，共导出%1个会员到“%2”").arg(n).arg(QFileInfo(path).fileName()));
}

// Imports in stages, and each stage can end it: read the file, plan, refuse all on errors, stop at
// the first empty address, confirm, skip duplicates, then store.
void Tkehu_list::Button6Click()
{
    messages().information(members::importNotice());
    const QString path = fileChooser().openFile(QStringLiteral("excel文件成批导入"),
                                                QStringLiteral("Excel文件 (*.xlsx *.xls);;所有文件 (*)"));
    if (path.isEmpty()) return;
    SheetData sheet;
    try {
        sheet = readSpreadsheet(path);
    } catch (const SpreadsheetError &e) {
        messages().error(e.text());
        return;
    }
    members::ImportPlan plan;
    if (!guarded([&] { plan = members::planImport(list().database(), sheet); })) return;
    if (!plan.errors.isEmpty()) {
        // At most 20 errors are listed. For 25 errors, 20 lines are shown followed by a total line
        // of 25.
        QStringList shown = plan.errors.mid(0, 20);
        if (plan.errors.size() > 20) shown << QStringLiteral("……共%1处错误").arg(plan.errors.size());
        messages().error(QStringLiteral("文件中有不能导入的内容，没有导入任何会员：\n") + shown.join(u'\n'));
        return;
    }
    // The stop note appears only when an empty address cut the sheet short and filled rows follow
    // it. For stopRow 8 and filledBelow 3, it names row 8 and 3 rows.
    const QString stopped = plan.stopRow > 0 && plan.filledBelow > 0
        ? QStringLiteral("第%1行的地址为空，导入在此停止，其下还有%2行有内容的行不会导入").arg(plan.stopRow).arg(plan.filledBelow)
        : QString();
    if (plan.rows.empty()) {
        messages().information(stopped.isEmpty() ? QStringLiteral("没有可导入的会员（第2行的地址为空）")
                                                 : QStringLiteral("没有导入任何会员：") + stopped);
        return;
    }
    if (!stopped.isEmpty()
        && !messages().question(stopped + QStringLiteral("。\n是否导入前面的%1行？").arg(plan.rows.size())))
        return;
    bool skip = false;
    if (!plan.duplicates.empty()) {
        QStringList lines;
        for (std::size_t i = 0; i < plan.duplicates.size() && i < 20; ++i) {
            const members::ImportDuplicate &d = plan.duplicates[i];
            lines << QStringLiteral("第%1行：会员卡号“%2”%3").arg(d.sheetRow).arg(d.card, d.reason);
        }
        if (plan.duplicates.size() > 20) lines << QStringLiteral("……共%1行").arg(plan.duplicates.size());
        if (!messages().question(QStringLiteral("以下行的会员卡号已有会员使用或在表中重复：\n") + lines.join(u'\n')
                                 + QStringLiteral("\n确定：跳过这些行，导入其余会员；取消：不导入。")))
            return;
        // Once the duplicate list is accepted, storeImport skips those rows. Cancelling imports
        // nothing.
        skip = true;
    }
    qint64 n = -1;
    if (!guarded([&] {
            ProgressBox progress(this, QStringLiteral("正在导入零售会员……"));
            n = members::storeImport(list().database(), plan, skip, progress.callback());
        }))
        return;
    // A negative count means the progress box was cancelled.
    if (n < 0) {
        messages().information(QStringLiteral("导入已取消，没有导入任何会员"));
        return;
    }
    QString done = QStringLiteral("导入完毕，共导入%1个会员").arg(n);
    if (skip) done += QStringLiteral("，跳过%1行卡号重复的行").arg(plan.duplicates.size());
    messages().information(done);
    // After an import the grid shows all regions, replacing any earlier search.
    guarded([&] { showRows(members::regionStatement(QString())); });
}

void Tkehu_list::Button7Click()
{
    messages().information(QStringLiteral("请把单据编号此列的单元格格式的数字类型下的分类类型选择为特殊即可！！"));
}
