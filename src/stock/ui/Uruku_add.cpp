/*
 * Edits the quantities of one article as a size-by-colour grid and writes them into the document's
 * lines through StockInEntry. The caller fills article before each modal show. FormShow then
 * titles the window and rebuilds the grid from the article's sizes and colours. Pressing 确定, or
 * Enter outside a cell editor, confirms the grid. An error keeps the window open with a message,
 * and success accepts the dialog.
 */
#include "stock/ui/Uruku_add.h"

#include "app/Udm.h"
#include "documents/ui/DocumentWindow.h"
#include "documents/Posting.h"
#include "stock/ui/Uruku_support.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "masterdata/ui/SizeColourGridView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFruku_add::TFruku_add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFruku_add"));
    setWindowTitle(QStringLiteral("入库编辑"));
    auto *v = new QVBoxLayout(this);
    StringGrid1 = new SizeColourGridView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setCornerText(QStringLiteral("颜色/尺码"));
    v->addWidget(StringGrid1, 1);
    auto *ops = new QHBoxLayout;
    ops->addStretch(1);
    Button1 = stockinui::button(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = stockinui::button(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    ops->addWidget(Button1);
    ops->addWidget(Button2);
    v->addLayout(ops);
    connect(Button1, &QPushButton::clicked, this, &TFruku_add::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 420);
}

void TFruku_add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFruku_add::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter in a cell only finishes that cell; elsewhere it confirms the grid.
        QWidget *focus = focusWidget();
        // An open cell editor is a QLineEdit inside the grid; returning early lets it commit just
        // that cell.
        if (qobject_cast<QLineEdit *>(focus) && StringGrid1->isAncestorOf(focus)) return;
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFruku_add::FormShow()
{
    // With an empty article number, "%1 %2" leaves a trailing space, which trimmed removes.
    setWindowTitle(QStringLiteral("入库编辑 - %1 %2").arg(article.name, article.articleNo).trimmed());
    // The grid is rebuilt on every show, so no quantity from the previous article remains.
    guarded([&] { StringGrid1->setGrid(SizeColourGrid::forArticle(DM->ADOConnection1, article.id)); });
    StringGrid1->setFocus();
}

void TFruku_add::Button1Click()
{
    // The cell editor writes every key into its cell, so the grid holds what is typed.
    try {
        StockInEntry(DM->ADOConnection1, DM->ADOtemp, article.documentNumber).confirmGrid(article, StringGrid1->grid());
    } catch (const InputError &e) {
        messages().error(e.text());
        return;
    } catch (const std::exception &e) {
        messages().error(DocumentWindow::failureText(QStringLiteral("录入失败："), e));
        return;
    }
    // Reached only when confirmGrid returned without throwing.
    accept();
}
