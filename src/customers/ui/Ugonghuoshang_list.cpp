/*
 * The supplier list: a PatternList over the 供货商 table with its columns and its editor class. A row
 * hook keeps related data in step with each inserted, changed or deleted supplier.
 */
#include "customers/ui/Ugonghuoshang_list.h"

#include "customers/Accounts.h"
#include "masterdata/References.h"

namespace {

PatternList::Options options()
{
    PatternList::Options o;
    o.className = QStringLiteral("TFgonghuoshang_list");
    o.table = QStringLiteral("供货商");
    o.caption = QStringLiteral("供货商列表");
    o.editorClass = QStringLiteral("TFgonghuoshang_add");
    o.columns = {QStringLiteral("供货商名称"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                 QStringLiteral("联系地址"), QStringLiteral("我方应付金额"), QStringLiteral("备注")};
    // A new row starts with 0 in 我方应付金额 unless a value is typed.
    o.presets = {{QStringLiteral("我方应付金额"), 0}};
    return o;
}

} // namespace

TFgonghuoshang_list::TFgonghuoshang_list(QWidget *parent) : PatternList(options(), parent)
{
    // Each change hands over the database and the row's before and after values; suppliers are
    // matched everywhere by 供货商名称.
    list().setRowHook([](Database &db, const RecordList::RowChange &c) {
        const QString name = QStringLiteral("供货商名称");
        switch (c.kind) {
        case RecordList::RowChange::Kind::Insert:
            // The balance typed for a new supplier is its opening balance.
            accounts::keepOpeningBalance(db, accounts::Side::Supplier, c.key);
            break;
        case RecordList::RowChange::Kind::Update:
            // Purchase documents and payments store the supplier's name.
            references::renameSupplier(db, c.before.value(name).toString(), c.after.value(name).toString());
            break;
        case RecordList::RowChange::Kind::Delete:
            // The delete is checked against the name the row had before deletion.
            references::refuseSupplierDelete(db, c.before.value(name).toString());
            break;
        }
    });
}
