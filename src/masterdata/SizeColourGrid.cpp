/*
 * Keeps a size-by-colour grid of text cells in one flat list, laid out colour row by colour row,
 * and turns the texts into Money quantities and totals. forArticle builds a grid from an article's
 * size rule and colour group through the lookups; cells are filled by index or by size and colour
 * name. quantity() is the only place where text becomes a number, so the totals and firstBadCell
 * agree on what a bad cell is, and they scan in the same size-then-colour order as filledCells.
 * gridorder builds SQL sort keys that put stored rows in that same order.
 */
#include "masterdata/SizeColourGrid.h"

#include "masterdata/Lookups.h"

SizeColourGrid::SizeColourGrid(QStringList sizes, QStringList colours)
    : sizes_(std::move(sizes)), colours_(std::move(colours))
{
    // One empty text per cell; with no sizes or no colours the list is empty.
    cells_ = QStringList(sizes_.size() * colours_.size(), QString());
}

SizeColourGrid SizeColourGrid::forArticle(Database &db, qint64 article)
{
    Query q(db);
    q.prepare(QStringLiteral("select 尺码规则,颜色组 from 商品列表 where id=:id"));
    q.bind(QStringLiteral("id"), article).exec();
    // An unknown article gives a default grid, with no sizes, colours or cells.
    if (!q.next()) return {};
    const QString rule = q.text(QStringLiteral("尺码规则"));
    const QString group = q.text(QStringLiteral("颜色组"));
    return SizeColourGrid(SizesOfRule(db, rule), ColoursOfGroup(db, group));
}

QString SizeColourGrid::cell(int size, int colour) const
{
    // at(s, c) is c × sizeCount + s: with 3 sizes, size 2 of colour 1 is cells_[5]. Out-of-range
    // indexes read as an empty text, and setCell ignores them.
    return valid(size, colour) ? cells_[at(size, colour)] : QString();
}

void SizeColourGrid::setCell(int size, int colour, const QString &text)
{
    if (valid(size, colour)) cells_[at(size, colour)] = text;
}

void SizeColourGrid::clearCells()
{
    for (QString &c : cells_) c.clear();
}

bool SizeColourGrid::place(const QString &size, const QString &colour, const QString &text)
{
    // indexOf finds the first match, so when a name occurs twice only its first column or row is
    // ever filled.
    const int s = int(sizes_.indexOf(size));
    const int c = int(colours_.indexOf(colour));
    if (s < 0 || c < 0) return false;
    cells_[at(s, c)] = text;
    return true;
}

bool SizeColourGrid::place(const QString &size, const QString &colour, Money quantity)
{
    return place(size, colour, quantity.toString());
}

std::optional<Money> SizeColourGrid::quantity(int size, int colour) const
{
    if (!valid(size, colour)) return std::nullopt;
    const QString &text = cells_[at(size, colour)];
    // Whitespace-only text counts as 0; any other text goes to Money::parse, whose result decides
    // whether the cell is a number.
    if (text.trimmed().isEmpty()) return Money();
    return Money::parse(text);
}

std::optional<Money> SizeColourGrid::sizeTotal(int size) const
{
    if (size < 0 || size >= sizeCount()) return std::nullopt;
    Money sum;
    for (int c = 0; c < colourCount(); ++c) {
        const auto q = quantity(size, c);
        // One bad cell makes the whole column total empty rather than a partial sum; colourTotal
        // does the same for a row.
        if (!q) return std::nullopt;
        sum += *q;
    }
    return sum;
}

std::optional<Money> SizeColourGrid::colourTotal(int colour) const
{
    if (colour < 0 || colour >= colourCount()) return std::nullopt;
    Money sum;
    for (int s = 0; s < sizeCount(); ++s) {
        const auto q = quantity(s, colour);
        if (!q) return std::nullopt;
        sum += *q;
    }
    return sum;
}

std::optional<Money> SizeColourGrid::total() const
{
    // Checking every cell first means each quantity dereferenced below holds a value.
    if (firstBadCell()) return std::nullopt;
    Money sum;
    for (int s = 0; s < sizeCount(); ++s)
        for (int c = 0; c < colourCount(); ++c) sum += *quantity(s, c);
    return sum;
}

std::optional<SizeColourGrid::BadCell> SizeColourGrid::firstBadCell() const
{
    for (int s = 0; s < sizeCount(); ++s)
        for (int c = 0; c < colourCount(); ++c)
            if (!quantity(s, c)) return BadCell{s, c, sizes_[s], colours_[c], cells_[at(s, c)]};
    return std::nullopt;
}

std::vector<SizeColourGrid::Entry> SizeColourGrid::filledCells() const
{
    std::vector<Entry> out;
    for (int s = 0; s < sizeCount(); ++s)
        for (int c = 0; c < colourCount(); ++c) {
            const QString &text = cells_[at(s, c)];
            // Only the exact text "0" is skipped; "0.0" or whitespace is still listed as filled.
            if (text.isEmpty() || text == u"0") continue;
            out.push_back(Entry{s, c, sizes_[s], colours_[c], text});
        }
    return out;
}

namespace gridorder {

QString sizeTerms(const QString &rule, const QString &size)
{
    // The arguments are pasted in as SQL expressions of the outer row, not bound values. The three
    // keys are 0 when the size is in the rule and 1 otherwise (unknown sizes last), then its 排序编号,
    // then its id, the same order as SizesOfRule; a size listed twice takes its first place.
    const QString match = QStringLiteral("from 商品尺码 qz where qz.尺码规则=%1 and qz.尺码=%2").arg(rule, size);
    return QStringLiteral("coalesce((select 0 %1 limit 1),1),"
                          "(select qz.排序编号 %1 order by qz.排序编号,qz.id limit 1),"
                          "(select qz.id %1 order by qz.排序编号,qz.id limit 1)")
        .arg(match);
}

QString colourTerms(const QString &group, const QString &colour)
{
    const QString match = QStringLiteral("from 颜色列表 qc where qc.颜色组=%1 and qc.颜色=%2").arg(group, colour);
    // Presence first, then the smallest id, the same order as ColoursOfGroup's order by id.
    return QStringLiteral("coalesce((select 0 %1 limit 1),1),(select min(qc.id) %1)").arg(match);
}

} // namespace gridorder
