/*
 * A barcode management dialog: the upper list holds the articles found by a name search, and the
 * lower list holds barcodes, either one article's or all of them. The condition the lower list was
 * last loaded with (shownWhere_, shownParams_, shownLoaded_) is kept, so batch and single printing
 * build their label source from exactly what that list shows. Automatic generation runs over every
 * article currently listed, with a cancellable progress dialog, then reloads all barcodes. Editing
 * opens a registered editor window filled with the current article's fields.
 */
#include "masterdata/ui/Utiaoma_guanli.h"

#include "app/Money.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "app/schema/Schema.h"
#include "masterdata/BarcodeGenerator.h"
#include "masterdata/ui/LabelPreview.h"
#include "masterdata/ui/Utiaoma_bianji.h"
#include "masterdata/SizeColourGrid.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace {

// Ends in a where clause so callers can append " and …" conditions and then barcodeOrder().
const QString kAllBarcodes = QStringLiteral(
    "select a.*,b.零售价格,b.商品名称 from 商品条码表 a,商品列表 b where a.商品编码=b.id");

// Each article's barcodes size by size in its size rule's order, colour by colour
// in its colour group's order, as they are generated.
QString barcodeOrder()
{
    // a.id comes last so that barcodes with the same article, size and colour still have a fixed
    // order.
    return QStringLiteral(" order by a.商品编码,") + gridorder::sizeTerms(QStringLiteral("b.尺码规则"), QStringLiteral("a.尺码"))
           + u',' + gridorder::colourTerms(QStringLiteral("b.颜色组"), QStringLiteral("a.颜色")) + QStringLiteral(",a.id");
}

using controls::button;

} // namespace

TFtiaoma_guanli::TFtiaoma_guanli(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFtiaoma_guanli"));
    setWindowTitle(QStringLiteral("条码管理"));

    auto *outer = new QVBoxLayout(this);
    auto *ops = new QGroupBox(QStringLiteral("操作"), this);
    auto *row = new QHBoxLayout(ops);
    row->addWidget(new QLabel(QStringLiteral("商品名称"), ops));
    Edit1 = new QLineEdit(ops);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(160);
    row->addWidget(Edit1);
    Button1 = button(ops, QStringLiteral("Button1"), QStringLiteral("查询"));
    Button2 = button(ops, QStringLiteral("Button2"), QStringLiteral("自动生成条码标签"));
    Button3 = button(ops, QStringLiteral("Button3"), QStringLiteral("条码编辑"));
    Button4 = button(ops, QStringLiteral("Button4"), QStringLiteral("成批打印条码"));
    for (QPushButton *b : {Button1, Button2, Button3, Button4}) row->addWidget(b);
    row->addStretch(1);
    outer->addWidget(ops);

    auto *split = new QSplitter(Qt::Vertical, this);
    DBGridEh1 = new QTableView(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("双击进行条码设置"));
    split->addWidget(DBGridEh1);

    auto *codes = new QGroupBox(QStringLiteral("条码列表"), split);
    auto *cl = new QVBoxLayout(codes);
    auto *top = new QHBoxLayout;
    Button5 = button(codes, QStringLiteral("Button5"), QStringLiteral("返回全部"));
    top->addWidget(Button5);
    top->addStretch(1);
    cl->addLayout(top);
    DBGridEh2 = new QTableView(codes);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    cl->addWidget(DBGridEh2);
    split->addWidget(codes);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);

    // With ActionsContextMenu, a right-click on the barcode grid shows this action.
    N1 = new QAction(QStringLiteral("打印单一条码"), DBGridEh2);
    N1->setObjectName(QStringLiteral("N1"));
    DBGridEh2->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridEh2->addAction(N1);

    // Both lists start empty and keep their contents between showings.
    ADOQuery1_ = new RecordList(DM->ADOConnection1, QStringLiteral("商品列表"), this);
    ADOQuery2_ = new RecordList(DM->ADOConnection1, QStringLiteral("商品条码表"), this);
    guarded([&] {
        // The "1=0" condition returns no rows, so each list opens empty until a search or a click
        // fills it.
        ADOQuery1_->load(QStringLiteral("select * from 商品列表 where 1=0"));
        ADOQuery2_->load(kAllBarcodes + QStringLiteral(" and 1=0"));
    });
    ADOQuery1_->attach(DBGridEh1, {QStringLiteral("id"), QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                                   QStringLiteral("预设进价"), QStringLiteral("零售价格"), QStringLiteral("备注"),
                                   QStringLiteral("颜色组"), QStringLiteral("数量"), QStringLiteral("货号"),
                                   QStringLiteral("尺码规则"), QStringLiteral("品牌")});
    ADOQuery2_->attach(DBGridEh2, {QStringLiteral("商品编码"), QStringLiteral("商品货号"), QStringLiteral("颜色"),
                                   QStringLiteral("尺码"), QStringLiteral("商品名称"), QStringLiteral("零售价格"),
                                   QStringLiteral("商品条码")});

    connect(Button1, &QPushButton::clicked, this, &TFtiaoma_guanli::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFtiaoma_guanli::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFtiaoma_guanli::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFtiaoma_guanli::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFtiaoma_guanli::Button5Click);
    // Pressing Enter in the name field runs the same search as 查询.
    connect(Edit1, &QLineEdit::returnPressed, this, &TFtiaoma_guanli::Button1Click);
    connect(DBGridEh1, &QTableView::clicked, this, &TFtiaoma_guanli::DBGridEh1CellClick);
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TFtiaoma_guanli::DBGridEh1DblClick);
    connect(N1, &QAction::triggered, this, &TFtiaoma_guanli::N1Click);
    resize(1000, 680);
}

void TFtiaoma_guanli::Button1Click()
{
    guarded([&] {
        // The name is wrapped in % on both sides, so empty text matches every article whose name
        // is not null.
        ADOQuery1_->load(QStringLiteral("select * from 商品列表 where 商品名称 like :商品名称"),
                         {{QStringLiteral("商品名称"), QStringLiteral("%") + Edit1->text() + QStringLiteral("%")}});
    });
}

void TFtiaoma_guanli::showBarcodes(const QString &where, const QVariantMap &params)
{
    // The condition is recorded before the load. labelSource() builds its queries from it and uses
    // " and 1=0" until shownLoaded_ is set.
    shownWhere_ = where;
    shownParams_ = params;
    shownLoaded_ = true;
    guarded([&] {
        ADOQuery2_->load(kAllBarcodes + where + barcodeOrder(), params);
    });
}

void TFtiaoma_guanli::DBGridEh1CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery1_->setCurrentRow(index.row());
    // The lower list is filtered by the id of the clicked article row.
    showBarcodes(QStringLiteral(" and a.商品编码=:商品编码"),
                 {{QStringLiteral("商品编码"), ADOQuery1_->value(index.row(), QStringLiteral("id"))}});
}

// The default empty condition shows every barcode, still in barcodeOrder().
void TFtiaoma_guanli::Button5Click() { showBarcodes(); }

void TFtiaoma_guanli::Button3Click()
{
    // A negative current row means no article is selected, for example before any search.
    if (ADOQuery1_->currentRow() < 0) {
        messages().information(QStringLiteral("请先查询并选择要设置条码的商品"));
        return;
    }
    auto *editor = windowAs<TFtiaoma_bianji>(QStringLiteral("TFtiaoma_bianji"));
    // The editor window may not be found in the registry, and then nothing opens.
    if (!editor) return;
    editor->articleId = ADOQuery1_->current(QStringLiteral("id")).toLongLong();
    editor->articleNo = ADOQuery1_->current(QStringLiteral("货号")).toString();
    editor->articleName = ADOQuery1_->current(QStringLiteral("商品名称")).toString();
    editor->colourGroup = ADOQuery1_->current(QStringLiteral("颜色组")).toString();
    editor->sizeRule = ADOQuery1_->current(QStringLiteral("尺码规则")).toString();
    showModal(*editor);
}

void TFtiaoma_guanli::DBGridEh1DblClick(const QModelIndex &index)
{
    // An invalid index leaves the current row as it was, so the editor opens for the previously
    // selected article, if there is one.
    if (index.isValid()) ADOQuery1_->setCurrentRow(index.row());
    Button3Click();
}

void TFtiaoma_guanli::Button2Click()
{
    // The articles listed, in the order shown; nobody else's barcodes are touched.
    ADOQuery1_->fetchAll();
    std::vector<qint64> ids;
    ids.reserve(size_t(ADOQuery1_->rowCount()));
    for (int r = 0; r < ADOQuery1_->rowCount(); ++r)
        ids.push_back(ADOQuery1_->value(r, QStringLiteral("id")).toLongLong());
    if (ids.empty()) {
        messages().information(QStringLiteral("请先查询要生成条码的商品"));
        return;
    }

    QProgressDialog progress(QStringLiteral("正在生成条码……"), QStringLiteral("取消"), 0, int(ids.size()), this);
    progress.setObjectName(QStringLiteral("BarcodeProgress"));
    progress.setWindowTitle(QStringLiteral("自动生成条码标签"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when generation takes longer than 300 ms.
    progress.setMinimumDuration(300);
    // With auto close and auto reset off, reaching the maximum neither hides the dialog nor clears
    // wasCanceled(), so the result stays readable until close().
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    const auto onProgress = [&](int done, int total) {
        // Updates at most every 50 ms, plus once when done equals total. Returning false asks the
        // generator to stop.
        if (done == total || sinceUpdate.elapsed() >= 50) {
            progress.setLabelText(QStringLiteral("正在生成条码……（%1/%2）").arg(done).arg(total));
            progress.setValue(done);   // also lets the user press 取消
            sinceUpdate.restart();
        }
        return !progress.wasCanceled();
    };

    BarcodeGenerator::Result result;
    // guarded() returns false when the generation threw. In that case the progress dialog is
    // closed and nothing more is shown.
    const bool ok = guarded([&] { result = BarcodeGenerator(DM->ADOConnection1).generate(ids, onProgress); });
    progress.close();
    if (!ok) return;
    if (result.cancelled) {
        messages().information(QStringLiteral("已取消生成，条码没有改变"));
        return;
    }
    messages().information(result.message());
    // Once repeated barcodes are gone the index that keeps them apart can be added.
    guarded([&] { schema::ensureUniqueIndex(DM->ADOConnection1, QStringLiteral("商品条码表"), QStringLiteral("商品条码")); });
    // Reloads every barcode, which also resets the condition used for label printing.
    showBarcodes();
}

LabelSource TFtiaoma_guanli::labelSource()
{
    // Until the barcode list is first loaded it shows nothing.
    return LabelSource(DM->ADOConnection1,
                       QStringLiteral("select a.id from 商品条码表 a,商品列表 b where a.商品编码=b.id")
                           + (shownLoaded_ ? shownWhere_ : QStringLiteral(" and 1=0")) + barcodeOrder(),
                       kAllBarcodes + QStringLiteral(" and a.id in (:ids)"), shownParams_);
}

std::vector<LabelRow> TFtiaoma_guanli::labelRows()
{
    LabelSource source = labelSource();
    std::vector<LabelRow> rows;
    rows.reserve(size_t(source.count()));
    // Reads every label row at once, whereas printLabels hands the source to the preview to read
    // as it goes.
    for (qint64 i = 0; i < source.count(); ++i) rows.push_back(source.row(i));
    return rows;
}

void TFtiaoma_guanli::printLabels()
{
    std::optional<LabelSource> source;
    // The optional stays empty when building the source throws, and then printing stops.
    if (!guarded([&] { source.emplace(labelSource()); })) return;
    if (source->count() == 0) {
        messages().information(QStringLiteral("条码列表中没有可以打印的条码"));
        return;
    }
    // Asks for confirmation only when the count is above LabelSource::kAskAbove.
    if (source->count() > LabelSource::kAskAbove
        && !messages().question(QStringLiteral("条码列表中共有%1个条码，将打印%1张标签，确实要继续吗？").arg(source->count())))
        return;
    QString notice, error;
    const auto tpl = LabelTemplate::forShop(&notice, &error);
    // A null template means the shop's template could not be obtained, and error holds the message
    // shown.
    if (!tpl) {
        messages().error(error);
        return;
    }
    // Said once a run (for each shop folder): the shop keeps printing with the
    // default until it has its own, and need not be told at every print.
    static QSet<QString> told;
    if (!notice.isEmpty() && !told.contains(paths().shopDir)) {
        told.insert(paths().shopDir);
        messages().information(notice);
    }

    const LabelPrinter labels(*tpl);
    LabelPreview preview(labels, *source, this);
    preview.setWindowTitle(QStringLiteral("条码标签预览（%1张）").arg(source->count()));
    showModal(preview);
}

void TFtiaoma_guanli::Button4Click() { printLabels(); }

void TFtiaoma_guanli::N1Click()
{
    const int r = ADOQuery2_->currentRow();
    if (r < 0) {
        messages().information(QStringLiteral("请先在条码列表中选择要打印的条码"));
        return;
    }
    const QString barcode = ADOQuery2_->value(r, QStringLiteral("商品条码")).toString();
    // Narrows the barcode list to the selected barcode so printLabels prints just that one. The
    // list stays narrowed afterwards until 返回全部 or another article click.
    showBarcodes(QStringLiteral(" and a.商品条码=:商品条码"), {{QStringLiteral("商品条码"), barcode}});
    printLabels();
}
