#pragma once

#include "masterdata/LabelPrinter.h"

#include <QDialog>
#include <QImage>

class LabelSource;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;

// The preview of a label print: one label at a time, drawn when it is shown, with
// the buttons to page through them and to print them all (or a range) through
// the print dialog. Nothing is drawn ahead, so a preview of a hundred thousand
// labels opens as quickly and takes as little memory as one of ten.
class LabelPreview : public QDialog {
    Q_OBJECT
public:
    LabelPreview(const LabelPrinter &printer, LabelSource &source, QWidget *parent = nullptr);

    qint64 pageCount() const;
    qint64 currentPage() const { return page_; }     // 1-based
    void setPage(qint64 page);
    // The label as shown now.
    const QImage &pageImage() const { return image_; }

public Q_SLOTS:
    void PrintClick();

private:
    void render();

    const LabelPrinter &printer_;
    LabelSource &source_;
    qint64 page_ = 0;
    QImage image_;
    QLabel *view_;
    QSpinBox *number_;
    QLabel *total_;
    QPushButton *first_, *previous_, *next_, *last_;
};

// Prints count labels from rowAt(first) on on the printer as it is set up (its queue,
// the label page): a system queue is asked first whether it prints now, since a
// stopped one would take the labels without a word. False with the reason (Chinese,
// ready to show) when the queue cannot print or the printer cannot be painted on;
// a print stopped by progress is no failure.
bool printLabelsOn(QPrinter &printer, const LabelPrinter &labels, qint64 first, qint64 count,
                   const LabelPrinter::RowSource &rowAt, const LabelPrinter::Progress &progress, QString *error);
