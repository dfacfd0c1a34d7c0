#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "masterdata/LabelPrinter.h"
#include "masterdata/SizeColourGrid.h"

#include <QString>
#include <QStringList>
#include <vector>

// The goods-in entry: what the receipt window and the receipt edit collect in the
// scratch database (入库临时表: article lines, 入库尺码临时表: size lines) before
// posting. Lines belong to one document: those of a new receipt have no 单据编号,
// those of a posted receipt being edited carry its number, and every rule here
// works on the lines of one document only, so an edit in progress never leaks
// into a new receipt (and back).
//
// Size lines are tied to their article line by the entry key (临时码): a
// confirmed grid draws a fresh key; scanned pieces share the key "扫码".

// The article a size-by-colour grid is entered for.
struct StockInArticle {
    qint64 id = 0;             // 商品编码
    QString name;              // 商品名称
    QString articleNo;         // 货号
    Money unitPrice;           // 预设进价: the lines' 单价
    QString documentNumber;    // empty for a new receipt
};

class StockInEntry {
public:
    StockInEntry(Database &main, Database &temp, QString documentNumber = QString())
        : main_(main), temp_(temp), document_(documentParam(documentNumber)) {}

    const QString &documentNumber() const { return document_; }

    // Confirms a grid: every cell is checked first, and a cell that is not a whole
    // number stops everything with a message naming it (InputError), nothing
    // written. Then, under one fresh entry key, one size line per filled cell (empty
    // and "0" skipped; "00" and negative numbers are quantities), size by size and
    // colour by colour within a size, and one article line with their total.
    // Returns the entry key.
    QString confirmGrid(const StockInArticle &article, const SizeColourGrid &grid);

    // A barcode scanned into the receipt. NotFound ("该条码不存在") changes nothing;
    // otherwise the barcode's scanned size line gains one piece (or is added with
    // one piece and 单价 0) and so does the one scanned article line of its article.
    // Every lookup goes through an index, so a shop with many barcodes scans as fast
    // as one with few.
    enum class Scan { NotFound, Added, Raised };
    Scan scan(const QString &barcode);

    // Deletes an article line and its size lines: those of its entry key, and for a
    // scanned line only the scanned size lines of its own article (and price, where
    // the article has scanned lines at several prices).
    void deleteArticleLine(qint64 rowId);
    // Deletes one size line (the scan page's 删除产品).
    void deleteSizeLine(qint64 rowId);

    // Rebuilds the document's article lines from its size lines: one line per
    // article, price, 货号, name and entry key, with the summed quantity and amount.
    void rebuildArticleLines();

    // A new purchase price for an article line: the size lines it was built from
    // (its article and entry key, at the line's previous price) get the price and
    // 金额 = 单价 × 数量, and so does the line. Scanned lines of the same article at
    // other prices are other article lines and keep theirs; a price that did not
    // change re-prices nothing.
    void setArticlePrice(qint64 rowId, const QVariant &price, const QVariant &previousPrice);
    // A size line's price and quantity as typed (the scan page): checked, then
    // 金额 = 单价 × 数量.
    void setSizeLine(qint64 rowId, const QVariant &price, const QVariant &quantity);

    // Sums of 金额 over the document's article lines or size lines (the default
    // amounts of a receipt).
    Money articleAmount();
    Money sizeAmount();
    int articleLineCount();
    // Whether the document holds any line, of articles or of sizes.
    bool hasLines();

    // Removes every line of the document.
    void clear();

    // Labels for the pieces of the document's size lines: one label per piece (a
    // line of 3 pieces gives 3 labels), size line by size line. Lines without a
    // barcode give no label and are named in `withoutBarcode`.
    struct Labels {
        std::vector<LabelRow> rows;
        QStringList withoutBarcode;   // "商品名称 货号 尺码 颜色"
    };
    Labels labels();
    // The same for a posted receipt's stored size lines.
    static Labels postedLabels(Database &main, const QString &number);

    // The condition "this document's lines" for statements on the scratch tables
    // (binds :单据编号 with documentNumber()).
    static QString scope();
    // The value bound to :单据编号 for a document number (never null: a new
    // receipt's lines are those with an empty or missing number).
    static QString documentParam(const QString &number)
    {
        const QString t = number.trimmed();
        return t.isEmpty() ? QStringLiteral("") : t;
    }

private:
    Database &main_;
    Database &temp_;
    QString document_;
};
