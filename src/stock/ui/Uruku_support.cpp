#include "stock/ui/Uruku_support.h"

#include "app/Session.h"
#include "masterdata/LabelPrinter.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "ui/SizeColourGridView.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

namespace stockinui {

QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

namespace {

QStringList column(Database &db, const QString &sql, const QString &col, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.bind(it.key(), it.value());
    q.exec();
    QStringList out;
    while (q.next()) out << q.text(col);
    return out;
}

} // namespace

QStringList warehouses(Database &db)
{
    if (session().CurrentUser == u"admin")
        return column(db, QStringLiteral("select * from 库房名称 where 1=1 order by id"), QStringLiteral("库房名称"));
    return column(db, QStringLiteral("select * from 库房名称 where 1=1 and 所属分店=:所属分店 order by id"), QStringLiteral("库房名称"),
                  {{QStringLiteral("所属分店"), session().CurrentBranch}});
}

QStringList suppliers(Database &db)
{
    return column(db, QStringLiteral("select * from 供货商 order by id"), QStringLiteral("供货商名称"));
}

QStringList employees(Database &db)
{
    return column(db, QStringLiteral("select * from 导购员 order by id"), QStringLiteral("姓名"));
}

bool canSeePurchasePrices() { return Session::granted(session().RightsGroup3, 3); }

void loadArticleLines(RecordList &list, const QString &doc)
{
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
    SizeColourGrid g = SizeColourGrid::forArticle(main, article);
    Query q(source);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.bind(it.key(), it.value());
    q.exec();
    while (q.next()) g.place(q.text(QStringLiteral("尺码")), q.text(QStringLiteral("颜色")), q.money(QStringLiteral("数量")));
    grid->setGrid(g);
}

void printLabels(QWidget *parent, const StockInEntry::Labels &labels)
{
    if (!labels.withoutBarcode.isEmpty())
        messages().information(QStringLiteral("以下尺码没有条码，不打印标签：\n") + labels.withoutBarcode.join(u'\n'));
    if (labels.rows.empty()) {
        messages().information(QStringLiteral("没有可以打印的标签"));
        return;
    }
    QString notice, error;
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
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter *p) { printer.print(*p, labels.rows); });
    preview.resize(900, 640);
    showModal(preview);
}

QString failureText(const QString &prefix, const std::exception &e)
{
    QString text = QString::fromUtf8(e.what()).trimmed();
    if (const auto *d = dynamic_cast<const DbError *>(&e)) text = d->text();
    if (text.isEmpty()) text = DbError::fallbackText();
    return prefix + text;
}

} // namespace stockinui
