/*
 * Builds the test shop's rows: master data such as sizes, colours, branches, warehouses, articles,
 * barcodes and members goes straight in through prepared inserts, while stock and partner balances
 * go through the posting code (postDocumentLines, movePartnerBalance) with fixed document
 * descriptions kept in this file. Amounts arrive as text and pass through amount(), so an empty
 * string is allowed wherever an amount is optional.
 */
#include "support/ShopBuilder.h"

#include "documents/DocumentPosting.h"

namespace {

// Prepares, binds and executes one statement, reading no result; each map key fills the
// placeholder of that name, so key "r" fills ":r".
void run(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    q.bind(params);
    q.exec();
}

// Empty text yields a default-constructed Money rather than an error, which is how the defaulted
// amount arguments of the builder are taken; any other text that does not parse throws DbError
// naming it.
Money amount(const QString &text)
{
    if (text.isEmpty()) return Money();
    const std::optional<Money> m = Money::parse(text);
    if (!m) throw DbError(QStringLiteral("test shop: not an amount: ") + text);
    return *m;
}

// Goods coming into a warehouse without a document of their own: the moves of a
// receipt, no rows.
const DocumentDescription &incomingStock()
{
    // Function-local static, built once and returned by reference on every stock() call; its
    // single move is keyed by the 库房名称 header value that stock() passes.
    static const DocumentDescription d{.kind = DocumentKind::PurchaseReceipt, .moves = {{QStringLiteral("库房名称"), 1}}};
    return d;
}

const DocumentDescription &supplierBalance()
{
    // Names the table, key column and balance column that movePartnerBalance works on for a
    // supplier's payable.
    static const DocumentDescription d{.kind = DocumentKind::PurchaseReceipt,
                                       .partnerTable = QStringLiteral("供货商"),
                                       .partnerKeyColumn = QStringLiteral("供货商名称"),
                                       .partnerBalanceColumn = QStringLiteral("我方应付金额")};
    return d;
}

const DocumentDescription &customerBalance()
{
    // The same for a wholesale customer's receivable, on 批发客户资料.
    static const DocumentDescription d{.kind = DocumentKind::PurchaseReceipt,
                                       .partnerTable = QStringLiteral("批发客户资料"),
                                       .partnerKeyColumn = QStringLiteral("客户名称"),
                                       .partnerBalanceColumn = QStringLiteral("我方应收金额")};
    return d;
}

} // namespace

ShopBuilder &ShopBuilder::sizes(const QString &rule, const QStringList &sizes)
{
    // The rule row goes in before its sizes; for {S, M, L} the loop then inserts L with 3, M with
    // 2 and S with 1.
    run(db_, QStringLiteral("insert into 尺码规则 (尺码规则) values (:r)"), {{QStringLiteral("r"), rule}});
    // Inserted in reverse, so an order that comes from insertion rather than from
    // 排序编号 shows in the tests.
    for (qsizetype i = sizes.size() - 1; i >= 0; --i)
        run(db_, QStringLiteral("insert into 商品尺码 (尺码规则,尺码,排序编号) values (:r,:s,:n)"),
            {{QStringLiteral("r"), rule}, {QStringLiteral("s"), sizes[i]}, {QStringLiteral("n"), int(i) + 1}});
    return *this;
}

ShopBuilder &ShopBuilder::colours(const QString &group, const QStringList &colours)
{
    run(db_, QStringLiteral("insert into 颜色组 (颜色组) values (:g)"), {{QStringLiteral("g"), group}});
    // Colours keep no sort number, only insertion order.
    for (const QString &c : colours)
        run(db_, QStringLiteral("insert into 颜色列表 (颜色组,颜色) values (:g,:c)"),
            {{QStringLiteral("g"), group}, {QStringLiteral("c"), c}});
    return *this;
}

ShopBuilder &ShopBuilder::branch(const QString &name)
{
    run(db_, QStringLiteral("insert into 分店 (分店) values (:n)"), {{QStringLiteral("n"), name}});
    return *this;
}

ShopBuilder &ShopBuilder::warehouse(const QString &name, const QString &branch)
{
    run(db_, QStringLiteral("insert into 库房名称 (库房名称,所属分店) values (:n,:b)"),
        {{QStringLiteral("n"), name}, {QStringLiteral("b"), branch}});
    return *this;
}

qint64 ShopBuilder::article(const Article &a)
{
    Query q(db_);
    q.prepare(QStringLiteral("insert into 商品列表 (商品名称,货号,尺码规则,颜色组,预设进价,零售价格,商品类别,数量) "
                             "values (:n,:h,:r,:g,:c,:p,:k,0) returning id"));
    // Quantity starts at 0 in the insert itself; an empty category is bound as a null string value
    // instead of empty text.
    q.bind(QStringLiteral("n"), a.name).bind(QStringLiteral("h"), a.articleNo).bind(QStringLiteral("r"), a.sizeRule)
        .bind(QStringLiteral("g"), a.colourGroup).bind(QStringLiteral("c"), QVariant::fromValue(amount(a.cost)))
        .bind(QStringLiteral("p"), QVariant::fromValue(amount(a.price)))
        .bind(QStringLiteral("k"), a.category.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(a.category));
    return q.execReturningKey();
}

ShopBuilder &ShopBuilder::barcode(qint64 article, const QString &size, const QString &colour, const QString &code,
                                  const QString &articleNo)
{
    run(db_, QStringLiteral("insert into 商品条码表 (商品编码,商品货号,颜色,尺码,商品条码) values (:a,:h,:c,:s,:b)"),
        {{QStringLiteral("a"), article}, {QStringLiteral("h"), articleNo}, {QStringLiteral("c"), colour},
         {QStringLiteral("s"), size}, {QStringLiteral("b"), code}});
    return *this;
}

ShopBuilder &ShopBuilder::stock(qint64 article, const QString &warehouse, const QString &size, const QString &colour,
                                int quantity)
{
    Query a(db_);
    // The name and 货号 are looked up first because both the line and the size row carry them; an
    // unknown id throws before any transaction starts.
    a.prepare(QStringLiteral("select 商品名称,货号 from 商品列表 where id=:a"));
    a.bind(QStringLiteral("a"), article).exec();
    if (!a.next()) throw DbError(QStringLiteral("test shop: no article %1").arg(article));
    const StockDescription row{a.value(0).toString(), a.value(1).toString(), std::nullopt};
    Transaction tx(db_);
    // The posting lock is taken inside the transaction, before any stock is moved.
    db_.lockPostings();
    // One line and one size row move by the same quantity, so stock(id, "总仓", "S", "红", 3) raises
    // the size row, the warehouse row and the article total by 3 each.
    postDocumentLines(db_, incomingStock(), {{QStringLiteral("库房名称"), warehouse}}, QString(),
                      {{.article = article, .name = row.name.value(), .quantity = Money::fromInt(quantity), .newRow = row}},
                      {{.article = article, .size = size, .colour = colour, .quantity = Money::fromInt(quantity), .newRow = row}});
    tx.commit();
    return *this;
}

ShopBuilder &ShopBuilder::memberType(const QString &name, const QVariant &rate)
{
    run(db_, QStringLiteral("insert into 客户类型 (客户类型,折扣率) values (:n,:r)"),
        {{QStringLiteral("n"), name}, {QStringLiteral("r"), rate}});
    return *this;
}

qint64 ShopBuilder::member(const QString &card, const QString &name, const QString &type, const QString &storedValue)
{
    Query q(db_);
    // Points start at 0 and the phone is empty text; an empty storedValue goes through amount()
    // like any other amount.
    q.prepare(QStringLiteral("insert into 零售会员 (手工编码,客户姓名,客户类型,积分,帐户余额,联系电话) "
                             "values (:c,:n,:t,0,:b,'') returning id"));
    q.bind(QStringLiteral("c"), card).bind(QStringLiteral("n"), name).bind(QStringLiteral("t"), type)
        .bind(QStringLiteral("b"), QVariant::fromValue(amount(storedValue)));
    return q.execReturningKey();
}

ShopBuilder &ShopBuilder::supplier(const QString &name, const QString &payable)
{
    // The row starts at 0 and the opening amount is then moved onto it, so payable "200" leaves
    // 200 owed, reached by the same balance move the payment documents make.
    run(db_, QStringLiteral("insert into 供货商 (供货商名称,我方应付金额) values (:n,0)"), {{QStringLiteral("n"), name}});
    movePartnerBalance(db_, supplierBalance(), name, amount(payable));
    return *this;
}

ShopBuilder &ShopBuilder::customer(const QString &name, const QString &receivable)
{
    // Same two steps as supplier(), on the customer's receivable.
    run(db_, QStringLiteral("insert into 批发客户资料 (客户名称,我方应收金额) values (:n,0)"), {{QStringLiteral("n"), name}});
    movePartnerBalance(db_, customerBalance(), name, amount(receivable));
    return *this;
}
