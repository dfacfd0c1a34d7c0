/*
 * Moves stock between two warehouses using the size lines in the scratch table, and reads and
 * prints stored transfers. Scanned barcodes add pieces to the scratch lines. readMoves merges and
 * checks those lines, and shortages compares them with the source warehouse's stock. post checks
 * the header, reads the moves again and hands a document description to postDocument, along with a
 * callback that clears the scratch tables afterwards. A stored transfer is listed through
 * transfersIn and linesOf, loaded into a DeliveryNote and rendered as HTML or written out as an A4
 * PDF.
 */
#include "stock/Transfer.h"

#include "masterdata/Lookups.h"

#include "app/Notices.h"
#include "stock/ScratchLines.h"
#include "documents/DocumentPosting.h"
#include "stock/StockOutEntry.h"

#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace transfer {

namespace {

// One size and colour of one article being moved, with every piece entered for it.
struct Moved {
    qint64 article = 0;
    QString size, colour, barcode;
    qint64 quantity = 0;
};

struct ArticleInfo {
    QString name, articleNo;
    qint64 total = 0;   // pieces of the article moved
};

// What the entered lines move, read and checked before anything is written.
// Pieces of one size and colour entered more than once (two grids, grid and
// scanner) become one line.
struct Moves {
    // One entry per article, size and colour, kept in the order each was first entered.
    std::vector<Moved> moved;
    // Name, 货号 and piece total per article id; the name and 货号 are filled in after all lines are
    // read.
    QHash<qint64, ArticleInfo> articles;
    // Article ids in first-seen order, because QHash iteration order is unspecified; the lookups
    // and the posted article lines follow this order.
    std::vector<qint64> articleOrder;
};

Moves readMoves(Database &db, Database &temp)
{
    Moves out;
    // Maps the article, size and colour key to an index into moved; an index stays valid as moved
    // grows, where a reference would not.
    QHash<QString, size_t> at;
    for (const StockOutSizeLine &s : scratch::stockOutSizeLines(temp)) {
        const QString what = QStringLiteral("%1（%2，%3）的数量").arg(s.name, s.size, s.colour);
        const qint64 qty = requireWholeNumber(QVariant::fromValue(s.quantity), what);
        // Negative quantities stop the whole read, naming the article, size and colour.
        if (qty < 0) throw InputError(QStringLiteral("%1不能小于0").arg(what));
        // Zero-quantity lines are dropped, so they neither create a move nor count toward the
        // article total.
        if (qty == 0) continue;
        // Newlines separate the parts: article 7, size M and colour red give "7\nM\nred". Lines of
        // 2 and 3 pieces with that key become one move of 5.
        const QString k = QStringLiteral("%1\n%2\n%3").arg(s.articleId).arg(s.size, s.colour);
        auto it = at.find(k);
        if (it == at.end()) {
            at.insert(k, out.moved.size());
            out.moved.push_back({s.articleId, s.size, s.colour, s.barcode, qty});
        } else {
            Moved &m = out.moved[*it];
            m.quantity += qty;
            // Keeps the first non-empty barcode seen for this size and colour.
            if (m.barcode.isEmpty()) m.barcode = s.barcode;
        }
        // Checked before the next line inserts the id, so each article enters articleOrder only
        // once.
        if (!out.articles.contains(s.articleId)) out.articleOrder.push_back(s.articleId);
        out.articles[s.articleId].total += qty;
    }
    // Thrown only after every line was checked, when none had a positive quantity.
    if (out.moved.empty()) throw InputError(QStringLiteral("请选择调拨的商品"));
    Query a(db);
    a.prepare(QStringLiteral("select 商品名称,货号 from 商品列表 where id=:id"));
    for (const qint64 id : out.articleOrder) {
        a.bind(QStringLiteral("id"), id).exec();
        // An article removed from 商品列表 since it was entered stops the whole read, naming its id.
        if (!a.next()) throw InputError(QStringLiteral("编码为%1的商品已不存在，请删除它的调拨行").arg(id));
        ArticleInfo &info = out.articles[id];
        info.name = a.text(QStringLiteral("商品名称"));
        info.articleNo = a.text(QStringLiteral("货号"));
        // Releases the row so the prepared query can be bound again for the next id.
        a.finish();
    }
    return out;
}

} // namespace

Scan scan(Database &main, Database &temp, const QString &barcode)
{
    const QString code = barcode.trimmed();
    // Blank input returns NotFound without touching either database.
    if (code.isEmpty()) return Scan::NotFound;
    Query b(main);
    b.prepare(QStringLiteral("select b.商品编码,b.颜色,b.尺码,a.商品名称,a.货号,a.商品类别 from 商品条码表 b "
                             "join 商品列表 a on a.id=b.商品编码 where b.商品条码=:商品条码 order by b.id"));
    b.bind(QStringLiteral("商品条码"), code).exec();
    if (!b.next()) return Scan::NotFound;
    // Stored as decimal text, the same way confirm stores it, so the lookups below compare like
    // with like.
    const QString article = QString::number(b.integer(QStringLiteral("商品编码")));
    const QString colour = b.text(QStringLiteral("颜色")), size = b.text(QStringLiteral("尺码"));
    const QString name = b.text(QStringLiteral("商品名称")), articleNo = b.text(QStringLiteral("货号"));
    const QString category = b.text(QStringLiteral("商品类别"));
    b.finish();

    // Every scan uses this one key, so scanned pieces of all articles share it.
    const QString key = scannedEntryKey();
    Transaction tx(temp);
    // The result reports only the size line: Raised when an existing line was incremented, Added
    // when a new one was inserted.
    Scan result = Scan::Raised;
    Query q(temp);
    // Matches only a line with this barcode, key and article; lines entered under other keys are
    // left alone.
    q.prepare(QStringLiteral("select id from 出库尺码临时表 where 条形码=:条形码 and 临时码=:临时码 and 商品编码=:商品编码 "
                             "order by id limit 1"));
    q.bind(QStringLiteral("条形码"), code).bind(QStringLiteral("临时码"), key).bind(QStringLiteral("商品编码"), article).exec();
    if (q.next()) {
        const qint64 id = q.integer(QStringLiteral("id"));
        q.finish();
        Query u(temp);
        // coalesce treats a NULL quantity as 0, so such a line becomes 1.
        u.prepare(QStringLiteral("update 出库尺码临时表 set 数量=coalesce(数量,0)+1 where id=:id"));
        u.bind(QStringLiteral("id"), id).exec();
    } else {
        q.finish();
        result = Scan::Added;
        Query i(temp);
        i.prepare(QStringLiteral("insert into 出库尺码临时表 (商品编码,尺码,颜色,数量,临时码,商品名称,商品类别,条形码) "
                                 "values (:商品编码,:尺码,:颜色,1,:临时码,:商品名称,:商品类别,:条形码)"));
        i.bind(QStringLiteral("商品编码"), article)
            .bind(QStringLiteral("尺码"), size)
            .bind(QStringLiteral("颜色"), colour)
            .bind(QStringLiteral("临时码"), key)
            .bind(QStringLiteral("商品名称"), name)
            .bind(QStringLiteral("商品类别"), category)
            .bind(QStringLiteral("条形码"), code)
            .exec();
    }
    // The article line is handled the same way: one more piece, or a new line of one piece with 单价
    // and 金额 0.
    q.prepare(QStringLiteral("select id from 出库临时表 where 商品编码=:商品编码 and 临时码=:临时码 order by id limit 1"));
    q.bind(QStringLiteral("商品编码"), article).bind(QStringLiteral("临时码"), key).exec();
    if (q.next()) {
        const qint64 id = q.integer(QStringLiteral("id"));
        q.finish();
        Query u(temp);
        u.prepare(QStringLiteral("update 出库临时表 set 数量=coalesce(数量,0)+1 where id=:id"));
        u.bind(QStringLiteral("id"), id).exec();
    } else {
        q.finish();
        Query i(temp);
        i.prepare(QStringLiteral("insert into 出库临时表 (商品名称,数量,商品编码,临时码,货号,单价,金额) "
                                 "values (:商品名称,1,:商品编码,:临时码,:货号,0,0)"));
        i.bind(QStringLiteral("商品名称"), name)
            .bind(QStringLiteral("商品编码"), article)
            .bind(QStringLiteral("临时码"), key)
            .bind(QStringLiteral("货号"), articleNo)
            .exec();
    }
    // Both writes are committed together; an exception before this point means commit is never
    // reached.
    tx.commit();
    return result;
}

void checkHeader(Database &db, const Header &h)
{
    // Names are compared after trimming, so " A" and "A" count as the same warehouse.
    const QString source = h.source.trimmed(), target = h.target.trimmed();
    if (source.isEmpty()) throw InputError(QStringLiteral("请选择调出库房"));
    if (target.isEmpty()) throw InputError(QStringLiteral("请选择调入库房"));
    // The checks run in this order, so an empty source is reported before an empty target or
    // identical names.
    if (source == target) throw InputError(QStringLiteral("调出库房和调入库房不能相同"));
    bool exists = false;
    // Only exists is used here; the returned branch is discarded.
    WarehouseBranch(db, source, &exists);
    if (!exists) throw InputError(QStringLiteral("调出库房“%1”不存在").arg(source));
    WarehouseBranch(db, target, &exists);
    if (!exists) throw InputError(QStringLiteral("调入库房“%1”不存在").arg(target));
}

DocumentNumber post(Database &db, Database &temp, const Header &h, const PostingContext &context)
{
    // The header and every scratch line are checked before anything is written; readMoves throws
    // on bad or missing lines.
    checkHeader(db, h);
    const QString source = h.source.trimmed(), target = h.target.trimmed();

    Moves m = readMoves(db, temp);
    std::vector<Moved> &moved = m.moved;
    QHash<qint64, ArticleInfo> &articles = m.articles;
    const std::vector<qint64> &articleOrder = m.articleOrder;

    // Goods moved between warehouses stay in the shop: the article totals stay.
    static const DocumentDescription description{.kind = DocumentKind::Transfer,
                                                 .headerTable = QStringLiteral("调拨总表"),
                                                 .numberColumn = QStringLiteral("单据编号"),
                                                 .auxiliaryColumn = QStringLiteral("辅助编号"),
                                                 .sizeTable = QStringLiteral("调拨明细表"),
                                                 .moves = {{QStringLiteral("调出库房"), -1}, {QStringLiteral("调入库房"), 1}},
                                                 .articleTotalSign = 0};
    // The header's 调出库房 and 调入库房 values are the columns that the description's moves name, with
    // signs -1 and +1.
    DocumentToPost doc;
    doc.header = {{QStringLiteral("填表日期"), h.date},
                  {QStringLiteral("调出库房"), source},
                  {QStringLiteral("调入库房"), target},
                  {QStringLiteral("经手员工"), h.employee.trimmed()},
                  {QStringLiteral("备注"), h.remark}};
    // Out of the source and into the target: per article its warehouse rows, then
    // every size and colour. A row the target has never held is created with the
    // article's name and 货号 (and the barcode of the size).
    for (const qint64 id : articleOrder) {
        // One article line per article, in first-seen order, carrying its total: two entries of 2
        // and 3 give 5.
        const ArticleInfo &info = articles[id];
        doc.lines.push_back({id, info.name, Money::fromInt(info.total), {info.name, info.articleNo, std::nullopt}, {}});
    }
    for (const Moved &m : moved) {
        const ArticleInfo &info = articles[m.article];
        // Each size line carries the name, 货号 and barcode for a new target row, plus the columns
        // written to 调拨明细表.
        doc.sizes.push_back({m.article, m.size, m.colour, Money::fromInt(m.quantity), {info.name, info.articleNo, m.barcode},
                             {{QStringLiteral("商品编码"), m.article},
                              {QStringLiteral("商品名称"), info.name},
                              {QStringLiteral("货号"), info.articleNo},
                              {QStringLiteral("尺码"), m.size},
                              {QStringLiteral("颜色"), m.colour},
                              {QStringLiteral("商品条码"), m.barcode},
                              {QStringLiteral("数量"), QVariant::fromValue(Money::fromInt(m.quantity))}}});
    }
    // Captures temp by reference, so the scratch database must still exist when the callback runs.
    doc.afterPosting = [&temp] { stockout::clearLines(temp); };
    // The posting date comes from the context's moment, not from the header's 填表日期.
    return postDocument(db, description, doc, context.moment.date());
}

std::vector<Shortage> shortages(Database &db, Database &temp, const QString &source)
{
    // Reads and checks the scratch lines again, so the same input errors as in post can be thrown
    // here.
    const Moves m = readMoves(db, temp);
    std::vector<Shortage> out;
    Query q(db);
    q.prepare(QStringLiteral("select sum(数量) as n from 库存尺码表 where 商品编码=:商品编码 and 库房名称=:库房名称 "
                             "and 商品尺码=:商品尺码 and 颜色=:颜色"));
    for (const Moved &mv : m.moved) {
        q.bind(QStringLiteral("商品编码"), mv.article)
            .bind(QStringLiteral("库房名称"), source.trimmed())
            .bind(QStringLiteral("商品尺码"), mv.size)
            .bind(QStringLiteral("颜色"), mv.colour)
            .exec();
        // Sums every matching source row; when no row comes back, held is a default Money.
        const Money held = q.next() ? q.money(QStringLiteral("n")) : Money();
        q.finish();
        // Lists only moves larger than the source's stock: moving 5 when 3 are held gives one
        // entry with wanted 5 and held 3.
        if (Money::fromInt(mv.quantity) > held) {
            const ArticleInfo &info = m.articles[mv.article];
            out.push_back({info.name, info.articleNo, mv.size, mv.colour, Money::fromInt(mv.quantity), held});
        }
    }
    return out;
}

QString shortageQuestion(const std::vector<Shortage> &list)
{
    QStringList lines;
    for (const Shortage &s : list)
        lines << QStringLiteral("%1（%2，%3）调拨%4件：调出库房只有%5件")
                     .arg(s.name, s.size, s.colour, s.wanted.toString(), s.held.toString());
    // One line per shortage, with the question appended to the last one.
    return lines.join(u'\n') + QStringLiteral("，仍要调拨吗？");
}

QStringList targetWarehouses(Database &db)
{
    Query q(db);
    q.exec(QStringLiteral("select 库房名称 from 库房名称 order by id"));
    QStringList out;
    while (q.next()) {
        const QString w = q.text(QStringLiteral("库房名称"));
        // Skips empty names and repeats, keeping the first-seen order by id.
        if (!w.isEmpty() && !out.contains(w)) out << w;
    }
    return out;
}

bool betweenBranches(Database &db, const QString &source, const QString &target)
{
    // Both names are trimmed before their branches are looked up and compared.
    return WarehouseBranch(db, source.trimmed()) != WarehouseBranch(db, target.trimmed());
}

Statement transfersIn(const QDate &from, const QDate &to)
{
    // A half-open range of moments: a transfer of the last day belongs to it
    // whether its date was stored with a time of day or without.
    return {QStringLiteral("调拨总表"), QStringLiteral("select * from 调拨总表 where 填表日期>=:sj1 and 填表日期<:sj2 order by 填表日期,单据编号"),
            {{QStringLiteral("sj1"), from}, {QStringLiteral("sj2"), to.addDays(1)}}};
}

Statement linesOf(const QString &number)
{
    // The lines come back in id order.
    return {QStringLiteral("调拨明细表"), QStringLiteral("select * from 调拨明细表 where 单据编号=:单据编号 order by id"),
            {{QStringLiteral("单据编号"), number}}};
}

Money DeliveryNote::total() const
{
    // Starts from a default Money and adds each line's quantity.
    Money t;
    for (const Line &l : lines) t += l.quantity;
    return t;
}

DeliveryNote deliveryNote(Database &db, const QString &number)
{
    DeliveryNote n;
    Query h(db);
    h.prepare(QStringLiteral("select * from 调拨总表 where 单据编号=:单据编号"));
    h.bind(QStringLiteral("单据编号"), number).exec();
    // An unknown number throws before any line is read.
    if (!h.next()) throw InputError(QStringLiteral("调拨单%1不存在").arg(number));
    n.number = h.text(QStringLiteral("单据编号"));
    n.date = h.moment(QStringLiteral("填表日期")).date();
    n.source = h.text(QStringLiteral("调出库房"));
    n.target = h.text(QStringLiteral("调入库房"));
    n.employee = h.text(QStringLiteral("经手员工"));
    n.remark = h.text(QStringLiteral("备注"));
    h.finish();
    // Looks up each branch by the stored warehouse name; deliveryNoteHtml prints the name alone
    // when its branch is empty.
    n.sourceBranch = WarehouseBranch(db, n.source);
    n.targetBranch = WarehouseBranch(db, n.target);
    const Statement st = linesOf(number);
    Query l(db);
    l.prepare(st.sql);
    // Binds the number directly; st.params holds the same single value.
    l.bind(QStringLiteral("单据编号"), number).exec();
    while (l.next())
        n.lines.push_back({l.text(QStringLiteral("商品名称")), l.text(QStringLiteral("货号")), l.text(QStringLiteral("颜色")),
                           l.text(QStringLiteral("尺码")), l.text(QStringLiteral("商品条码")), l.money(QStringLiteral("数量"))});
    return n;
}

QString deliveryNoteHtml(const DeliveryNote &note, const QString &shopTitle)
{
    // Every text taken from the data is escaped before it goes into the HTML.
    auto e = [](const QString &s) { return s.toHtmlEscaped(); };
    auto place = [&](const QString &warehouse, const QString &branch) {
        return branch.isEmpty() ? e(warehouse) : QStringLiteral("%1（%2）").arg(e(warehouse), e(branch));
    };
    QString html = QStringLiteral("<html><body style=\"font-size:10pt\">");
    if (!shopTitle.isEmpty()) html += QStringLiteral("<p align=\"center\" style=\"font-size:14pt\">%1</p>").arg(e(shopTitle));
    html += QStringLiteral("<p align=\"center\" style=\"font-size:16pt\"><b>送货单</b></p>");
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\">"
                           "<tr><td>单据编号：%1</td><td>填表日期：%2</td></tr>"
                           "<tr><td>调出库房：%3</td><td>调入库房：%4</td></tr>"
                           "<tr><td>经手员工：%5</td><td>备注：%6</td></tr></table><br/>")
                .arg(e(note.number), note.date.toString(QStringLiteral("yyyy-MM-dd")), place(note.source, note.sourceBranch),
                     place(note.target, note.targetBranch), e(note.employee), e(note.remark));
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                           "<tr><th>序号</th><th>商品名称</th><th>货号</th><th>颜色</th><th>尺码</th><th>商品条码</th>"
                           "<th>数量</th></tr>");
    int row = 0;
    for (const DeliveryNote::Line &l : note.lines)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td>"
                               "<td align=\"right\">%7</td></tr>")
                    .arg(++row)
                    .arg(e(l.name), e(l.articleNo), e(l.colour), e(l.size), e(l.barcode), l.quantity.toString());
    // The label spans the first six columns, so the total sits under 数量.
    html += QStringLiteral("<tr><td colspan=\"6\" align=\"right\">合计</td><td align=\"right\">%1</td></tr></table><br/>")
                .arg(note.total().toString());
    html += QStringLiteral("<table width=\"100%\"><tr><td>发货人签字：</td><td>收货人签字：</td></tr></table>");
    html += QStringLiteral("</body></html>");
    return html;
}

bool writeDeliveryNotePdf(const DeliveryNote &note, const QString &shopTitle, const QString &path, QString *error)
{
    QFile file(path);
    // The file is opened and truncated before anything is rendered, so a failure to open returns
    // early with the reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // error may be null, in which case the message is dropped.
        if (error) *error = QStringLiteral("无法写入文件%1：%2").arg(path, file.errorString());
        return false;
    }
    {
        // The writer lives in its own scope and is destroyed before file.close, so everything it
        // writes reaches the file first.
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setTitle(QStringLiteral("送货单 ") + note.number);
        QTextDocument doc;
        doc.setHtml(deliveryNoteHtml(note, shopTitle));
        doc.print(&pdf);
    }
    file.close();
    // A write failure shows up as the file's error after closing and is reported the same way as a
    // failure to open.
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("无法写入文件%1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace transfer
