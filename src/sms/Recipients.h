#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Picking the numbers a message goes to: the member search of the composition
// window, the mobile number taken from a member's phone text, and the export of
// the numbers to a spreadsheet file.
namespace sms {

// The member search: a select on 零售会员 for the chosen field ("手工编号",
// "客户姓名", "联系地址", "区域"; anything else lists every member), the typed text
// bound as a parameter (":v"), never placed in the statement. Ordered by id.
struct MemberSearch {
    QString sql;
    QVariant value;     // bound to :v when sql has it
};
MemberSearch memberSearch(const QString &field, const QString &text);

// The mobile number in a member's phone text, or "" when it holds none: the text
// itself when it begins with "1", else the 11 characters after the first ",1"
// (starting at that "1"); cut at the first ","; 10 characters or fewer is no
// mobile number.
QString mobileOf(const QString &phone);

// Adds numbers to a list of lines, as ">>" does: each mobile number found once.
QStringList addMobiles(const QStringList &lines, const QStringList &phones);

// Writes the numbers one per row into column A of an .xlsx file. Throws
// SpreadsheetError.
void exportNumbers(const QString &path, const QStringList &numbers);

} // namespace sms
