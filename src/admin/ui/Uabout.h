#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's title, version and the shop's contact texts.
class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(QWidget *parent = nullptr);

    QLabel *Image2, *Label1, *Label2, *Label3, *Label4, *Label5, *Label7, *Label8;
    QPushButton *BitBtn1;

public Q_SLOTS:
    void FormShow();
    // Opens the web address in the browser when it is an http or https address.
    void Label7Click();

protected:
    void showEvent(QShowEvent *event) override;
};
