#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A recharge of one member's stored value. The member list fills the read-only
// fields with the member's values (Edit8: the member's number) before showing it.
class TFzhanghu_chongzhi : public QDialog {
    Q_OBJECT
public:
    explicit TFzhanghu_chongzhi(QWidget *parent = nullptr);

    QString ModeText = QStringLiteral("帐户充值");
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QLabel *Label5;
    QComboBox *ComboBox1;   // 付款方式: 现金 (default) or 信用卡
    QPushButton *Button1, *Button2;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
};
