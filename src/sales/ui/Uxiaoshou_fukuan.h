#pragma once

#include "app/Money.h"
#include "sales/Cart.h"
#include "sales/SalePosting.h"

#include <QDialog>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTableWidget;
class RecordList;

// The checkout: the cashier's cart of this workstation (销售临时表), filled by
// scanning, by article number and the size-by-colour picker; the member card, the
// adjustments and the settlement. Keys are seen by the window before the focused
// control, so the whole sale can be rung up from the keyboard.
class TFxiaoshou_fukuan : public QDialog {
    Q_OBJECT
public:
    explicit TFxiaoshou_fukuan(QWidget *parent = nullptr);

    QLabel *Label2, *Label27;
    QComboBox *ComboBox1, *ComboBox2;
    QPushButton *Button1, *Button3;
    QPushButton *Button5;   // 按小票退货 (F11)
    QPushButton *Button8;   // 交班 (for operators who hold the shift close)
    QTableView *DBGridEh1;
    QTableWidget *DBGridEh2;
    QLineEdit *Edit1, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7;
    QCheckBox *cb1, *cb2;
    QMenu *PopupMenu1;
    QAction *N1, *N2;
    RecordList *ADOQuery1 = nullptr;   // the cart

    // The sale posted last (kept for its receipt).
    std::optional<sales::PostedSale> lastSale;

public Q_SLOTS:
    void FormShow();
    void Edit1KeyPress();
    void Edit3KeyPress();
    void DBGridEh2KeyPress();
    void Button1Click();   // 满额促销
    void Button3Click();   // 付款/结账
    void N1Click();
    void N2Click();
    void memberCard();
    void itemDiscount();
    void cartDiscount();
    void changeQuantity();
    void changePrice();
    void emptyCart();
    void openDrawer();
    void Button5Click();   // goods taken back against a receipt

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Closing (the close box) with lines in the cart asks first, then empties it.
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;
    // Returns true when the key was handled (and must not reach the control).
    bool FormKeyDown(QObject *target, QKeyEvent *e);

private:
    sales::Cart cart();
    void reloadCart(qint64 currentRowId = 0);
    qint64 currentLine() const;
    // The total label from the lines; with showOnPole the customer display follows.
    void ADOQuery1AfterPost();
    void ADOQuery1AfterDelete();
    void showArticles(const std::vector<sales::Article> &articles);
    void clearMember();
    // Prints the receipt when printing is switched on; false with the reason when it failed.
    bool printReceipt(const sales::PostedSale &sale, QString *why);
    // False when the sale must wait: the operator has no open shift and gave no float.
    bool ensureShiftOpen();
    // The float given for a shift not yet open: the shift opens with the next stored sale.
    std::optional<QString> pendingFloat_;
    std::vector<sales::Article> shownArticles_;
    std::optional<Money> promotionTotal_;
};
