#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace sms {
class GatewayClient;
}

// The SMS gateway account: stored after the gateway reports a positive balance.
class TFduanxin_zhanghu : public QDialog {
    Q_OBJECT
public:
    explicit TFduanxin_zhanghu(QWidget *parent = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QRadioButton *rb1, *rb2;
    QPushButton *Button1, *Button2, *Button3;
    QPlainTextEdit *Memo1;
    QLabel *Label5;       // what the window is waiting for
    QLabel *Label6;       // why the stored account sends nothing
    sms::GatewayClient *client() const { return client_; }
    bool waiting() const { return waiting_; }

    // The main window's sending timer (nullptr when there is no main window).
    static QTimer *sendingTimer();

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void checkBalance();
    void setWaiting(bool on);
    sms::GatewayClient *client_;
    bool waiting_ = false;
};
