#pragma once

#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// Draws barcodes as filled rectangles from zint's vector output, each module a
// whole number of device dots where the area allows (so bars stay even on a
// printer), with the symbology's quiet zones kept free. Labels and receipts draw
// their barcodes through this one function.
//
// The symbol is centred in bars horizontally and starts at its top; a linear
// symbol fills the height, a 2D or stacked one keeps its aspect. Returns the
// rectangle the symbol took, or nothing (and draws nothing) when data cannot be
// encoded in the symbology (e.g. Chinese in Code 128) or is empty.
std::optional<QRectF> paintBarcodeSymbol(QPainter &painter, int symbology, const QString &data, const QRectF &bars);

// zint's number for Code 128.
int code128Symbology();
