#pragma once

#include "customers/Accounts.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "往来对账": the statement of account of one supplier or wholesale customer
// between two days, every document with its effect and the running balance, and
// the end compared with the balance stored on the partner. Exported to .xlsx.
class TFwanglai_duizhang : public QDialog {
    Q_OBJECT
public:
    explicit TFwanglai_duizhang(QWidget *parent = nullptr);

    QRadioButton *rb1;          // 供货商
    QRadioButton *rb2;          // 批发客户
    QComboBox *ComboBox1;       // the partner
    QDateEdit *dp1, *dp2;       // 开始日期, 结束日期
    QPushButton *Button1;       // 查询
    QPushButton *Button2;       // 导出Excel
    QPushButton *Button3;       // 关闭
    QTableWidget *StringGrid1;  // the statement
    QLabel *Label1;             // the comparison with the stored balance
    QLabel *Label2;             // brought forward, closing, stored

    const std::optional<accounts::Statement> &shown() const { return statement_; }

public Q_SLOTS:
    void FormShow();
    void rbClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    accounts::Side side() const;
    void fillPartners();
    void show(const accounts::Statement &s);
    std::optional<accounts::Statement> statement_;
};
