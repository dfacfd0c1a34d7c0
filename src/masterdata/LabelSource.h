#pragma once

#include "app/Database.h"
#include "masterdata/LabelPrinter.h"

#include <QString>
#include <QVariantMap>
#include <vector>

// The labels of a print, read from the database as they are painted. Only the
// order of the labels is held (one key per label); a label's data is read with the
// few dozen around it when it is first asked for, so a print of a hundred
// thousand labels needs no more memory than a print of ten.
class LabelSource {
public:
    // keysSql selects the key of each label's row, in print order, as its first
    // column; rowsSql selects the rows of the keys in "(:ids)" (its column "id" is the
    // key). Both take params. Reads the keys at once; throws DbError.
    LabelSource(Database &db, const QString &keysSql, const QString &rowsSql, const QVariantMap &params = {});

    qint64 count() const { return qint64(keys_.size()); }
    // The index-th label's data (0-based), every column as shown in the barcode list
    // and 零售价格 with two decimals. Throws DbError.
    LabelRow row(qint64 index);

    // How many labels are printed only after the user has confirmed the count.
    static constexpr qint64 kAskAbove = 300;

private:
    void readAround(qint64 index);

    Database &db_;
    QString rowsSql_;
    QVariantMap params_;
    std::vector<qint64> keys_;
    qint64 first_ = -1;               // index of rows_[0]
    std::vector<LabelRow> rows_;      // the labels read last
};
