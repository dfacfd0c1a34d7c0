/*
 * Builds the member search statement, picks a mobile number out of free phone text, merges found
 * numbers into a recipient list and writes numbers to a spreadsheet. The functions share no state;
 * addMobiles runs each phone through mobileOf.
 */
#include "sms/Recipients.h"

#include "customers/Spreadsheet.h"

namespace sms {

MemberSearch memberSearch(const QString &field, const QString &text)
{
    QString sql = QStringLiteral("select * from 零售会员 where 1=1");
    MemberSearch s;
    // A like pattern's own wildcards typed by the user are matched as themselves.
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    if (field == u"手工编号") {
        sql += QStringLiteral(" and 手工编码=:v");
        s.value = text;
    } else if (field == u"客户姓名") {
        sql += QStringLiteral(" and 客户姓名 like :v escape '\\'");
        s.value = QStringLiteral("%") + escaped + QStringLiteral("%");
    } else if (field == u"区域") {
        sql += QStringLiteral(" and 客户地区=:v");
        s.value = text;
    } else if (field == u"联系地址") {
        sql += QStringLiteral(" and 联系地址 like :v escape '\\'");
        s.value = QStringLiteral("%") + escaped + QStringLiteral("%");
    }
    // An unknown field adds no condition and leaves value unset, so the statement has no :v to
    // bind.
    s.sql = sql + QStringLiteral(" order by id");
    return s;
}

QString mobileOf(const QString &phone)
{
    QString t = phone;
    // Example: "0739-8888888,13800000000" does not start with 1, so the 11 characters after ",1"
    // are taken, giving "13800000000"; with no ",1" the result is empty.
    if (!t.startsWith(u'1')) {
        const qsizetype at = t.indexOf(QStringLiteral(",1"));
        t = at >= 0 ? t.mid(at + 1, 11) : QString();
    }
    if (t.startsWith(u'1')) {
        const qsizetype comma = t.indexOf(u',');
        if (comma >= 0) t = t.left(comma);
        // A short number such as "1234" is cleared here, so every non-empty result has at least 11
        // characters.
        if (t.size() <= 10) t.clear();
    }
    return t;
}

QStringList addMobiles(const QStringList &lines, const QStringList &phones)
{
    QStringList out = lines;
    for (const QString &phone : phones) {
        const QString m = mobileOf(phone);
        // Lines already in the list are kept as they are, duplicates included; only new numbers
        // are checked against the list, which holds the ones added in this loop too.
        if (!m.isEmpty() && !out.contains(m)) out << m;
    }
    return out;
}

void exportNumbers(const QString &path, const QStringList &numbers)
{
    SpreadsheetWriter w(path, QStringLiteral("客户资料"));
    for (const QString &n : numbers)
        if (!n.trimmed().isEmpty()) w.addRow({n.trimmed()});
    w.finish();
}

} // namespace sms
