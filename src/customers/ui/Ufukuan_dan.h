#pragma once

#include "customers/ui/MoneyDocumentWindow.h"

// "付款单": money paid to a supplier, lowering what the shop owes it.
class TFfukuan_dan : public MoneyDocumentWindow {
    Q_OBJECT
public:
    explicit TFfukuan_dan(QWidget *parent = nullptr)
        : MoneyDocumentWindow(accounts::Side::Supplier, QStringLiteral("TFfukuan_dan"), QStringLiteral("付款单"), parent)
    {
    }
};
