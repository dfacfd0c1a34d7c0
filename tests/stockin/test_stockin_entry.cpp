// The goods-in entry in the scratch tables: the size-by-colour grid, scanning,
// deleting lines, rebuilding article lines and prices.
#include "documents/Posting.h"
#include "stock/StockInEntry.h"
#include "stockin_fixture.h"

#include <gtest/gtest.h>

using namespace stockinfixture;

namespace {

// One row of 入库尺码临时表. The key (临时码) ties each size line to its article line, and doc holds the
// document number it belongs to.
struct SizeRow {
    QString article, size, colour, key, barcode, doc;
    qint64 quantity;
    Money price, amount;
};

// Rows are read in ID order, which the tests treat as the order in which they were written.
std::vector<SizeRow> sizeRows(Database &temp)
{
    Query q(temp);
    q.exec(QStringLiteral("select * from 入库尺码临时表 order by ID"));
    std::vector<SizeRow> out;
    while (q.next())
        out.push_back({q.text(QStringLiteral("商品编码")), q.text(QStringLiteral("尺码")), q.text(QStringLiteral("颜色")),
                       q.text(QStringLiteral("临时码")), q.text(QStringLiteral("商品条码")), q.text(QStringLiteral("单据编号")),
                       q.integer(QStringLiteral("数量")), q.money(QStringLiteral("单价")), q.money(QStringLiteral("金额"))});
    return out;
}

// One row of 入库临时表. Its price comes from the 进货单价 column, not 单价 as in the size table.
struct ArticleRow {
    qint64 id;
    QString article, key;
    qint64 quantity;
    Money price, amount;
};

std::vector<ArticleRow> articleRows(Database &temp)
{
    Query q(temp);
    q.exec(QStringLiteral("select * from 入库临时表 order by ID"));
    std::vector<ArticleRow> out;
    while (q.next())
        out.push_back({q.integer(QStringLiteral("ID")), q.text(QStringLiteral("商品编码")), q.text(QStringLiteral("临时码")),
                       q.integer(QStringLiteral("数量")), q.money(QStringLiteral("进货单价")), q.money(QStringLiteral("金额"))});
    return out;
}

// Places each cell's text unparsed, so malformed text reaches confirmGrid, which is what validates
// it.
SizeColourGrid grid(Database &db, qint64 article, const std::vector<std::tuple<const char *, const char16_t *, const char *>> &cells)
{
    SizeColourGrid g = SizeColourGrid::forArticle(db, article);
    for (const auto &[sz, c, text] : cells) g.place(QString::fromLatin1(sz), QString::fromUtf16(c), QString::fromUtf8(text));
    return g;
}

// The shirt's Money::fromUnits(125000) is the 12.5 the amounts below show: 3 pieces of S红 give
// 37.5. The jeans cost 40.
StockInArticle articleOf(Shop &s, qint64 id, const QString &doc = QString())
{
    StockInArticle a;
    a.id = id;
    a.name = id == s.shirt ? zh(u"条纹衬衫") : zh(u"直筒牛仔裤");
    a.articleNo = id == s.shirt ? QStringLiteral("CS01") : QStringLiteral("NZ02");
    a.unitPrice = id == s.shirt ? Money::fromUnits(125000) : Money::fromInt(40);
    a.documentNumber = doc;
    return a;
}

// Returns the first size line carrying the barcode, or -1 when there is none.
qint64 sizeLineId(Database &temp, const char *barcode)
{
    Query q(temp);
    q.prepare(QStringLiteral("select ID from 入库尺码临时表 where 商品条码=:b order by ID"));
    q.bind(QStringLiteral("b"), QString::fromLatin1(barcode)).exec();
    return q.next() ? q.integer(QStringLiteral("ID")) : -1;
}

// Dereferences the parse result directly, so it is only called with literals that parse.
Money m(const char *t) { return *Money::parse(QString::fromLatin1(t)); }

} // namespace

// Each test runs once per engine listed by testEngines().
class StockInEntryTest : public ::testing::TestWithParam<Engine> {};

TEST_P(StockInEntryTest, ACellThatIsNotAWholeNumberWritesNothingAndIsNamed)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry entry(s.db(), s.temp());
    struct Case {
        const char *text;
        bool accepted;
    };
    // Rejected: letters, a decimal, a unit suffix and an exponent. Accepted: a negative, leading
    // zeros, a leading space and a plain number.
    const Case cases[] = {{"abc", false}, {"1.5", false}, {"2件", false}, {"1e3", false},
                          {"-2", true},   {"00", true},   {" 0", true},   {"7", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared per case so that the row counts start from zero.
        entry.clear();
        // The bad cell comes after good ones in writing order: nothing of them is written either.
        const SizeColourGrid g = grid(s.db(), s.shirt, {{"S", u"红", "3"}, {"M", u"红", "2"}, {"L", u"黑", c.text}});
        if (c.accepted) {
            EXPECT_NO_THROW(entry.confirmGrid(articleOf(s, s.shirt), g));
            // Every accepted case, " 0" included, writes three size lines. So only an empty cell
            // or the exact text "0" is skipped.
            EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 3);
            EXPECT_EQ(s.tempRows(QStringLiteral("入库临时表")), 1);
        } else {
            try {
                entry.confirmGrid(articleOf(s, s.shirt), g);
                ADD_FAILURE() << "accepted";
            } catch (const InputError &e) {
                // The error names the cell by size and colour and echoes the text that was typed.
                EXPECT_TRUE(e.text().contains(QStringLiteral("尺码“L”、颜色“黑”"))) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.text))) << e.text().toStdString();
            }
            // The earlier good cells are not written either: the grid is written all or nothing.
            EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 0);
            EXPECT_EQ(s.tempRows(QStringLiteral("入库临时表")), 0);
        }
    }
}

TEST_P(StockInEntryTest, AGridWritesSizeBySizeUnderOneKeyWithBarcodesAndOneArticleLine)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry entry(s.db(), s.temp());
    // Empty and "0" are skipped, "00" and negative numbers are quantities.
    const QString key = entry.confirmGrid(articleOf(s, s.shirt),
                                          grid(s.db(), s.shirt, {{"S", u"红", "3"}, {"S", u"黑", "0"}, {"M", u"黑", "-1"},
                                                                 {"M", u"红", "2"}, {"L", u"红", "00"}}));
    const std::vector<SizeRow> rows = sizeRows(s.temp());
    ASSERT_EQ(rows.size(), 4u);
    const QStringList order = {rows[0].size + rows[0].colour, rows[1].size + rows[1].colour, rows[2].size + rows[2].colour,
                               rows[3].size + rows[3].colour};
    // M黑 was placed before M红, yet M红 is written first. Writing follows the grid's own size and
    // colour order, not the order in which cells were placed.
    EXPECT_EQ(order, (QStringList{QStringLiteral("S红"), QStringLiteral("M红"), QStringLiteral("M黑"), QStringLiteral("L红")}));
    EXPECT_EQ(rows[0].barcode, QStringLiteral("CS01S1"));
    EXPECT_EQ(rows[2].barcode, QStringLiteral("CS01M2"));
    // L红 has no barcode in the master data, so its line carries an empty barcode.
    EXPECT_EQ(rows[3].barcode, QString());
    EXPECT_EQ(rows[2].quantity, -1);
    // "00" is written as a line of quantity 0, unlike "0", which is skipped.
    EXPECT_EQ(rows[3].quantity, 0);
    // 3 × 12.5 = 37.5.
    EXPECT_EQ(rows[0].amount, m("37.5"));
    for (const SizeRow &r : rows) EXPECT_EQ(r.key, key);
    const std::vector<ArticleRow> lines = articleRows(s.temp());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].key, key);
    // 3 + 2 + (-1) + 0 = 4 pieces, and 4 × 12.5 = 50.
    EXPECT_EQ(lines[0].quantity, 4);
    EXPECT_EQ(lines[0].amount, m("50"));

    // The same article again is a line of its own; deleting it leaves the first whole.
    const QString second = entry.confirmGrid(articleOf(s, s.shirt), grid(s.db(), s.shirt, {{"S", u"红", "5"}}));
    // Each confirmGrid call gets a new key, so a repeated article never merges into an earlier
    // line.
    EXPECT_NE(second, key);
    // Deleting by article line ID removes only the size lines under that line's key.
    entry.deleteArticleLine(articleRows(s.temp()).back().id);
    EXPECT_EQ(sizeRows(s.temp()).size(), 4u);
    EXPECT_EQ(articleRows(s.temp()).size(), 1u);

    // An untouched grid still gives an article line of 0.
    entry.confirmGrid(articleOf(s, s.jeans), SizeColourGrid::forArticle(s.db(), s.jeans));
    EXPECT_EQ(articleRows(s.temp()).back().quantity, 0);
    EXPECT_EQ(sizeRows(s.temp()).size(), 4u);
}

TEST_P(StockInEntryTest, ScanningRaisesTheBarcodesLineAndItsOwnArticleLineOnce)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry entry(s.db(), s.temp());
    EXPECT_EQ(entry.scan(QStringLiteral("NOPE")), StockInEntry::Scan::NotFound);
    // An empty code is treated like an unknown one: nothing is written.
    EXPECT_EQ(entry.scan(QString()), StockInEntry::Scan::NotFound);
    EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 0);

    EXPECT_EQ(entry.scan(QStringLiteral("CS01S1")), StockInEntry::Scan::Added);
    EXPECT_EQ(entry.scan(QStringLiteral("CS01S1")), StockInEntry::Scan::Raised);
    // Surrounding spaces are trimmed before the lookup, so this raises the existing line.
    EXPECT_EQ(entry.scan(QStringLiteral(" CS01S1 ")), StockInEntry::Scan::Raised);
    EXPECT_EQ(entry.scan(QStringLiteral("CS01M2")), StockInEntry::Scan::Added);
    EXPECT_EQ(entry.scan(QStringLiteral("NZ02L2")), StockInEntry::Scan::Added);
    std::vector<SizeRow> rows = sizeRows(s.temp());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].quantity, 3);
    // Scanned lines share scannedEntryKey() rather than getting a key per scan.
    EXPECT_EQ(rows[0].key, scannedEntryKey());
    EXPECT_EQ(rows[1].size + rows[1].colour, QStringLiteral("M黑"));
    std::vector<ArticleRow> lines = articleRows(s.temp());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].quantity, 4);   // the shirt: 3 + 1
    // Scans group into one article line per article: the shirt has 3 + 1 and the jeans 1.
    EXPECT_EQ(lines[1].quantity, 1);

    // Prices typed per size line split the shirt into two article lines; a further
    // scan raises one of them, not both.
    entry.setSizeLine(sizeLineId(s.temp(), "CS01S1"), QStringLiteral("10"), QStringLiteral("3"));
    entry.setSizeLine(sizeLineId(s.temp(), "CS01M2"), QStringLiteral("12"), QStringLiteral("1"));
    entry.rebuildArticleLines();
    lines = articleRows(s.temp());
    ASSERT_EQ(lines.size(), 3u);
    entry.scan(QStringLiteral("CS01S1"));
    qint64 shirtPieces = 0;
    for (const ArticleRow &l : articleRows(s.temp()))
        if (l.article == QString::number(s.shirt)) shirtPieces += l.quantity;
    // Only one of the two shirt lines was raised: 4 + 1 = 5 pieces in all.
    EXPECT_EQ(shirtPieces, 5);
    EXPECT_EQ(sizeRows(s.temp())[0].quantity, 4);
    // The S line is now 4 pieces at 10, giving 40.
    EXPECT_EQ(sizeRows(s.temp())[0].amount, m("40"));
}

TEST_P(StockInEntryTest, DeletingAScannedLineDeletesOnlyItsOwnSizeLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry entry(s.db(), s.temp());
    // NZ02L2 is scanned twice, so the jeans size line reaches 2.
    for (const char *c : {"CS01S1", "CS01M1", "NZ02L2", "NZ02L2"}) entry.scan(QString::fromLatin1(c));
    entry.rebuildArticleLines();
    std::vector<ArticleRow> lines = articleRows(s.temp());
    ASSERT_EQ(lines.size(), 2u);
    const auto jeansLine = std::find_if(lines.begin(), lines.end(), [&](const ArticleRow &l) { return l.article == QString::number(s.jeans); });
    ASSERT_NE(jeansLine, lines.end());
    EXPECT_EQ(jeansLine->quantity, 2);
    // All scanned lines share one key, yet deleting the jeans article line leaves the shirt's size
    // lines. Deletion is therefore by the line's article within that key.
    entry.deleteArticleLine(jeansLine->id);
    const std::vector<SizeRow> rows = sizeRows(s.temp());
    ASSERT_EQ(rows.size(), 2u);
    for (const SizeRow &r : rows) EXPECT_EQ(r.article, QString::number(s.shirt));

    // One size line on the scan page: only that row goes.
    entry.deleteSizeLine(sizeLineId(s.temp(), "CS01M1"));
    ASSERT_EQ(sizeRows(s.temp()).size(), 1u);
    EXPECT_EQ(sizeRows(s.temp())[0].barcode, QStringLiteral("CS01S1"));
}

TEST_P(StockInEntryTest, TheLinesOfAReceiptBeingEditedStayApartFromANewOne)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry fresh(s.db(), s.temp());
    // An entry given a document number keeps its lines apart from a fresh entry, although both use
    // the same scratch tables.
    StockInEntry edited(s.db(), s.temp(), QStringLiteral("JH2026121201"));
    edited.scan(QStringLiteral("CS01S1"));
    edited.confirmGrid(articleOf(s, s.jeans, QStringLiteral("JH2026121201")), grid(s.db(), s.jeans, {{"L", u"黑", "4"}}));
    fresh.scan(QStringLiteral("CS01S1"));
    EXPECT_EQ(fresh.articleLineCount(), 1);
    EXPECT_EQ(edited.articleLineCount(), 2);
    // The new receipt's scan started its own line instead of raising the edited one.
    for (const SizeRow &r : sizeRows(s.temp()))
        if (r.barcode == QStringLiteral("CS01S1")) EXPECT_EQ(r.quantity, 1);
    fresh.rebuildArticleLines();
    EXPECT_EQ(edited.articleLineCount(), 2);
    // Clearing the fresh entry removes only its own lines. The two size lines left are the edited
    // entry's scan and grid line.
    fresh.clear();
    EXPECT_EQ(fresh.articleLineCount(), 0);
    EXPECT_EQ(edited.articleLineCount(), 2);
    EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 2);
}

TEST_P(StockInEntryTest, APriceReachesTheSizeLinesAndAmountsAreExact)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry entry(s.db(), s.temp());
    // 3 + 7 = 10 pieces.
    entry.confirmGrid(articleOf(s, s.shirt), grid(s.db(), s.shirt, {{"S", u"红", "3"}, {"M", u"黑", "7"}}));
    const qint64 line = articleRows(s.temp())[0].id;
    // The new price is passed as text, together with the line's current price as the old value.
    entry.setArticlePrice(line, QStringLiteral("33.3333"), QVariant::fromValue(articleRows(s.temp())[0].price));
    const std::vector<SizeRow> rows = sizeRows(s.temp());
    EXPECT_EQ(rows[0].price, m("33.3333"));
    // 3 × 33.3333 = 99.9999 and 7 × 33.3333 = 233.3331. Their sum, 333.333, is exact with no
    // rounding.
    EXPECT_EQ(rows[0].amount, m("99.9999"));
    EXPECT_EQ(rows[1].amount, m("233.3331"));
    EXPECT_EQ(articleRows(s.temp())[0].amount, m("333.333"));
    EXPECT_EQ(entry.articleAmount(), m("333.333"));
    // Totals over the article lines and over the size lines agree.
    EXPECT_EQ(entry.sizeAmount(), m("333.333"));
    // Text that is not a price changes nothing.
    EXPECT_THROW(entry.setArticlePrice(line, QStringLiteral("十元"), QStringLiteral("33.3333")), InputError);
    EXPECT_EQ(articleRows(s.temp())[0].price, m("33.3333"));
    // A quantity of "1.5" is rejected by setSizeLine as well.
    EXPECT_THROW(entry.setSizeLine(1, QStringLiteral("5"), QStringLiteral("1.5")), InputError);
}

INSTANTIATE_TEST_SUITE_P(Engines, StockInEntryTest, ::testing::ValuesIn(testEngines()), EngineParamName());
