#pragma once

#include <QByteArray>
#include <QString>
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
//     "footer": [ { "text": "合计：[合计金额]" } ]
//   }
//
// The header rows print once, the line rows once for every line of the sale (so
// the receipt grows with the cart), then the footer rows. A row is a text, a row
// of cells (w: percent of the printable width), or a rule drawn with a character.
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
};

struct ReceiptRow {
    enum class Kind { Text, Cells, Rule };
    Kind kind = Kind::Text;
    std::vector<ReceiptCell> cells;   // Text: one cell of full width
    QChar ruleChar = QLatin1Char('-');
    bool bold = false;
    bool large = false;               // double width and height on ESC/POS
    double size = 0;                  // points; 0: the template's size
};

struct ReceiptTemplate {
    double width = 80;                // millimetres
    double margin = 3;
    QString font;
    double size = 9;
    int columns = 48;
    std::vector<ReceiptRow> header, line, footer;

    // "自定义报表N.json" for the style "样式一" … "样式六"; nothing for another text.
    static std::optional<QString> fileNameForStyle(const QString &style);
    static std::optional<ReceiptTemplate> parse(const QByteArray &json, QString *error);
    static std::optional<ReceiptTemplate> load(const QString &path, QString *error);
    // The template of a style: the shop's file, else the program's default.
    static std::optional<ReceiptTemplate> forStyle(const QString &style, QString *error);
};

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

// Replaces "[名称]" by what lookup gives for the name; names it has nothing for stay.
QString fillReceiptFields(const QString &text, const std::function<std::optional<QString>(const QString &)> &lookup);
