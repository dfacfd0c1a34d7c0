/*
 * Reads members from the 零售会员 table for the checkout's member box. It offers a free-text search
 * over card, phone and name, a card lookup that prefers an exact card over partial ones, and the
 * summary shown for the chosen member. Every query orders by id and turns rows into MemberRow
 * through readMember, so the same data always gives the same order. Partial matches use patterns
 * from members::containsPattern with a backslash as the LIKE escape.
 */
#include "sales/MemberCard.h"

#include "customers/Members.h"

namespace sales {

namespace {

// Columns are read by their Chinese names. The count and amounts, visits included, are read as
// Money.
MemberRow readMember(const Query &q)
{
    MemberRow m;
    m.id = q.integer(QStringLiteral("id"));
    m.type = q.text(QStringLiteral("客户类型"));
    m.card = q.text(QStringLiteral("手工编码"));
    m.phone = q.text(QStringLiteral("联系电话"));
    m.name = q.text(QStringLiteral("客户姓名"));
    m.address = q.text(QStringLiteral("联系地址"));
    m.remark = q.text(QStringLiteral("客户备注"));
    m.visits = q.money(QStringLiteral("购物次数"));
    m.spent = q.money(QStringLiteral("购物金额"));
    m.points = q.money(QStringLiteral("积分"));
    m.balance = q.money(QStringLiteral("帐户余额"));
    return m;
}

std::vector<MemberRow> readAll(Query &q)
{
    std::vector<MemberRow> r;
    while (q.next()) r.push_back(readMember(q));
    return r;
}

} // namespace

std::vector<MemberRow> searchMembers(Database &db, const QString &text)
{
    // The same pattern is bound to all three columns, so the text matches a member when it occurs
    // in any of them.
    const QString p = members::containsPattern(text.trimmed());
    Query q(db);
    q.prepare(QStringLiteral("select * from 零售会员 where 手工编码 like :手工编码 escape '\\' or 联系电话 like :联系电话 escape '\\' "
                             "or 客户姓名 like :客户姓名 escape '\\' order by id"));
    q.bind(QStringLiteral("手工编码"), p).bind(QStringLiteral("联系电话"), p).bind(QStringLiteral("客户姓名"), p).exec();
    return readAll(q);
}

QString CardMatch::message() const
{
    // The text is empty only for exactly one member; the count text covers two or more.
    if (members.empty()) return QStringLiteral("没有找到相似的会员卡号");
    if (members.size() > 1) return QStringLiteral("没有相似的会员卡号数为：%1个").arg(members.size());
    return QString();
}

CardMatch matchCard(Database &db, const QString &card)
{
    CardMatch r;
    const QString typed = card.trimmed();
    // A blank card runs no query and gives an empty match, whose message is the not-found text.
    if (typed.isEmpty()) return r;
    Query exact(db);
    exact.prepare(QStringLiteral("select * from 零售会员 where 手工编码=:手工编码 order by id"));
    exact.bind(QStringLiteral("手工编码"), typed).exec();
    r.members = readAll(exact);
    // An exact hit stops here even when other cards also contain the text. Several members sharing
    // the exact card are all returned, and then found() is false.
    if (!r.members.empty()) return r;
    Query like(db);
    like.prepare(QStringLiteral("select * from 零售会员 where 手工编码 like :手工编码 escape '\\' order by id"));
    like.bind(QStringLiteral("手工编码"), members::containsPattern(typed)).exec();
    r.members = readAll(like);
    return r;
}

MemberChoice describeMember(Database &db, const MemberRow &m)
{
    MemberChoice c;
    c.card = m.card;
    c.name = m.name;
    c.points = m.points.toString();
    c.type = m.type;
    c.balance = m.balance.toString();
    Query q(db);
    q.prepare(QStringLiteral("select 折扣率 from 客户类型 where 客户类型=:客户类型 order by id"));
    q.bind(QStringLiteral("客户类型"), m.type).exec();
    // The rate is kept only when the first matching type row has a non-null, non-blank 折扣率.
    // Otherwise rate stays empty.
    if (q.next() && !q.value(QStringLiteral("折扣率")).isNull() && !q.text(QStringLiteral("折扣率")).trimmed().isEmpty())
        c.rate = (q.money(QStringLiteral("折扣率")) * Money::fromInt(10)).toString();
    return c;
}

} // namespace sales
