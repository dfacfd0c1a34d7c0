#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The operator editor: name, password (typed twice) and branch. Adds an operator
// (no operator given) or edits the one given.
class Tcaozuoyuan_add : public QDialog {
    Q_OBJECT
public:
    explicit Tcaozuoyuan_add(QWidget *parent = nullptr);

    // Before showing: 0 adds a new operator, a key edits that operator.
    void setOperator(qint64 id) { id_ = id; }
    qint64 operatorId() const { return id_; }

    QLineEdit *Edit1, *Edit2, *Edit3;
    QComboBox *ComboBox1;
    QPushButton *Button1, *Button2;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 id_ = 0;
};
