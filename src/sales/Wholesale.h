#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "documents/DocumentNumbers.h"
#include "documents/Posting.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct DocumentDescription;

// Posting a wholesale: the goods entered in the stock-out scratch tables
// (出库临时表, 出库尺码临时表) are sold to an account customer of 批发客户资料.
// One transaction on the main database: the "PF" number, the sale header (with the
// customer's name, so a customer's wholesales can be listed), one 批发明细表 row per
// article line, one 销售明细表 row per size line (with the article's id), the three
// stock stores lowered, and the customer's receivable raised by 应付 − 实付.
// The scratch rows are cleared only after the commit; a failure leaves them as typed.
class Wholesale {
public:
    struct Header {
        QDate date;          // 填表日期 of the 批发明细表 rows
        QString warehouse;   // 库房名称
        QString customer;    // 批发客户名称
        QString paid;        // 实付货款, as typed ("" is 0)
        QString employee;    // 经手员工 (stored as the header's 导购员)
    };

    Wholesale(Database &main, Database &temp) : db_(main), temp_(temp) {}

    // How a wholesale is stored: the goods leave the warehouse and the shop; each
    // article line is a row of 批发明细表, each size line a sale line of 销售明细表
    // under the same number; the customer's receivable grows by what is unpaid.
    static const DocumentDescription &description();
    // The warehouses a wholesale may leave from: those of the branch.
    static QStringList warehouses(Database &db, const QString &branch);
    // Every customer's name (批发客户资料.客户名称), in the order they were added.
    static QStringList customers(Database &db);

    // The amount payable: the sum of the article lines' 金额.
    static Money payable(Database &temp);
    // Sets an article line's 金额 to 数量 × 单价 after its price was changed; a price
    // that is not a number throws InputError. Returns false when the line is gone.
    static bool refreshAmount(Database &temp, qint64 lineId);

    // Checks (InputError with the message to show, nothing written): "请选择客户名称",
    // "客户名称不正确", "请选择库房名称" / "库房名称不正确", "请选择批发的商品", a
    // price, quantity or paid amount that is not a number. Then posts; a database
    // failure throws DbError after everything was rolled back. Returns the number.
    DocumentNumber post(const Header &header, const PostingContext &context);

private:
    Database &db_;
    Database &temp_;
};
