#include "admin/DataInitialisation.h"

namespace admin {

QStringList initialisationStatements(const InitialisationChoice &choice)
{
    QStringList out;
    if (choice.members)
        out << QStringLiteral("delete from 零售会员") << QStringLiteral("delete from 充值记录")
            << QStringLiteral("delete from 积分兑换记录");
    if (choice.stock)
        out << QStringLiteral("delete from 库存总表") << QStringLiteral("delete from 库存尺码表")
            << QStringLiteral("update 商品列表 set 数量=0") << QStringLiteral("delete from 出库入库总表")
            << QStringLiteral("delete from 出库入库明细表") << QStringLiteral("delete from 入库尺码明细表")
            << QStringLiteral("delete from 批发明细表") << QStringLiteral("delete from 销售明细表")
            << QStringLiteral("delete from 销售总表") << QStringLiteral("delete from 销售月汇总")
            << QStringLiteral("delete from 库存盘点总表")
            << QStringLiteral("delete from 库存盘点明细表") << QStringLiteral("delete from 调拨总表")
            << QStringLiteral("delete from 调拨明细表")
            << QStringLiteral("delete from 交班记录") << QStringLiteral("delete from 收付款单")
            // With the documents gone, what the partners owe stands as their opening balance.
            << QStringLiteral("update 供货商 set 期初应付=我方应付金额")
            << QStringLiteral("update 批发客户资料 set 期初应收=我方应收金额");
    if (choice.goods)
        // The barcodes and codes go with their articles, so no barcode of a deleted
        // article still scans.
        out << QStringLiteral("delete from 商品列表") << QStringLiteral("delete from 商品条码表")
            << QStringLiteral("delete from 尺码条码设置") << QStringLiteral("delete from 颜色条码设置");
    return out;
}

} // namespace admin
