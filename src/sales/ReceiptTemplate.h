#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
struct SaleReceipt;

// A receipt layout, stored as JSON in the shop folder as "自定义报表1.json" …
// "自定义报表6.json" (styles "样式一" … "样式六"); the program's folder holds the
// defaults used while the shop has none of its own.
//
//   {
//     "width": 80, "margin": 3, "font": "", "size": 9, "columns": 48,
//     "header": [ { "text": "[小票标题]", "align": "center", "bold": true, "size": 12 },
//                 { "rule": "-" } ],
//     "line":   [ { "cells": [ { "text": "[商品名称]", "w": 52 },
//                              { "text": "[数量]", "w": 16, "align": "right" },
//                              { "text": "[金额合计]", "w": 32, "align": "right" } ] } ],
//     "footer": [ { "text": "合计：[合计金额]" },
//                 { "barcode": "[小票编号]", "height": 10 } ]
//   }
//
// The header rows print once, the line rows once for every line of the sale (so
// the receipt grows with the cart), then the footer rows. A row is a text, a row
// of cells (w: percent of the printable width), a rule drawn with a character, or
// a barcode: Code 128 of the filled text, height millimetres high (10 when not
// given, 3 to 50), centred. On paper it is drawn from zint's symbol; an ESC/POS
// printer draws it itself from its Code 128 command (GS k), with no text under
// it. A barcode whose text fills to nothing (a member card on a sale without
// member) is left out; one that Code 128 cannot hold (Chinese) prints
// "无法生成条码：" and the text instead.
// "[名称]" in a text is replaced by the receipt variable of that name (小票标题,
// 操作员, 合计金额, 付款, 找零, 代金卷支付, 储值卡支付, 信用卡支付, 时间, 小票编号,
// 合计数量, 会员卡号, 会员姓名, 本次积分, 累计积分) or, in line rows, by the line's
// column (商品编码, 商品名称, 货号, 商品类别, 尺码, 颜色, 条形码, 单价, 折扣率,
// 销售价, 数量, 金额合计); any other bracketed text is printed as it stands.
// width is the paper width in millimetres, margin the blank edge on either side,
// size the font size in points, columns the characters (half-width) a line holds
// on an ESC/POS printer (32 for 58 mm paper, 48 for 80 mm when not given).
struct ReceiptCell {
    QString text;
    double widthPercent = 100;
    Qt::Alignment align = Qt::AlignLeft;

    bool operator==(const ReceiptCell &) const = default;
};

struct ReceiptRow {
    enum class Kind { Text, Cells, Rule, Barcode };
    Kind kind = Kind::Text;
    std::vector<ReceiptCell> cells;   // Text and Barcode: one cell of full width
    QChar ruleChar = QLatin1Char('-');
    bool bold = false;
    bool large = false;               // double width and height on ESC/POS
    double size = 0;                  // points; 0: the template's size
    double height = 10;               // Barcode: millimetres

    bool operator==(const ReceiptRow &) const = default;
};

struct ReceiptTemplate {
    double width = 80;                // millimetres
    double margin = 3;
    QString font;
    double size = 9;
    int columns = 48;
    std::vector<ReceiptRow> header, line, footer;

    bool operator==(const ReceiptTemplate &) const = default;

    // "自定义报表N.json" for the style "样式一" … "样式六"; nothing for another text.
    static std::optional<QString> fileNameForStyle(const QString &style);
    static std::optional<ReceiptTemplate> parse(const QByteArray &json, QString *error);
    static std::optional<ReceiptTemplate> load(const QString &path, QString *error);
    // The template of a style: the shop's file, else the program's default.
    static std::optional<ReceiptTemplate> forStyle(const QString &style, QString *error);
    // Whether the bytes are a receipt template of ours at all, right or wrong (a
    // JSON object with our keys, or text that begins like one but does not
    // parse): a report of the old format (binary or XML) or another JSON is not.
    static bool isOurFormat(const QByteArray &bytes);

    // The template as JSON that parse reads back to an equal template (with a
    // "comment" that explains the format to whoever opens the file).
    QByteArray toJson() const;
};

// What the shop folder holds for a style, as the designer opens it.
struct ReceiptTemplateFile {
    enum class State {
        Own,        // the shop's own template, sound
        Default,    // the shop has none: the program's default
        Broken,     // the shop's own template, but with an error (problem says which)
        OldFormat,  // a report of the old format under the style's name (oldPath)
    };
    State state = State::Default;
    QString path;       // the shop's file for the style: where saving writes
    QString oldPath;    // Broken and OldFormat: the file that a save must not lose
    QString problem;    // Broken: why it cannot be read
    std::optional<ReceiptTemplate> tpl;   // what the designer opens on (the default when not Own)

    // Nothing when the style is not one of the six (error says so). When the
    // program's default cannot be read, error says why and tpl is a plain
    // template to start from; the file's state is told all the same.
    static std::optional<ReceiptTemplateFile> inspect(const QString &style, QString *error);
};

// Writes the template to path: the bytes go to a file beside it first, which
// then replaces it in one rename, so a failure leaves the old file as it was.
bool saveReceiptTemplate(const ReceiptTemplate &t, const QString &path, QString *error);

// Copies the file to a name beside it that does not exist yet ("….bak", then
// "….1.bak", …) and returns that name; nothing (with the reason) when it cannot.
std::optional<QString> keepBackupCopy(const QString &path, QString *error);

// The names a receipt text can carry in brackets: the receipt's variables and the
// cart's columns (filled in line rows only).
const QStringList &receiptVariableNames();
const QStringList &receiptColumnNames();

// A receipt laid out for one sale: the rows with every field filled in.
struct ReceiptLayout {
    const ReceiptTemplate *tpl = nullptr;
    std::vector<ReceiptRow> rows;

    static ReceiptLayout build(const ReceiptTemplate &t, const SaleReceipt &r);

    // Height of the receipt in millimetres (it grows with the lines).
    double heightMm() const;
    // Sets the device's page to the paper width and the receipt's height.
    void setUpPage(QPagedPaintDevice &device) const;
    // Paints the receipt with its top-left corner at the painter's origin.
    void paint(QPainter &painter) const;
    // The receipt as ESC/POS commands: GBK text, then feed and cut.
    QByteArray escPos() const;
};

// The data of an ESC/POS Code 128 command (GS k 73) for text: code set B for
// text, code set C for runs of four and more digits, "{" doubled. Nothing when
// a character is outside printable ASCII or the data would be too long.
std::optional<QByteArray> escPosCode128(const QString &text);

// Replaces "[名称]" by what lookup gives for the name; names it has nothing for stay.
QString fillReceiptFields(const QString &text, const std::function<std::optional<QString>(const QString &)> &lookup);
