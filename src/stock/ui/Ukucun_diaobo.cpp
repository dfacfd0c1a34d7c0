#include "stock/ui/Ukucun_diaobo.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "masterdata/Lookups.h"
#include "sales/Receipt.h"
#include "stock/StockOutEntry.h"
#include "stock/Transfer.h"
#include "stock/ui/Uchuku.h"
#include "stock/ui/Uruku_support.h"
#include "ui/Controls.h"
#include "ui/FileChooser.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

using controls::button;
using controls::datePicker;
using controls::named;

Database &mainDb() { return DM->ADOConnection1; }
Database &tempDb() { return DM->ADOtemp; }

QLabel *footer(QWidget *parent, const QString &name)
{
    auto *l = named<QLabel>(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QGroupBox *boxed(QWidget *parent, const QString &title, QWidget *content, QWidget *below = nullptr)
{
    auto *b = new QGroupBox(title, parent);
    auto *v = new QVBoxLayout(b);
    v->addWidget(content, 1);
    if (below) v->addWidget(below);
    return b;
}

// An empty result of a table, for lists that show nothing until asked.
QString nothingOf(const QString &table) { return QStringLiteral("select * from %1 where 1=0").arg(table); }

} // namespace

TFkucun_diaobo::TFkucun_diaobo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFkucun_diaobo"));
    setWindowTitle(QStringLiteral("库存调拨"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = named<QTabWidget>(this, QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    // ---- entry page
    auto *entry = named<QWidget>(PageControl1, QStringLiteral("TabSheet1"));
    auto *ev = new QVBoxLayout(entry);
    const auto [head, f1, f2] = controls::documentHeader(entry);
    dp1 = datePicker(head, QStringLiteral("dp1"));
    ComboBox1 = named<QComboBox>(head, QStringLiteral("ComboBox1"));   // the operator's warehouses
    ComboBox2 = named<QComboBox>(head, QStringLiteral("ComboBox2"));   // every warehouse
    ComboBox3 = named<QComboBox>(head, QStringLiteral("ComboBox3"));
    ComboBox3->setEditable(true);
    Edit4 = named<QLineEdit>(head, QStringLiteral("Edit4"));
    for (QComboBox *c : {ComboBox1, ComboBox2, ComboBox3}) c->setMinimumWidth(160);
    f1->addRow(QStringLiteral("填表日期"), dp1);
    f1->addRow(QStringLiteral("调出库房"), ComboBox1);
    f1->addRow(QStringLiteral("调入库房"), ComboBox2);
    f2->addRow(QStringLiteral("经手员工"), ComboBox3);
    f2->addRow(QStringLiteral("备注"), Edit4);
    ev->addWidget(head);

    auto *ops = new QHBoxLayout;
    Button1 = button(entry, QStringLiteral("Button1"), QStringLiteral("添加产品"));
    Button2 = button(entry, QStringLiteral("Button2"), QStringLiteral("删除产品"));
    Edit1 = named<QLineEdit>(entry, QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    Button9 = button(entry, QStringLiteral("Button9"), QStringLiteral("确定"));
    ops->addWidget(Button1);
    ops->addWidget(Button2);
    ops->addSpacing(24);
    ops->addWidget(new QLabel(QStringLiteral("请刷条形码"), entry));
    ops->addWidget(Edit1);
    ops->addWidget(Button9);
    ops->addStretch(1);
    ev->addLayout(ops);

    auto *split = new QSplitter(Qt::Horizontal, entry);
    DBGridEh1 = named<QTableView>(split, QStringLiteral("DBGridEh1"));
    DBGridEh1Footer = footer(entry, QStringLiteral("DBGridEh1Footer"));
    split->addWidget(boxed(split, QStringLiteral("调拨商品"), DBGridEh1, DBGridEh1Footer));
    auto *grids = new QWidget(split);
    auto *gv = new QVBoxLayout(grids);
    gv->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = named<SizeColourGridView>(grids, QStringLiteral("StringGrid1"));
    StringGrid1->setReadOnly(true);
    StringGrid1->setCornerText(QStringLiteral("颜色/尺码"));
    StringGrid2 = named<SizeColourGridView>(grids, QStringLiteral("StringGrid2"));
    StringGrid2->setReadOnly(true);
    StringGrid2->setCornerText(QStringLiteral("颜色/尺码"));
    gv->addWidget(boxed(grids, QStringLiteral("调拨数量"), StringGrid1), 1);
    gv->addWidget(boxed(grids, QStringLiteral("调出库房库存"), StringGrid2), 1);
    split->addWidget(grids);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    ev->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    Button3 = button(entry, QStringLiteral("Button3"), QStringLiteral("保存"));
    Button4 = button(entry, QStringLiteral("Button4"), QStringLiteral("关闭"));
    bottom->addStretch(1);
    bottom->addWidget(Button3);
    bottom->addWidget(Button4);
    ev->addLayout(bottom);
    PageControl1->addTab(entry, QStringLiteral("库存调拨"));

    // ---- query page
    auto *query = named<QWidget>(PageControl1, QStringLiteral("TabSheet2"));
    auto *qv = new QVBoxLayout(query);
    auto *bar = new QHBoxLayout;
    dp2 = datePicker(query, QStringLiteral("dp2"));
    dp3 = datePicker(query, QStringLiteral("dp3"));
    Button5 = button(query, QStringLiteral("Button5"), QStringLiteral("查询"));
    Button6 = button(query, QStringLiteral("Button6"), QStringLiteral("打印送货单"));
    Button7 = button(query, QStringLiteral("Button7"), QStringLiteral("送货单存为PDF"));
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), query));
    bar->addWidget(dp2);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), query));
    bar->addWidget(dp3);
    bar->addWidget(Button5);
    bar->addStretch(1);
    bar->addWidget(Button6);
    bar->addWidget(Button7);
    qv->addLayout(bar);
    auto *qsplit = new QSplitter(Qt::Vertical, query);
    DBGridEh4 = named<QTableView>(qsplit, QStringLiteral("DBGridEh4"));
    DBGridEh4Footer = footer(query, QStringLiteral("DBGridEh4Footer"));
    DBGridEh5 = named<QTableView>(qsplit, QStringLiteral("DBGridEh5"));
    DBGridEh5Footer = footer(query, QStringLiteral("DBGridEh5Footer"));
    qsplit->addWidget(boxed(qsplit, QStringLiteral("调拨单列表"), DBGridEh4, DBGridEh4Footer));
    qsplit->addWidget(boxed(qsplit, QStringLiteral("调拨单明细"), DBGridEh5, DBGridEh5Footer));
    qv->addWidget(qsplit, 1);
    PageControl1->addTab(query, QStringLiteral("调拨单查询"));

    ADOQuery1 = new RecordList(tempDb(), QStringLiteral("出库临时表"), this);
    ADOQuery4 = new RecordList(mainDb(), QStringLiteral("调拨总表"), this);
    ADOQuery5 = new RecordList(mainDb(), QStringLiteral("调拨明细表"), this);
    guarded([&] {
        ADOQuery1->load(QStringLiteral("select * from 出库临时表 order by id"));
        ADOQuery4->load(nothingOf(QStringLiteral("调拨总表")));
        ADOQuery5->load(nothingOf(QStringLiteral("调拨明细表")));
    });
    ADOQuery1->attach(DBGridEh1, {QStringLiteral("商品名称"), QStringLiteral("商品编码"), QStringLiteral("货号"), QStringLiteral("数量")});
    ADOQuery4->attach(DBGridEh4, {QStringLiteral("单据编号"), QStringLiteral("填表日期"), QStringLiteral("调出库房"),
                                  QStringLiteral("调入库房"), QStringLiteral("经手员工"), QStringLiteral("备注")});
    ADOQuery5->attach(DBGridEh5, {QStringLiteral("商品名称"), QStringLiteral("货号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                                  QStringLiteral("商品条码"), QStringLiteral("数量")});

    connect(Button1, &QPushButton::clicked, this, &TFkucun_diaobo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFkucun_diaobo::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFkucun_diaobo::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFkucun_diaobo::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFkucun_diaobo::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFkucun_diaobo::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TFkucun_diaobo::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TFkucun_diaobo::Button9Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFkucun_diaobo::Button9Click);
    entrykeys::enterMovesOn(this, {ComboBox1, ComboBox2, ComboBox3, Edit4}, Button3);
    connect(DBGridEh1, &QTableView::clicked, this, &TFkucun_diaobo::DBGridEh1CellClick);
    connect(DBGridEh4, &QTableView::clicked, this, &TFkucun_diaobo::DBGridEh4CellClick);
    connect(ADOQuery1, &RecordList::currentRowChanged, this, [this](int) { showLine(); });
    connect(ADOQuery4, &RecordList::currentRowChanged, this, [this](int) { showTransferLines(); });
    // The source's stock of the line shown follows the chosen source.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { showLine(); });
    resize(1180, 700);
}

void TFkucun_diaobo::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFkucun_diaobo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter in the scan field scans and in the header fields moves on (their own
        // handlers); on the query page it runs the query. It never posts by itself.
        if (PageControl1->currentIndex() == 1) Button5Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFkucun_diaobo::reject()
{
    if (entrykeys::mayClose(!ADOQuery1->isEmpty())) QDialog::reject();
}

void TFkucun_diaobo::FormShow()
{
    const Session &s = session();
    const QDate today = QDate::currentDate();
    dp1->setDate(today);
    dp2->setDate(today);
    dp3->setDate(today);
    PageControl1->setCurrentIndex(0);
    Edit1->clear();
    Edit4->clear();
    guarded([&] { stockout::clearLines(tempDb()); });
    guarded([&] {
        Database &db = mainDb();
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(WarehousesForOperator(db, s.CurrentUser, s.CurrentBranch));
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
        // The target is chosen on purpose: none is preselected.
        ComboBox2->clear();
        ComboBox2->addItems(transfer::targetWarehouses(db));
        ComboBox2->setCurrentIndex(-1);
        ComboBox3->clear();
        ComboBox3->addItems(GuideNames(db));
        ComboBox3->setCurrentIndex(-1);
    });
    guarded([&] {
        ADOQuery4->load(nothingOf(QStringLiteral("调拨总表")));
        ADOQuery5->load(nothingOf(QStringLiteral("调拨明细表")));
    });
    DBGridEh4Footer->clear();
    DBGridEh5Footer->clear();
    loadLines();
    Edit1->setFocus();
}

void TFkucun_diaobo::loadLines()
{
    guarded([&] {
        ADOQuery1->load(QStringLiteral("select * from 出库临时表 order by id"));
        DBGridEh1->resizeColumnsToContents();
        DBGridEh1Footer->setText(QStringLiteral("数量合计：") + ADOQuery1->sums({QStringLiteral("数量")})[0].toString());
    });
    showLine();
}

void TFkucun_diaobo::showLine()
{
    const int row = ADOQuery1->currentRow();
    if (row < 0 || ADOQuery1->isEmpty()) {
        StringGrid1->setGrid(SizeColourGrid());
        StringGrid2->setGrid(SizeColourGrid());
        return;
    }
    const qint64 article = sqlvalue::wholeNumber(ADOQuery1->current(QStringLiteral("商品编码")));
    const QString key = ADOQuery1->current(QStringLiteral("临时码")).toString();
    guarded([&] {
        stockinui::showBreakdown(StringGrid1, mainDb(), tempDb(), article,
                                 QStringLiteral("select 尺码,颜色,sum(数量) as 数量 from 出库尺码临时表 "
                                                "where 商品编码=:商品编码 and 临时码=:临时码 group by 尺码,颜色"),
                                 {{QStringLiteral("商品编码"), QString::number(article)}, {QStringLiteral("临时码"), key}});
        StringGrid2->setGrid(stockout::stockGrid(mainDb(), article, ComboBox1->currentText()));
    });
}

void TFkucun_diaobo::DBGridEh1CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery1->setCurrentRow(index.row());
    showLine();
}

void TFkucun_diaobo::Button1Click()
{
    if (ComboBox1->currentText().isEmpty()) {
        messages().information(QStringLiteral("请选择调出库房"));
        return;
    }
    auto *picker = windowAs<TFchuku>(QStringLiteral("TFchuku"));
    if (!picker) return;
    picker->warehouse = ComboBox1->currentText();
    picker->setWindowTitle(QStringLiteral("库存调拨"));
    showModal(*picker);
    loadLines();
}

void TFkucun_diaobo::Button2Click()
{
    if (ADOQuery1->isEmpty() || ADOQuery1->currentRow() < 0) return;
    guarded([&] { stockout::deleteLine(tempDb(), sqlvalue::wholeNumber(ADOQuery1->current(QStringLiteral("id")))); });
    loadLines();
}

void TFkucun_diaobo::Button9Click()
{
    const QString code = Edit1->text();
    transfer::Scan result = transfer::Scan::NotFound;
    if (!guarded([&] { result = transfer::scan(mainDb(), tempDb(), code); })) return;
    Edit1->clear();
    Edit1->setFocus();
    if (result == transfer::Scan::NotFound) {
        messages().information(QStringLiteral("该条码不存在"));
        return;
    }
    loadLines();
}

void TFkucun_diaobo::Button3Click()
{
    const transfer::Header h{dp1->date(), ComboBox1->currentText(), ComboBox2->currentText(), ComboBox3->currentText(),
                             Edit4->text()};
    // More than the source holds is allowed, but asked first, before anything is written.
    try {
        transfer::checkHeader(mainDb(), h);
        const std::vector<transfer::Shortage> short_ = transfer::shortages(mainDb(), tempDb(), h.source);
        if (!short_.empty() && !messages().question(transfer::shortageQuestion(short_))) return;
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    } catch (const DbError &e) {
        messages().error(e.text());
        return;
    }
    DocumentNumber number;
    try {
        number = transfer::post(mainDb(), tempDb(), h, PostingContext::fromSession());
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    } catch (const std::exception &e) {
        // Rolled back: nothing moved, the window stays open with every line.
        messages().error(stockinui::failureText(QStringLiteral("调拨失败，错误提示："), e));
        loadLines();
        return;
    }
    messages().information(QStringLiteral("调拨完毕，单据编号：%1").arg(number.number));
    bool between = false;
    guarded([&] { between = transfer::betweenBranches(mainDb(), h.source, h.target); });
    if (between && messages().question(QStringLiteral("调出库房和调入库房属于不同的分店，要打印送货单吗？")))
        printDeliveryNote(number.number);
    accept();
}

void TFkucun_diaobo::Button4Click() { reject(); }

void TFkucun_diaobo::Button5Click()
{
    if (dp2->date() > dp3->date()) {
        messages().information(QStringLiteral("开始日期不能晚于结束日期"));
        return;
    }
    guarded([&] {
        const transfer::Statement st = transfer::transfersIn(dp2->date(), dp3->date());
        ADOQuery4->load(st);
        DBGridEh4->resizeColumnsToContents();
        ADOQuery4->fetchAll();
        DBGridEh4Footer->setText(QStringLiteral("共%1张调拨单").arg(ADOQuery4->rowCount()));
    });
    if (!ADOQuery4->isEmpty() && ADOQuery4->currentRow() < 0) ADOQuery4->setCurrentRow(0);
    showTransferLines();
}

QString TFkucun_diaobo::currentTransfer() const
{
    if (ADOQuery4->isEmpty() || ADOQuery4->currentRow() < 0) return QString();
    return ADOQuery4->current(QStringLiteral("单据编号")).toString();
}

void TFkucun_diaobo::showTransferLines()
{
    const QString number = currentTransfer();
    guarded([&] {
        if (number.isEmpty()) {
            ADOQuery5->load(nothingOf(QStringLiteral("调拨明细表")));
            DBGridEh5Footer->clear();
            return;
        }
        const transfer::Statement st = transfer::linesOf(number);
        ADOQuery5->load(st);
        DBGridEh5->resizeColumnsToContents();
        DBGridEh5Footer->setText(QStringLiteral("数量合计：") + ADOQuery5->sums({QStringLiteral("数量")})[0].toString());
    });
}

void TFkucun_diaobo::DBGridEh4CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery4->setCurrentRow(index.row());
    showTransferLines();
}

void TFkucun_diaobo::Button6Click()
{
    const QString number = currentTransfer();
    if (number.isEmpty()) {
        messages().information(QStringLiteral("请先查询并选择要打印送货单的调拨单"));
        return;
    }
    printDeliveryNote(number);
}

void TFkucun_diaobo::Button7Click()
{
    const QString number = currentTransfer();
    if (number.isEmpty()) {
        messages().information(QStringLiteral("请先查询并选择要打印送货单的调拨单"));
        return;
    }
    transfer::DeliveryNote note;
    if (!guarded([&] { note = transfer::deliveryNote(mainDb(), number); })) return;
    const QString path = chooseFileToWrite(QStringLiteral("送货单存为PDF"), QStringLiteral("送货单%1.pdf").arg(number),
                                           QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral(".pdf"));
    if (path.isEmpty()) return;
    QString error;
    if (!transfer::writeDeliveryNotePdf(note, receiptTitle(session()), path, &error)) {
        messages().error(error);
        return;
    }
    messages().information(QStringLiteral("送货单已保存到%1").arg(path));
}

void TFkucun_diaobo::printDeliveryNote(const QString &number)
{
    transfer::DeliveryNote note;
    try {
        note = transfer::deliveryNote(mainDb(), number);
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    } catch (const DbError &e) {
        messages().error(e.text());
        return;
    }
    const QString html = transfer::deliveryNoteHtml(note, receiptTitle(session()));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("送货单") + number);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("DeliveryNotePreview"));
    preview.setWindowTitle(QStringLiteral("送货单预览（%1）").arg(number));
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&html](QPrinter *p) {
        QTextDocument doc;
        doc.setHtml(html);
        doc.print(p);
    });
    preview.resize(900, 640);
    showModal(preview);
}
