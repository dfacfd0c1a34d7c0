/*
 * Holds the helpers the goods-in windows share: lookup lists for the header combos, loaders for a
 * document's article and size lines in the temp tables, the size-by-colour breakdown of a line,
 * the line area's layout and footer sums, and label printing. Line queries take their condition
 * from StockInEntry::scope() and bind the document number through documentParam, so a new receipt
 * and an edited one each read their own lines. The breakdown widens its splitter pane after
 * filling the grid.
 */
#include "stock/ui/Uruku_support.h"

#include "app/Session.h"
#include "masterdata/Lookups.h"
#include "masterdata/LabelPrinter.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "masterdata/ui/SizeColourGridView.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace stockinui {

QStringList warehouses(Database &db)
{
    // The list depends on the session's current user and branch, so it follows whoever is logged
    // in.
    return WarehousesForOperator(db, session().CurrentUser, session().CurrentBranch);
}

QStringList suppliers(Database &db) { return SupplierNames(db); }

QStringList employees(Database &db) { return GuideNames(db); }

// Read from the session on every call, so a change of session is seen at once.
bool canSeePurchasePrices() { return Session::granted(session().RightsGroup3, 3); }

void loadArticleLines(RecordList &list, const QString &doc)
{
    // scope() supplies the condition that uses the :单据编号 parameter bound below, and ordering by ID
    // keeps the same order across reloads.
    list.load(QStringLiteral("select * from 入库临时表 where ") + StockInEntry::scope() + QStringLiteral(" order by ID"),
              {{QStringLiteral("单据编号"), StockInEntry::documentParam(doc)}});
}

void loadSizeLines(RecordList &list, const QString &doc)
{
    list.load(QStringLiteral("select * from 入库尺码临时表 where ") + StockInEntry::scope() + QStringLiteral(" order by ID"),
              {{QStringLiteral("单据编号"), StockInEntry::documentParam(doc)}});
}

void showBreakdown(SizeColourGridView *grid, Database &main, Database &source, qint64 article, const QString &sql,
                   const QVariantMap &params)
{
    // The rows and columns of the grid come from the article's sizes and colours on main, while
    // the quantities come from source, which may be another connection.
    SizeColourGrid g = SizeColourGrid::forArticle(main, article);
    Query q(source);
    q.prepare(sql);
    // Each entry of params is bound under its key.
    for (auto it = params.begin(); it != params.end(); ++it) q.bind(it.key(), it.value());
    q.exec();
    while (q.next()) g.place(q.text(QStringLiteral("尺码")), q.text(QStringLiteral("颜色")), q.money(QStringLiteral("数量")));
    grid->setGrid(g);
    // Beside the lines, the breakdown takes the room its columns need (up to two
    // thirds of what it shares), so every size and the 合计 column show; a wider
    // one scrolls.
    auto *split = qobject_cast<QSplitter *>(grid->parentWidget());
    // Only a grid whose parent is a splitter with exactly two panes is resized; any other grid
    // keeps its width.
    if (!split || split->count() != 2) return;
    QList<int> sizes = split->sizes();
    const int mine = split->indexOf(grid), total = sizes[0] + sizes[1];
    // Example: panes of 600 and 300 give a total of 900 and a cap of 600. A grid wanting 450 gets
    // 450, leaving 450 for the other pane, and a grid wanting 800 gets 600.
    const int want = std::min(grid->sizeHint().width(), total * 2 / 3);
    // The pane never shrinks: when it already has the wanted width, nothing changes.
    if (mine < 0 || total <= 0 || sizes[mine] >= want) return;
    sizes[mine] = want;
    // In a two-pane splitter, 1 - mine is the other pane, and it takes the rest so the total stays
    // the same.
    sizes[1 - mine] = total - want;
    split->setSizes(sizes);
}

void printLabels(QWidget *parent, const StockInEntry::Labels &labels)
{
    // Sizes without a barcode are named first, even when other labels remain to print.
    if (!labels.withoutBarcode.isEmpty())
        messages().information(QStringLiteral("以下尺码没有条码，不打印标签：\n") + labels.withoutBarcode.join(u'\n'));
    if (labels.rows.empty()) {
        messages().information(QStringLiteral("没有可以打印的标签"));
        return;
    }
    QString notice, error;
    // forShop reports through its out-parameters; a null template ends the print with its error
    // text.
    const auto tpl = LabelTemplate::forShop(&notice, &error);
    if (!tpl) {
        messages().error(error);
        return;
    }
    if (!notice.isEmpty()) messages().information(notice);
    const LabelPrinter printer(*tpl);
    QPrinter device(QPrinter::HighResolution);
    device.setFullPage(true);
    device.setDocName(QStringLiteral("入库标签"));
    printer.setUpPage(device);
    QPrintPreviewDialog preview(&device, parent);
    preview.setObjectName(QStringLiteral("LabelPreview"));
    preview.setWindowTitle(QStringLiteral("入库标签预览（%1张）").arg(labels.rows.size()));
    // The lambda holds printer and labels by reference; both outlive it because the modal preview
    // returns before this function does.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter *p) { printer.print(*p, labels.rows); });
    preview.resize(900, 640);
    showModal(preview);
}

ArticleLinesArea articleLinesArea(QWidget *parent, const QString &breakdownName)
{
    ArticleLinesArea a;
    a.area = new QWidget(parent);
    auto *v = new QVBoxLayout(a.area);
    auto *ops = new QHBoxLayout;
    a.add = button(a.area, QStringLiteral("Button1"), QStringLiteral("添加产品"));
    a.remove = button(a.area, QStringLiteral("Button2"), QStringLiteral("删除产品"));
    ops->addWidget(a.add);
    ops->addWidget(a.remove);
    ops->addStretch(1);
    v->addLayout(ops);
    auto *split = new QSplitter(Qt::Horizontal, a.area);
    // The lines, buttons and footer get fixed object names, and only the breakdown's name comes
    // from the caller.
    a.lines = controls::named<QTableView>(split, QStringLiteral("DBGridEh1"));
    a.breakdown = controls::named<SizeColourGridView>(split, breakdownName);
    // The breakdown only displays quantities; they are entered in the size-by-colour entry window.
    a.breakdown->setReadOnly(true);
    split->addWidget(a.lines);
    split->addWidget(a.breakdown);
    // Extra width is shared between the lines and the breakdown in a 3:2 ratio.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    v->addWidget(split, 1);
    a.footer = controls::named<QLabel>(a.area, QStringLiteral("Footer1"));
    v->addWidget(a.footer);
    return a;
}

void showLineBreakdown(SizeColourGridView *grid, Database &main, Database &temp, const RecordList &lines,
                       const QString &documentNumber)
{
    const qint64 article = lines.current(QStringLiteral("商品编码")).toLongLong();
    // Sums 数量 over the size lines that share the current line's article and 临时码 within the
    // document, giving one row per size and colour. For example, entries of 2 and 3 for the same
    // size and colour show as 5.
    showBreakdown(grid, main, temp, article,
                  QStringLiteral("select 商品编码,尺码,颜色,sum(数量) as 数量 from 入库尺码临时表 "
                                 "where 商品编码=:商品编码 and 临时码=:临时码 and ")
                      + StockInEntry::scope() + QStringLiteral(" group by 商品编码,尺码,颜色"),
                  {{QStringLiteral("商品编码"), QString::number(article)},
                   {QStringLiteral("临时码"), lines.current(QStringLiteral("临时码")).toString()},
                   {QStringLiteral("单据编号"), StockInEntry::documentParam(documentNumber)}});
}

void showLineSums(QLabel *footer, RecordList &lines, bool withAmount)
{
    guarded([&] {
        // The sums come back in the order of the names, so s[0] is 数量 and s[1] is 金额.
        const std::vector<Money> s = lines.sums({QStringLiteral("数量"), QStringLiteral("金额")});
        // With withAmount false only 数量 is shown, although 金额 is still summed.
        footer->setText(withAmount ? QStringLiteral("合计  数量：%1  金额：%2").arg(s[0].toString(), s[1].toString())
                                   : QStringLiteral("合计  数量：%1").arg(s[0].toString()));
    });
}

} // namespace stockinui
