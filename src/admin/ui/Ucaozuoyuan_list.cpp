/*
 * Shows the operators as a tree whose top nodes are operators and whose children are the rights
 * groups of login::rightsGroups, numbered from 1 in that order. Selecting a group node reads the
 * operator's stored rights and fills clb with one checkable item per right. Each tick change
 * rebuilds that group's string and stores it at once for the operator in Label3 and the group in
 * shownGroup_. filling_ keeps the store from running while the list is filled. After the editor
 * closes, the tree is rebuilt and the node last selected is selected again.
 */
#include "admin/ui/Ucaozuoyuan_list.h"

#include "admin/Operators.h"
#include "admin/ui/Ucaozuoyuan_add.h"
#include "app/Login.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A group node carries its group's number (1..5); an operator node carries 0.
constexpr int kGroupRole = Qt::UserRole + 1;

// A null node counts as an operator node, so callers test for null separately.
int groupOf(const QTreeWidgetItem *node) { return node ? node->data(0, kGroupRole).toInt() : 0; }

} // namespace

Tcaozuoyuan_list::Tcaozuoyuan_list(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tcaozuoyuan_list"));
    setWindowTitle(QStringLiteral("操作员列表"));

    TreeView1 = controls::named<QTreeWidget>(this, QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);

    clb = controls::named<QListWidget>(this, QStringLiteral("clb"));
    clb->setSelectionMode(QAbstractItemView::SingleSelection);

    Label2 = controls::named<QLabel>(this, QStringLiteral("Label2"));
    Label3 = controls::named<QLabel>(this, QStringLiteral("Label3"));
    Label2->hide();
    Label3->hide();

    auto *rightsBox = new QGroupBox(QStringLiteral("权限（勾选即生效）"), this);
    auto *rl = new QVBoxLayout(rightsBox);
    rl->addWidget(clb);

    auto *top = new QHBoxLayout;
    auto *treeBox = new QGroupBox(QStringLiteral("操作员"), this);
    auto *tl = new QVBoxLayout(treeBox);
    tl->addWidget(TreeView1);
    top->addWidget(treeBox, 1);
    top->addWidget(rightsBox, 1);

    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("新建"));
    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("修改"));
    Button4 = controls::button(this, QStringLiteral("Button4"), QStringLiteral("删除"));
    Button3 = controls::button(this, QStringLiteral("Button3"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {Button1, Button2, Button4, Button3}) buttons->addWidget(b);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addWidget(Label2);
    outer->addWidget(Label3);
    outer->addLayout(buttons);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &Tcaozuoyuan_list::TreeView1Change);
    connect(clb, &QListWidget::itemChanged, this, [this](QListWidgetItem *) { clbClick(); });
    connect(Button1, &QPushButton::clicked, this, &Tcaozuoyuan_list::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tcaozuoyuan_list::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tcaozuoyuan_list::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tcaozuoyuan_list::Button4Click);
    resize(620, 480);
}

void Tcaozuoyuan_list::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void Tcaozuoyuan_list::clearRights()
{
    // itemChanged can fire while the list is cleared or filled, and filling_ keeps clbClick from
    // storing at those times.
    filling_ = true;
    clb->clear();
    filling_ = false;
    shownGroup_ = 0;
    Label2->clear();
    Label3->clear();
}

void Tcaozuoyuan_list::FormActivate()
{
    // The node looked at stays selected when its operator is still there.
    const QTreeWidgetItem *current = TreeView1->currentItem();
    const int group = groupOf(current);
    // For a group node the operator's name is its parent's text; the group number is kept so that
    // the same child can be found again.
    const QString name = !current ? QString() : group ? current->parent()->text(0) : current->text(0);

    std::vector<admin::Operator> list;
    // When the operators cannot be read, the old tree stays as it was.
    if (!guarded([&] { list = admin::operators(DM->ADOConnection1); })) return;
    {
        // Signals are blocked while the tree is rebuilt, so TreeView1Change does not run on items
        // being removed or half added.
        const QSignalBlocker block(TreeView1);
        TreeView1->clear();
        clearRights();
        for (const admin::Operator &o : list) {
            auto *node = new QTreeWidgetItem(TreeView1, QStringList{o.name});
            node->setData(0, kGroupRole, 0);
            int n = 0;
            for (const login::RightsGroup &g : login::rightsGroups()) {
                auto *child = new QTreeWidgetItem(node, QStringList{g.caption});
                // Children are numbered 1, 2 and so on in rightsGroups order, matching the index
                // group - 1 used when they are read.
                child->setData(0, kGroupRole, ++n);
            }
        }
    }
    if (name.isEmpty()) return;
    // Without Qt::MatchRecursive only the top-level operator nodes are searched, so a group
    // caption never matches a name.
    const QList<QTreeWidgetItem *> found = TreeView1->findItems(name, Qt::MatchExactly);
    // An operator renamed or deleted in the editor is no longer found, and then nothing is
    // selected.
    if (found.isEmpty()) return;
    QTreeWidgetItem *node = found.first();
    if (group) {
        node->setExpanded(true);
        node = node->child(group - 1);
    }
    // Set outside the blocker, so the change signal runs TreeView1Change and a restored group
    // shows its rights again.
    TreeView1->setCurrentItem(node);
}

void Tcaozuoyuan_list::TreeView1Change()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    const int group = groupOf(node);
    // The list keeps showing the last group shown, and ticks there are still stored for that
    // group.
    if (!group) return;   // an operator node changes nothing
    const QString name = node->parent()->text(0);
    const login::RightsGroup &g = login::rightsGroups()[group - 1];
    QStringList stored;
    // Rights are read from the database at each selection; on failure the list and its target stay
    // unchanged.
    if (!guarded([&] { stored = admin::storedRights(DM->ADOConnection1, name); })) return;
    Label3->setText(name);
    filling_ = true;
    clb->clear();
    // value() gives an empty string when fewer strings are stored than there are groups, so a
    // group with no string is read from empty text.
    const QList<bool> ticks = admin::rightsTicks(stored.value(group - 1), int(g.rights.size()));
    for (int i = 0; i < g.rights.size(); ++i) {
        auto *item = new QListWidgetItem(g.rights[i], clb);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ticks[i] ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    // Set only after filling, so the ticks restored by setCheckState are not written back.
    shownGroup_ = group;
    Label2->setText(g.column);
}

void Tcaozuoyuan_list::clbClick()
{
    if (filling_ || !shownGroup_ || Label3->text().isEmpty()) return;
    QList<bool> ticks;
    // Ticks are taken in list order, one per right, and the whole group string is written for each
    // single change.
    for (int i = 0; i < clb->count(); ++i) ticks << (clb->item(i)->checkState() == Qt::Checked);
    const QString rights = admin::rightsString(ticks);
    guarded([&] { admin::storeRights(DM->ADOConnection1, Label3->text(), shownGroup_, rights); });
}

void Tcaozuoyuan_list::openEditor(qint64 id)
{
    auto *editor = windowAs<Tcaozuoyuan_add>(QStringLiteral("Tcaozuoyuan_add"));
    if (!editor) return;
    // Over this window, not over the main window behind it.
    if (editor->parentWidget() != this) editor->setParent(this, editor->windowFlags());
    editor->setOperator(id);
    showModal(*editor);
    // The tree is rebuilt whatever the editor did, so it picks up added, renamed or deleted
    // operators.
    FormActivate();
}

void Tcaozuoyuan_list::Button1Click() { openEditor(0); }

void Tcaozuoyuan_list::Button2Click()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node) return;
    if (groupOf(node)) {
        messages().information(QStringLiteral("请选择低一层节点"));
        return;
    }
    std::optional<admin::Operator> o;
    // The operator is looked up by the node's text, and nothing opens when none is found.
    if (!guarded([&] { o = admin::operatorNamed(DM->ADOConnection1, node->text(0)); })) return;
    if (o) openEditor(o->id);
}

void Tcaozuoyuan_list::Button4Click()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node) return;
    const QString name = node->text(0);
    if (!groupOf(node)) {
        // Oneself is the operator the login found, whatever letter case was typed there.
        bool self = name == session().CurrentUser;
        if (!guarded([&] {
                const std::optional<admin::Operator> o = admin::operatorNamed(DM->ADOConnection1, name);
                self = self || (o && o->id == login::operatorId(DM->ADOConnection1, session().CurrentUser));
            }))
            return;
        if (self) {
            messages().information(QStringLiteral("不能删除自己"));
            return;
        }
    } else {
        messages().information(QStringLiteral("请选择低一层节点"));
        return;
    }
    if (!DeleteConfirmation()) return;
    bool deleted = false;
    // Nothing changes unless the confirmation is accepted and deleteOperator reports success.
    if (!guarded([&] { deleted = admin::deleteOperator(DM->ADOConnection1, name); })) return;
    if (!deleted) return;
    // When the deleted operator's group is shown, the list is emptied so that no tick can be
    // stored for a missing operator.
    if (Label3->text() == name) clearRights();
    // Deleting the item also removes its group children from the tree, without a rebuild.
    delete node;
}

void Tcaozuoyuan_list::Button3Click() { close(); }
