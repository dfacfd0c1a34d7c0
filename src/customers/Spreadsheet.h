#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

// Spreadsheet files without a spreadsheet program: .xlsx written with libxlsxwriter,
// .xlsx read straight from its zip (QuaZip and an XML reader), legacy .xls read with
// libfreexl. Used wherever the program hands rows to a spreadsheet or takes them
// from one.

// A spreadsheet that cannot be read or written; the text is Chinese and says why.
class SpreadsheetError : public std::runtime_error {
public:
    explicit SpreadsheetError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }
private:
    QString text_;
};

// One worksheet read as text, the way a person reads the cells: texts as typed,
// whole numbers with all their digits (a long ID or phone number typed as a number
// is not turned into 1.1E+17), other numbers in their shortest form, cells shown
// as dates as "yyyy-MM-dd" (with " HH:mm:ss" when they hold a time of day),
// booleans as "TRUE"/"FALSE". Nothing is trimmed.
struct SheetData {
    std::vector<QStringList> rows;   // rows[0] is the sheet's row 1; short rows end at their last cell
    // The text of a cell, 1-based as the sheet counts (row 1, column 1 = A1); "" when empty.
    QString cell(int row, int column) const;
    int rowCount() const { return int(rows.size()); }
};

// Reads the active worksheet of an .xlsx or .xls file (told apart by their
// content, not by the file name). Throws SpreadsheetError.
SheetData readSpreadsheet(const QString &path);

// The text of a number the way it is read back: whole numbers with every digit,
// others rounded to 15 significant digits in plain decimal form.
QString spreadsheetNumberText(const QString &stored);

// Writes one worksheet of an .xlsx file row by row (constant memory, so a large
// export never holds the sheet). Values: QString as text, Money and numbers as
// numbers, QDate as a date cell ("yyyy-mm-dd"), QDateTime as a date-and-time cell,
// null as an empty cell. The file is complete only after finish(); a writer
// destroyed before that removes what it wrote.
class SpreadsheetWriter {
public:
    // Throws SpreadsheetError when the file cannot be created.
    SpreadsheetWriter(const QString &path, const QString &sheetName);
    ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter &) = delete;
    SpreadsheetWriter &operator=(const SpreadsheetWriter &) = delete;

    // Appends the next row (the first call writes row 1).
    void addRow(const QVariantList &values);

    // The current row cell by cell, for exports of many rows: no value is wrapped
    // on its way to the file. Columns count from 0; endRow() moves to the next row.
    void number(int column, double value);
    void text(int column, QStringView value);    // empty text leaves the cell empty
    // A date or date-and-time cell from the stored form "yyyy-MM-dd[ HH:mm:ss…]",
    // read by position (no time-zone conversion); a value of another form is
    // written as text.
    void storedMoment(int column, QStringView stored);
    void endRow();
    // Closes the workbook; throws SpreadsheetError when it could not be written.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
