#pragma once

#include "customers/ui/MoneyDocumentWindow.h"

// "收款单": money received from a wholesale customer, lowering what it owes the shop.
class TFshoukuan_dan : public MoneyDocumentWindow {
    Q_OBJECT
public:
    explicit TFshoukuan_dan(QWidget *parent = nullptr)
        : MoneyDocumentWindow(accounts::Side::Customer, QStringLiteral("TFshoukuan_dan"), QStringLiteral("收款单"), parent)
    {
    }
};
