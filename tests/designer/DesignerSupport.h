/*
 * Builds sample sales and cart lines for receipt tests, writes and reads files, runs outside
 * programs, and reads a printed PDF back as text and barcode symbols. sellAndPrintToPdf registers
 * each modal handler before the window or key press that opens that dialog, so the checkout,
 * payment prompt and print preview are each answered as they appear.
 */
#pragma once

#include "sales/Receipt.h"
#include "sales/ui/Uxiaoshou_fukuan.h"
#include "support/Harness.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Helpers of the receipt designer tests: sample sales, files, and reading a PDF
// back (its text through pdftotext, its barcodes through pdftoppm and zbarimg).
namespace designertest {

// The sample values are UTF-8 literals with Chinese text, so each one goes through fromUtf8.
inline QString S(const char *t) { return QString::fromUtf8(t); }

inline CartLine sampleLine(const char *name, const char *qty, const char *price)
{
    CartLine l;
    l.articleId = 7;
    l.name = S(name);
    l.articleNo = S("A-100");
    l.category = S("上衣");
    l.size = S("XL");
    l.colour = S("红色");
    l.barcode = S("6901234567892");
    // The price and quantity literals must parse: Money::parse's result is dereferenced without a
    // check.
    l.unitPrice = *Money::parse(S(price));
    l.discountRate = Money::fromInt(100);
    l.salePrice = l.unitPrice;
    l.quantity = *Money::parse(S(qty));
    // With the discount rate at 100 the sale price equals the unit price, so quantity "2" at "50"
    // gives an amount of 100.
    l.amount = l.salePrice * l.quantity;
    return l;
}

inline SaleReceipt sampleSale(const char *auxiliary = "202612120007")
{
    SaleReceipt r;
    r.title = S("东门服装店");
    r.operatorName = S("张三");
    r.auxiliaryNumber = S(auxiliary);
    // The sale number is "LS" plus the auxiliary number, e.g. "LS202612120007" for the default.
    r.saleNumber = S("LS") + r.auxiliaryNumber;
    // The texts match the lines: 1×50 + 2×50 = 150, and 200 tendered leaves 50 change.
    r.totalText = S("150");
    r.tenderedText = S("200");
    r.changeText = S("50");
    r.lines = {sampleLine("衬衫", "1", "50"), sampleLine("长裤", "2", "50")};
    return r;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure the ASSERT returns from this function, so nothing is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A marker rather than empty bytes makes a comparison with expected contents fail visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline QStringList run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    // On a two-minute timeout a failure is recorded, an empty list returned and exitCode left
    // untouched.
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The symbols found on each page of the PDF, rendered at 300 dpi ("|" between
// several on one page).
inline QStringList scanPdf(const QString &pdf, const QString &dir)
{
    int rc = -1;
    run(S("pdftoppm"), {S("-r"), S("300"), S("-png"), pdf, dir + S("/page")}, &rc);
    EXPECT_EQ(rc, 0) << "pdftoppm failed on " << pdf.toStdString();
    QStringList pages;
    // Each PNG is removed after scanning, so a later call on the same folder does not scan it
    // again.
    for (const QString &png : QDir(dir).entryList({S("page*.png")}, QDir::Files, QDir::Name)) {
        // A page without symbols still adds one empty entry, keeping one entry per page.
        pages << run(S("zbarimg"), {S("--raw"), S("-q"), dir + u'/' + png}).join(u'|');
        QFile::remove(dir + u'/' + png);
    }
    return pages;
}

inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(S("pdftotext"), {S("-layout"), pdf, S("-")});
    // On timeout the empty text makes any contains() check fail.
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sells one shirt through the checkout with "打印功能" and "打印预览" checked and
// writes the receipt the checkout shows to pdf. Returns the sale's 小票编号.
inline QString sellAndPrintToPdf(Harness &h, const QString &barcode, const QString &pdf)
{
    QString number;
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        child<QCheckBox>(&w, S("cb1"))->setChecked(true);
        child<QCheckBox>(&w, S("cb2"))->setChecked(true);
        h.modal.on(S("TFshoukuan_tishi"), [&](QDialog &p) {
            auto *paid = child<QLineEdit>(&p, S("Edit13"));
            paid->setText(S("100"));
            QTest::keyClick(paid, Qt::Key_Return);
        });
        h.modal.on(S("ReceiptPreview"), [&](QDialog &d) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(&d);
            ASSERT_NE(dialog, nullptr);
            // The preview's printer is sent to the PDF file instead of a device.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            auto *view = d.findChild<QPrintPreviewWidget *>();
            ASSERT_NE(view, nullptr);
            view->print();
        });
        auto *entry = child<QLineEdit>(&w, S("Edit1"));
        entry->setText(barcode);
        QTest::keyClick(entry, Qt::Key_Return);
        QTest::keyClick(entry, Qt::Key_F5);
        auto &checkout = static_cast<TFxiaoshou_fukuan &>(w);
        // number stays empty when the checkout records no sale, and is returned that way.
        if (checkout.lastSale) number = checkout.lastSale->number.auxiliary;
    });
    openWindow(S("TFxiaoshou_fukuan"));
    return number;
}

} // namespace designertest
