/*
 * Registers the stock-out windows by class name, including returns and the stock count. Each
 * factory returns a new dialog as a child of the given parent, so callers can open it by name.
 */
#include "stock/ui/Ucaigou_tuihuo.h"
#include "stock/ui/Uchuku.h"
#include "stock/ui/Uchuku_add.h"
#include "stock/ui/Ukucun_pandian.h"
#include "ui/WindowRegistry.h"

void registerStockOutWindows()
{
    registerWindow(QStringLiteral("TFchuku"), [](QWidget *parent) -> QDialog * { return new TFchuku(parent); });
    registerWindow(QStringLiteral("TFchuku_add"), [](QWidget *parent) -> QDialog * { return new TFchuku_add(parent); });
    registerWindow(QStringLiteral("TFcaigou_tuihuo"), [](QWidget *parent) -> QDialog * { return new TFcaigou_tuihuo(parent); });
    registerWindow(QStringLiteral("TFkucun_pandian"), [](QWidget *parent) -> QDialog * { return new TFkucun_pandian(parent); });
}
