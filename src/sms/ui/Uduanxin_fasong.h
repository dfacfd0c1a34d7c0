#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class RecordList;

// Composing an SMS: numbers picked from the members or typed, one message text,
// queued in the outbox for now or for a moment.
class TFduanxin_fasong : public QDialog {
    Q_OBJECT
public:
    explicit TFduanxin_fasong(QWidget *parent = nullptr);

    QComboBox *ComboBox1;
    QLineEdit *Edit1, *Edit2;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;
    QTableView *DBGrid1;
    QPlainTextEdit *Memo1, *Memo2;
    QRadioButton *RadioButton1, *RadioButton2;
    QCheckBox *CheckBox1;
    RecordList *ADOQuery1;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addNumber(const QString &number);
    QStringList numbers() const;
};
