#pragma once

#include "sales/Receipt.h"
#include "sales/ReceiptTemplate.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The receipt designer: the template of one receipt style ("样式一" … "样式六",
// given as the property "style" before the window is shown) edited row by row,
// with the receipt it prints for a sample sale beside it, drawn anew on every
// change. 保存 writes the style's file in the shop folder, which the checkout
// prints from then on. A file under the style's name that is not a template of
// ours (a report of the old format) is said to need redesigning; the window
// opens on the default and keeps the old file when saving.
class TFxiaopiao_sheji : public QDialog {
    Q_OBJECT
public:
    explicit TFxiaopiao_sheji(QWidget *parent = nullptr);

    QString style() const { return style_; }
    const ReceiptTemplate &editedTemplate() const { return tpl_; }
    bool modified() const { return modified_; }
    // The preview as drawn now, and its rows as text (cells joined by "|").
    const QImage &previewImage() const { return preview_; }
    const QStringList &previewText() const { return previewText_; }
    // The sample sale the preview shows.
    static SaleReceipt sampleReceipt();

public Q_SLOTS:
    void FormShow();
    // False when nothing was written (a fault said, or the question answered no).
    bool SaveClick();
    void DefaultClick();
    void AddRowClick();
    void RemoveRowClick();
    void MoveUpClick() { moveRow(-1); }
    void MoveDownClick() { moveRow(+1); }
    void AddCellClick();
    void RemoveCellClick();
    void InsertFieldClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::vector<ReceiptRow> &section(int s);
    // The selected row: section 0..2 and row, row -1 when a section is selected.
    bool selected(int *section, int *row) const;
    ReceiptRow *currentRow();
    void fillTree(int selectSection, int selectRow);
    void showRow();                 // the row editor from the selected row
    void rowChanged();              // the selected row's tree text, then changed()
    void changed();                 // marks the edit and draws the preview
    void renderPreview();
    void moveRow(int step);
    void loadPaper();
    void fillCells(const ReceiptRow &row);
    void updateCellSum(const ReceiptRow &row);
    static QString rowSummary(const ReceiptRow &row);

    QString style_;
    ReceiptTemplateFile file_;
    ReceiptTemplate tpl_;
    bool modified_ = false;
    bool loading_ = false;
    QImage preview_;
    QStringList previewText_;

    QLabel *styleLabel_, *notice_, *previewView_, *previewError_, *cellSum_;
    QDoubleSpinBox *width_, *margin_, *size_, *rowSize_, *barcodeHeight_;
    QSpinBox *columns_;
    QComboBox *font_, *kind_, *align_, *rule_, *field_;
    QTreeWidget *tree_;
    QStackedWidget *pages_;
    QLineEdit *text_, *barcode_;
    QTableWidget *cells_;
    QCheckBox *bold_, *large_;
    QPushButton *insert_;
    QWidget *rowEditor_;
};
