#pragma once

#include <QStringList>

// Data initialisation: which stored data each of the three boxes of the
// initialisation window empties, as the statements that do it, in order.
namespace admin {

struct InitialisationChoice {
    bool members = false;   // 会员资料
    bool stock = false;     // 库存信息: stock, and every document that moved it
    bool goods = false;     // 商品信息
};

// The statements of the chosen boxes, members first, then stock, then goods.
// Tables of later documents belong with the box of what they move: a new kind of
// stock document is emptied with the stock, a payment with the stock documents.
QStringList initialisationStatements(const InitialisationChoice &choice);

} // namespace admin
