#pragma once

#include "app/Database.h"
#include "documents/DocumentNumbers.h"
#include "documents/Posting.h"

#include <QDate>
#include <QString>

// Posting a purchase return: the goods entered in the stock-out scratch tables
// (出库临时表, 出库尺码临时表) leave the warehouse and go back to the supplier.
// One transaction on the main database: the "TH" number, the header, the article
// lines (进价 0, 金额 0: a return carries its money in the header only), the three
// stock stores lowered, and the supplier's payable lowered by 应付 − 实付. The
// scratch rows are cleared only after the commit; a failure leaves them as typed.
class PurchaseReturn {
public:
    struct Header {
        QDate date;          // 填表日期
        QString warehouse;   // 库房名称
        QString supplier;    // 供货商
        QString payable;     // 应付货款, as typed ("" is 0)
        QString paid;        // 实付货款, as typed ("" is 0)
        QString employee;    // 经手员工
        QString remark;      // 备注
    };

    PurchaseReturn(Database &main, Database &temp) : db_(main), temp_(temp) {}

    // Checks (InputError with the message to show, nothing written): "请选择供货商名称",
    // "供货商不正确", "请选择库房名称", an amount or quantity that is not a number.
    // Then posts; a database failure throws DbError after everything was rolled back.
    // Returns the number given.
    DocumentNumber post(const Header &header, const PostingContext &context);

private:
    Database &db_;
    Database &temp_;
};
