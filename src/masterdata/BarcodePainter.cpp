/*
 * Encodes data with zint into its vector output and paints each dark rectangle of the symbol with
 * QPainter. The symbol is scaled so that a module is a whole number of dots whenever at least one
 * dot fits. SymbolDeleter frees the zint symbol on every return path.
 */
#include "masterdata/BarcodePainter.h"

#include <QPainter>
#include <cmath>
#include <memory>
#include <zint.h>

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

int code128Symbology() { return BARCODE_CODE128; }

std::optional<QRectF> paintBarcodeSymbol(QPainter &painter, int symbology, const QString &data, const QRectF &bars)
{
    // With nothing to encode or no room to draw in, nothing is drawn.
    if (data.isEmpty() || bars.width() <= 0 || bars.height() <= 0) return std::nullopt;
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    sym->symbology = symbology;
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = 0;   // any text is the caller's, in its own font
    sym->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                                                     int(utf8.size()), 0);
    // A result at or above ZINT_ERROR means the data could not be encoded; lower codes are
    // warnings, and the symbol is still drawn.
    if (rc >= ZINT_ERROR || !sym->vector) return std::nullopt;
    const zint_vector *v = sym->vector;
    // zint's vector units: two per module at scale 1.
    const double unitsPerModule = 2.0 * (sym->scale > 0 ? sym->scale : 1.0);
    const double modulesWide = v->width / unitsPerModule;
    const bool matrix = sym->rows > 1;   // 2D and stacked symbols keep their aspect

    // Example: bars 400 dots wide and a symbol 114 units (57 modules) wide give about 7.02 dots
    // per module, which is floored to 7. That makes sx 3.5, so the symbol takes 399 dots, centred
    // with half a dot on each side. Below one dot per module the fraction is kept, so the symbol
    // still fits.
    double moduleDots = bars.width() / modulesWide;
    if (matrix) moduleDots = qMin(moduleDots, bars.height() / (v->height / unitsPerModule));
    if (moduleDots >= 1.0) moduleDots = std::floor(moduleDots);
    const double sx = moduleDots / unitsPerModule;
    // A linear symbol is stretched to the full bar height; a matrix one uses the same scale both
    // ways.
    const double sy = matrix ? sx : bars.height() / v->height;
    const double width = v->width * sx;
    const double height = v->height * sy;
    const QPointF origin(bars.x() + (bars.width() - width) / 2, bars.y() + (matrix ? (bars.height() - height) / 2 : 0));

    painter.save();
    // Without antialiasing, rectangles that fall on whole dots keep hard edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next) {
        if (r->colour == 8) continue;   // white
        painter.fillRect(QRectF(origin.x() + r->x * sx, origin.y() + r->y * sy, r->width * sx, r->height * sy), Qt::black);
    }
    painter.restore();
    return QRectF(origin, QSizeF(width, height));
}
