#pragma once

#include "checkout/CheckoutFixture.h"
#include "sales/Cart.h"
#include "sales/SalePosting.h"
#include "sales/SaleReturn.h"
#include "support/TestShop.h"

#include <QDateTime>
#include <tuple>
#include <vector>

// Sales to take goods back from: the checkout's small shop (衬衫 and 长裤 in S/M/L
// and 黑/白, 10 of M 黑 of each in 总仓, member 12 with 100 of stored value).
namespace returnfixture {

using namespace checkoutfixture;

inline QString S(const char *t) { return QString::fromUtf8(t); }

inline PostingContext at(int minute)
{
    return {S("收银员"), S("总部"), QDateTime(QDate::currentDate(), QTime(10, minute, 0)), Money::fromInt(1)};
}

struct Line {
    qint64 article;
    const char *size, *colour, *quantity;
    const char *rate = "100";   // 折扣率
};

// Rings the lines up and settles them; returns the sale number.
inline QString sell(TestShop &shop, const std::vector<Line> &lines, sales::Settlement s, int minute = 0)
{
    sales::Cart cart(shop.db(), shop.temp());
    cart.clear();
    for (const Line &l : lines) {
        const sales::Article a = *cart.article(l.article);
        const qint64 row = cart.addOrMerge(a, S(l.size), S(l.colour), Shop::barcode(l.article, S(l.size), S(l.colour)));
        cart.setQuantity(row, M(l.quantity));
        cart.applyRate(row, M(l.rate));
    }
    if (s.warehouse.isEmpty()) s.warehouse = S("总仓");
    const sales::PostedSale sale = sales::SalePosting(shop.db(), shop.temp()).post(s, at(minute));
    cart.clear();
    return sale.number.number;
}

// Paid from member 12's stored value on the joint page, the rest in cash.
inline sales::Settlement storedValue(const char *stored, const char *cash)
{
    sales::Settlement s;
    s.tender = sales::Tender::Joint;
    s.memberCard = S("12");
    s.storedValue = S(stored);
    s.cash = S(cash);
    s.guide = S("小李");
    return s;
}

inline Money returnable(Database &db, const QString &sale, qint64 article, const char *size, const char *colour)
{
    return money(db, S("select 可退数量 from 销售明细表 where 销售单号=:n and 商品编码=:a and 尺码=:s and 颜色=:c"),
                 {{S("n"), sale}, {S("a"), article}, {S("s"), S(size)}, {S("c"), S(colour)}});
}
inline Money balance(Database &db) { return money(db, S("select 帐户余额 from 零售会员 where 手工编码='12'")); }
inline Money points(Database &db) { return money(db, S("select 积分 from 零售会员 where 手工编码='12'")); }

// The line of the sale for an article, size and colour.
inline qint64 lineOf(const sales::ReturnableSale &sale, qint64 article, const char *size, const char *colour)
{
    for (const sales::ReturnableLine &l : sale.lines)
        if (l.articleId == article && l.size == S(size) && l.colour == S(colour)) return l.lineId;
    return 0;
}

} // namespace returnfixture
