#include "sales/ui/Ushangpin_pifa.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "masterdata/Lookups.h"
#include "sales/SalesQuery.h"
#include "sales/Wholesale.h"
#include "stock/StockOutEntry.h"
#include "stock/ui/Uchuku.h"
#include "ui/Controls.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using controls::button;
using controls::named;

QStringList names(std::initializer_list<const char16_t *> list)
{
    QStringList out;
    for (const char16_t *s : list) out << QString::fromUtf16(s);
    return out;
}

QLabel *footer(QWidget *parent, const QString &name)
{
    auto *l = named<QLabel>(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QGroupBox *box(QWidget *parent, const QString &title, QTableView *g, QLabel *f)
{
    auto *b = new QGroupBox(title, parent);
    auto *v = new QVBoxLayout(b);
    v->addWidget(g, 1);
    v->addWidget(f);
    return b;
}

void showSums(RecordList &list, QLabel *label, const QStringList &columns, const QStringList &titles)
{
    const std::vector<Money> sums = list.sums(columns);
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) parts << QStringLiteral("%1合计：%2").arg(titles[i], sums[std::size_t(i)].toString());
    label->setText(parts.join(QStringLiteral("    ")));
}

} // namespace

TFshangpin_pifa::TFshangpin_pifa(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshangpin_pifa"));
    setWindowTitle(QStringLiteral("商品批发销售"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = named<QTabWidget>(this, QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    // 填写商品批发单
    auto *entry = named<QWidget>(PageControl1, QStringLiteral("TabSheet1"));
    auto *ev = new QVBoxLayout(entry);
    const auto [head, f1, f2] = controls::documentHeader(entry);
    dp1 = controls::datePicker(head, QStringLiteral("dp1"));
    ComboBox1 = named<QComboBox>(head, QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox2 = named<QComboBox>(head, QStringLiteral("ComboBox2"));
    ComboBox3 = named<QComboBox>(head, QStringLiteral("ComboBox3"));
    ComboBox3->setEditable(true);
    f1->addRow(QStringLiteral("填表日期"), dp1);
    f1->addRow(QStringLiteral("库房名称"), ComboBox1);
    f1->addRow(QStringLiteral("批发客户名称"), ComboBox2);
    Edit2 = named<QLineEdit>(head, QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit3 = named<QLineEdit>(head, QStringLiteral("Edit3"));
    Edit4 = named<QLineEdit>(head, QStringLiteral("Edit4"));
    f2->addRow(QStringLiteral("应付货款"), Edit2);
    f2->addRow(QStringLiteral("实付货款"), Edit3);
    f2->addRow(QStringLiteral("经手员工"), ComboBox3);
    f2->addRow(QStringLiteral("货单备注"), Edit4);
    ev->addWidget(head);
    DBGridEh1 = named<QTableView>(entry, QStringLiteral("DBGridEh1"));
    ev->addWidget(DBGridEh1, 1);
    auto *ops = new QHBoxLayout;
    Button1 = button(entry, QStringLiteral("Button1"), QStringLiteral("添加产品"));
    Button2 = button(entry, QStringLiteral("Button2"), QStringLiteral("删除产品"));
    Button3 = button(entry, QStringLiteral("Button3"), QStringLiteral("保存"));
    Button4 = button(entry, QStringLiteral("Button4"), QStringLiteral("关闭"));
    ops->addWidget(Button1);
    ops->addWidget(Button2);
    ops->addStretch(1);
    ops->addWidget(Button3);
    ops->addWidget(Button4);
    ev->addLayout(ops);
    PageControl1->addTab(entry, QStringLiteral("填写商品批发单"));

    // 批发销售单查询
    auto *query = named<QWidget>(PageControl1, QStringLiteral("TabSheet2"));
    auto *qv = new QVBoxLayout(query);
    auto *bar = new QHBoxLayout;
    dp2 = named<QDateEdit>(query, QStringLiteral("dp2"));
    dp3 = named<QDateEdit>(query, QStringLiteral("dp3"));
    for (QDateEdit *d : {dp2, dp3}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), query));
    bar->addWidget(dp2);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), query));
    bar->addWidget(dp3);
    rb1 = named<QRadioButton>(query, QStringLiteral("rb1"));
    rb1->setText(QStringLiteral("单据表"));
    rb2 = named<QRadioButton>(query, QStringLiteral("rb2"));
    rb2->setText(QStringLiteral("明细表"));
    rb3 = named<QRadioButton>(query, QStringLiteral("rb3"));
    rb3->setText(QStringLiteral("汇总表"));
    rb1->setChecked(true);
    for (QRadioButton *r : {rb1, rb2, rb3}) bar->addWidget(r);
    CheckBox1 = named<QCheckBox>(query, QStringLiteral("CheckBox1"));
    CheckBox1->setText(QStringLiteral("商品名称"));
    ComboBox4 = named<QComboBox>(query, QStringLiteral("ComboBox4"));
    ComboBox4->setEditable(true);
    ComboBox4->setMinimumWidth(140);
    Button5 = button(query, QStringLiteral("Button5"), QStringLiteral("查询"));
    bar->addWidget(CheckBox1);
    bar->addWidget(ComboBox4);
    bar->addWidget(Button5);
    bar->addStretch(1);
    qv->addLayout(bar);

    DBGridEh2 = named<QTableView>(query, QStringLiteral("DBGridEh2"));
    DBGridEh3 = named<QTableView>(query, QStringLiteral("DBGridEh3"));
    DBGridEh4 = named<QTableView>(query, QStringLiteral("DBGridEh4"));
    DBGridEh5 = named<QTableView>(query, QStringLiteral("DBGridEh5"));
    DBGridEh2Footer = footer(query, QStringLiteral("DBGridEh2Footer"));
    DBGridEh3Footer = footer(query, QStringLiteral("DBGridEh3Footer"));
    DBGridEh4Footer = footer(query, QStringLiteral("DBGridEh4Footer"));
    DBGridEh5Footer = footer(query, QStringLiteral("DBGridEh5Footer"));
    auto *split = new QSplitter(Qt::Vertical, query);
    split->addWidget(box(split, QStringLiteral("单据列表"), DBGridEh4, DBGridEh4Footer));
    split->addWidget(box(split, QStringLiteral("单据明细内容"), DBGridEh5, DBGridEh5Footer));
    billsBox = split;
    detailBox = box(query, QStringLiteral("明细表"), DBGridEh3, DBGridEh3Footer);
    summaryBox = box(query, QStringLiteral("汇总表"), DBGridEh2, DBGridEh2Footer);
    qv->addWidget(billsBox, 1);
    qv->addWidget(detailBox, 1);
    qv->addWidget(summaryBox, 1);
    PageControl1->addTab(query, QStringLiteral("批发销售单查询"));

    Database &db = DM->ADOConnection1;
    ADOQuery2 = new RecordList(DM->ADOtemp, QStringLiteral("出库临时表"), this);
    ADOQuery2->attach(DBGridEh1, names({u"商品名称", u"商品编码", u"货号", u"数量", u"单价", u"金额"}), {QStringLiteral("单价")});
    ADOQuery4 = new RecordList(db, QStringLiteral("销售总表"), this);
    ADOQuery5 = new RecordList(db, QStringLiteral("批发明细表"), this);
    ADOQuery3 = new RecordList(db, QStringLiteral("批发明细表"), this);
    ADOQuery1 = new RecordList(db, QStringLiteral("批发明细表"), this);
    ADOQuery4->attach(DBGridEh4, names({u"销售单号", u"客户名称", u"日期时间", u"折后金额", u"现金收入", u"导购员"}));
    ADOQuery4->setTitle(QStringLiteral("折后金额"), QStringLiteral("应付货款"));
    ADOQuery4->setTitle(QStringLiteral("现金收入"), QStringLiteral("实付货款"));
    ADOQuery4->setTitle(QStringLiteral("导购员"), QStringLiteral("经手员工"));
    const QStringList lineColumns = names({u"单据编号", u"商品名称", u"进价", u"数量", u"金额", u"填表日期"});
    for (RecordList *l : {ADOQuery5, ADOQuery3}) l->setTitle(QStringLiteral("进价"), QStringLiteral("单价"));
    ADOQuery5->attach(DBGridEh5, lineColumns);
    ADOQuery3->attach(DBGridEh3, lineColumns);
    ADOQuery1->attach(DBGridEh2, names({u"商品名称", u"数量", u"总金额"}));

    connect(Button1, &QPushButton::clicked, this, &TFshangpin_pifa::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFshangpin_pifa::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFshangpin_pifa::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFshangpin_pifa::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFshangpin_pifa::Button5Click);
    // Enter in the paid amount and the note moves on to 保存; in the name filter it queries.
    entrykeys::enterMovesOn(this, {Edit3, ComboBox3, Edit4}, Button3);
    connect(ComboBox4->lineEdit(), &QLineEdit::returnPressed, this, &TFshangpin_pifa::Button5Click);
    for (QRadioButton *r : {rb1, rb2, rb3}) connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) rbClick();
        });
    connect(DBGridEh4, &QTableView::clicked, this, &TFshangpin_pifa::DBGridEh4CellClick);
    connect(ADOQuery4, &RecordList::currentRowChanged, this, [this](int) { showBillLines(); });
    // A price is stored as soon as it is typed (Enter or leaving the cell); the
    // line's amount and both sums follow at once.
    connect(ADOQuery2, &QAbstractItemModel::dataChanged, this, [this] {
        if (ADOQuery2->state() == RecordList::State::Edit) QTimer::singleShot(0, this, [this] { storePrice(); });
    });
    entrykeys::commitWhenLeaving(DBGridEh1, [this] { storePrice(); });
    rbClick();
    resize(1000, 660);
}

void TFshangpin_pifa::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFshangpin_pifa::FormShow()
{
    const Session &s = session();
    for (QDateEdit *d : {dp1, dp2, dp3}) d->setDate(QDate::currentDate());
    PageControl1->setCurrentIndex(0);
    Edit2->setText(QStringLiteral("0"));
    Edit3->clear();
    Edit4->clear();
    CheckBox1->setChecked(false);
    ComboBox4->setEditText(QString());
    rb1->setChecked(true);
    guarded([&] { stockout::clearLines(DM->ADOtemp); });
    loadLines();
    guarded([&] {
        Database &db = DM->ADOConnection1;
        ComboBox1->clear();
        ComboBox1->addItems(Wholesale::warehouses(db, s.CurrentBranch));
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
        ComboBox2->clear();
        ComboBox2->addItems(Wholesale::customers(db));
        ComboBox2->setCurrentIndex(-1);
        ComboBox3->clear();
        ComboBox3->setEditText(QString());
        // Nothing is listed until 查询.
        const salesquery::WholesaleFilter none{QDate(2000, 1, 2), QDate(2000, 1, 1), std::nullopt};
        for (auto [list, st] : {std::pair{ADOQuery4, salesquery::wholesaleBills(none)},
                                std::pair{ADOQuery5, salesquery::wholesaleBillLines(QString())},
                                std::pair{ADOQuery3, salesquery::wholesaleLines(none)},
                                std::pair{ADOQuery1, salesquery::wholesaleSummary(none)}})
            list->load(st);
    });
    for (QLabel *f : {DBGridEh2Footer, DBGridEh3Footer, DBGridEh4Footer, DBGridEh5Footer}) f->clear();
}

void TFshangpin_pifa::loadLines(bool sums)
{
    guarded([&] {
        ADOQuery2->load(QStringLiteral("select * from 出库临时表 order by id"));
        DBGridEh1->resizeColumnsToContents();
    });
    if (sums) recomputeSums();
}

bool TFshangpin_pifa::storePrice()
{
    entrykeys::commitOpenEditor(DBGridEh1);
    if (ADOQuery2->state() != RecordList::State::Edit) return true;
    const qint64 line = sqlvalue::wholeNumber(ADOQuery2->current(QStringLiteral("id")));
    if (!ADOQuery2->post()) return false;
    guarded([&] {
        try {
            Wholesale::refreshAmount(DM->ADOtemp, line);
        } catch (const InputError &e) {
            messages().error(e.text());
        }
    });
    loadLines();
    return true;
}

void TFshangpin_pifa::recomputeSums()
{
    guarded([&] {
        const QString sum = Wholesale::payable(DM->ADOtemp).toString();
        Edit2->setText(sum);
        Edit3->setText(sum);
    });
}

void TFshangpin_pifa::Button1Click()
{
    auto *picker = windowAs<TFchuku>(QStringLiteral("TFchuku"));
    if (!picker) return;
    if (ComboBox1->currentText().trimmed().isEmpty()) {
        messages().information(QStringLiteral("请选择库房名称"));
        return;
    }
    picker->warehouse = ComboBox1->currentText().trimmed();
    picker->setWindowTitle(QStringLiteral("商品批发"));
    showModal(*picker);
    loadLines();
}

void TFshangpin_pifa::Button2Click()
{
    if (ADOQuery2->currentRow() < 0) return;
    guarded([&] { stockout::deleteLine(DM->ADOtemp, sqlvalue::wholeNumber(ADOQuery2->current(QStringLiteral("id")))); });
    loadLines();
}

void TFshangpin_pifa::Button3Click()
{
    // A price still being typed in the grid is stored first.
    if (!storePrice()) return;
    Wholesale rule(DM->ADOConnection1, DM->ADOtemp);
    const Wholesale::Header h{dp1->date(), ComboBox1->currentText(), ComboBox2->currentText(), Edit3->text(),
                              ComboBox3->currentText()};
    try {
        rule.post(h, PostingContext::fromSession());
    } catch (const InputError &e) {
        messages().error(e.text());
        return;
    } catch (const DbError &e) {
        // Rolled back: the window stays open with everything typed.
        messages().error(QStringLiteral("录入失败：") + e.text());
        loadLines(false);
        return;
    }
    loadLines();
    Edit2->setText(QStringLiteral("0"));
    Edit3->clear();
    Edit4->clear();
    messages().information(QStringLiteral("录入完毕"));
}

void TFshangpin_pifa::Button4Click() { reject(); }

void TFshangpin_pifa::reject()
{
    if (entrykeys::mayClose(!ADOQuery2->isEmpty())) QDialog::reject();
}

void TFshangpin_pifa::rbClick()
{
    const bool bills = rb1->isChecked();
    billsBox->setVisible(bills);
    detailBox->setVisible(rb2->isChecked());
    summaryBox->setVisible(rb3->isChecked());
    if (bills) CheckBox1->setChecked(false);
    CheckBox1->setVisible(!bills);
    ComboBox4->setVisible(!bills);
}

void TFshangpin_pifa::Button5Click()
{
    salesquery::WholesaleFilter f{dp2->date(), dp3->date(), std::nullopt};
    if (CheckBox1->isChecked() && !rb1->isChecked()) f.articleName = ComboBox4->currentText().trimmed();
    guarded([&] {
        if (rb1->isChecked()) {
            const auto st = salesquery::wholesaleBills(f);
            ADOQuery4->load(st);
            DBGridEh4->resizeColumnsToContents();
            showSums(*ADOQuery4, DBGridEh4Footer, st.sumColumns, names({u"应付货款", u"实付货款"}));
            showBillLines();
        } else if (rb2->isChecked()) {
            const auto st = salesquery::wholesaleLines(f);
            ADOQuery3->load(st);
            DBGridEh3->resizeColumnsToContents();
            showSums(*ADOQuery3, DBGridEh3Footer, st.sumColumns, st.sumColumns);
        } else {
            const auto st = salesquery::wholesaleSummary(f);
            ADOQuery1->load(st);
            DBGridEh2->resizeColumnsToContents();
            showSums(*ADOQuery1, DBGridEh2Footer, st.sumColumns, names({u"数量", u"金额"}));
        }
    });
}

void TFshangpin_pifa::showBillLines()
{
    guarded([&] {
        const auto st = salesquery::wholesaleBillLines(ADOQuery4->current(QStringLiteral("销售单号")).toString());
        ADOQuery5->load(st);
        DBGridEh5->resizeColumnsToContents();
        showSums(*ADOQuery5, DBGridEh5Footer, st.sumColumns, st.sumColumns);
    });
}

void TFshangpin_pifa::DBGridEh4CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery4->setCurrentRow(index.row());
    showBillLines();
}
