#pragma once

#include "app/Session.h"
#include "stock/StockOutEntry.h"
#include "stock/Transfer.h"
#include "stockout/StockOutFixture.h"

#include <QDate>
#include <QString>

// The goods shop of the stock-out tests (衬衫 and 大衣 in sizes S/M/L by 黑/白,
// stock in 总仓 and 分仓, both of 总部) and a third warehouse 东门仓 of the branch
// 东门店, for transfers.
namespace transferfixture {

using namespace outfixture;

struct TransferShop {
    outfixture::GoodsShop goods;
    explicit TransferShop(Database &db) : goods(db)
    {
        ShopBuilder(db).branch(QStringLiteral("东门店")).warehouse(QStringLiteral("东门仓"), QStringLiteral("东门店"));
        session().CurrentUser = QStringLiteral("admin");
        session().CurrentBranch = QStringLiteral("总部");
        session().RightsGroup3 = QStringLiteral("1111");
    }
};

// Pieces typed into an article's entry grid, as (size, colour, text).
struct Cell {
    QString size, colour, text;
};

inline QString enterGrid(Database &db, Database &temp, qint64 article, const QString &name, const QString &warehouse,
                         std::initializer_list<Cell> cells)
{
    SizeColourGrid grid = SizeColourGrid::forArticle(db, article);
    for (const Cell &c : cells) grid.place(c.size, c.colour, c.text);
    return stockout::confirm(db, temp, {article, name, QString(), QString(), warehouse}, grid);
}

inline PostingContext context() { return {QStringLiteral("admin"), QStringLiteral("总部"), QDateTime::currentDateTime(), Money::fromInt(1)}; }

inline transfer::Header header(const QString &from, const QString &to)
{
    return {QDate::currentDate(), from, to, QStringLiteral("小李"), QStringLiteral("补货")};
}

inline QString dayNumber(int n)
{
    return QStringLiteral("DB") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The three stores of one article as text: the article total, then per warehouse
// its 库存总表 row and its size rows "尺码颜色=数量" in grid order.
inline QString stores(Database &db, qint64 article)
{
    QString out = QStringLiteral("总数=") + articleTotal(db, article);
    for (const QString w : {QStringLiteral("总仓"), QStringLiteral("分仓"), QStringLiteral("东门仓")}) {
        out += QStringLiteral(" | %1=%2:").arg(w, warehouseStock(db, article, w));
        for (const QString s : {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")})
            for (const QString c : {QStringLiteral("黑"), QStringLiteral("白")}) {
                const QString q = sizeStock(db, article, w, s, c);
                if (!q.isEmpty()) out += QStringLiteral(" %1%2=%3").arg(s, c, q);
            }
    }
    return out;
}

} // namespace transferfixture
