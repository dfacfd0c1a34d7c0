#pragma once

#include "documents/ui/DocumentQueryPage.h"
#include "stock/PurchaseQuery.h"

// The query page of the purchase documents, shared by the receipt and the return
// windows: receipts or returns of a period with their lines, the lines of the
// period and their sums per article, optionally limited to one article name.
class PurchaseQueryPage : public DocumentQueryPage {
    Q_OBJECT
public:
    struct Options {
        QString kind = purchasequery::receiptKind();   // 单据类型 shown
        bool editButton = false;     // Button6 "修改": editRequested(单据编号)
        bool breakdown = false;      // StringGrid3: size breakdown of the clicked line
    };

    PurchaseQueryPage(Database &db, Options options, QWidget *parent = nullptr);

Q_SIGNALS:
    // "修改" on the current document.
    void editRequested(const QString &documentNumber);

public Q_SLOTS:
    void Button6Click();   // 修改
};
