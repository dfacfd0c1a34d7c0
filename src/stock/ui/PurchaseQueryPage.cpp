#include "stock/ui/PurchaseQueryPage.h"

#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"
#include "masterdata/ui/SizeColourGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QStringList names(std::initializer_list<const char16_t *> list)
{
    QStringList out;
    for (const char16_t *s : list) out << QString::fromUtf16(s);
    return out;
}

QTableView *grid(QWidget *parent, const QString &name)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    return g;
}

QLabel *footer(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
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

} // namespace

PurchaseQueryPage::PurchaseQueryPage(Database &db, Options options, QWidget *parent)
    : QWidget(parent), db_(db), options_(std::move(options))
{
    setObjectName(QStringLiteral("PurchaseQueryPage"));
    auto *outer = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    dp2 = new QDateEdit(this);
    dp2->setObjectName(QStringLiteral("dp2"));
    bar->addWidget(dp2);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    dp3 = new QDateEdit(this);
    dp3->setObjectName(QStringLiteral("dp3"));
    bar->addWidget(dp3);
    for (QDateEdit *d : {dp2, dp3}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    rb1 = new QRadioButton(QStringLiteral("单据表"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("明细表"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb3 = new QRadioButton(QStringLiteral("汇总表"), this);
    rb3->setObjectName(QStringLiteral("rb3"));
    rb1->setChecked(true);
    for (QRadioButton *r : {rb1, rb2, rb3}) bar->addWidget(r);
    CheckBox1 = new QCheckBox(QStringLiteral("商品名称"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    bar->addWidget(CheckBox1);
    ComboBox4 = new QComboBox(this);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setEditable(true);
    ComboBox4->setMinimumWidth(140);
    bar->addWidget(ComboBox4);
    Button5 = new QPushButton(QStringLiteral("查询"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setAutoDefault(false);
    bar->addWidget(Button5);
    documentButtons_ = new QWidget(this);
    auto *db2 = new QHBoxLayout(documentButtons_);
    db2->setContentsMargins(0, 0, 0, 0);
    if (options_.editButton) {
        Button6 = new QPushButton(QStringLiteral("修改"), documentButtons_);
        Button6->setObjectName(QStringLiteral("Button6"));
        Button6->setAutoDefault(false);
        db2->addWidget(Button6);
    }
    bar->addWidget(documentButtons_);
    bar->addStretch(1);
    outer->addLayout(bar);

    DBGridEh4 = grid(this, QStringLiteral("DBGridEh4"));
    DBGridEh5 = grid(this, QStringLiteral("DBGridEh5"));
    DBGridEh3 = grid(this, QStringLiteral("DBGridEh3"));
    DBGridEh2 = grid(this, QStringLiteral("DBGridEh2"));
    DBGridEh4Footer = footer(this, QStringLiteral("DBGridEh4Footer"));
    DBGridEh5Footer = footer(this, QStringLiteral("DBGridEh5Footer"));
    DBGridEh3Footer = footer(this, QStringLiteral("DBGridEh3Footer"));
    DBGridEh2Footer = footer(this, QStringLiteral("DBGridEh2Footer"));

    // 单据表: the documents above, the lines of the clicked one (and its breakdown) below.
    documentsBox = new QGroupBox(this);
    documentsBox->setFlat(true);
    auto *dv = new QVBoxLayout(documentsBox);
    dv->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, documentsBox);
    split->addWidget(box(split, QStringLiteral("单据列表"), DBGridEh4, DBGridEh4Footer));
    QGroupBox *detail = box(split, QStringLiteral("单据明细内容"), DBGridEh5, DBGridEh5Footer);
    if (options_.breakdown) {
        StringGrid3 = new SizeColourGridView(detail);
        StringGrid3->setObjectName(QStringLiteral("StringGrid3"));
        StringGrid3->setReadOnly(true);
        auto *v = static_cast<QVBoxLayout *>(detail->layout());
        auto *h = new QHBoxLayout;
        v->removeWidget(DBGridEh5);
        h->addWidget(DBGridEh5, 3);
        h->addWidget(StringGrid3, 2);
        v->insertLayout(0, h, 1);
    }
    split->addWidget(detail);
    dv->addWidget(split);
    outer->addWidget(documentsBox, 1);

    linesBox = box(this, QStringLiteral("明细表"), DBGridEh3, DBGridEh3Footer);
    summaryBox = box(this, QStringLiteral("汇总表"), DBGridEh2, DBGridEh2Footer);
    outer->addWidget(linesBox, 1);
    outer->addWidget(summaryBox, 1);

    ADOQuery4 = new RecordList(db_, QStringLiteral("出库入库总表"), this);
    ADOQuery5 = new RecordList(db_, QStringLiteral("出库入库明细表"), this);
    ADOQuery3 = new RecordList(db_, QStringLiteral("出库入库明细表"), this);
    ADOQuery2 = new RecordList(db_, QStringLiteral("出库入库明细表"), this);
    ADOQuery4->attach(DBGridEh4, names({u"单据编号", u"填表日期", u"应付货款", u"实付货款", u"经手员工", u"供货商", u"备注"}));
    const QStringList lineColumns = names({u"单据编号", u"商品名称", u"进价", u"数量", u"金额", u"填表日期"});
    ADOQuery5->attach(DBGridEh5, lineColumns);
    ADOQuery3->attach(DBGridEh3, lineColumns);
    ADOQuery2->attach(DBGridEh2, names({u"商品名称", u"数量", u"总金额"}));

    connect(Button5, &QPushButton::clicked, this, &PurchaseQueryPage::Button5Click);
    if (Button6) connect(Button6, &QPushButton::clicked, this, &PurchaseQueryPage::Button6Click);
    for (QRadioButton *r : {rb1, rb2, rb3}) connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) rbClick();
        });
    connect(ComboBox4->lineEdit(), &QLineEdit::returnPressed, this, &PurchaseQueryPage::Button5Click);
    connect(DBGridEh4, &QTableView::clicked, this, &PurchaseQueryPage::DBGridEh4CellClick);
    connect(DBGridEh5, &QTableView::clicked, this, &PurchaseQueryPage::DBGridEh5CellClick);
    // Moving through the documents with the keyboard shows their lines too.
    connect(ADOQuery4, &RecordList::currentRowChanged, this, [this](int) { showDocumentLines(); });
    connect(ADOQuery5, &RecordList::currentRowChanged, this, [this](int) { showBreakdown(); });
    reset();
}

void PurchaseQueryPage::reset()
{
    dp2->setDate(QDate::currentDate());
    dp3->setDate(QDate::currentDate());
    CheckBox1->setChecked(false);
    ComboBox4->setEditText(QString());
    if (rb1->isChecked()) rbClick();
    else rb1->setChecked(true);
    // Nothing is listed until 查询.
    const purchasequery::Filter none{QDate(2000, 1, 2), QDate(2000, 1, 1), options_.kind, std::nullopt};
    guarded([&] {
        for (auto [list, st] : {std::pair{ADOQuery4, purchasequery::documents(none)},
                                std::pair{ADOQuery5, purchasequery::documentLines(QString())},
                                std::pair{ADOQuery3, purchasequery::lines(none)},
                                std::pair{ADOQuery2, purchasequery::summary(none)}})
            list->load(st);
    });
    for (QLabel *f : {DBGridEh2Footer, DBGridEh3Footer, DBGridEh4Footer, DBGridEh5Footer}) f->clear();
    if (StringGrid3) StringGrid3->setGrid(SizeColourGrid());
}

QPushButton *PurchaseQueryPage::addDocumentButton(const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, documentButtons_);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    documentButtons_->layout()->addWidget(b);
    b->setVisible(rb1->isChecked());
    return b;
}

QString PurchaseQueryPage::currentDocumentNumber() const
{
    return ADOQuery4->current(QStringLiteral("单据编号")).toString();
}

purchasequery::Filter PurchaseQueryPage::filter() const
{
    purchasequery::Filter f{dp2->date(), dp3->date(), options_.kind, std::nullopt};
    if (CheckBox1->isChecked() && !rb1->isChecked()) f.articleName = ComboBox4->currentText().trimmed();
    return f;
}

void PurchaseQueryPage::rbClick()
{
    const bool documents = rb1->isChecked();
    documentsBox->setVisible(documents);
    linesBox->setVisible(rb2->isChecked());
    summaryBox->setVisible(rb3->isChecked());
    // The name filter belongs to the line views; the document view edits documents.
    if (documents) CheckBox1->setChecked(false);
    CheckBox1->setVisible(!documents);
    ComboBox4->setVisible(!documents);
    documentButtons_->setVisible(documents);
}

void PurchaseQueryPage::showSums(RecordList &list, QLabel *label, const QStringList &columns, const QStringList &titles)
{
    const std::vector<Money> sums = list.sums(columns);
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) parts << QStringLiteral("%1合计：%2").arg(titles[i], sums[i].toString());
    label->setText(parts.join(QStringLiteral("    ")));
}

void PurchaseQueryPage::Button5Click()
{
    const purchasequery::Filter f = filter();
    guarded([&] {
        if (rb1->isChecked()) {
            const auto st = purchasequery::documents(f);
            ADOQuery4->load(st);
            DBGridEh4->resizeColumnsToContents();
            showSums(*ADOQuery4, DBGridEh4Footer, st.sumColumns, st.sumColumns);
            showDocumentLines();
        } else if (rb2->isChecked()) {
            const auto st = purchasequery::lines(f);
            ADOQuery3->load(st);
            DBGridEh3->resizeColumnsToContents();
            showSums(*ADOQuery3, DBGridEh3Footer, st.sumColumns, st.sumColumns);
        } else {
            const auto st = purchasequery::summary(f);
            ADOQuery2->load(st);
            DBGridEh2->resizeColumnsToContents();
            showSums(*ADOQuery2, DBGridEh2Footer, st.sumColumns, names({u"数量", u"金额"}));
        }
    });
}

void PurchaseQueryPage::showDocumentLines()
{
    guarded([&] {
        const auto st = purchasequery::documentLines(currentDocumentNumber());
        ADOQuery5->load(st);
        DBGridEh5->resizeColumnsToContents();
        showSums(*ADOQuery5, DBGridEh5Footer, st.sumColumns, st.sumColumns);
        showBreakdown();
    });
}

void PurchaseQueryPage::showBreakdown()
{
    if (!StringGrid3) return;
    if (ADOQuery5->currentRow() < 0) {
        StringGrid3->setGrid(SizeColourGrid());
        return;
    }
    guarded([&] {
        StringGrid3->setGrid(purchasequery::lineBreakdown(
            db_, sqlvalue::wholeNumber(ADOQuery5->current(QStringLiteral("商品编码"))),
            ADOQuery5->current(QStringLiteral("单据编号")).toString(), ADOQuery5->current(QStringLiteral("临时码")).toString()));
    });
}

void PurchaseQueryPage::DBGridEh4CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery4->setCurrentRow(index.row());
    showDocumentLines();
}

void PurchaseQueryPage::DBGridEh5CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery5->setCurrentRow(index.row());
    showBreakdown();
}

void PurchaseQueryPage::Button6Click()
{
    const QString number = currentDocumentNumber();
    if (number.isEmpty()) {
        messages().information(QStringLiteral("请先查询并选择要修改的单据"));
        return;
    }
    Q_EMIT editRequested(number);
}
