/*
 * Defines the wholesale customer list entirely through PatternList options, plus a row hook. The
 * hook keeps opening balances, name references and deletes in step with each stored customer row.
 */
#include "customers/ui/Upifa_kehu_list.h"

#include "customers/Accounts.h"
#include "masterdata/References.h"

namespace {

PatternList::Options options()
{
    PatternList::Options o;
    o.className = QStringLiteral("TFpifa_kehu_list");
    o.table = QStringLiteral("批发客户资料");
    o.caption = QStringLiteral("批发客户资料");
    o.editorClass = QStringLiteral("TFpifa_kehu_add");
    o.columns = {QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                 QStringLiteral("联系地址"), QStringLiteral("我方应收金额"), QStringLiteral("备注")};
    // New rows start with 我方应收金额 preset to 0.
    o.presets = {{QStringLiteral("我方应收金额"), 0}};
    return o;
}

} // namespace

TFpifa_kehu_list::TFpifa_kehu_list(QWidget *parent) : PatternList(options(), parent)
{
    list().setRowHook([](Database &db, const RecordList::RowChange &c) {
        const QString name = QStringLiteral("客户名称");
        // Runs after every stored change. An update calls renameCustomer with the old and new
        // names even when the name itself did not change.
        switch (c.kind) {
        case RecordList::RowChange::Kind::Insert:
            // The balance typed for a new customer is its opening balance.
            accounts::keepOpeningBalance(db, accounts::Side::Customer, c.key);
            break;
        case RecordList::RowChange::Kind::Update:
            // Wholesales and receipts of money store the customer's name.
            references::renameCustomer(db, c.before.value(name).toString(), c.after.value(name).toString());
            break;
        case RecordList::RowChange::Kind::Delete:
            // Deletion is checked against the customer's name before the change, the only name a
            // deleted row has.
            references::refuseCustomerDelete(db, c.before.value(name).toString());
            break;
        }
    });
}
