#include "masterdata/BarcodeGenerator.h"
#include "app/schema/Schema.h"
#include "support/TestShop.h"
#include "test_barcode_fixture.h"

#include <gtest/gtest.h>

using namespace barcodefixture;

TEST(BarcodeCompose, OrderFollowsTheFormatAndEmptyCodesGiveNoBarcode)
{
    struct Case { const char16_t *format, *size, *colour, *barcode; };
    const Case cases[] = {
        {u"货号+颜色+尺码", u"3", u"1", u"A0113"},
        {u"", u"3", u"1", u"A0113"},
        {u"其他", u"3", u"1", u"A0113"},
        {u"货号+尺码+颜色", u"3", u"1", u"A0131"},
        {u"货号+尺码+颜色", u"", u"1", u""},
        {u"货号+颜色+尺码", u"3", u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BarcodeGenerator::compose(QString::fromUtf16(c.format), QStringLiteral("A01"),
                                            QString::fromUtf16(c.size), QString::fromUtf16(c.colour)),
                  QString::fromUtf16(c.barcode))
            << QString::fromUtf16(c.format).toStdString();
}

namespace {

// Two listed articles in both layouts, one with an empty size code and one
// with an empty colour code, and a third article that is not listed.
struct Catalogue {
    qint64 a01, b02, c03;
    explicit Catalogue(Database &db)
    {
        addSizes(db, QStringLiteral("上衣"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")});
        addColours(db, QStringLiteral("基本色"), {QStringLiteral("黑"), QStringLiteral("白"), QStringLiteral("灰")});
        a01 = addArticle(db, QStringLiteral("圆领T恤"), QStringLiteral("A01"), QStringLiteral("上衣"), QStringLiteral("基本色"),
                         QStringLiteral("货号+颜色+尺码"));
        b02 = addArticle(db, QStringLiteral("连帽卫衣"), QStringLiteral("B02"), QStringLiteral("上衣"), QStringLiteral("基本色"),
                         QStringLiteral("货号+尺码+颜色"));
        c03 = addArticle(db, QStringLiteral("牛仔外套"), QStringLiteral("C03"), QStringLiteral("上衣"), QStringLiteral("基本色"), QString());
        setCodes(db, a01, {{QStringLiteral("S"), QStringLiteral("3")}, {QStringLiteral("M"), QString()}, {QStringLiteral("L"), QStringLiteral("5")}},
                 {{QStringLiteral("黑"), QStringLiteral("1")}, {QStringLiteral("白"), QStringLiteral("2")}, {QStringLiteral("灰"), QString()}});
        setCodes(db, b02, {{QStringLiteral("L"), QStringLiteral("9")}, {QStringLiteral("S"), QStringLiteral("7")}},
                 {{QStringLiteral("灰"), QStringLiteral("8")}});
        setCodes(db, c03, {{QStringLiteral("S"), QStringLiteral("1")}}, {{QStringLiteral("黑"), QStringLiteral("1")}});
        // What was there before: a stale barcode of A01 and C03's own barcode.
        addBarcode(db, a01, QStringLiteral("A01"), QStringLiteral("黑"), QStringLiteral("M"), QStringLiteral("A01OLD"));
        addBarcode(db, c03, QStringLiteral("C03"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral("C0311"));
    }
    QString row(qint64 id, const char16_t *colour, const char16_t *size, const char16_t *barcode) const
    {
        return QStringLiteral("%1/%2/%3/%4").arg(id).arg(QString::fromUtf16(colour), QString::fromUtf16(size), QString::fromUtf16(barcode));
    }
};

} // namespace

class BarcodeGeneration : public ::testing::TestWithParam<Engine> {};

TEST_P(BarcodeGeneration, RebuildsOnlyTheListedArticlesInVariantOrder)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Catalogue c(shop.db());

    std::vector<std::pair<int, int>> calls;
    BarcodeGenerator gen(shop.db());
    const auto r = gen.generate({c.a01, c.b02}, [&](int done, int total) { calls.emplace_back(done, total); return true; });
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.articles, 2);
    EXPECT_EQ(r.barcodes, 6);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 2}}));   // after each chunk of articles
    // C03 keeps its barcode (written first); then A01 size by size, colour by
    // colour, and B02 in its own layout, sizes in size order whatever order the
    // codes were stored in.
    EXPECT_EQ(barcodeRows(shop.db()), (QStringList{
        c.row(c.c03, u"黑", u"S", u"C0311"),
        c.row(c.a01, u"黑", u"S", u"A0113"), c.row(c.a01, u"白", u"S", u"A0123"),
        c.row(c.a01, u"黑", u"L", u"A0115"), c.row(c.a01, u"白", u"L", u"A0125"),
        c.row(c.b02, u"灰", u"S", u"B0278"), c.row(c.b02, u"灰", u"L", u"B0298")}));
    Query q(shop.db());
    q.exec(QStringLiteral("select 商品货号 from 商品条码表 where 商品条码='B0298'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("商品货号")), QStringLiteral("B02"));
}

TEST_P(BarcodeGeneration, ManyVariantsGoThroughBatchesInOrder)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // 7 sizes x 5 colours = 35 variants: two full batches and a remainder.
    QStringList sizes, colours;
    Codes sizeCodes, colourCodes;
    for (int i = 0; i < 7; ++i) { sizes << QStringLiteral("S%1").arg(i); sizeCodes.emplace_back(sizes.last(), QString::number(i)); }
    for (int i = 0; i < 5; ++i) { colours << QStringLiteral("C%1").arg(i); colourCodes.emplace_back(colours.last(), QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'))); }
    addSizes(db, QStringLiteral("R"), sizes);
    addColours(db, QStringLiteral("G"), colours);
    const qint64 id = addArticle(db, QStringLiteral("款"), QStringLiteral("Z9"), QStringLiteral("R"), QStringLiteral("G"), QString());
    setCodes(db, id, sizeCodes, colourCodes);
    const auto r = BarcodeGenerator(db).generate({id});
    EXPECT_EQ(r.barcodes, 35);
    QStringList expected;
    for (int s = 0; s < 7; ++s)
        for (int k = 0; k < 5; ++k)
            expected << QStringLiteral("%1/C%2/S%3/").arg(id).arg(k).arg(s) + QStringLiteral("Z9%1").arg(k, 2, 10, QChar(u'0')) + QString::number(s);
    EXPECT_EQ(barcodeRows(db), expected);
}

TEST_P(BarcodeGeneration, StoreErrorOrCancelLeavesTheBarcodesAsTheyWere)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Catalogue c(shop.db());
    const QStringList before = barcodeRows(shop.db());

    // The store refuses one of B02's rows, after A01's rows were written.
    if (shop.engine() == Engine::SQLite) {
        shop.db().execute(QStringLiteral("create trigger qv_refuse before insert on 商品条码表 when new.商品条码='B0298' "
                                         "begin select raise(abort, '条码写入失败'); end"));
    } else {
        shop.db().execute(QStringLiteral("create function qv_refuse() returns trigger language plpgsql as $$ begin "
                                         "if new.商品条码 = 'B0298' then raise exception '条码写入失败'; end if; "
                                         "return new; end $$"));
        shop.db().execute(QStringLiteral("create trigger qv_refuse before insert on 商品条码表 for each row "
                                         "execute procedure qv_refuse()"));
    }
    BarcodeGenerator gen(shop.db());
    try {
        gen.generate({c.a01, c.b02});
        ADD_FAILURE() << "the refused row was not reported";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("条码写入失败"))) << e.what();
    }
    EXPECT_EQ(barcodeRows(shop.db()), before);
    EXPECT_FALSE(shop.db().inTransaction());

    // Cancelled after the first chunk: nothing changes either.
    const auto r = gen.generate({c.a01, c.c03}, [](int done, int) { return done < 1; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(barcodeRows(shop.db()), before);
}

TEST_P(BarcodeGeneration, ABarcodeAnotherVariantHasIsNotStoredAndEveryLeftOutVariantIsCounted)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Catalogue c(db);
    // D04 shares C03's 货号 and codes; E05's codes compose one barcode twice
    // ("1"+"12" and "11"+"2").
    const qint64 d04 = addArticle(db, QStringLiteral("同号外套"), QStringLiteral("C03"), QStringLiteral("上衣"),
                                  QStringLiteral("基本色"), QString());
    setCodes(db, d04, {{QStringLiteral("S"), QStringLiteral("1")}}, {{QStringLiteral("黑"), QStringLiteral("1")}});
    addSizes(db, QStringLiteral("E"), {QStringLiteral("S"), QStringLiteral("M")});
    addColours(db, QStringLiteral("EG"), {QStringLiteral("黑"), QStringLiteral("白")});
    const qint64 e05 = addArticle(db, QStringLiteral("拼接款"), QStringLiteral("E05"), QStringLiteral("E"), QStringLiteral("EG"),
                                  QStringLiteral("货号+颜色+尺码"));
    setCodes(db, e05, {{QStringLiteral("S"), QStringLiteral("12")}, {QStringLiteral("M"), QStringLiteral("2")}},
             {{QStringLiteral("黑"), QStringLiteral("1")}, {QStringLiteral("白"), QStringLiteral("11")}});

    const auto r = BarcodeGenerator(db).generate({d04, e05});
    EXPECT_EQ(r.barcodes, 3);
    EXPECT_EQ(r.collisions, 2);
    EXPECT_EQ(r.withoutCode, 8);   // D04: 白 and 灰 of S, every colour of M and L
    EXPECT_EQ(r.collisionExamples, (QStringList{QStringLiteral("C0311（C03 黑/S，已用于 C03 黑/S）"),
                                                QStringLiteral("E05112（E05 白/M，已用于 E05 黑/S）")}));
    EXPECT_EQ(barcodeRows(db), (QStringList{
        c.row(c.a01, u"黑", u"M", u"A01OLD"), c.row(c.c03, u"黑", u"S", u"C0311"),
        c.row(e05, u"黑", u"S", u"E05112"), c.row(e05, u"白", u"S", u"E051112"), c.row(e05, u"黑", u"M", u"E0512")}));
    const QString message = r.message();
    EXPECT_TRUE(message.startsWith(QStringLiteral("全部生成完毕，共生成3个条码。"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("8个尺码颜色组合没有生成条码"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("2个尺码颜色组合的条码与已有条码重复"))) << message.toStdString();

    // B02 lacks the codes of M, 黑 and 白; without those sizes and colours every
    // variant gets its barcode and there is nothing to report.
    EXPECT_EQ(BarcodeGenerator(db).generate({c.b02}).withoutCode, 7);
    Query(db).exec(QStringLiteral("delete from 颜色列表 where 颜色组='基本色' and 颜色 in ('黑','白')"));
    Query(db).exec(QStringLiteral("delete from 商品尺码 where 尺码规则='上衣' and 尺码='M'"));
    const auto whole = BarcodeGenerator(db).generate({c.b02});
    EXPECT_EQ(whole.barcodes, 2);
    EXPECT_EQ(whole.message(), QStringLiteral("全部生成完毕"));
}

TEST_P(BarcodeGeneration, RepeatedBarcodesOfAnOlderDatabaseAreReportedUntilGenerationReplacesThem)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Catalogue c(db);
    // An older database: no unique index, and C03's barcode given to A01 as well.
    db.execute(QStringLiteral("drop index ux_商品条码表_商品条码"));
    addBarcode(db, c.a01, QStringLiteral("A01"), QStringLiteral("白"), QStringLiteral("S"), QStringLiteral("C0311"));
    addBarcode(db, c.b02, QStringLiteral("B02"), QStringLiteral("白"), QStringLiteral("S"), QStringLiteral("A01OLD"));

    const QString notice = uniqueIndexNotices(db).value(0);
    EXPECT_TRUE(notice.startsWith(QStringLiteral("商品条码表中有2个条码重复使用在多个尺码颜色上（例如：A01OLD、C0311）")))
        << notice.toStdString();
    EXPECT_EQ(uniqueIndexNotices(db).value(0), notice);   // still there on the next start

    // Generating the articles involved replaces the repeats; the index can then be added.
    BarcodeGenerator(db).generate({c.a01, c.b02});
    EXPECT_EQ(uniqueIndexNotices(db).value(0), QString());
    EXPECT_THROW(addBarcode(db, c.b02, QStringLiteral("B02"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral("C0311")),
                 DbError);
}

TEST_P(BarcodeGeneration, StartUpAddsTheIndexToAnOlderDatabaseOrSaysOnceWhyItCannot)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Catalogue c(shop.db());
    const QString dropIndex = QStringLiteral("drop index ux_商品条码表_商品条码");
    const auto repeat = [&] {
        addBarcode(shop.db(), c.b02, QStringLiteral("B02"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral("C0311"));
    };

    // Without repeats the index is added at start-up, quietly.
    shop.db().execute(dropIndex);
    shop.close();
    EXPECT_TRUE(shop.open().notices.isEmpty());
    EXPECT_THROW(repeat(), DbError);

    // With one, start-up says so, once, and leaves the data as it is.
    shop.db().execute(dropIndex);
    repeat();
    shop.close();
    const QStringList notices = shop.open().notices;
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("商品条码表中有1个条码重复使用在多个尺码颜色上（例如：C0311）")))
        << notices[0].toStdString();
    EXPECT_EQ(barcodeRows(shop.db()).filter(QStringLiteral("C0311")).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, BarcodeGeneration, ::testing::ValuesIn(testEngines()), EngineParamName());

TEST_P(BarcodeGeneration, AShopWithoutTheUniqueIndexGetsItOrIsToldWhichBarcodesRepeat)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Catalogue c(db);
    // An older shop: no unique index, and C03's barcode stored twice.
    db.execute(QStringLiteral("drop index ux_商品条码表_商品条码"));
    addBarcode(db, c.c03, QStringLiteral("C03"), QStringLiteral("白"), QStringLiteral("S"), QStringLiteral("C0311"));
    const QStringList before = barcodeRows(db);

    // The repeats belong to an article that is not listed: refused, nothing changes.
    try {
        BarcodeGenerator(db).generate({c.a01});
        ADD_FAILURE() << "repeated barcodes of another article were not reported";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("C0311"))) << e.what();
    }
    EXPECT_EQ(barcodeRows(db), before);
    EXPECT_FALSE(db.inTransaction());

    // Listed with it, C03's rows are rebuilt: the index is added and repeats are refused again.
    const auto r = BarcodeGenerator(db).generate({c.c03, c.a01});
    EXPECT_EQ(r.barcodes, 5);
    EXPECT_TRUE(schema::ensureUniqueIndex(db, QStringLiteral("商品条码表"), QStringLiteral("商品条码")));
    EXPECT_THROW(addBarcode(db, c.a01, QStringLiteral("A01"), QStringLiteral("灰"), QStringLiteral("S"), QStringLiteral("C0311")), DbError);
}

TEST_P(BarcodeGeneration, TheFirstStoredCodeOfANameCounts)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    addSizes(db, QStringLiteral("R"), {QStringLiteral("S"), QStringLiteral("M")});
    addColours(db, QStringLiteral("G"), {QStringLiteral("黑"), QStringLiteral("白")});
    const qint64 id = addArticle(db, QStringLiteral("款"), QStringLiteral("K1"), QStringLiteral("R"), QStringLiteral("G"), QString());
    // S is coded twice, 白 first without a code and then with one.
    setCodes(db, id, {{QStringLiteral("S"), QStringLiteral("1")}, {QStringLiteral("M"), QStringLiteral("2")}, {QStringLiteral("S"), QStringLiteral("9")}},
             {{QStringLiteral("黑"), QStringLiteral("5")}, {QStringLiteral("白"), QString()}, {QStringLiteral("白"), QStringLiteral("6")}});
    const auto r = BarcodeGenerator(db).generate({id});
    EXPECT_EQ(r.barcodes, 2);
    EXPECT_EQ(r.withoutCode, 2);
    EXPECT_EQ(r.collisions, 0);
    EXPECT_EQ(barcodeRows(db), (QStringList{QStringLiteral("%1/黑/S/K151").arg(id), QStringLiteral("%1/黑/M/K152").arg(id)}));
}
