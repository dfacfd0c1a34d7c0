#pragma once

#include "app/Database.h"
#include "app/Money.h"

#include <QString>
#include <optional>
#include <vector>

// The member card at the checkout: finding members by card, phone or name, and what
// the checkout shows of the chosen one.
namespace sales {

struct MemberRow {
    qint64 id = 0;
    QString type, card, phone, name, address, remark;   // 客户类型, 手工编码, 联系电话, 客户姓名, 联系地址, 客户备注
    Money visits, spent, points, balance;               // 购物次数, 购物金额, 积分, 帐户余额
};

// The member lookup's search: card, phone or name containing the text.
std::vector<MemberRow> searchMembers(Database &db, const QString &text);

// A card typed in the member box or shown at settlement. A card that is exactly
// some member's card is that member, even when it is also part of other cards; only
// when none matches exactly are the cards containing it looked at.
struct CardMatch {
    std::vector<MemberRow> members;   // exactly one: found
    bool found() const { return members.size() == 1; }
    // "没有找到相似的会员卡号", "没有相似的会员卡号数为：N个", or "" when found.
    QString message() const;
};
CardMatch matchCard(Database &db, const QString &card);

// What the checkout shows of a chosen member, with the type's rate in percent
// (a stored 8.5 gives 85). A type that is missing or has no rate gives an empty
// rate: the member then pays list prices, never 0.
struct MemberChoice {
    QString card, name, points, type, balance, rate;
    bool isEmpty() const { return card.isEmpty() && name.isEmpty(); }
};
MemberChoice describeMember(Database &db, const MemberRow &m);

} // namespace sales
