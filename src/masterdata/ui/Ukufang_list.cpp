#include "masterdata/ui/Ukufang_list.h"

#include "masterdata/References.h"

namespace {

PatternList::Options options()
{
    PatternList::Options o;
    o.className = QStringLiteral("TFkufang_list");
    o.table = QStringLiteral("库房名称");
    o.caption = QStringLiteral("库房列表");
    o.editorClass = QStringLiteral("TFkufang_add");
    o.columns = {QStringLiteral("所属分店"), QStringLiteral("库房名称")};
    o.editable = o.columns;
    return o;
}

} // namespace

TFkufang_list::TFkufang_list(QWidget *parent) : PatternList(options(), parent)
{
    resize(480, 460);
    // Stock and documents store the warehouse's name: a rename carries over to
    // them, and a warehouse that still holds stock stays.
    list().setRowHook([](Database &db, const RecordList::RowChange &c) {
        const QString column = QStringLiteral("库房名称");
        if (c.kind == RecordList::RowChange::Kind::Delete)
            references::refuseWarehouseDelete(db, c.before.value(column).toString());
        else if (c.kind == RecordList::RowChange::Kind::Update)
            references::renameWarehouse(db, c.before.value(column).toString(), c.after.value(column).toString());
    });
}
