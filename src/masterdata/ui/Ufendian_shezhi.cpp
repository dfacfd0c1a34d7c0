/*
 * Opens the branch list over the 分店 table through PatternList, editing rows with TFfendian_add,
 * and carries a renamed branch over to the records that store its name.
 */
#include "masterdata/ui/Ufendian_shezhi.h"

#include "masterdata/References.h"

namespace {

PatternList::Options options()
{
    PatternList::Options o;
    o.className = QStringLiteral("TFfendian_shezhi");
    o.table = QStringLiteral("分店");
    o.caption = QStringLiteral("分店设置");
    o.editorClass = QStringLiteral("TFfendian_add");
    o.columns = {QStringLiteral("分店")};
    return o;
}

} // namespace

TFfendian_shezhi::TFfendian_shezhi(QWidget *parent) : PatternList(options(), parent)
{
    resize(420, 460);
    // Warehouses and operators store their branch's name.
    list().setRowHook([](Database &db, const RecordList::RowChange &c) {
        // Only updates are passed on; inserted and deleted rows go through unchanged.
        if (c.kind == RecordList::RowChange::Kind::Update)
            references::renameBranch(db, c.before.value(QStringLiteral("分店")).toString(),
                                     c.after.value(QStringLiteral("分店")).toString());
    });
}
