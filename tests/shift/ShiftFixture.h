#pragma once

#include "checkout/CheckoutFixture.h"
#include "customers/Members.h"
#include "sales/Cart.h"
#include "sales/SalePosting.h"
#include "sales/Shift.h"
#include "sales/Wholesale.h"
#include "stock/StockOutEntry.h"

#include <QDateTime>
#include <QString>

// Sales of one cashier's shift, posted through the sale posting: cash, stored value,
// card, on account and a return (a negative line that records the sale it takes
// back), besides sales that a close must leave alone.
namespace shiftfixture {

using namespace checkoutfixture;

inline QString S(const char *t) { return QString::fromUtf8(t); }

inline const QString kCashier = QStringLiteral("收银员");

inline PostingContext at(const QString &op, int hour, int minute = 0)
{
    return {op, S("总部"), QDateTime(QDate(2026, 12, 12), QTime(hour, minute)), Money::fromInt(1)};
}

class Seller {
public:
    Seller(Database &db, Database &temp, const Shop &shop) : db_(db), cart_(db, temp), posting_(db, temp), shop_(shop) {}

    // One line of the shirt at the price and quantity; returns the sale's number.
    QString sell(const sales::Settlement &s, const char *price, const char *quantity, const PostingContext &ctx)
    {
        cart_.clear();
        sales::Article a = *cart_.article(shop_.shirt);
        a.price = M(price);
        const qint64 row = cart_.addOrMerge(a, S("M"), S("黑"), Shop::barcode(shop_.shirt, S("M"), S("黑")));
        cart_.setQuantity(row, M(quantity));
        const QString number = posting_.post(s, ctx).number.number;
        cart_.clear();
        return number;
    }
    // Takes back one piece of a sale in cash: the return's lines record the sale.
    QString giveBack(const QString &sale, const char *price, const PostingContext &ctx)
    {
        const QString number = sell(cash(), price, "-1", ctx);
        exec(db_, S("update 销售明细表 set 原销售单号=:o where 销售单号=:n"), {{S("o"), sale}, {S("n"), number}});
        return number;
    }

    static sales::Settlement base(sales::Tender t)
    {
        sales::Settlement s;
        s.tender = t;
        s.warehouse = S("总仓");
        return s;
    }
    static sales::Settlement cash() { return base(sales::Tender::Cash); }
    static sales::Settlement joint(const char *cash, const char *voucher, const char *card, const char *stored,
                                   const char *member = "")
    {
        sales::Settlement s = base(sales::Tender::Joint);
        s.cash = S(cash);
        s.voucher = S(voucher);
        s.creditCard = S(card);
        s.storedValue = S(stored);
        s.memberCard = S(member);
        return s;
    }
    static sales::Settlement onAccount()
    {
        sales::Settlement s = base(sales::Tender::OnAccount);
        s.signer = S("赵六");
        return s;
    }

private:
    Database &db_;
    sales::Cart cart_;
    sales::SalePosting posting_;
    const Shop &shop_;
};

// The cashier's shift: 88.5 cash, 150 from stored value (member 12 holds 100: 80 of
// it and 70 cash), a 120 card sale, 60 on account, 35 in vouchers with 5 cash, and
// one 99 piece of the first sale given back in cash.
// Cash taken 88.5 + 70 + 5 = 163.5; paid back 99.
struct CashierShift {
    QString cashSale, storedSale, cardSale, accountSale, voucherSale, giveBack;
    explicit CashierShift(Seller &s)
    {
        cashSale = s.sell(Seller::cash(), "88.5", "1", at(kCashier, 9));
        storedSale = s.sell(Seller::joint("70", "0", "0", "80", "12"), "150", "1", at(kCashier, 10));
        cardSale = s.sell(Seller::joint("0", "0", "120", "0"), "120", "1", at(kCashier, 11));
        accountSale = s.sell(Seller::onAccount(), "60", "1", at(kCashier, 12));
        voucherSale = s.sell(Seller::joint("5", "35", "0", "0"), "40", "1", at(kCashier, 13));
        giveBack = s.giveBack(cashSale, "99", at(kCashier, 14));
    }
};

// A wholesale of `pieces` shirts (M, 黑) at `price` to the customer 甲客户, of which
// the customer pays `paid` at once; returns its number.
inline QString wholesale(Database &db, Database &temp, const Shop &shop, int pieces, const char *price, const char *paid,
                         const PostingContext &ctx)
{
    if (count(db, S("select count(*) from 批发客户资料 where 客户名称='甲客户'")) == 0)
        ShopBuilder(db).customer(S("甲客户"));
    const stockout::Article shirt{shop.shirt, S("衬衫"), S("A01"), S("衬衣类"), S("总仓")};
    SizeColourGrid grid = SizeColourGrid::forArticle(db, shop.shirt);
    grid.place(S("M"), S("黑"), QString::number(pieces));
    const QString key = stockout::confirm(db, temp, shirt, grid);
    exec(temp, S("update 出库临时表 set 单价=:p,金额=数量*:p where 临时码=:k"), {{S("p"), S(price)}, {S("k"), key}});
    return Wholesale(db, temp).post({ctx.moment.date(), S("总仓"), S("甲客户"), S(paid), S("小李")}, ctx).number;
}

// A top-up of member 12's stored value taken by `op`.
inline void topUp(Database &db, const char *amount, const char *payment, const PostingContext &ctx)
{
    const qint64 member = count(db, S("select id from 零售会员 where 手工编码='12'"));
    members::recharge(db, member, S(amount), ctx.moment, ctx.operatorName, S(payment));
}

inline QString handedOver(Database &db, const QString &sale)
{
    return scalar(db, S("select 交班完毕 from 销售总表 where 销售单号=:n"), {{S("n"), sale}}).toString();
}
inline QString shiftOf(Database &db, const QString &sale)
{
    return scalar(db, S("select 交班编号 from 销售总表 where 销售单号=:n"), {{S("n"), sale}}).toString();
}

} // namespace shiftfixture
