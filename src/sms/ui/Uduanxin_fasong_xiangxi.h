#pragma once

#include <QDialog>

class QPushButton;
class QTableView;
class RecordList;

// The outbox: every queued message with its result; single rows or all deleted.
class TFduanxin_fasong_xiangxi : public QDialog {
    Q_OBJECT
public:
    explicit TFduanxin_fasong_xiangxi(QWidget *parent = nullptr);

    QTableView *DBGridEh1;
    QPushButton *Button1, *Button2;
    RecordList *ADOQuery1;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
};
