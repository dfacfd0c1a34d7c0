/*
 * Reads and replaces an article's colour and size codes in 颜色条码设置 and 尺码条码设置. colourCodes and
 * sizeCodes both go through codes, which matches the stored rows to the names the caller gives.
 * save runs repeatedCode over both lists and throws before anything is opened. It then deletes and
 * reinserts both kinds in one transaction and announces both tables before the commit.
 */
#include "masterdata/BarcodeCodes.h"

#include "app/Notices.h"

QStringList BarcodeCodes::codes(const QString &table, const QString &nameColumn, qint64 article, const QStringList &names)
{
    // There is one slot per given name, and it stays null until a row matches, so an unmatched
    // name comes back as an empty string. Rows are read in id order, so a later row with the same
    // name overwrites an earlier one's slot.
    QStringList out(names.size(), QString());
    Query q(db_);
    q.prepare(QStringLiteral("select * from %1 where 商品编号=:商品编号 order by id").arg(table));
    q.bind(QStringLiteral("商品编号"), article).exec();
    while (q.next()) {
        // indexOf finds the first equal name, so a name given twice fills only its first slot.
        // Rows whose name was not given are skipped.
        const int i = names.indexOf(q.text(nameColumn));
        if (i >= 0) out[i] = q.text(QStringLiteral("条码"));
    }
    return out;
}

QStringList BarcodeCodes::colourCodes(qint64 article, const QStringList &colours)
{
    return codes(QStringLiteral("颜色条码设置"), QStringLiteral("颜色"), article, colours);
}

QStringList BarcodeCodes::sizeCodes(qint64 article, const QStringList &sizes)
{
    return codes(QStringLiteral("尺码条码设置"), QStringLiteral("尺码"), article, sizes);
}

QString BarcodeCodes::repeatedCode(const Codes &codes, const QString &kind)
{
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const QString &code = codes[i].second;
        if (code.isEmpty()) continue;
        QStringList names{codes[i].first};
        // Only the first holder of a code reports it. For [(红,01),(白,01),(黑,02)], index 0 collects
        // 红、白 and returns the message; index 1 would be skipped because seenBefore is set.
        bool seenBefore = false;
        for (std::size_t j = 0; j < codes.size(); ++j) {
            if (j == i || codes[j].second != code) continue;
            if (j < i) seenBefore = true;
            else names << codes[j].first;
        }
        if (!seenBefore && names.size() > 1)
            return QStringLiteral("%1条码“%2”重复使用在%3上，同一商品的每个%1必须有不同的条码。")
                .arg(kind, code, names.join(QStringLiteral("、")));
    }
    return QString();
}

void BarcodeCodes::save(qint64 article, const Codes &colours, const Codes &sizes)
{
    // Both lists are checked before the transaction opens, so a refusal writes nothing.
    for (const QString &problem : {repeatedCode(colours, QStringLiteral("颜色")), repeatedCode(sizes, QStringLiteral("尺码"))})
        if (!problem.isEmpty()) throw DbError(problem);
    // Stored as empty text, never as an empty value: a code of "" is a code not set.
    const auto stored = [](const QString &code) { return code.isNull() ? QString("") : code; };
    Transaction tx(db_);
    Query q(db_);
    q.prepare(QStringLiteral("delete from 颜色条码设置 where 商品编号=:商品编号"));
    q.bind(QStringLiteral("商品编号"), article).exec();
    q.prepare(QStringLiteral("delete from 尺码条码设置 where 商品编号=:商品编号"));
    q.bind(QStringLiteral("商品编号"), article).exec();
    q.prepare(QStringLiteral("insert into 颜色条码设置 (商品编号,颜色,条码) values (:商品编号,:颜色,:条码)"));
    for (const auto &[colour, code] : colours)
        q.bind(QStringLiteral("商品编号"), article).bind(QStringLiteral("颜色"), colour).bind(QStringLiteral("条码"), stored(code)).exec();
    q.prepare(QStringLiteral("insert into 尺码条码设置 (商品编号,尺码,条码) values (:商品编号,:尺码,:条码)"));
    for (const auto &[size, code] : sizes)
        q.bind(QStringLiteral("商品编号"), article).bind(QStringLiteral("尺码"), size).bind(QStringLiteral("条码"), stored(code)).exec();
    announceChange(db_, ChangeNotices::MasterData, QStringLiteral("颜色条码设置"));
    announceChange(db_, ChangeNotices::MasterData, QStringLiteral("尺码条码设置"));
    tx.commit();
}
