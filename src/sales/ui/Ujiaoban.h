#pragma once

#include "sales/Shift.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordList;

// 交班: the operator's shift close. The first page shows what the close would hand
// over (the sales and returns not yet handed over, per tender, the float and the
// cash that should be in the drawer); the cashier types the cash counted, the
// difference follows, and 确认交班 (or Enter) stores the shift, marks its sales and
// prints the Z report. The second page lists past shifts, any of which can be
// printed again from what was stored. Escape closes the window.
class TFjiaoban : public QDialog {
    Q_OBJECT
public:
    explicit TFjiaoban(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    // Edit1 收银员, Edit2 开班时间, Edit3 销售笔数, Edit4 退货笔数, Edit5 销售合计,
    // Edit6 现金收入, Edit7 现金退款, Edit8 储值支付, Edit9 信用卡, Edit10 代金卷,
    // Edit11 签单, Edit12 备用金, Edit13 应有现金, Edit14 实点现金 (typed), Edit15 差额,
    // Edit16 批发实付, Edit17 充值现金.
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12,
        *Edit13, *Edit14, *Edit15, *Edit16, *Edit17;
    QCheckBox *cb1;          // 打印交班单
    QPushButton *Button1;    // 确认交班
    QPushButton *Button2;    // 关闭
    QPushButton *Button3;    // 重打交班单
    QTableView *DBGridEh1;   // past shifts
    RecordList *ADOQuery1 = nullptr;

    // When set, Z reports are written to this PDF file instead of the receipt printer.
    QString pdfPath;
    // The shift closed last by this window.
    std::optional<sales::ShiftRecord> lastClosed;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button3Click();
    void Edit14Change();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void loadSummary();
    void loadHistory();
    void printZReport(const sales::ShiftRecord &shift, bool reprint);
    std::optional<sales::ShiftSummary> summary_;
};
