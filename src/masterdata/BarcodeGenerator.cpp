#include "masterdata/BarcodeGenerator.h"

#include "app/schema/Schema.h"

namespace {

// Articles per statement: large enough that the statements' own cost is lost in
// the rows they write, small enough that progress and cancel come every moment.
constexpr int kChunk = 1000;

// The articles of a chunk and their place in the generation order, as rows of a
// common table expression. Only whole numbers are written into the text.
QString chunkTable(const qint64 *ids, int n, int start)
{
    QString s = QStringLiteral("with qv_chunk(pos,id) as (values ");
    for (int i = 0; i < n; ++i) {
        if (i) s += u',';
        s += QStringLiteral("(%1,%2)").arg(start + i).arg(ids[i]);
    }
    return s + QStringLiteral(") ");
}

QString idList(const qint64 *ids, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        if (i) s += u',';
        s += QString::number(ids[i]);
    }
    return s;
}

// The code an article gives a size or colour: the first stored row of that name.
const QString kFirstSizeCode = QStringLiteral(
    "not exists (select 1 from 尺码条码设置 s0 where s0.商品编号=s.商品编号 and s0.尺码=s.尺码 and s0.id<s.id)");
const QString kFirstColourCode = QStringLiteral(
    "not exists (select 1 from 颜色条码设置 c0 where c0.商品编号=c.商品编号 and c0.颜色=c.颜色 and c0.id<c.id)");

// Every variant of the chunk's articles whose size and colour both have a code,
// with its composed barcode and its place in the generation order: article by
// article, size by size in size order, colour by colour. The joins are written
// as cross joins so that SQLite reads them in this order, the chunk first (left
// to itself it may start from a whole code table and look the chunk up for each
// row); PostgreSQL plans them as the inner joins they are.
const QString kVariants = QStringLiteral(
    "select a.id as 商品编码,a.货号 as 商品货号,l.颜色 as 颜色,z.尺码 as 尺码,"
    "case when a.条码格式='货号+尺码+颜色' then coalesce(a.货号,'')||s.条码||c.条码 else coalesce(a.货号,'')||c.条码||s.条码 end as 商品条码,"
    "o.pos as qv_pos,z.排序编号 as qv_size,z.id as qv_sizeid,l.id as qv_colour "
    "from qv_chunk o cross join 商品列表 a cross join 商品尺码 z cross join 尺码条码设置 s cross join 颜色列表 l cross join 颜色条码设置 c "
    "where a.id=o.id and z.尺码规则=a.尺码规则 and s.商品编号=a.id and s.尺码=z.尺码 and ") + kFirstSizeCode
    + QStringLiteral(" and l.颜色组=a.颜色组 and c.商品编号=a.id and c.颜色=l.颜色 and ") + kFirstColourCode
    + QStringLiteral(" and s.条码<>'' and c.条码<>''");
const QString kOrder = QStringLiteral(" order by qv_pos,qv_size,qv_sizeid,qv_colour");

// Per article of the chunk: its sizes and colours, and how many of each have a code.
const QString kCounts = QStringLiteral(
    "select (select count(*) from 商品尺码 z where z.尺码规则=a.尺码规则) as sizes,"
    "(select count(*) from 商品尺码 z cross join 尺码条码设置 s where z.尺码规则=a.尺码规则 and s.商品编号=a.id and s.尺码=z.尺码 and ")
    + kFirstSizeCode + QStringLiteral(" and s.条码<>'') as coded_sizes,"
    "(select count(*) from 颜色列表 l where l.颜色组=a.颜色组) as colours,"
    "(select count(*) from 颜色列表 l cross join 颜色条码设置 c where l.颜色组=a.颜色组 and c.商品编号=a.id and c.颜色=l.颜色 and ")
    + kFirstColourCode + QStringLiteral(" and c.条码<>'') as coded_colours "
    "from qv_chunk o cross join 商品列表 a where a.id=o.id");

// A barcode scans to one variant: the unique index on 商品条码 is what refuses a
// repeat. An older shop may lack it while barcodes repeat; the listed articles'
// rows are gone by now, so it is added here when what remains allows it.
void requireUniqueBarcodes(Database &db)
{
    const QString savepoint = QStringLiteral("qv_unique_barcodes");
    db.execute(QStringLiteral("savepoint ") + savepoint);
    if (schema::ensureUniqueIndex(db, QStringLiteral("商品条码表"), QStringLiteral("商品条码"))) {
        db.execute(QStringLiteral("release savepoint ") + savepoint);
        return;
    }
    // On PostgreSQL the failed statement spoilt the transaction up to the savepoint.
    db.execute(QStringLiteral("rollback to savepoint ") + savepoint);
    db.execute(QStringLiteral("release savepoint ") + savepoint);
    QStringList examples;
    Query q(db);
    q.exec(QStringLiteral("select 商品条码 from 商品条码表 group by 商品条码 having count(*)>1 order by 商品条码 limit 5"));
    while (q.next()) examples << q.text(QStringLiteral("商品条码"));
    throw DbError(QStringLiteral("其他商品的条码有重复（例如：%1），无法保证新条码不重复。请先在“条码编辑”中修改这些条码，"
                                 "或把使用这些条码的商品一起生成。")
                      .arg(examples.join(QStringLiteral("、"))));
}

} // namespace

QString BarcodeGenerator::compose(const QString &format, const QString &articleNo, const QString &sizeCode,
                                  const QString &colourCode)
{
    if (sizeCode.isEmpty() || colourCode.isEmpty()) return QString();
    if (format == QStringLiteral("货号+尺码+颜色")) return articleNo + sizeCode + colourCode;
    return articleNo + colourCode + sizeCode;
}

QString BarcodeGenerator::Result::message() const
{
    QString text = QStringLiteral("全部生成完毕");
    if (withoutCode == 0 && collisions == 0) return text;
    text += QStringLiteral("，共生成%1个条码。").arg(barcodes);
    if (withoutCode > 0)
        text += QStringLiteral("\n%1个尺码颜色组合没有生成条码：它们的尺码或颜色没有设置条码（请在“条码编辑”中设置）。")
                    .arg(withoutCode);
    if (collisions > 0)
        text += QStringLiteral("\n%1个尺码颜色组合的条码与已有条码重复，没有保存，例如：\n%2\n请在“条码编辑”中修改这些商品的尺码或颜色条码后重新生成。")
                    .arg(collisions)
                    .arg(collisionExamples.join(u'\n'));
    return text;
}

BarcodeGenerator::Result BarcodeGenerator::generate(const std::vector<qint64> &articleIds, const Progress &progress)
{
    Result result;
    Transaction tx(db_);

    // The listed articles' old barcodes go first; what stays belongs to other
    // articles, and a new barcode must not repeat any of it.
    const int total = int(articleIds.size());
    for (int start = 0; start < total; start += kChunk)
        db_.execute(QStringLiteral("delete from 商品条码表 where 商品编码 in (%1)")
                        .arg(idList(articleIds.data() + start, qMin(kChunk, total - start))));
    requireUniqueBarcodes(db_);

    // Chunk by chunk, one statement writes every variant in the generation order;
    // a barcode already stored (another article's, or one written just before in
    // the same run) is left out by the unique index and counted as a collision.
    const QString insert = db_.isSqlite()
        ? QStringLiteral("insert or ignore into 商品条码表 (商品编码,商品货号,颜色,尺码,商品条码) "
                         "select 商品编码,商品货号,颜色,尺码,商品条码 from (%1) v%2")
              .arg(kVariants, kOrder)
        : QStringLiteral("insert into 商品条码表 (商品编码,商品货号,颜色,尺码,商品条码) "
                         "select 商品编码,商品货号,颜色,尺码,商品条码 from (%1) v%2 on conflict do nothing")
              .arg(kVariants, kOrder);
    constexpr int kExamples = 5;
    for (int start = 0; start < total; start += kChunk) {
        const int n = qMin(kChunk, total - start);
        const QString chunk = chunkTable(articleIds.data() + start, n, start);
        qint64 coded = 0;
        {
            Query q(db_);
            q.exec(chunk + kCounts);
            while (q.next()) {
                const qint64 sizes = q.integer(QStringLiteral("sizes")), colours = q.integer(QStringLiteral("colours"));
                const qint64 both = q.integer(QStringLiteral("coded_sizes")) * q.integer(QStringLiteral("coded_colours"));
                result.withoutCode += sizes * colours - both;
                coded += both;
                ++result.articles;
            }
        }
        Query write(db_);
        write.exec(chunk + insert);
        const qint64 written = write.numRowsAffected();
        result.barcodes += written;
        const qint64 left = coded - written;
        result.collisions += left;
        // The first few collisions of the run with the variant that holds the barcode.
        if (left > 0 && result.collisionExamples.size() < kExamples) {
            Query q(db_);
            q.exec(chunk
                   + QStringLiteral("select v.商品条码,v.商品货号,v.颜色,v.尺码,t.商品货号 as h货号,t.颜色 as h颜色,t.尺码 as h尺码 "
                                    "from (%1) v join 商品条码表 t on t.商品条码=v.商品条码 "
                                    "where not (t.商品编码=v.商品编码 and t.颜色=v.颜色 and t.尺码=v.尺码)%2 limit %3")
                         .arg(kVariants, kOrder)
                         .arg(kExamples - result.collisionExamples.size()));
            while (q.next())
                result.collisionExamples << QStringLiteral("%1（%2 %3/%4，已用于 %5 %6/%7）")
                                                .arg(q.text(QStringLiteral("商品条码")), q.text(QStringLiteral("商品货号")),
                                                     q.text(QStringLiteral("颜色")), q.text(QStringLiteral("尺码")),
                                                     q.text(QStringLiteral("h货号")), q.text(QStringLiteral("h颜色")),
                                                     q.text(QStringLiteral("h尺码")));
        }
        if (progress && !progress(start + n, total)) {
            result.cancelled = true;
            return result;   // the guard rolls everything back
        }
    }
    tx.commit();
    return result;
}
