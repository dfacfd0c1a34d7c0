/*
 * Reads labels lazily: the constructor fetches each label's key in print order, and row() fetches
 * the block of kChunk rows that holds a requested index with one statement, replacing the block
 * held before. row is the only caller of readAround and checks the index range first, so
 * readAround always gets an index below count().
 */
#include "masterdata/LabelSource.h"

#include "app/Money.h"

#include <QHash>

namespace {

// Labels read per statement: a page of a preview and a good stretch of a print.
constexpr int kChunk = 64;

// Always kChunk placeholders, so rowsSql_ is rewritten once in the constructor and the statement
// text never depends on how many keys a block holds.
QString idList()
{
    QStringList ids;
    for (int i = 0; i < kChunk; ++i) ids << QStringLiteral(":qv_id%1").arg(i);
    return u'(' + ids.join(u',') + u')';
}

} // namespace

LabelSource::LabelSource(Database &db, const QString &keysSql, const QString &rowsSql, const QVariantMap &params)
    : db_(db), rowsSql_(QString(rowsSql).replace(QStringLiteral("(:ids)"), idList())), params_(params)
{
    Query q(db_);
    q.prepare(keysSql);
    q.bind(params_);
    q.exec();
    while (q.next()) keys_.push_back(sqlvalue::wholeNumber(q.value(0)));
}

void LabelSource::readAround(qint64 index)
{
    // Blocks start at multiples of kChunk: with 130 keys, index 129 gives first_ 128 and n 2.
    first_ = index - index % kChunk;
    const qint64 n = qMin<qint64>(kChunk, count() - first_);
    Query q(db_);
    q.prepare(rowsSql_);
    q.bind(params_);
    // A short last chunk repeats its first key, which changes nothing in an "in" list.
    for (int i = 0; i < kChunk; ++i) q.bind(QStringLiteral("qv_id%1").arg(i), keys_[size_t(first_ + (i < n ? i : 0))]);
    q.exec();
    // The statement may return rows in any order, so they are matched to keys by id; a key that
    // appears twice gets the same row twice, and a key without a row gets an empty LabelRow.
    QHash<qint64, LabelRow> byKey;
    const QStringList columns = q.columns();
    while (q.next()) {
        LabelRow row;
        for (const QString &c : columns) row.insert(c, sqlvalue::display(q.value(c)));
        const QVariant price = q.value(QStringLiteral("零售价格"));
        // Replaces the displayed price with the Money value at exactly two decimals; a null price
        // keeps the column's display text.
        if (!price.isNull()) row.insert(QStringLiteral("零售价格"), QString::number(Money::fromVariant(price).toDouble(), 'f', 2));
        byKey.insert(sqlvalue::wholeNumber(q.value(QStringLiteral("id"))), row);
    }
    rows_.clear();
    for (qint64 i = 0; i < n; ++i) rows_.push_back(byKey.value(keys_[size_t(first_ + i)]));
}

LabelRow LabelSource::row(qint64 index)
{
    if (index < 0 || index >= count()) return {};
    // first_ < 0 means nothing has been read yet.
    if (first_ < 0 || index < first_ || index >= first_ + qint64(rows_.size())) readAround(index);
    return rows_[size_t(index - first_)];
}
