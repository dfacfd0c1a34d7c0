/*
 * Keeps the retail member table 零售会员: the member list's filtered statements, stored-value
 * recharges recorded in 充值记录, card checks, and moving members between the table and spreadsheets.
 * Col and sheetColumns list the same columns in the same order, because one index serves as a
 * query column position, a sheet column (A for 0) and an import value slot. Export streams a
 * statement's rows and converts birthdays, money and whole numbers to typed cells. Import is two
 * calls: planImport reads and checks a sheet without writing, then storeImport inserts the checked
 * rows in one transaction. Writes raise a Members change notice on the table before they commit.
 */
#include "customers/Members.h"

#include "app/Notices.h"
#include "app/schema/Schema.h"
#include "documents/Posting.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace members {

namespace {

const QString kTable = QStringLiteral("零售会员");

// kColumns is 19, the letters A to S of the import notice.
enum Col {
    C客户类型, C客户地区, C联系电话, C客户姓名, C客户单位, C身份证号, C生日, C联系地址, C客户备注, C信用等级,
    C购物次数, C购物金额, C积分, C手工编码, C黑名单, CQQ, C帐户余额, C生日月, C生日日, kColumns
};

// A day typed or read from a sheet: 1990-01-05, 1990/1/5, 1990.1.5, 1990年1月5日,
// 19900105, optionally followed by a time of day.
QDate parseDay(const QString &text)
{
    // Year, month and day may be split by -, /, . or 年/月 with an optional 日; a trailing time of
    // day is matched but not used.
    static const QRegularExpression sep(QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?"
                                                       "(?:[ T]+\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    // Eight bare digits are read as four of year, two of month and two of day.
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = sep.match(text);
    if (!m.hasMatch()) m = compact.match(text);
    if (!m.hasMatch()) return {};
    // A month or day out of range yields an invalid QDate, which callers report as not a date.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// Wraps a cell's text in full-width quotes for import error messages.
QString quote(const QString &value) { return QStringLiteral("“%1”").arg(value); }

} // namespace

const QStringList &sheetColumns()
{
    static const QStringList cols = {
        QStringLiteral("客户类型"), QStringLiteral("客户地区"), QStringLiteral("联系电话"), QStringLiteral("客户姓名"),
        QStringLiteral("客户单位"), QStringLiteral("身份证号"), QStringLiteral("生日"),     QStringLiteral("联系地址"),
        QStringLiteral("客户备注"), QStringLiteral("信用等级"), QStringLiteral("购物次数"), QStringLiteral("购物金额"),
        QStringLiteral("积分"),     QStringLiteral("手工编码"), QStringLiteral("黑名单"),   QStringLiteral("QQ"),
        QStringLiteral("帐户余额"), QStringLiteral("生日月"),   QStringLiteral("生日日")};
    return cols;
}

QString containsPattern(const QString &typed)
{
    QString s;
    for (const QChar c : typed) {
        // Backslash, % and _ are escaped with a backslash so typed text matches literally under
        // `escape '\'`: "5_1" becomes "%5\_1%".
        if (c == u'\\' || c == u'%' || c == u'_') s += u'\\';
        s += c;
    }
    return u'%' + s + u'%';
}

Statement searchStatement(const Search &f)
{
    Statement st;
    st.table = QStringLiteral("零售会员");
    // `where 1=1` lets each chosen filter append with `and`; filters combine, and an unchecked one
    // adds nothing.
    st.sql = QStringLiteral("select * from 零售会员 where 1=1");
    if (f.byRegion) {
        st.sql += QStringLiteral(" and 客户地区=:客户地区");
        st.params.insert(QStringLiteral("客户地区"), f.region);
    }
    if (f.byPhone) {
        st.sql += QStringLiteral(" and 联系电话 like :联系电话 escape '\\'");
        // A checked filter with empty text becomes "%%", which matches every non-null phone.
        st.params.insert(QStringLiteral("联系电话"), containsPattern(f.phone));
    }
    if (f.byQQ) {
        st.sql += QStringLiteral(" and QQ like :QQ escape '\\'");
        st.params.insert(QStringLiteral("QQ"), containsPattern(f.qq));
    }
    if (f.birthdayToday) {
        // Uses the stored month and day parts, which storeBirthdayParts and the import keep in
        // step with the birthday.
        st.sql += QStringLiteral(" and 生日月=:生日月 and 生日日=:生日日");
        st.params.insert(QStringLiteral("生日月"), f.today.month());
        st.params.insert(QStringLiteral("生日日"), f.today.day());
    }
    if (f.byName) {
        st.sql += QStringLiteral(" and 客户姓名 like :客户姓名 escape '\\'");
        st.params.insert(QStringLiteral("客户姓名"), containsPattern(f.name));
    }
    return st;
}

Statement regionStatement(const QString &region)
{
    Statement st;
    st.table = QStringLiteral("零售会员");
    st.sql = QStringLiteral("select * from 零售会员 where 1=1");
    // An empty region lists every member, ordered by id.
    if (!region.isEmpty()) {
        st.sql += QStringLiteral(" and 客户地区=:客户地区");
        st.params.insert(QStringLiteral("客户地区"), region);
    }
    st.sql += QStringLiteral(" order by id");
    return st;
}

void repairBalances(Database &db)
{
    Transaction tx(db);
    Query q(db);
    q.exec(QStringLiteral("update 零售会员 set 帐户余额=0 where 帐户余额 is null"));
    // The notice is raised only when some null balance was set to 0.
    if (q.numRowsAffected() > 0) announceChange(db, ChangeNotices::Members, kTable);
    tx.commit();
}

void roundPoints(Database &db)
{
    Transaction tx(db);
    Query(db).exec(QStringLiteral("update 零售会员 set 积分=round(积分)"));
    // Every member's points are rounded, and the notice is always raised.
    announceChange(db, ChangeNotices::Members, kTable);
    tx.commit();
}

QString duplicateNewCardText() { return QStringLiteral("新卡号和其他零售会员卡号重复"); }
QString duplicateChangedCardText() { return QStringLiteral("修改后的卡号和其他资料重复"); }

namespace {
// The check before a save cannot see a card another workstation stores the same
// moment; the unique index refuses the second one, and it reads as the check's text.
[[maybe_unused]] const bool kCardTextsRegistered =
    (Database::explainUniqueIndex(QStringLiteral("零售会员"), QStringLiteral("手工编码"), duplicateNewCardText(),
                                  duplicateChangedCardText()),
     true);
} // namespace

QString cardHolder(Database &db, const QString &card, const QVariant &exceptId)
{
    // An empty card never counts as held.
    if (card.isEmpty()) return {};
    Query q(db);
    // A null id checks a new member's card; otherwise the member being edited is left out so that
    // keeping its own card is no repeat.
    if (exceptId.isNull()) {
        q.prepare(QStringLiteral("select 客户姓名 from 零售会员 where 手工编码=:手工编码"));
    } else {
        q.prepare(QStringLiteral("select 客户姓名 from 零售会员 where 手工编码=:手工编码 and id<>:id"));
        q.bind(QStringLiteral("id"), exceptId);
    }
    q.bind(QStringLiteral("手工编码"), card).exec();
    if (!q.next()) return {};
    const QString name = q.text(QStringLiteral("客户姓名"));
    // Only the first holder is read before the query is finished.
    q.finish();
    // A holder without a name gets a placeholder, so an empty result always means the card is
    // free.
    return name.isEmpty() ? QStringLiteral("（无姓名）") : name;
}

void storeBirthdayParts(Database &db, const QVariant &memberId, const QVariant &birthday)
{
    // A null or unparsable birthday stores month and day 0, which the birthday search never
    // matches.
    const QDateTime t = birthday.isNull() ? QDateTime() : sqlvalue::parseMoment(birthday);
    Query q(db);
    q.prepare(QStringLiteral("update 零售会员 set 生日月=:生日月, 生日日=:生日日 where id=:id"));
    q.bind(QStringLiteral("生日月"), t.isValid() ? t.date().month() : 0);
    q.bind(QStringLiteral("生日日"), t.isValid() ? t.date().day() : 0);
    q.bind(QStringLiteral("id"), memberId).exec();
}

const QStringList &rechargePayments()
{
    static const QStringList payments = {QStringLiteral("现金"), QStringLiteral("信用卡")};
    return payments;
}

Recharge recharge(Database &db, const QVariant &memberId, const QString &amountText, const QDateTime &moment,
                  const QString &operatorName, const QString &payment)
{
    // A null id or one with empty text is refused before the amount is read.
    if (memberId.isNull() || memberId.toString().isEmpty())
        throw InputError(QStringLiteral("没有选择会员，不能充值"));
    const Money amount = requireAmount(amountText, QStringLiteral("充值金额"), false);
    if (!rechargePayments().contains(payment)) throw InputError(QStringLiteral("请选择付款方式（现金或信用卡）"));
    Transaction tx(db);
    // The balance is moved by one statement that also reads it, so a sale or a
    // recharge at another workstation between reading and writing is never lost;
    // the guard keeps stored value from going below zero.
    Query up(db);
    // A recharge that would leave the balance below zero updates no row: −50 against a balance of
    // 30 returns nothing.
    up.prepare(QStringLiteral("update 零售会员 set 帐户余额=coalesce(帐户余额,0)+:充值 where id=:id"
                              " and coalesce(帐户余额,0)+:充值>=0"
                              " returning 帐户余额, 客户姓名, 客户类型, 客户地区, 联系电话"));
    up.bind(QStringLiteral("充值"), QVariant::fromValue(amount));
    up.bind(QStringLiteral("id"), memberId).exec();
    // No returned row means either the member is gone or the guard refused; a second read tells
    // which and shows the current balance.
    if (!up.next()) {
        Query exists(db);
        exists.prepare(QStringLiteral("select 帐户余额 from 零售会员 where id=:id"));
        exists.bind(QStringLiteral("id"), memberId).exec();
        if (!exists.next()) throw InputError(QStringLiteral("该会员已不存在，充值未完成"));
        throw InputError(QStringLiteral("充值后帐户余额不能小于0（现有余额%1）").arg(exists.money(QStringLiteral("帐户余额")).toString()));
    }
    Recharge r;
    r.amount = amount;
    r.after = up.money(QStringLiteral("帐户余额"));
    // before is derived from the value the same statement wrote, so the record cannot disagree
    // with the update.
    r.before = r.after - amount;
    const QString name = up.text(QStringLiteral("客户姓名")), type = up.text(QStringLiteral("客户类型")),
                  region = up.text(QStringLiteral("客户地区")), phone = up.text(QStringLiteral("联系电话"));
    // The returned rows are drained and the query finished before the insert runs.
    while (up.next()) {}
    up.finish();
    Query rec(db);
    // The record keeps the member's name, type, region and phone as they stood at the recharge.
    rec.prepare(QStringLiteral("insert into 充值记录 (客户编号,客户姓名,客户类型,客户地区,联系电话,充值前余额,充值金额,充值后余额,充值时间,操作员,付款方式)"
                               " values (:客户编号,:客户姓名,:客户类型,:客户地区,:联系电话,:充值前余额,:充值金额,:充值后余额,:充值时间,:操作员,:付款方式)"));
    rec.bind(QStringLiteral("客户编号"), sqlvalue::wholeNumber(memberId));
    rec.bind(QStringLiteral("客户姓名"), name);
    rec.bind(QStringLiteral("客户类型"), type);
    rec.bind(QStringLiteral("客户地区"), region);
    rec.bind(QStringLiteral("联系电话"), phone);
    rec.bind(QStringLiteral("充值前余额"), QVariant::fromValue(r.before));
    rec.bind(QStringLiteral("充值金额"), QVariant::fromValue(r.amount));
    rec.bind(QStringLiteral("充值后余额"), QVariant::fromValue(r.after));
    rec.bind(QStringLiteral("充值时间"), moment);
    rec.bind(QStringLiteral("操作员"), operatorName);
    rec.bind(QStringLiteral("付款方式"), payment);
    rec.exec();
    announceChange(db, ChangeNotices::Members, kTable);
    tx.commit();
    return r;
}

qint64 exportMembers(Database &db, const Statement &rows, const QString &orderClause, const QString &path,
                     const Progress &progress)
{
    const QStringList &cols = sheetColumns();
    qint64 total = 0;
    if (progress) {
        Query count(db);
        // The total is counted only when progress is reported, by wrapping the caller's statement
        // as a subquery.
        count.prepare(QStringLiteral("select count(*) as n from (%1) qv_export").arg(rows.sql));
        count.bind(rows.params);
        count.exec();
        if (count.next()) total = count.integer(QStringLiteral("n"));
        count.finish();
    }
    Query q(db);
    // The sheet columns are selected by name in Col order, so value(c) lines up with the Col
    // index; with no order clause, rows go by id.
    q.prepare(QStringLiteral("select %1 from (%2) qv_export%3")
                  .arg(cols.join(u','), rows.sql,
                       orderClause.isEmpty() ? QStringLiteral(" order by id") : QStringLiteral(" order by ") + orderClause));
    q.bind(rows.params);
    q.raw().setForwardOnly(true);
    q.exec();

    SpreadsheetWriter out(path, kTable);
    QVariantList header;
    for (const QString &c : cols) header << c;
    out.addRow(header);
    qint64 n = 0;
    while (q.next()) {
        QVariantList v;
        v.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            const QVariant raw = q.value(c);
            if (raw.isNull()) {
                v << QVariant();
                continue;
            }
            switch (c) {
            case C生日: {
                // Stored as "yyyy-MM-dd HH:mm:ss" text (SQLite) or a timestamp (PostgreSQL);
                // read without a time-zone conversion per row.
                QDate day;
                QTime time(0, 0);
                if (raw.metaType().id() == QMetaType::QDateTime) {
                    day = raw.toDateTime().date();
                    time = raw.toDateTime().time();
                } else {
                    const QString text = raw.toString();
                    day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
                    if (text.size() >= 19) time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
                }
                // An unreadable date is written as text, a midnight one as a day, and any other as
                // a UTC date and time.
                if (!day.isValid()) v << QVariant(raw.toString());
                else if (!time.isValid() || time == QTime(0, 0)) v << QVariant(day);
                else v << QVariant(QDateTime(day, time, Qt::UTC));
                break;
            }
            case C购物金额:
            case C积分:
            case C帐户余额:
            // The count of purchases is written through Money like the amounts.
            case C购物次数: v << QVariant::fromValue(Money::fromVariant(raw)); break;
            case C生日月:
            case C生日日: v << QVariant(sqlvalue::wholeNumber(raw)); break;
            default: v << QVariant(raw.toString()); break;
            }
        }
        out.addRow(v);
        ++n;
        // Checked every 500 rows; a false answer stops the export with −1.
        if (progress && n % 500 == 0 && !progress(n, total)) return -1;   // the writer removes its file
    }
    q.finish();
    out.finish();
    // The final call reports the full count, also when it is not a multiple of 500.
    if (progress) progress(n, total);
    return n;
}

QString importNotice()
{
    return QStringLiteral("请注意，遇到地址为空的记录，导入过程会自动停止，倒入的EXCEL内容的排列顺序必须是：A客户类型,B客户地区,"
                          "C联系电话,D客户姓名,E客户单位,F身份证号,G生日,H联系地址,I客户备注,J信用等级,K购物次数,L购物金额,"
                          "M积分,N手工编码,O黑名单,PQQ,Q帐户余额,R生日月,S生日日");
}

ImportPlan planImport(Database &db, const SheetData &sheet)
{
    ImportPlan plan;
    const QStringList &cols = sheetColumns();
    // Row 1 holds the titles, so members start at row 2.
    int w = 2;
    for (;; ++w) {
        if (w > sheet.rowCount()) break;
        // The address (column H) ends the data: its first empty cell stops the plan and marks
        // stopRow.
        const QString address = sheet.cell(w, C联系地址 + 1).trimmed();
        if (address.isEmpty()) {
            plan.stopRow = w;
            break;
        }
        ImportRow row;
        row.sheetRow = w;
        row.values.resize(kColumns);
        auto fail = [&](int c, const QString &value, const QString &why) {
            // Message with the row, the column letter and title, the quoted cell and the reason.
            plan.errors << QStringLiteral("第%1行%2列：%3%4%5").arg(w).arg(QChar(u'A' + c), cols[c], quote(value), why);
        };
        QString text[kColumns];
        for (int c = 0; c < kColumns; ++c) text[c] = sheet.cell(w, c + 1).trimmed();
        for (int c = 0; c < kColumns; ++c) {
            const QString &t = text[c];
            switch (c) {
            // Only what the member table cannot hold stops the import: a number
            // column takes numbers, a whole-number column whole numbers, the
            // birthday a day; any text (信用等级 "一般", 黑名单) is stored as typed.
            case C购物次数:
            case C购物金额:
            case C积分:
            case C帐户余额: {
                // An empty number cell counts as 0.
                const auto m = Money::parse(t.isEmpty() ? QStringLiteral("0") : t);
                if (!m) fail(c, t, QStringLiteral("必须是数字"));
                else row.values[c] = QVariant::fromValue(*m);
                break;
            }
            case C生日: {
                if (t.isEmpty()) break;
                const QDate d = parseDay(t);
                // A wall-clock day without a time zone (no zone look-up per row).
                if (!d.isValid()) fail(c, t, QStringLiteral("不是日期"));
                else row.values[c] = QVariant(QDateTime(d, QTime(0, 0), Qt::UTC));
                break;
            }
            case C生日月:
            case C生日日: {
                if (t.isEmpty()) break;
                bool ok = false;
                const int v = t.toInt(&ok);
                if (!ok) fail(c, t, QStringLiteral("必须是整数"));
                else row.values[c] = v;
                break;
            }
            default: row.values[c] = t; break;
            }
        }
        // The month and day follow a stored birthday, so the birthday search finds it.
        if (!row.values[C生日].isNull()) {
            const QDate d = row.values[C生日].toDateTime().date();
            row.values[C生日月] = d.month();
            row.values[C生日日] = d.day();
        }
        row.card = text[C手工编码];
        plan.rows.push_back(std::move(row));
    }
    if (plan.stopRow > 0) {
        // rows is 0-based while cells count from 1; non-blank rows below the stop are counted so
        // the caller can warn that they were not read.
        for (int r = plan.stopRow + 1; r <= sheet.rowCount(); ++r)
            if (!sheet.rows[r - 1].join(QString()).trimmed().isEmpty()) ++plan.filledBelow;
    }

    // Card numbers already held by a member, or repeated in the sheet.
    QHash<QString, QString> held;
    {
        Query q(db);
        // Empty cards are left out of the held set.
        q.prepare(QStringLiteral("select 手工编码, 客户姓名 from 零售会员 where 手工编码 is not null and 手工编码<>''"));
        q.raw().setForwardOnly(true);
        q.exec();
        while (q.next()) held.insert(q.text(QStringLiteral("手工编码")), q.text(QStringLiteral("客户姓名")));
    }
    QHash<QString, int> seen;
    // A card held by a member is flagged on every row; otherwise its first row stays and each
    // later row is flagged against it, so rows 3 and 7 with one card flag row 7 as repeating row
    // 3.
    for (const ImportRow &r : plan.rows) {
        if (r.card.isEmpty()) continue;
        if (held.contains(r.card)) {
            plan.duplicates.push_back({r.sheetRow, r.card, QStringLiteral("已是会员%1的卡号").arg(held.value(r.card))});
        } else if (seen.contains(r.card)) {
            plan.duplicates.push_back({r.sheetRow, r.card, QStringLiteral("与第%1行重复").arg(seen.value(r.card))});
        } else {
            seen.insert(r.card, r.sheetRow);
        }
    }
    return plan;
}

qint64 storeImport(Database &db, const ImportPlan &plan, bool skipDuplicates, const Progress &progress)
{
    // Any error stops the import, and only the first one is shown.
    if (!plan.errors.isEmpty()) throw InputError(plan.errors.first());
    // A card number never goes to a second member: the repeated rows are skipped
    // or nothing is stored.
    if (!plan.duplicates.empty() && !skipDuplicates)
        throw InputError(QStringLiteral("第%1行：会员卡号“%2”%3")
                             .arg(plan.duplicates.front().sheetRow)
                             .arg(plan.duplicates.front().card, plan.duplicates.front().reason));
    // Every duplicate row is skipped; with no duplicates the set stays empty.
    QSet<int> skip;
    for (const ImportDuplicate &d : plan.duplicates) skip.insert(d.sheetRow);
    const QStringList &cols = sheetColumns();
    QStringList names;
    // Parameters are named after the columns, so each value is bound by its column's name.
    for (const QString &c : cols) names << u':' + c;
    Transaction tx(db);
    Query q(db);
    q.prepare(QStringLiteral("insert into 零售会员 (%1) values (%2)").arg(cols.join(u','), names.join(u',')));
    // The total for progress leaves out the skipped rows.
    const qint64 total = qint64(plan.rows.size()) - skip.size();
    qint64 n = 0;
    for (const ImportRow &r : plan.rows) {
        if (skip.contains(r.sheetRow)) continue;
        for (int c = 0; c < kColumns; ++c) q.bind(cols[c], r.values[c]);
        q.exec();
        ++n;
        if (progress && n % 500 == 0 && !progress(n, total)) return -1;   // the guard rolls back
    }
    // The notice is raised only when at least one member was stored.
    if (n > 0) announceChange(db, ChangeNotices::Members, kTable);
    tx.commit();
    // The final call reports the full count, also when it is not a multiple of 500.
    if (progress) progress(n, total);
    return n;
}

} // namespace members
