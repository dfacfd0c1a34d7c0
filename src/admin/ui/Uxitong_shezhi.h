#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The workstation's receipt, printer, drawer, pole-display and label-printer settings (sz.ini).
// Button44 opens the receipt designer, window class "TFxiaopiao_sheji", with its
// dynamic property "style" set to the chosen style ("样式一" .. "样式六") before it
// is shown; while that window is not part of the build it says "该功能尚未提供".
class TFxitong_shezhi : public QDialog {
    Q_OBJECT
public:
    explicit TFxitong_shezhi(QWidget *parent = nullptr);

    QRadioButton *rbys1, *rbys2, *rbys3, *rbys4, *rbys5, *rbys6;
    QSpinBox *SpinEdit1;       // copies
    QComboBox *ComboBox1;      // pole display port
    QComboBox *ComboBox2;      // receipt printer type
    QLineEdit *Edit1;          // receipt printer device
    QLineEdit *Edit2;          // cash drawer device
    QComboBox *ComboBox3;      // the system's print queues, for the receipt printer (fills Edit1)
    QComboBox *ComboBox4;      // label printer: "" (the default printer) or a print queue
    QCheckBox *CheckBox1;      // 开班时清点备用金
    QPushButton *Button44, *Button1, *Button2;
    QPushButton *Button3;      // 打印测试页: a short receipt on the printer as set in the window

    // The style chosen now ("样式一" .. "样式六"; "" with none chosen).
    QString chosenStyle() const;

public Q_SLOTS:
    void FormShow();
    void Button44Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void printerTypeChanged();
    void listPrintQueues();
    void choose(QComboBox *box, const QString &queue);
    QRadioButton *styles_[6];
};
