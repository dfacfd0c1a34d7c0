/*
 * Keeps and explains the amounts the shop owes its suppliers and its wholesale customers owe it.
 * post checks a payment or receipt and hands it to the shared document posting with a negative
 * partner delta. statement reads the partner row and its purchase or wholesale documents and its
 * money documents inside one transaction, sorts them and walks a running balance from the
 * brought-forward figure. statementRows turns a Statement into typed rows, which exportStatement
 * writes to a spreadsheet. All per-side table, column and message names come from info, and
 * storeUnexplainedOpeningBalances and keepOpeningBalance fill the opening column that every
 * statement starts from.
 */
#include "customers/Accounts.h"

#include "app/Notices.h"
#include "documents/DocumentPosting.h"
#include "customers/Spreadsheet.h"

#include <algorithm>

namespace accounts {

namespace {

QString s(const char16_t *t) { return QString::fromUtf16(t); }

// Values of 出库入库总表.单据类型 and 销售总表.销售类型 that select a partner's documents; kOpening only labels the
// first statement line.
const QString kReceipt = QStringLiteral("采购入库");
const QString kReturn = QStringLiteral("采购退货");
const QString kWholesale = QStringLiteral("批发");
const QString kOpening = QStringLiteral("期初余额");

// A stored document with its effect on the balance.
struct Movement {
    QDate date;
    QDateTime storedAt;   // the moment it was stored; invalid for older documents without one
    QString number;
    QString type;
    // effect is the signed change to the balance: receipts and sales raise it by their unpaid
    // part, returns and money documents lower it.
    Money amount, settled, effect;
    QString remark;
};

// The day of a stored date or moment. The stored text starts "yyyy-MM-dd" on
// SQLite (a statement of a busy partner reads thousands of them: parsed by hand,
// which costs a fraction of a general date parse); the server hands back dates.
QDate dayOf(const QVariant &v)
{
    // The column type decides the path: date and moment values are used as they are, and only text
    // is parsed.
    const int type = v.metaType().id();
    if (type == QMetaType::QDate) return v.toDate();
    if (type == QMetaType::QDateTime) return v.toDateTime().date();
    const QString t = v.toString();
    // Only text with dashes at positions 4 and 7 takes the hand parse: characters 0–3 give the
    // year, 5–6 the month and 8–9 the day.
    if (t.size() >= 10 && t[4] == u'-' && t[7] == u'-') {
        const QDate d(QStringView(t).mid(0, 4).toInt(), QStringView(t).mid(5, 2).toInt(), QStringView(t).mid(8, 2).toInt());
        if (d.isValid()) return d;
    }
    // Text of another shape, or a field out of range such as month 13, falls back to the general
    // moment parse.
    return sqlvalue::parseMoment(v).date();
}

// The moment a document was stored, when it has one.
QDateTime storedMoment(Query &q, const QString &column)
{
    const QVariant v = q.value(column);
    // A null or empty column gives an invalid moment, which the sort in statement puts before
    // every stored moment of the same day.
    if (v.isNull() || v.toString().isEmpty()) return QDateTime();
    return q.moment(column);
}

QString emptyPartnerMessage(Side side)
{
    return side == Side::Supplier ? QStringLiteral("请选择供货商名称") : QStringLiteral("请选择客户名称");
}

QString unknownPartnerMessage(Side side)
{
    return side == Side::Supplier ? QStringLiteral("供货商不正确") : QStringLiteral("客户名称不正确");
}

struct PartnerRow {
    Money balance, opening;
};

// The partner's row (the first one of that name: documents address partners by
// name, so a second row of one name follows the same documents).
std::optional<PartnerRow> partnerRow(Database &db, Side side, const QString &name)
{
    const SideInfo &i = info(side);
    Query q(db);
    // Both columns are aliased so that one reader serves either side; `limit 1` after `order by
    // id` keeps only the earliest row of the name.
    q.prepare(QStringLiteral("select %1 as 余额, %2 as 期初 from %3 where %4=:名称 order by id limit 1")
                  .arg(i.balanceColumn, i.openingColumn, i.table, i.nameColumn));
    q.bind(QStringLiteral("名称"), name).exec();
    if (!q.next()) return std::nullopt;
    return PartnerRow{q.money(QStringLiteral("余额")), q.money(QStringLiteral("期初"))};
}

// The documents of the partner dated on or after `from`, and the summed effect of
// those before it (read by the server, so years of history cost one row).
struct Documents {
    Money before;
    std::vector<Movement> movements;
};

void purchaseDocuments(Database &db, const QString &name, const QDate &from, Documents &out)
{
    // Receipts add their unpaid part, returns take theirs off.
    Query sum(db);
    // Grouped by type so that one pass can negate the return group: receipts unpaid 500 and
    // returns unpaid 120 add 380 to `before`.
    sum.prepare(QStringLiteral(
        "select 单据类型, sum(coalesce(应付货款,0)-coalesce(实付货款,0)) as 欠款 from 出库入库总表 "
        "where 供货商=:名称 and 填表日期<:起 and 单据类型 in (:入库,:退货) group by 单据类型"));
    sum.bind(QStringLiteral("名称"), name).bind(QStringLiteral("起"), from)
        .bind(QStringLiteral("入库"), kReceipt).bind(QStringLiteral("退货"), kReturn).exec();
    while (sum.next()) {
        const Money owed = sum.money(QStringLiteral("欠款"));
        out.before += sum.text(QStringLiteral("单据类型")) == kReturn ? -owed : owed;
    }
    Query q(db);
    // No upper date bound: documents after the statement's end are read as well, so
    // documentsBalance covers every stored document.
    q.prepare(QStringLiteral(
        "select 单据编号, 单据类型, 填表日期, 录入时间, 应付货款, 实付货款, 库房名称, 备注 from 出库入库总表 "
        "where 供货商=:名称 and 填表日期>=:起 and 单据类型 in (:入库,:退货)"));
    q.bind(QStringLiteral("名称"), name).bind(QStringLiteral("起"), from)
        .bind(QStringLiteral("入库"), kReceipt).bind(QStringLiteral("退货"), kReturn).exec();
    while (q.next()) {
        Movement m;
        m.date = dayOf(q.value(QStringLiteral("填表日期")));
        m.storedAt = storedMoment(q, QStringLiteral("录入时间"));
        m.number = q.text(QStringLiteral("单据编号"));
        m.type = q.text(QStringLiteral("单据类型"));
        m.amount = q.money(QStringLiteral("应付货款"));
        m.settled = q.money(QStringLiteral("实付货款"));
        // A return lowers the balance: amount 100 with 30 paid gives an effect of −70, while a
        // receipt of the same figures gives +70.
        m.effect = m.type == kReturn ? m.settled - m.amount : m.amount - m.settled;
        const QString warehouse = q.text(QStringLiteral("库房名称"));
        const QString remark = q.text(QStringLiteral("备注"));
        // The remark is the warehouse and the remark joined by a space, or whichever one is not
        // empty.
        m.remark = warehouse.isEmpty() ? remark
                                       : remark.isEmpty() ? warehouse : QStringLiteral("%1 %2").arg(warehouse, remark);
        out.movements.push_back(std::move(m));
    }
}

void wholesaleDocuments(Database &db, const QString &name, const QDate &from, Documents &out)
{
    Query sum(db);
    sum.prepare(QStringLiteral("select sum(coalesce(折后金额,0)-coalesce(现金收入,0)) as 欠款 from 销售总表 "
                               "where 客户名称=:名称 and 销售类型=:类型 and 日期时间<:起"));
    sum.bind(QStringLiteral("名称"), name).bind(QStringLiteral("类型"), kWholesale).bind(QStringLiteral("起"), from).exec();
    if (sum.next()) out.before += sum.money(QStringLiteral("欠款"));
    Query q(db);
    q.prepare(QStringLiteral("select 销售单号, 日期时间, 折后金额, 现金收入, 导购员 from 销售总表 "
                             "where 客户名称=:名称 and 销售类型=:类型 and 日期时间>=:起"));
    q.bind(QStringLiteral("名称"), name).bind(QStringLiteral("类型"), kWholesale).bind(QStringLiteral("起"), from).exec();
    while (q.next()) {
        Movement m;
        m.date = dayOf(q.value(QStringLiteral("日期时间")));
        // The moment comes from the same column as the day, so sales within one day sort by their
        // full stored time.
        m.storedAt = storedMoment(q, QStringLiteral("日期时间"));
        m.number = q.text(QStringLiteral("销售单号"));
        m.type = kWholesale;
        m.amount = q.money(QStringLiteral("折后金额"));
        m.settled = q.money(QStringLiteral("现金收入"));
        m.effect = m.amount - m.settled;
        const QString employee = q.text(QStringLiteral("导购员"));
        if (!employee.isEmpty()) m.remark = QStringLiteral("经手员工：%1").arg(employee);
        out.movements.push_back(std::move(m));
    }
}

void moneyDocuments(Database &db, Side side, const QString &name, const QDate &from, Documents &out)
{
    const QString type = info(side).documentType;
    Query sum(db);
    sum.prepare(QStringLiteral("select sum(金额) as 金额 from 收付款单 where 往来单位=:名称 and 单据类型=:类型 and 日期<:起"));
    sum.bind(QStringLiteral("名称"), name).bind(QStringLiteral("类型"), type).bind(QStringLiteral("起"), from).exec();
    // Money documents only lower the balance, so their earlier sum is subtracted from `before`.
    if (sum.next()) out.before -= sum.money(QStringLiteral("金额"));
    Query q(db);
    q.prepare(QStringLiteral("select 单据编号, 日期, 录入时间, 金额, 付款方式, 备注 from 收付款单 "
                             "where 往来单位=:名称 and 单据类型=:类型 and 日期>=:起"));
    q.bind(QStringLiteral("名称"), name).bind(QStringLiteral("类型"), type).bind(QStringLiteral("起"), from).exec();
    while (q.next()) {
        Movement m;
        m.date = dayOf(q.value(QStringLiteral("日期")));
        m.storedAt = storedMoment(q, QStringLiteral("录入时间"));
        m.number = q.text(QStringLiteral("单据编号"));
        m.type = type;
        m.amount = q.money(QStringLiteral("金额"));
        // settled stays at its default, and statementRows leaves that cell empty for money
        // documents.
        m.effect = -m.amount;
        const QString method = q.text(QStringLiteral("付款方式"));
        const QString remark = q.text(QStringLiteral("备注"));
        m.remark = method.isEmpty() ? remark : remark.isEmpty() ? method : QStringLiteral("%1 %2").arg(method, remark);
        out.movements.push_back(std::move(m));
    }
}

// Wraps Money in a QVariant so the spreadsheet receives a typed cell rather than text.
QVariant moneyCell(Money m) { return QVariant::fromValue(m); }

} // namespace

const SideInfo &info(Side side)
{
    // Built once on first call; any Side other than Supplier gets the customer set.
    static const SideInfo supplier{QStringLiteral("供货商"), QStringLiteral("供货商名称"), QStringLiteral("我方应付金额"),
                                   QStringLiteral("期初应付"), QStringLiteral("付款单"), DocumentKind::Payment,
                                   QStringLiteral("供货商"), QStringLiteral("应付"), QStringLiteral("付款金额")};
    static const SideInfo customer{QStringLiteral("批发客户资料"), QStringLiteral("客户名称"), QStringLiteral("我方应收金额"),
                                   QStringLiteral("期初应收"), QStringLiteral("收款单"), DocumentKind::Collection,
                                   QStringLiteral("客户"), QStringLiteral("应收"), QStringLiteral("收款金额")};
    return side == Side::Supplier ? supplier : customer;
}

void keepOpeningBalance(Database &db, Side side, const QVariant &key)
{
    const SideInfo &i = info(side);
    Query q(db);
    // The balance typed for the new partner is copied into the opening column of the row with that
    // id, with a null balance stored as 0.
    q.prepare(QStringLiteral("update %1 set %2=coalesce(%3,0) where id=:id").arg(i.table, i.openingColumn, i.balanceColumn));
    q.bind(QStringLiteral("id"), sqlvalue::wholeNumber(key)).exec();
}

void storeUnexplainedOpeningBalances(Database &db)
{
    Transaction tx(db);
    Query q(db);
    // Opening = stored balance − unpaid receipts + unpaid returns + payments, rounded to 4 places:
    // balance 1000, receipts 1500, returns 200, payments 600 give 300, and 300 + 1500 − 200 − 600
    // is 1000 again.
    q.prepare(QStringLiteral(
        "update 供货商 set 期初应付=round(coalesce(我方应付金额,0)"
        "-coalesce((select sum(case when d.单据类型=:退货 then -1 else 1 end*(coalesce(d.应付货款,0)-coalesce(d.实付货款,0))) "
        "from 出库入库总表 d where d.供货商=供货商.供货商名称 and d.单据类型 in (:入库,:退货)),0)"
        "+coalesce((select sum(p.金额) from 收付款单 p where p.往来单位=供货商.供货商名称 and p.单据类型=:类型),0),4) "
        "where 期初应付 is null"));
    q.bind(QStringLiteral("入库"), kReceipt).bind(QStringLiteral("退货"), kReturn)
        .bind(QStringLiteral("类型"), info(Side::Supplier).documentType).exec();
    // The same query is prepared again for customers; both updates touch only rows whose opening
    // is null and commit together.
    q.prepare(QStringLiteral(
        "update 批发客户资料 set 期初应收=round(coalesce(我方应收金额,0)"
        "-coalesce((select sum(coalesce(s.折后金额,0)-coalesce(s.现金收入,0)) from 销售总表 s "
        "where s.客户名称=批发客户资料.客户名称 and s.销售类型=:批发),0)"
        "+coalesce((select sum(p.金额) from 收付款单 p where p.往来单位=批发客户资料.客户名称 and p.单据类型=:类型),0),4) "
        "where 期初应收 is null"));
    q.bind(QStringLiteral("批发"), kWholesale).bind(QStringLiteral("类型"), info(Side::Customer).documentType).exec();
    tx.commit();
}

ListStatement documents(Side side, const QDate &from, const QDate &to)
{
    // The table name, the statement, its bound values and the column to sum; `between` takes in
    // both end days.
    return {QStringLiteral("收付款单"),
            QStringLiteral("select * from 收付款单 where 单据类型=:类型 and 日期 between :起 and :止 "
                           "order by 日期 desc, 单据编号 desc"),
            {{QStringLiteral("类型"), info(side).documentType}, {QStringLiteral("起"), from}, {QStringLiteral("止"), to}},
            {QStringLiteral("金额")}};
}

QStringList partners(Database &db, Side side)
{
    const SideInfo &i = info(side);
    Query q(db);
    // Ordered by id so that the first row of a repeated name keeps its place, matching partnerRow,
    // which also takes the earliest row.
    q.exec(QStringLiteral("select %1 as 名称 from %2 order by id").arg(i.nameColumn, i.table));
    QStringList out;
    while (q.next()) {
        const QString name = q.text(QStringLiteral("名称"));
        // Blank names are skipped, and each name appears once.
        if (!name.trimmed().isEmpty() && !out.contains(name)) out << name;
    }
    return out;
}

std::optional<Money> balance(Database &db, Side side, const QString &partner)
{
    const std::optional<PartnerRow> row = partnerRow(db, side, partner);
    if (!row) return std::nullopt;
    return row->balance;
}

Posted post(Database &db, Side side, const MoneyDocument &d, const PostingContext &context)
{
    const SideInfo &i = info(side);
    const QString partner = d.partner.trimmed();
    // The checks run in the order the header documents; each throws before anything is written.
    if (partner.isEmpty()) throw InputError(emptyPartnerMessage(side));
    if (!partnerRow(db, side, partner)) throw InputError(unknownPartnerMessage(side));
    const Money amount = requireAmount(d.amount, i.amountLabel, false);
    // requireAmount is followed by this check, which refuses zero and negative amounts.
    if (amount <= Money()) throw InputError(QStringLiteral("%1必须大于0").arg(i.amountLabel));
    if (!d.date.isValid()) throw InputError(QStringLiteral("请选择日期"));

    // A money document moves no stock: its description names its table and the
    // partner balance it lowers.
    const DocumentDescription kind{.kind = i.kind,
                                   .headerTable = QStringLiteral("收付款单"),
                                   .numberColumn = QStringLiteral("单据编号"),
                                   .partnerTable = i.table,
                                   .partnerKeyColumn = i.nameColumn,
                                   .partnerBalanceColumn = i.balanceColumn,
                                   .notices = ChangeNotices::MasterData,
                                   .noticeTable = i.table};

    Posted posted;
    DocumentToPost doc;
    doc.header = {{QStringLiteral("单据类型"), i.documentType},
                  {QStringLiteral("日期"), d.date},
                  {QStringLiteral("往来单位"), partner},
                  {QStringLiteral("金额"), QVariant::fromValue(amount)},
                  {QStringLiteral("付款方式"), d.method.trimmed()},
                  {QStringLiteral("经手员工"), d.employee.trimmed()},
                  {QStringLiteral("备注"), d.remark},
                  {QStringLiteral("操作员"), context.operatorName},
                  {QStringLiteral("录入时间"), context.moment}};
    doc.partner = partner;
    // The negative delta lowers the partner's balance, and the balance may then fall below zero.
    doc.partnerDelta = -amount;
    // The balance as this document left it, read before the commit.
    doc.alsoWrite = [&](Database &, const DocumentNumber &) { posted.balance = partnerRow(db, side, partner)->balance; };
    posted.number = postDocument(db, kind, doc, context.moment.date());
    return posted;
}

QString Statement::verdict() const
{
    const SideInfo &i = info(side);
    // agrees means stored minus documentsBalance is exactly zero.
    if (agrees())
        return QStringLiteral("账目相符：单据结算的%1余额 %2 与账上余额一致。").arg(i.balanceWord, documentsBalance.toString());
    const Money d = difference();
    // A positive difference means the stored balance is higher: stored 1200 against documents 1000
    // reads 多出 200; a negative difference is printed as its absolute value with 少了.
    return QStringLiteral("对账不符：账上%1余额 %2，单据结算 %3，账上%4 %5。")
        .arg(i.balanceWord, stored.toString(), documentsBalance.toString(),
             d > Money() ? QStringLiteral("多出") : QStringLiteral("少了"), (d > Money() ? d : -d).toString());
}

Statement statement(Database &db, Side side, const QString &partnerText, const QDate &from, const QDate &to)
{
    const QString partner = partnerText.trimmed();
    if (partner.isEmpty()) throw InputError(emptyPartnerMessage(side));
    // Invalid dates and a reversed range give the same message.
    if (!from.isValid() || !to.isValid() || from > to) throw InputError(QStringLiteral("开始日期不能晚于结束日期"));

    Statement st;
    st.side = side;
    st.partner = partner;
    st.from = from;
    st.to = to;
    // One snapshot: the partner's balance and its documents are read together.
    Transaction tx(db);
    const std::optional<PartnerRow> row = partnerRow(db, side, partner);
    if (!row) throw InputError(unknownPartnerMessage(side));
    st.opening = row->opening;
    st.stored = row->balance;

    Documents docs;
    // Suppliers are moved by purchase documents and customers by wholesale sales; both sides are
    // moved by their money documents.
    if (side == Side::Supplier)
        purchaseDocuments(db, partner, from, docs);
    else
        wholesaleDocuments(db, partner, from, docs);
    moneyDocuments(db, side, partner, from, docs);
    tx.commit();

    // By day; within a day the documents stored without a moment (older receipts)
    // come first by number, then the others in the order they were stored, so the
    // running balance passes only through states that existed.
    std::stable_sort(docs.movements.begin(), docs.movements.end(), [](const Movement &a, const Movement &b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.storedAt.isValid() != b.storedAt.isValid()) return !a.storedAt.isValid();
        if (a.storedAt != b.storedAt) return a.storedAt < b.storedAt;
        return a.number < b.number;
    });
    // Opening 100 with 50 of earlier documents brings forward 150.
    st.broughtForward = st.opening + docs.before;
    Money running = st.broughtForward;
    Entry first;
    first.date = from;
    first.type = kOpening;
    first.balance = running;
    first.effect = running;
    // With no earlier documents the line only names the opening; otherwise it shows the opening
    // and the day from which the listed documents start.
    first.remark = docs.before == Money() ? QStringLiteral("期初%1").arg(info(side).balanceWord)
                                          : QStringLiteral("期初%1 %2，加%3以前的单据")
                                                .arg(info(side).balanceWord, st.opening.toString(),
                                                     from.toString(QStringLiteral("yyyy-MM-dd")));
    st.entries.push_back(first);
    for (const Movement &m : docs.movements) {
        // The running balance takes every document, even those after `to`, so documentsBalance
        // includes them; because the list is sorted by day, closing stays at the last balance
        // within the range.
        running += m.effect;
        if (m.date > to) {
            ++st.laterDocuments;
            continue;
        }
        st.entries.push_back({m.date, m.number, m.type, m.amount, m.settled, m.effect, running, m.remark});
        st.closing = running;
    }
    // Without listed documents the closing is the brought-forward balance: 150 brought forward,
    // +200 inside the range and −80 after `to` give closing 350, documentsBalance 270 and one
    // later document.
    if (st.entries.size() == 1) st.closing = st.broughtForward;
    st.documentsBalance = running;
    return st;
}

QStringList statementTitles(Side side)
{
    const bool supplier = side == Side::Supplier;
    // Eight titles, one per cell of each row that statementRows builds.
    return {QStringLiteral("日期"),   QStringLiteral("单据编号"),
            QStringLiteral("单据类型"), QStringLiteral("单据金额"),
            supplier ? QStringLiteral("实付金额") : QStringLiteral("实收金额"),
            supplier ? QStringLiteral("应付增减") : QStringLiteral("应收增减"),
            supplier ? QStringLiteral("应付余额") : QStringLiteral("应收余额"),
            QStringLiteral("备注")};
}

std::vector<QVariantList> statementRows(const Statement &st)
{
    std::vector<QVariantList> rows;
    bool first = true;
    for (const Entry &e : st.entries) {
        // The brought-forward line fills only the date, type, balance and remark cells.
        if (first) {
            rows.push_back({e.date, QString(), e.type, QVariant(), QVariant(), QVariant(), moneyCell(e.balance), e.remark});
            first = false;
            continue;
        }
        // A money document is recognised by the side's document type, and its settled cell stays
        // empty.
        const bool moneyDocument = e.type == info(st.side).documentType;
        rows.push_back({e.date, e.number, e.type, moneyCell(e.amount), moneyDocument ? QVariant() : moneyCell(e.settled),
                        moneyCell(e.effect), moneyCell(e.balance), e.remark});
    }
    const QString word = info(st.side).balanceWord;
    // Four closing rows follow: the balance at `to` with a note when documents lie after it, the
    // documents' balance, the stored balance, and the difference with its verdict.
    rows.push_back({st.to, QString(), QStringLiteral("期末余额"), QVariant(), QVariant(), QVariant(), moneyCell(st.closing),
                    st.laterDocuments > 0 ? QStringLiteral("结束日期以后还有%1张单据").arg(st.laterDocuments) : QString()});
    rows.push_back({QVariant(), QString(), QStringLiteral("单据结算%1").arg(word), QVariant(), QVariant(), QVariant(),
                    moneyCell(st.documentsBalance), QString()});
    rows.push_back({QVariant(), QString(), QStringLiteral("账上%1余额").arg(word), QVariant(), QVariant(), QVariant(),
                    moneyCell(st.stored), QString()});
    rows.push_back({QVariant(), QString(), QStringLiteral("差额"), QVariant(), QVariant(), QVariant(),
                    moneyCell(st.difference()), st.verdict()});
    return rows;
}

void exportStatement(const Statement &st, const QString &path)
{
    SpreadsheetWriter w(path, QStringLiteral("往来对账"));
    // The first row names the partner and the date range; the titles and statement rows follow on
    // the sheet 往来对账.
    w.addRow({QStringLiteral("%1：%2").arg(info(st.side).partnerWord, st.partner),
              QStringLiteral("%1 至 %2").arg(st.from.toString(QStringLiteral("yyyy-MM-dd")),
                                            st.to.toString(QStringLiteral("yyyy-MM-dd")))});
    QVariantList titles;
    for (const QString &t : statementTitles(st.side)) titles << t;
    w.addRow(titles);
    for (const QVariantList &row : statementRows(st)) w.addRow(row);
    w.finish();
}

} // namespace accounts
