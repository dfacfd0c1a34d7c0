#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "stock/ScratchLines.h"
#include "masterdata/SizeColourGrid.h"

#include <QString>
#include <optional>
#include <vector>

// The checkout's cart: the lines of 销售临时表 in this workstation's scratch
// database, and every rule that changes them. Each change keeps the line's
// invariants: 金额合计 = 销售价 × 数量, and a rate change re-prices the line as
// 销售价 = 单价 × 折扣率 / 100 (each product and quotient rounded to four decimals,
// halves to even). Nothing here writes to the main database.
namespace sales {

// An article as the cart needs it (a row of 商品列表).
struct Article {
    qint64 id = 0;
    QString name, articleNo, category, sizeRule, colourGroup;
    Money price;   // 零售价格
    Money quantity;   // 数量 (all warehouses)
    QString note;     // 备注
};

// The line rule of every discount: rate R in percent on a list price.
Money priceAtRate(Money unitPrice, Money ratePercent);
// A whole-yuan price, halves up (a fractional part of 0.5 or more adds one).
Money wholeYuanHalfUp(Money m);

class Cart {
public:
    Cart(Database &main, Database &temp) : db_(main), temp_(temp) {}

    // What entering a code found.
    struct Entry {
        enum Kind { Line, Articles, Nothing } kind = Nothing;
        qint64 rowId = 0;                  // Line: the line added or merged
        std::vector<Article> articles;     // Articles: those whose number contains the code
    };
    // A code typed or scanned into the entry box: a barcode (exact, indexed) adds or
    // merges its line; otherwise the articles whose number contains the code are
    // returned for the goods list. An empty code returns every article.
    Entry enterCode(const QString &typed);
    // Every article, for the goods list.
    std::vector<Article> allArticles();
    std::optional<Article> article(qint64 id);
    // The picker's grid: the article's sizes and colours, each cell the stock of that
    // size and colour in the warehouse (empty without a stock row), read in one query.
    SizeColourGrid stockGrid(qint64 articleId, const QString &warehouse);
    // The barcode of an article's size and colour ("" when none was made).
    QString barcodeOf(qint64 articleId, const QString &size, const QString &colour);

    // Adds the line of this article, size and colour, or adds 1 to the one there is
    // (its price and discount stay). Returns the line's row id.
    qint64 addOrMerge(const Article &a, const QString &size, const QString &colour, const QString &barcode);

    std::vector<CartLine> lines();
    std::optional<CartLine> line(qint64 rowId);
    bool isEmpty();
    Money total();              // sum of 金额合计
    Money totalQuantity();      // sum of 数量

    // The line rule with rate R (percent) on one line or on every line.
    void applyRate(qint64 rowId, Money rate);
    void applyRateToAll(Money rate);
    // A new quantity or sale price: only 金额合计 follows.
    void setQuantity(qint64 rowId, Money quantity);
    void setSalePrice(qint64 rowId, Money price);
    void removeLine(qint64 rowId);
    void clear();

    // The spend-threshold promotion: for every full threshold of the base sum the
    // bill drops by `off`; the lines are re-priced at the ratio of the new total to
    // the list-price sum, each price to whole yuan (halves up). Returns the total the
    // bill is settled at; nothing when the ratio cannot be taken (threshold 0, or the
    // list-price sum is 0), and then no line changes.
    struct Promotion {
        bool onSalePrice = false;   // base "销售价"; otherwise "原价" (吊牌价)
        Money threshold;            // 满
        Money off;                  // 送
    };
    std::optional<Money> applyPromotion(const Promotion &p);

private:
    void rewrite(const CartLine &l);
    Database &db_;
    Database &temp_;
};

// The item-discount dialog's arithmetic on the line's list amount A = 单价 × 数量.
struct ItemDiscount {
    Money rate;   // 折扣率 (percent)
    Money off;    // 折扣金额
    Money due;    // 应收金额
};
ItemDiscount discountFromRate(Money listAmount, Money rate);
// Nothing when A is 0: no rate follows from an amount off nothing.
std::optional<ItemDiscount> discountFromAmount(Money listAmount, Money off);

// A typed amount, strictly: text that is not a number throws InputError
// ("<label>必须是数字！"); empty text is refused as well ("请输入<label>").
Money typedAmount(const QString &text, const QString &label);

} // namespace sales
