#pragma once

#include "app/Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Composes the barcodes of articles from their size and colour codes into
// 商品条码表. Each size-and-colour variant whose size code and colour code are
// both non-empty gets one barcode: 货号 followed by the two codes in the order the
// article's 条码格式 names. A barcode scans to one variant only: a composed
// barcode that another variant already has (of another article, or of this one,
// composed earlier in the same run) is not stored, and the result counts it.
class BarcodeGenerator {
public:
    // Called after each chunk of articles (about a thousand) with the number of
    // articles done and their total.
    // Returning false cancels the whole generation: nothing is changed.
    using Progress = std::function<bool(int done, int total)>;

    struct Result {
        bool cancelled = false;
        int articles = 0;      // articles whose barcodes were rebuilt
        qint64 barcodes = 0;   // rows written to 商品条码表
        qint64 withoutCode = 0;   // variants left without a barcode: their size or colour has no code
        qint64 collisions = 0;    // variants left without a barcode: another variant has it
        // A few of the collisions: "A0113（A01 白/S，已用于 A01 黑/M）".
        QStringList collisionExamples;

        // What the user is told: "全部生成完毕" when every variant got its barcode,
        // else that with the barcodes written and the variants left out, counted.
        QString message() const;
    };

    explicit BarcodeGenerator(Database &db) : db_(db) {}

    // The barcode of one variant ("货号+尺码+颜色": 货号, size code, colour code;
    // any other format: 货号, colour code, size code). Empty when either code is empty.
    static QString compose(const QString &format, const QString &articleNo, const QString &sizeCode,
                           const QString &colourCode);

    // Replaces the barcodes of the given articles (and of no other article) with
    // the ones composed from their current codes, in one transaction: rows are
    // written article by article in the given order, size by size in size order,
    // colour by colour, a chunk of articles to a statement. A store error (thrown
    // as DbError), an exception from the progress callback or a cancel leaves
    // 商品条码表 as it was. An older shop without the unique index on 商品条码 gets
    // it once the listed articles' old rows are gone; while other articles'
    // barcodes still repeat, the generation is refused (DbError naming them).
    Result generate(const std::vector<qint64> &articleIds, const Progress &progress = {});

private:
    Database &db_;
};

