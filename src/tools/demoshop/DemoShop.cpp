/*
 * Fills a new, empty shop database with a year of demo data: master tables, articles with their
 * size, colour and barcode rows, stock brought in through posted purchase receipts, members,
 * wholesale customers and sales. Impl holds everything generated in memory and run() calls the
 * steps in a fixed order, since later steps need ids and counters from earlier ones. Detail and
 * history rows are bulk-inserted through RowWriter; receipts and today's sales go through the
 * program's own document posting, so they draw numbers and move stock. All randomness comes from
 * one seeded Rng, so the same seed and options draw the same sequence of values.
 */
#include "tools/demoshop/DemoShop.h"

#include "customers/Accounts.h"
#include "masterdata/BarcodeGenerator.h"
#include "documents/DocumentNumbers.h"
#include "sales/SalePosting.h"
#include "sales/SalesFigures.h"
#include "sales/Wholesale.h"
#include "stock/PurchaseReceipt.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Deterministic for a seed on every platform (the standard distributions are not).
class Rng {
public:
    explicit Rng(quint64 seed) : g_(seed) {}
    // Takes the 64-bit output modulo n, so the result lies in [0, n); n of 0 or 1 (or negative)
    // gives 0 without drawing.
    int below(int n) { return n <= 1 ? 0 : int(g_() % quint64(n)); }
    // Inclusive on both ends: between(3, 5) is 3 + below(3), so 3, 4 or 5.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }   // inclusive
    // Keeps the top 53 bits of the draw and divides by 2^53, giving a value in [0, 1) that never
    // reaches 1.
    double unit() { return double(g_() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }
private:
    std::mt19937_64 g_;
};

// Money rounded to whole cents, halves to even.
Money toCents(Money m)
{
    // Units are hundredths of a cent, as cents() shows, so a whole cent is a multiple of 100
    // units.
    const int64_t u = m.units();
    int64_t q = u / 100, r = u % 100;
    // C++ division truncates toward zero, so a negative remainder is moved into 0..99 by borrowing
    // from the quotient: -150 units gives q -1, r -50, then q -2, r 50.
    if (r < 0) { r += 100; --q; }
    // Above half rounds up; exactly half rounds to the even cent. 12350 units: q 123 is odd, so
    // 124 cents; 12250 units: q 122 is even, so it stays 122 cents.
    if (r > 50 || (r == 50 && (q & 1))) ++q;
    return Money::fromUnits(q * 100);
}

Money yuan(int y) { return Money::fromInt(y); }
// Whole cents to Money: cents(50) is 5000 units, half a yuan.
Money cents(int64_t c) { return Money::fromUnits(c * 100); }

struct SizeRule { QString name; QStringList sizes; };
struct ColourGroup { QString name; QStringList colours; };

// A kind of garment: its category, size rule, colour groups and price range.
struct Kind {
    QString name, category, prefix;
    int rule;
    std::vector<int> groups;
    int priceLo, priceHi;
};

struct Article {
    qint64 id = 0;
    QString name, huohao, category, brand, format;
    int rule = 0, group = 0;
    Money price, cost;
    std::vector<QString> barcodes;   // index size * colours + colour
    std::vector<int> stock;          // index warehouse * variants + variant; kNoRow: no ledger row
};

// Marks a variant with no ledger row at all, which differs from a row holding 0 pieces; planning,
// receipts and sales all test for it before using a stock value.
constexpr int kNoRow = INT_MIN;

struct Member {
    QString card, name, type, region, phone;
    Money spent, balance, discount;   // discount: the type's 折扣率 (tenths)
    qint64 visits = 0, points = 0;
};

struct Customer { QString name; Money owed; };

struct Line {
    // article indexes Impl::articles; variant is size index × colour count + colour index, the
    // same layout as Article::barcodes.
    int article, variant;
    Money price;
    qint64 qty;
    int discount;   // percent on retail lines, 10 on wholesale
};

struct Sale {
    int seconds;            // time of day
    bool wholesale;
    // -1 means no member or no customer; guide indexes the guide list.
    int member = -1, customer = -1, guide = 0;
    int warehouse = -1;     // today's sales: the warehouse the goods leave
    std::vector<Line> lines;
    // Wholesale: the article lines, each with its quantity and the number of size
    // lines (in `lines`, in this order) that belong to it.
    struct ArticleLine { int article; qint64 qty; int sizeLines; Money price; };
    std::vector<ArticleLine> articleLines;
};

const char *const kSurnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史黎贺顾毛郝龚邵万钱覃武戴孔汤庞樊兰殷施陶洪翟安颜倪严牛温芦季俞章鲁葛伍申尤毕聂柴焦向柳邢岳齐沿梅莫庄辛管祝左涂谷祁时舒耿牟卜路詹关苗凌费纪靳盛童欧甄项曲成游阳裴席卫查屈鲍位覃霍翁隋植甘景薄单包司柏宁柯阮桂闵欧阳解强丛华车冉房边辜吉饶刁瞿戚丘古米池滕晋苑邬臧畅宫来嵺苟全褚廉简娄盖符奚木穆党燕郎邸冀谈姬屠连郜晏栾郁商蒙计喻揭窦迟宇敖糜鄢冷卓花艾蓝都巩稽井练仲乐虞卞封竺冼原官衣楚佟栗匡宗应台巫鞠僖桑荆谌银扬明沙薄伏岑习胥保和蔺";
const char *const kGiven = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍鹏辉玲建国红文斌宇浩凯婷雪琳欣怡子涵梓轩晨阳佳慧嘉颖博文思雨俊杰雅琪志强海燕春梅秋菊冬梅晓东晓燕丹丹";

QString memberName(Rng &r)
{
    static const QString s = QString::fromUtf8(kSurnames);
    static const QString g = QString::fromUtf8(kGiven);
    // One character of the surname table, then one given character (40%) or two (60%).
    QString n = s.mid(r.below(int(s.size())), 1);
    const int len = r.chance(0.6) ? 2 : 1;
    for (int i = 0; i < len; ++i) n += g.mid(r.below(int(g.size())), 1);
    return n;
}

QString digits(Rng &r, int n)
{
    QString t;
    t.reserve(n);
    // Each character is '0' plus a draw below 10, so only ASCII digits.
    for (int i = 0; i < n; ++i) t += QChar(u'0' + r.below(10));
    return t;
}

QString mobile(Rng &r)
{
    static const char *const heads[] = {"130", "131", "132", "135", "136", "137", "138", "139", "150", "151",
                                        "152", "158", "159", "186", "187", "188", "189"};
    // A three-digit head from the table plus eight random digits makes eleven digits; the 17
    // passed to below() must match the table's length.
    return QString::fromLatin1(heads[r.below(17)]) + digits(r, 8);
}

// A well-formed (check digit included) but made-up identity card number.
QString identityNumber(Rng &r, const QDate &birthday)
{
    static const int w[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char check[] = "10X98765432";
    // The body is 4 fixed digits, a two-digit 01–09, the eight-digit birthday and three random
    // digits: 17 characters, one per weight.
    const QString body = QStringLiteral("3301%1").arg(r.between(1, 9), 2, 10, QChar(u'0'))
                         + birthday.toString(QStringLiteral("yyyyMMdd")) + digits(r, 3);
    int sum = 0;
    // Each digit times its weight, summed; the sum modulo 11 picks the character of the check
    // table appended as the 18th character.
    for (int i = 0; i < 17; ++i) sum += (body[i].unicode() - u'0') * w[i];
    return body + QChar(QLatin1Char(check[sum % 11]));
}

class Progress {
public:
    // Keeps a reference to the options, so the options object must outlive the Progress.
    Progress(const DemoShopOptions &o, QString table, qint64 total) : o_(o), table_(std::move(table)), total_(total) {}
    void step(qint64 done)
    {
        // Reports only at multiples of 100000 rows, so a run of 250000 rows reports twice before
        // finish().
        if (o_.progress && (done % 100000 == 0))
            o_.progress(QStringLiteral("%1：%2/%3").arg(table_).arg(done).arg(total_));
    }
    void finish(qint64 done)
    {
        if (o_.progress)
            o_.progress(QStringLiteral("%1：%2 行").arg(table_).arg(done));
    }
private:
    const DemoShopOptions &o_;
    QString table_;
    qint64 total_;
};

// Inserts rows of one table many at a time, in the order they are added: one
// multi-row statement per batch (up to 500 rows, fewer for wide tables), prepared
// once. Only rows that neither draw a number nor move stock go this way (detail
// and history rows, master data); on PostgreSQL every statement is a round trip,
// so a batch of hundreds of rows costs little more than one row. flush() writes
// what is pending; nothing is written from the destructor.
class RowWriter {
public:
    RowWriter(Database &db, const QString &table, const QStringList &columns)
        : db_(db), table_(table), columns_(columns), width_(int(columns.size())),
          batchRows_(std::clamp(16000 / std::max(1, width_), 1, 500)), batch_(db)
    {
        // Placeholder names are v<row>_<column>, built once for a full batch; shorter statements
        // reuse the first rows' names.
        for (int r = 0; r < batchRows_; ++r)
            for (int c = 0; c < width_; ++c) names_ << QStringLiteral("v%1_%2").arg(r).arg(c);
        // The full-size statement is prepared once and reused for every full batch.
        batch_.prepare(statement(batchRows_));
        pending_.reserve(size_t(batchRows_));
    }
    void add(QVariantList row)
    {
        pending_.push_back(std::move(row));
        // A full batch is written at once, so at most one batch of rows is ever pending; callers
        // must still call flush() for the rest.
        if (int(pending_.size()) == batchRows_) flush();
    }
    void flush()
    {
        if (pending_.empty()) return;
        const int rows = int(pending_.size());
        // The last, shorter batch gets a statement of its own length.
        std::unique_ptr<Query> rest;
        // A partial batch cannot use the full-size statement, so a statement with exactly this
        // many rows is prepared for it, used once and dropped.
        if (rows < batchRows_) {
            rest = std::make_unique<Query>(db_);
            rest->prepare(statement(rows));
        }
        Query &q = rest ? *rest : batch_;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < width_; ++c) q.bind(names_[r * width_ + c], pending_[size_t(r)][c]);
        q.exec();
        pending_.clear();
    }
private:
    QString statement(int rows) const
    {
        // For 2 rows of columns a,b the text is "insert into T (a,b) values
        // (:v0_0,:v0_1),(:v1_0,:v1_1)".
        QString sql = QStringLiteral("insert into %1 (%2) values ").arg(table_, columns_.join(u','));
        for (int r = 0; r < rows; ++r) {
            sql += r ? QStringLiteral(",(") : QStringLiteral("(");
            for (int c = 0; c < width_; ++c) sql += (c ? QStringLiteral(",:") : QStringLiteral(":")) + names_[r * width_ + c];
            sql += u')';
        }
        return sql;
    }
    Database &db_;
    QString table_;
    QStringList columns_;
    int width_, batchRows_;
    Query batch_;
    QStringList names_;
    std::vector<QVariantList> pending_;
};

// Splits on commas only, so column names must carry no spaces around the commas.
QStringList columnList(const char *utf8) { return QString::fromUtf8(utf8).split(u','); }

// A row of generated values as the document posting takes it: by column, without
// the number column (the posting fills it in).
QVariantMap postedRow(const QStringList &columns, const QVariantList &values, const QString &numberColumn)
{
    // Values are matched to columns by position; the one whose column equals numberColumn is left
    // out, so the posting can write the number it draws.
    QVariantMap row;
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns[c] != numberColumn) row.insert(columns[c], values[c]);
    return row;
}

} // namespace

// Holds the database, the options, the generator and every generated list; steps read and change
// these shared lists, so their order in run() matters.
struct DemoShop::Impl {
    Database &db;
    const DemoShopOptions &opt;
    Rng rng;
    DemoShopSummary sum;

    std::vector<SizeRule> rules;
    std::vector<ColourGroup> groups;
    QHash<QString, QString> colourCode;
    std::vector<Kind> kinds;
    QStringList brands, guides, warehouses, whBranch, suppliers;
    std::vector<std::pair<QString, Money>> memberTypes;
    QStringList regions;
    std::vector<Article> articles;
    std::vector<Member> members;
    std::vector<Customer> customers;

    // The generator is seeded once from the options; every draw in every step comes from it, so
    // reordering draws changes all later data.
    Impl(Database &d, const DemoShopOptions &o) : db(d), opt(o), rng(o.seed) {}

    // Splits on spaces and drops empty pieces, so several spaces between names do no harm.
    static QStringList list(const char *t) { return QString::fromUtf8(t).split(u' ', Qt::SkipEmptyParts); }

    // Sizes of the article's rule times colours of its group: a 6-size rule with 5 colours has 30
    // variants.
    int variants(const Article &a) const { return int(rules[a.rule].sizes.size() * groups[a.group].colours.size()); }

    void run()
    {
        {
            Query q(db);
            q.exec(QStringLiteral("select count(*) as n from 商品列表"));
            // Stops before writing anything if any article exists, so demo data never mixes with a
            // shop's own records.
            if (q.next() && q.integer(QStringLiteral("n")) > 0)
                throw DbError(QStringLiteral("店铺里已有商品资料，演示数据只能生成在新店铺里"));
        }
        if (db.isSqlite()) {
            // A negative cache_size is a size in KiB in SQLite, here 256 MiB; temporary tables and
            // indexes are kept in memory. Both only speed up the bulk writes.
            db.execute(QStringLiteral("PRAGMA cache_size=-262144"));
            db.execute(QStringLiteral("PRAGMA temp_store=MEMORY"));
        }
        // Articles need the catalogue; barcodes and receipts need the article ids read back by
        // writeArticles(); sales need the planned stock and the people; members and customers are
        // written after the sales because the sales change their visits, spending, points and
        // debts.
        defineCatalogue();
        writeMasterData();
        makeArticles();
        writeArticles();
        writeBarcodes();
        planStock();
        postReceipts();
        makePeople();
        writeSales();
        writePeople();
        // The generated balances are the partners' opening balances, apart from
        // what the generated documents explain.
        accounts::storeUnexplainedOpeningBalances(db);
        // Counts the ledger rows only after the receipts and today's sales have posted, since
        // those postings create them.
        countStockRows();
        // Moves the write-ahead log into the database file and truncates it, so the finished file
        // stands on its own.
        if (db.isSqlite())
            db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    void defineCatalogue()
    {
        // Kinds refer to rules and colour groups by their index in these lists, so entries must
        // not be reordered.
        rules = {{QStringLiteral("上衣码"), list("S M L XL XXL XXXL")},
                 {QStringLiteral("裤码"), list("27 28 29 30 31 32")},
                 {QStringLiteral("女装码"), list("XS S M L XL XXL")},
                 {QStringLiteral("鞋码"), list("37 38 39 40 41 42")},
                 {QStringLiteral("童装码"), list("100 110 120 130 140 150")},
                 {QStringLiteral("均码"), list("均码")}};
        groups = {{QStringLiteral("基础色"), list("黑色 白色 灰色 藏青色 卡其色")},
                  {QStringLiteral("春夏色"), list("白色 浅蓝色 粉色 浅黄色 薄荷绿")},
                  {QStringLiteral("秋冬色"), list("黑色 酒红色 驼色 墨绿色 深灰色")},
                  {QStringLiteral("牛仔色"), list("浅蓝色 中蓝色 深蓝色 黑色 灰色")},
                  {QStringLiteral("童装色"), list("红色 黄色 蓝色 粉色 绿色")}};
        // One code per colour name, whatever group it appears in.
        for (const ColourGroup &g : groups)
            for (const QString &c : g.colours)
                if (!colourCode.contains(c))
                    colourCode.insert(c, QStringLiteral("%1").arg(colourCode.size() + 1, 2, 10, QChar(u'0')));
        // Each kind gives its name, category, article-number prefix, size-rule index, the
        // colour-group indices it may take and a whole-yuan price range: the sixth entry uses rule
        // 0 with group 0 or 2 and a price between 199 and 699.
        kinds = {{QStringLiteral("短袖T恤"), QStringLiteral("T恤"), QStringLiteral("TX"), 0, {0, 1}, 39, 159},
                 {QStringLiteral("长袖T恤"), QStringLiteral("T恤"), QStringLiteral("TC"), 0, {0, 2}, 59, 199},
                 {QStringLiteral("衬衫"), QStringLiteral("衬衫"), QStringLiteral("CS"), 0, {0, 1}, 89, 299},
                 {QStringLiteral("卫衣"), QStringLiteral("卫衣"), QStringLiteral("WY"), 0, {0, 2}, 99, 329},
                 {QStringLiteral("针织毛衣"), QStringLiteral("毛衣"), QStringLiteral("MY"), 0, {2}, 129, 499},
                 {QStringLiteral("夹克"), QStringLiteral("外套"), QStringLiteral("JK"), 0, {0, 2}, 199, 699},
                 {QStringLiteral("风衣"), QStringLiteral("外套"), QStringLiteral("FY"), 2, {0, 2}, 259, 899},
                 {QStringLiteral("羽绒服"), QStringLiteral("羽绒服"), QStringLiteral("YR"), 0, {0, 2}, 299, 1299},
                 {QStringLiteral("牛仔裤"), QStringLiteral("裤装"), QStringLiteral("NZ"), 1, {3}, 99, 399},
                 {QStringLiteral("休闲裤"), QStringLiteral("裤装"), QStringLiteral("XK"), 1, {0}, 89, 299},
                 {QStringLiteral("运动裤"), QStringLiteral("裤装"), QStringLiteral("YK"), 1, {0}, 69, 229},
                 {QStringLiteral("连衣裙"), QStringLiteral("裙装"), QStringLiteral("LY"), 2, {1, 2}, 129, 599},
                 {QStringLiteral("半身裙"), QStringLiteral("裙装"), QStringLiteral("BQ"), 2, {1, 0}, 79, 299},
                 {QStringLiteral("运动鞋"), QStringLiteral("鞋类"), QStringLiteral("YX"), 3, {0}, 159, 699},
                 {QStringLiteral("休闲鞋"), QStringLiteral("鞋类"), QStringLiteral("XX"), 3, {0, 2}, 129, 499},
                 {QStringLiteral("儿童套装"), QStringLiteral("童装"), QStringLiteral("TZ"), 4, {4}, 69, 259},
                 {QStringLiteral("儿童外套"), QStringLiteral("童装"), QStringLiteral("TW"), 4, {4}, 99, 359},
                 {QStringLiteral("围巾"), QStringLiteral("配饰"), QStringLiteral("WJ"), 5, {0, 2}, 29, 199},
                 {QStringLiteral("棒球帽"), QStringLiteral("配饰"), QStringLiteral("BM"), 5, {0}, 29, 129}};
        brands = list("青禾 木棉道 北极星 晨光 远山 溪岸 南风 铭品");
        guides = list("王芳 李娜 张伟 刘洋 陈静 杨敏");
        // Parallel to whBranch: index i names the warehouse and its branch. Index 0 is the main
        // warehouse; indices 1 to size − 2 are the shop warehouses used by retail sales.
        warehouses = list("总仓 东城店仓 西城店仓 次品仓");
        whBranch = list("总部 东城店 西城店 总部");
        // Member types with their 折扣率 in tenths: 10 means no discount, 9.5 means 95% of the price.
        memberTypes = {{QStringLiteral("普通会员"), yuan(10)}, {QStringLiteral("银卡会员"), *Money::parse(QStringLiteral("9.5"))},
                       {QStringLiteral("金卡会员"), yuan(9)}, {QStringLiteral("钻石会员"), *Money::parse(QStringLiteral("8.5"))}};
        regions = list("城东区 城西区 城南区 城北区 开发区 郊县");
    }

    // Writes one name column of a small master table.
    void names(const QString &table, const QString &column, const QStringList &values)
    {
        // One statement is prepared and executed once per value; a duplicate value is inserted
        // again, as the table allows.
        Query q(db);
        q.prepare(QStringLiteral("insert into %1 (%2) values (:v)").arg(table, column));
        for (const QString &v : values) q.bind(QStringLiteral("v"), v).exec();
    }

    void writeMasterData()
    {
        // All master tables are written in one transaction, so a failure leaves none of them
        // behind.
        Transaction tx(db);
        names(QStringLiteral("分店"), QStringLiteral("分店"), list("总部 东城店 西城店"));
        {
            Query q(db);
            q.prepare(QStringLiteral("insert into 库房名称 (库房名称,所属分店) values (:库房名称,:所属分店)"));
            // Reads whBranch at the same index, so both lists must have the same length.
            for (int i = 0; i < warehouses.size(); ++i)
                q.bind(QStringLiteral("库房名称"), warehouses[i]).bind(QStringLiteral("所属分店"), whBranch[i]).exec();
        }
        names(QStringLiteral("导购员"), QStringLiteral("姓名"), guides);
        QStringList categories;
        for (const Kind &k : kinds)
            if (!categories.contains(k.category)) categories << k.category;
        names(QStringLiteral("商品类型"), QStringLiteral("商品类型"), categories);
        names(QStringLiteral("品牌"), QStringLiteral("品牌"), brands);
        {
            QStringList ruleNames;
            for (const SizeRule &r : rules) ruleNames << r.name;
            names(QStringLiteral("尺码规则"), QStringLiteral("尺码规则"), ruleNames);
            Query q(db);
            q.prepare(QStringLiteral("insert into 商品尺码 (尺码规则,尺码,排序编号) values (:尺码规则,:尺码,:排序编号)"));
            for (const SizeRule &r : rules)
                for (int i = 0; i < r.sizes.size(); ++i)
                    q.bind(QStringLiteral("尺码规则"), r.name).bind(QStringLiteral("尺码"), r.sizes[i]).bind(QStringLiteral("排序编号"), i + 1).exec();
        }
        {
            QStringList groupNames;
            for (const ColourGroup &g : groups) groupNames << g.name;
            names(QStringLiteral("颜色组"), QStringLiteral("颜色组"), groupNames);
            Query q(db);
            q.prepare(QStringLiteral("insert into 颜色列表 (颜色组,颜色) values (:颜色组,:颜色)"));
            for (const ColourGroup &g : groups)
                for (const QString &c : g.colours) q.bind(QStringLiteral("颜色组"), g.name).bind(QStringLiteral("颜色"), c).exec();
        }
        {
            Query q(db);
            q.prepare(QStringLiteral("insert into 客户类型 (客户类型,折扣率) values (:客户类型,:折扣率)"));
            for (const auto &[name, rate] : memberTypes)
                q.bind(QStringLiteral("客户类型"), name).bind(QStringLiteral("折扣率"), QVariant::fromValue(rate)).exec();
        }
        names(QStringLiteral("区域"), QStringLiteral("区域"), regions);
        {
            const QStringList cities = list("杭州 广州 深圳 苏州 温州 泉州 东莞 宁波 青岛 武汉 成都 石狮");
            const QStringList words = list("华美 锦绣 恒达 盛源 雅致 天成 万家 金丰 新潮 美尔");
            const QStringList kindsOf = list("服饰有限公司 制衣厂 服装有限公司 针织厂 鞋业有限公司");
            Query q(db);
            q.prepare(QStringLiteral("insert into 供货商 (供货商名称,联系人,联系电话,联系地址,我方应付金额,备注) "
                        "values (:供货商名称,:联系人,:联系电话,:联系地址,:我方应付金额,:备注)"));
            // One supplier per 500 articles, within 8 to 60: 10000 articles give 20, fewer than
            // 4500 give 8.
            const int n = std::clamp(opt.articles / 500, 8, 60);
            for (int i = 0; i < n; ++i) {
                const QString city = cities[rng.below(int(cities.size()))];
                const QString name = city + words[i % words.size()] + kindsOf[(i / words.size()) % kindsOf.size()];
                // The word and firm-type pair is distinct for the first 50 suppliers (10 words × 5
                // types); later ones repeat a pair and get their index appended, so i = 53 ends in
                // "53".
                suppliers << (i < words.size() * kindsOf.size() ? name : name + QString::number(i));
                q.bind(QStringLiteral("供货商名称"), suppliers.back())
                    .bind(QStringLiteral("联系人"), memberName(rng))
                    .bind(QStringLiteral("联系电话"), mobile(rng))
                    .bind(QStringLiteral("联系地址"), city + QStringLiteral("市工业园区") + QString::number(rng.between(1, 300)) + QStringLiteral("号"))
                    .bind(QStringLiteral("我方应付金额"), QVariant::fromValue(rng.chance(0.6) ? cents(qint64(rng.between(0, 5000000))) : Money()))
                    .bind(QStringLiteral("备注"), QString())
                    .exec();
            }
        }
        tx.commit();
    }

    void makeArticles()
    {
        articles.resize(size_t(opt.articles));
        // Article numbers are at least five digits, more when the article count has more: 1000
        // articles give five, 250000 give six.
        const int width = std::max(5, int(QString::number(opt.articles).size()));
        const QStringList styles = list("韩版 修身 宽松 简约 复古 潮流 百搭 商务 休闲 时尚 经典 加厚 薄款 印花 条纹 纯色 撞色 落肩 高腰 直筒");
        const QStringList fabrics = list("纯棉 亚麻 真丝 羊毛 涤纶 莫代尔 牛仔 灯芯绒 针织 雪纺");
        const QString pipe = QStringLiteral("货号+颜色+尺码"), swapped = QStringLiteral("货号+尺码+颜色");
        for (int i = 0; i < opt.articles; ++i) {
            Article &a = articles[size_t(i)];
            const Kind &k = kinds[size_t(rng.below(int(kinds.size())))];
            // Shoes, down jackets and accessories are not named after a fabric.
            const bool fabric = k.rule != 3 && k.rule != 5 && k.prefix != u"YR" && rng.chance(0.5);
            a.name = styles[rng.below(int(styles.size()))] + (fabric ? fabrics[rng.below(int(fabrics.size()))] : QString()) + k.name;
            // The prefix of the kind plus the 1-based index, zero-padded: article 7 of a kind with
            // prefix "TX" becomes TX00007. The index makes every article number unique.
            a.huohao = k.prefix + QStringLiteral("%1").arg(i + 1, width, 10, QChar(u'0'));
            a.category = k.category;
            a.brand = brands[rng.below(int(brands.size()))];
            a.rule = k.rule;
            // One of the kind's allowed groups, chosen evenly.
            a.group = k.groups[size_t(rng.below(int(k.groups.size())))];
            // Prices end in 9 or 0 most of the time, with cents now and then.
            int whole = rng.between(k.priceLo, k.priceHi);
            // Rounds down to a multiple of ten, then ends in 9 (70%) or 0: 137 becomes 139 or 130.
            whole = whole - whole % 10 + (rng.chance(0.7) ? 9 : 0);
            // One price in ten gets fifty cents added: 139 becomes 139.50.
            a.price = rng.chance(0.1) ? yuan(whole) + cents(50) : yuan(whole);
            // The cost is 38% to 60% of the retail price (3800 to 6000 units against 10000 to the
            // yuan), rounded to whole cents: 139 at 3800 gives 52.82.
            a.cost = toCents(a.price * Money::fromUnits(rng.between(3800, 6000)));
            a.format = rng.chance(0.15) ? swapped : pipe;
            const SizeRule &r = rules[size_t(a.rule)];
            const ColourGroup &g = groups[size_t(a.group)];
            // Barcodes are laid out size by size, colour within size, which is the variant index
            // every later step decodes.
            a.barcodes.reserve(size_t(r.sizes.size() * g.colours.size()));
            for (int si = 0; si < r.sizes.size(); ++si) {
                // Size codes are the 1-based position in the rule, two digits; the same code is
                // written to 尺码条码设置 later.
                const QString sc = QStringLiteral("%1").arg(si + 1, 2, 10, QChar(u'0'));
                for (const QString &c : g.colours) {
                    const QString cc = colourCode.value(c);
                    // Composed from the article's format, number, size code and colour code; these
                    // in-memory barcodes are reused on receipt and sale lines.
                    a.barcodes.push_back(BarcodeGenerator::compose(a.format, a.huohao, sc, cc));
                }
            }
        }
    }

    // The stock each article is to have per warehouse, size and colour. The
    // purchase receipts bring exactly this in; today's sales then take from it.
    void planStock()
    {
        // The chance that an article is stocked in each warehouse, one entry per warehouse in list
        // order, so the list of warehouses must not grow beyond it.
        static const double carried[] = {0.85, 0.5, 0.5, 0.03};
        for (Article &a : articles) {
            const int nv = variants(a);
            // Every variant in every warehouse starts without a row; index is warehouse × variants
            // + variant.
            a.stock.assign(size_t(nv * warehouses.size()), kNoRow);
            for (int w = 0; w < warehouses.size(); ++w) {
                if (!rng.chance(carried[w])) continue;
                bool any = false;
                for (int v = 0; v < nv; ++v) {
                    if (!rng.chance(0.7)) continue;
                    // 70% of variants get a row; 10% of those hold 0, the rest mostly 1 to 6
                    // pieces and sometimes 7 to 30.
                    const int q = rng.chance(0.1) ? 0 : (rng.chance(0.7) ? rng.between(1, 6) : rng.between(7, 30));
                    a.stock[size_t(w * nv + v)] = q;
                    any = true;
                }
                if (!any) a.stock[size_t(w * nv)] = 0;   // a carried article has at least one row
            }
        }
    }

    void writeArticles()
    {
        // 商品列表.数量 starts at 0 like a new article's: the receipts bring the stock in.
        Transaction tx(db);
        // The column order here must match the values passed to add() below.
        RowWriter w(db, QStringLiteral("商品列表"), columnList("商品名称,商品类别,品牌,货号,尺码规则,颜色组,零售价格,预设进价,条码格式,备注,数量"));
        Progress p(opt, QStringLiteral("商品列表"), qint64(articles.size()));
        qint64 n = 0;
        for (const Article &a : articles) {
            w.add({a.name, a.category, a.brand, a.huohao, rules[size_t(a.rule)].name, groups[size_t(a.group)].name,
                   QVariant::fromValue(a.price), QVariant::fromValue(a.cost), a.format, QString(), 0});
            p.step(++n);
        }
        w.flush();
        tx.commit();
        p.finish(n);
        // Ids are assigned by the database, so they are read back and matched by article number,
        // which is unique per article.
        QHash<QString, qint64> ids;
        Query r(db);
        r.exec(QStringLiteral("select id,货号 from 商品列表"));
        while (r.next()) ids.insert(r.text(QStringLiteral("货号")), r.integer(QStringLiteral("id")));
        for (Article &a : articles) a.id = ids.value(a.huohao);
        // Counts generated articles, not rows read back.
        sum.articles = qint64(articles.size());
    }

    void writeBarcodes()
    {
        {
            Transaction tx(db);
            // Both writers run inside one transaction and are flushed before it commits, since the
            // writers never write from their destructors.
            RowWriter qs(db, QStringLiteral("尺码条码设置"), columnList("商品编号,尺码,条码"));
            RowWriter qc(db, QStringLiteral("颜色条码设置"), columnList("商品编号,颜色,条码"));
            for (const Article &a : articles) {
                const SizeRule &r = rules[size_t(a.rule)];
                for (int si = 0; si < r.sizes.size(); ++si) {
                    // Each size's code is its two-digit 1-based position, matching the codes used
                    // when composing the barcodes.
                    qs.add({a.id, r.sizes[si], QStringLiteral("%1").arg(si + 1, 2, 10, QChar(u'0'))});
                    ++sum.sizeCodes;
                }
                for (const QString &c : groups[size_t(a.group)].colours) {
                    qc.add({a.id, c, colourCode.value(c)});
                    ++sum.colourCodes;
                }
            }
            qs.flush();
            qc.flush();
            tx.commit();
            if (opt.progress) opt.progress(QStringLiteral("尺码条码设置、颜色条码设置：%1 行").arg(sum.sizeCodes + sum.colourCodes));
        }
        // The barcodes themselves are composed by the program's own generator.
        std::vector<qint64> ids;
        ids.reserve(articles.size());
        for (const Article &a : articles) ids.push_back(a.id);
        // Progress about five times: with 1000 articles, every 200 done, and never at the end,
        // which the line after the call reports.
        const int every = std::max(1, int(ids.size()) / 5);
        const BarcodeGenerator::Result r = BarcodeGenerator(db).generate(ids, [this, every](int done, int total) {
            if (opt.progress && (done % every == 0) && done < total)
                opt.progress(QStringLiteral("商品条码表：%1/%2 个商品").arg(done).arg(total));
            return true;
        });
        sum.barcodes = r.barcodes;
        if (opt.progress) opt.progress(QStringLiteral("商品条码表：%1 行").arg(sum.barcodes));
    }

    // Whether the article has at least one ledger row planned in warehouse w.
    bool hasRow(const Article &a, int w) const
    {
        const int nv = variants(a);
        for (int v = 0; v < nv; ++v)
            if (a.stock[size_t(w * nv + v)] != kNoRow) return true;
        return false;
    }

    // The stock comes in through purchase receipts, posted by the program's own
    // document posting: per receipt a number from the number rule for the receipt's
    // day, the header, the lines and their stock movements, the supplier's balance.
    // Each receipt is its own transaction, nested in one transaction for them all
    // (one commit instead of a thousand).
    void postReceipts()
    {
        // One receipt per warehouse chunk: its day, warehouse, supplier and guide indices and the
        // article indices it brings in.
        struct Receipt { QDate day; int warehouse, supplier, guide; std::vector<int> articles; };
        std::vector<Receipt> receipts;
        const QDate today = opt.now.date();
        for (int w = 0; w < warehouses.size(); ++w) {
            std::vector<int> carried;
            for (int ai = 0; ai < int(articles.size()); ++ai)
                if (hasRow(articles[size_t(ai)], w)) carried.push_back(ai);
            // Takes the warehouse's carried articles in chunks of 10 to 40; the last chunk is cut
            // short: 55 articles with draws 40 then 30 give [0, 40) and [40, 55).
            for (size_t i = 0; i < carried.size();) {
                Receipt r;
                // Dated 1 to 364 days before today, so no receipt falls on today.
                r.day = today.addDays(-rng.between(1, 364));
                r.warehouse = w;
                r.supplier = rng.below(int(suppliers.size()));
                r.guide = rng.below(int(guides.size()));
                const size_t n = size_t(rng.between(10, 40));
                r.articles.assign(carried.begin() + qint64(i), carried.begin() + qint64(std::min(i + n, carried.size())));
                i += n;
                receipts.push_back(std::move(r));
            }
        }
        // Posting in date order lets each day's numbers be drawn in order; the stable sort keeps
        // the generation order within a day.
        std::stable_sort(receipts.begin(), receipts.end(), [](const Receipt &a, const Receipt &b) { return a.day < b.day; });

        Transaction all(db);
        qint64 lineNo = 0;
        for (const Receipt &r : receipts) {
            const QString &wh = warehouses[r.warehouse];
            const QString &guide = guides[r.guide];
            // Per article line, the sum of its planned variant quantities in this warehouse,
            // skipping variants without a row.
            std::vector<qint64> qty(r.articles.size(), 0);
            Money due;
            for (size_t k = 0; k < r.articles.size(); ++k) {
                const Article &a = articles[size_t(r.articles[k])];
                const int nv = variants(a);
                for (int v = 0; v < nv; ++v)
                    if (const int s = a.stock[size_t(r.warehouse * nv + v)]; s != kNoRow) qty[k] += s;
                due += a.cost * Money::fromInt(qty[k]);
            }
            // 70% of receipts are paid in full; the rest pay 30% to 90% of the amount, rounded to
            // cents.
            const Money paid = rng.chance(0.7) ? due : toCents(due * Money::fromUnits(rng.between(3000, 9000)));
            ReceiptHeader h;
            h.date = r.day;
            h.warehouse = wh;
            h.supplier = suppliers[r.supplier];
            h.employee = guide;
            std::vector<StockInLine> lines;
            std::vector<StockInSizeLine> sizeLines;
            for (size_t k = 0; k < r.articles.size(); ++k) {
                const Article &a = articles[size_t(r.articles[k])];
                // The entry key of each article line: decimal text, unique in the shop.
                const QString key = QString::number(r.day.toJulianDay() * 100000 + (++lineNo % 100000));
                StockInLine l;
                l.articleId = a.id;
                l.name = a.name;
                l.articleNo = a.huohao;
                l.quantity = qty[k];
                l.unitPrice = a.cost;
                l.amount = a.cost * Money::fromInt(qty[k]);
                l.entryKey = key;
                lines.push_back(l);
                const QStringList &sizes = rules[size_t(a.rule)].sizes;
                const QStringList &colours = groups[size_t(a.group)].colours;
                const int nv = variants(a);
                for (int v = 0; v < nv; ++v) {
                    const int s = a.stock[size_t(r.warehouse * nv + v)];
                    if (s == kNoRow) continue;
                    StockInSizeLine sl;
                    sl.articleId = a.id;
                    // The variant index splits back into size and colour: with 5 colours, variant
                    // 12 is size 2, colour 2.
                    sl.size = sizes[v / colours.size()];
                    sl.colour = colours[v % colours.size()];
                    sl.quantity = s;
                    sl.entryKey = key;
                    sl.articleNo = a.huohao;
                    sl.name = a.name;
                    // The barcode at the same variant index as the stock entry.
                    sl.barcode = a.barcodes[size_t(v)];
                    sizeLines.push_back(sl);
                }
            }
            DocumentToPost doc;
            doc.header = receipt::headerRow(h, {due, paid});
            doc.lines = receipt::documentLines(h, lines);
            doc.sizes = receipt::documentSizes(sizeLines);
            doc.partner = h.supplier;
            // What stays unpaid is added to the supplier's balance: due 1000, paid 700 gives 300.
            doc.partnerDelta = due - paid;
            // Draws the number for the receipt's day and writes header, lines, sizes and stock
            // movements; the enclosing transaction holds all receipts.
            postDocument(db, receipt::description(), doc, r.day);
            ++sum.receipts;
            if (sum.receipts % 500 == 0 && opt.progress)
                opt.progress(QStringLiteral("采购入库单：%1/%2").arg(sum.receipts).arg(receipts.size()));
        }
        // A failure in any receipt throws before this commit, so no receipt is kept.
        all.commit();
        if (opt.progress)
            opt.progress(QStringLiteral("采购入库单：%1 张，%2 个商品行").arg(sum.receipts).arg(lineNo));
    }

    void makePeople()
    {
        // One member per article, at least 20.
        const int n = std::max(20, opt.articles);
        members.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            Member &m = members[size_t(i)];
            m.card = QStringLiteral("VIP%1").arg(i + 1, 6, 10, QChar(u'0'));
            m.name = memberName(rng);
            // Chained chances: 55% the first type, 27% the second, about 12.6% the third and 5.4%
            // the fourth.
            const int t = rng.chance(0.55) ? 0 : rng.chance(0.6) ? 1 : rng.chance(0.7) ? 2 : 3;
            m.type = memberTypes[size_t(t)].first;
            m.discount = memberTypes[size_t(t)].second;
            m.region = regions[rng.below(int(regions.size()))];
            // One member in ten has two phone numbers separated by a comma.
            m.phone = rng.chance(0.1) ? mobile(rng) + u',' + mobile(rng) : mobile(rng);
            // 30% hold stored value of 10 to 2000 yuan in steps of ten.
            m.balance = rng.chance(0.3) ? yuan(rng.between(1, 200) * 10) : Money();
        }
        const QStringList shops = list("张记服装店 李氏服饰 阳光服装批发部 时尚前线 丽人坊 金色年华服饰 都市衣橱 星星童装 好运来鞋服 新世纪商场");
        // One customer per 1000 articles, within 5 to 40.
        const int c = std::clamp(opt.articles / 1000, 5, 40);
        for (int i = 0; i < c; ++i)
            customers.push_back({i < shops.size() ? shops[i] : shops[i % shops.size()] + QString::number(i / shops.size() + 1),
                                 rng.chance(0.3) ? yuan(rng.between(1, 500) * 10) : Money()});
    }


    void writePeople()
    {
        Transaction tx(db);
        RowWriter w(db, QStringLiteral("零售会员"),
                    columnList("客户类型,客户地区,联系电话,客户姓名,客户单位,身份证号,生日,联系地址,客户备注,信用等级,"
                               "购物次数,购物金额,积分,手工编码,黑名单,QQ,帐户余额,生日月,生日日"));
        const QStringList units = list("市第一中学 人民医院 建设银行 电力公司 自由职业 个体经营 软件园 市政府");
        const QStringList streets = list("解放路 人民路 中山路 建设路 文化路 和平街 新华街 长江路");
        Progress p(opt, QStringLiteral("零售会员"), qint64(members.size()));
        for (const Member &m : members) {
            // Days run only to 28, so every month gives a valid date.
            const QDate birthday(rng.between(1960, 2005), rng.between(1, 12), rng.between(1, 28));
            // Braced lists are evaluated left to right, so the draws keep their order.
            w.add({m.type, m.region, m.phone, m.name,
                   rng.chance(0.5) ? units[rng.below(int(units.size()))] : QString(),
                   rng.chance(0.4) ? identityNumber(rng, birthday) : QString(),
                   birthday,
                   m.region + streets[rng.below(int(streets.size()))] + QString::number(rng.between(1, 999)) + QStringLiteral("号"),
                   QString(),
                   rng.chance(0.8) ? QStringLiteral("好") : rng.chance(0.7) ? QStringLiteral("中") : QStringLiteral("差"),
                   m.visits, QVariant::fromValue(m.spent), m.points, m.card,
                   rng.chance(0.01) ? QStringLiteral("是") : QStringLiteral("否"),
                   rng.chance(0.4) ? QString::number(rng.between(10000, 99999)) + digits(rng, 4) : QString(),
                   QVariant::fromValue(m.balance), birthday.month(), birthday.day()});
            p.step(++sum.members);
        }
        w.flush();
        // Customers go in one at a time with what they owe after the generated wholesales, in the
        // same transaction as the members.
        Query c(db);
        c.prepare(QStringLiteral("insert into 批发客户资料 (客户名称,联系人,联系电话,联系地址,我方应收金额,备注) "
                    "values (:客户名称,:联系人,:联系电话,:联系地址,:我方应收金额,:备注)"));
        for (const Customer &k : customers)
            c.bind(QStringLiteral("客户名称"), k.name).bind(QStringLiteral("联系人"), memberName(rng)).bind(QStringLiteral("联系电话"), mobile(rng))
                .bind(QStringLiteral("联系地址"), regions[rng.below(int(regions.size()))] + streets[rng.below(int(streets.size()))]
                                     + QString::number(rng.between(1, 999)) + QStringLiteral("号"))
                .bind(QStringLiteral("我方应收金额"), QVariant::fromValue(k.owed)).bind(QStringLiteral("备注"), QString()).exec();
        tx.commit();
        // Reported after the commit, with the member count only.
        p.finish(sum.members);
    }

    // An article, the popular ones more often.
    int pickArticle()
    {
        const double u = rng.unit();
        // Squaring a uniform draw crowds it toward low indices: half of all draws land in the
        // first quarter of the articles. The min keeps the index below the article count.
        return std::min(int(articles.size()) - 1, int(double(articles.size()) * u * u));
    }

    // For a sale of today, which moves stock: a variant of the article in warehouse
    // w for q pieces, one with enough stock if there is one (searching from
    // `start`), else one that has a row there, else `start`; the planned stock is
    // lowered at once, so the next line sees what is left.
    int takeFrom(Article &a, int w, qint64 q, int start)
    {
        const int nv = variants(a);
        int chosen = -1, withRow = -1;
        // Stops at the first variant with enough stock, walking from start and wrapping around.
        for (int k = 0; k < nv && chosen < 0; ++k) {
            const int v = (start + k) % nv;
            const int s = a.stock[size_t(w * nv + v)];
            if (s == kNoRow) continue;
            if (s >= q) chosen = v;
            else if (withRow < 0) withRow = v;
        }
        if (chosen < 0) chosen = withRow >= 0 ? withRow : start;
        int &s = a.stock[size_t(w * nv + chosen)];
        // The planned quantity is lowered even below zero: stock 2 with q 3 leaves -1; a variant
        // without a row starts from 0 and gets -q.
        s = (s == kNoRow ? 0 : s) - int(q);
        return chosen;
    }

    // An article that has stock rows in warehouse w (a few tries), drawn by `draw`.
    template <typename Draw> int articleIn(int w, Draw draw)
    {
        int ai = draw();
        // With no warehouse (w < 0) the first draw is kept; otherwise up to 50 more draws look for
        // a stocked article, and the last draw is kept if none is found.
        for (int tries = 0; tries < 50 && w >= 0 && !hasRow(articles[size_t(ai)], w); ++tries) ai = draw();
        return ai;
    }

    // Lines of one sale, at most `room` of them. A sale of today (warehouse >= 0)
    // takes its goods from that warehouse's stock.
    Sale makeSale(int seconds, bool wholesale, qint64 room, int warehouse = -1)
    {
        Sale sale;
        sale.seconds = seconds;
        sale.wholesale = wholesale;
        sale.warehouse = warehouse;
        sale.guide = rng.below(int(guides.size()));
        if (wholesale) {
            sale.customer = rng.below(int(customers.size()));
            const int nArticles = rng.between(2, 5);
            // room caps the total size lines, so a wholesale may end with fewer articles than
            // drawn.
            for (int i = 0; i < nArticles && qint64(sale.lines.size()) < room; ++i) {
                const int ai = articleIn(warehouse, [this] { return rng.below(int(articles.size())); });
                Article &a = articles[size_t(ai)];
                // The wholesale price is 50% to 65% of retail, rounded to cents.
                const Money price = toCents(a.price * Money::fromUnits(rng.between(5000, 6500)));
                const int nv = int(a.barcodes.size());
                // One to four consecutive variants, wrapping from a random first one; an article
                // with fewer variants takes all of them.
                const int nSizes = std::min(nv, rng.between(1, 4));
                const int first = rng.below(nv);
                qint64 qty = 0;
                int sizeLines = 0;
                for (int k = 0; k < nSizes && qint64(sale.lines.size()) < room; ++k) {
                    const qint64 q = rng.between(3, 20);
                    // Today's sale may switch to another variant with stock; the history keeps the
                    // consecutive one.
                    const int v = warehouse >= 0 ? takeFrom(a, warehouse, q, (first + k) % nv) : (first + k) % nv;
                    // The discount field holds 10 on every wholesale line.
                    sale.lines.push_back({ai, v, price, q, 10});
                    qty += q;
                    ++sizeLines;
                }
                // Records how many size lines this article added, so the size lines can be
                // regrouped by article in order.
                sale.articleLines.push_back({ai, qty, sizeLines, price});
            }
            return sale;
        }
        // 35% of retail sales are member sales.
        if (rng.chance(0.35)) sale.member = rng.below(int(members.size()));
        const double u = rng.unit();
        // One line in half the sales, two in 30%, three in 15%, four in 5%, never more than room.
        const int n = int(std::min<qint64>(room, u < 0.5 ? 1 : u < 0.8 ? 2 : u < 0.95 ? 3 : 4));
        for (int i = 0; i < n; ++i) {
            const int ai = articleIn(warehouse, [this] { return pickArticle(); });
            Article &a = articles[size_t(ai)];
            int pct = 100;
            if (sale.member >= 0)
                pct = int((members[size_t(sale.member)].discount * yuan(10)).units() / Money::kScale);
            else if (rng.chance(0.15))
                pct = rng.chance(0.6) ? 90 : 80;
            // Price times percent over 100, rounded to cents: 199 at 95 gives 189.05.
            const Money price = toCents(a.price * Money::fromInt(pct) / yuan(100));
            const qint64 q = rng.chance(0.9) ? 1 : rng.chance(0.8) ? 2 : 3;
            // A random variant; for today's sale takeFrom() may pick another with stock.
            const int drawn = rng.below(int(a.barcodes.size()));
            sale.lines.push_back({ai, warehouse >= 0 ? takeFrom(a, warehouse, q, drawn) : drawn, price, q, pct});
        }
        return sale;
    }

    // A year of sales. The history before today is written many rows to a
    // statement: it neither moves stock (the receipts brought in the stock the shop
    // has now) nor goes through the number rule (its numbers are composed in the
    // rule's form, day by day). Today's sales go through the document posting as
    // the checkout and the wholesale window post them.
    void writeSales()
    {
        const QDate today = opt.now.date();
        const int days = 365;
        // Weights per day, oldest first: weekends busier, the run-up to the spring
        // festival and the autumn busiest, today only as far as it has gone.
        std::vector<double> w(days, 0.0);
        // Each day's weight is added up, so the sale lines can be shared out in proportion.
        double total = 0;
        for (int i = 0; i < days; ++i) {
            const QDate d = today.addDays(i - days + 1);
            double x = d.dayOfWeek() >= 6 ? 1.6 : 1.0;
            if (d.month() == 1 || d.month() == 10 || d.month() == 11) x *= 1.3;
            // Today's weight is cut to the share of the day already past, at least 0.3: at 18:00
            // it is 0.75.
            if (i == days - 1) x *= std::max(0.3, opt.now.time().msecsSinceStartOfDay() / 86400000.0);
            w[size_t(i)] = x;
            total += x;
        }
        // Seconds since midnight of the current time, the latest moment today's sales may have.
        const int nowSecs = opt.now.time().msecsSinceStartOfDay() / 1000;

        const QStringList headColumns = columnList("销售辅助单号,销售单号,操作员,日期时间,账户支付,现金收入,代金卷,信用卡收取,收款方式,折后金额,"
                                                   "签单人,交班完毕,会员卡号,获取积分,销售类型,导购员,客户名称,库房名称,分店");
        const QStringList lineColumns = columnList("品名,条形码,计量单位,销售价,销售单号,数量,可退数量,金额合计,操作员,日期时间,打折,利润,"
                                                   "销售类型,商品类别,尺码,颜色,商品编码,成本价");
        const QStringList wholesaleColumns = columnList("填表日期,单据编号,库房名称,经手员工,单据类型,商品名称,商品编码,数量,货号,进价,金额");
        Transaction tx(db);
        RowWriter head(db, QStringLiteral("销售总表"), headColumns);
        RowWriter line(db, QStringLiteral("销售明细表"), lineColumns);
        RowWriter wline(db, QStringLiteral("批发明细表"), wholesaleColumns);
        const QString admin = QStringLiteral("admin"), retail = QStringLiteral("零售"), whole = QStringLiteral("批发"), set = QStringLiteral("套");
        const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
        // A null of string type, for columns the postings leave empty.
        const QVariant nullText(QMetaType::fromType<QString>());
        Progress p(opt, QStringLiteral("销售明细表"), opt.saleLines);

        double cumulative = 0;
        qint64 planned = 0, written = 0;
        for (int di = 0; di < days && !articles.empty(); ++di) {
            cumulative += w[size_t(di)];
            // Cumulative target rounded to the nearest line: 100000 lines with half the weight
            // used gives 50000. The last day takes the exact total, so rounding loses no lines.
            const qint64 upto = di == days - 1 ? opt.saleLines : qint64(double(opt.saleLines) * cumulative / total + 0.5);
            planned = upto;
            const QDate day = today.addDays(di - days + 1);
            const bool isToday = di == days - 1;
            // The history's sales fall between 9:00 and 21:30.
            int from = 9 * 3600, to = 21 * 3600 + 1800;
            if (isToday) {
                // Today ends at the current time, at least 1 second; the start moves back so at
                // least an hour stays open: at 8:00 the window is 7:00 to 8:00, at 10:15 it is
                // 9:00 to 10:15.
                to = std::max(1, std::min(to, nowSecs));
                from = std::max(0, std::min(from, to - 3600));
                // Every history row is written before today's first posting runs.
                head.flush();
                line.flush();
                wline.flush();
            }
            std::vector<Sale> sales;
            int counts[2] = {0, 0};
            qint64 dayLines = 0;
            // Each sale may add at most the lines still left, so the day never exceeds its
            // cumulative target.
            while (written + dayLines < planned) {
                bool wholesale = !customers.empty() && rng.chance(0.03);
                // A kind that has 9999 sales today gives way to the other kind.
                if (counts[wholesale] >= 9999) wholesale = !wholesale;   // four-digit daily counters
                // The day ends early if both kinds are full, or if the switch made it a wholesale
                // without any customer.
                if (counts[wholesale] >= 9999 || (wholesale && customers.empty())) break;
                // Today's retail sales leave one of the shops' warehouses, wholesales the main one.
                const int warehouse = !isToday ? -1 : wholesale ? 0 : 1 + rng.below(std::max(1, int(warehouses.size()) - 2));
                Sale sale = makeSale(rng.between(from, to - 1), wholesale, planned - written - dayLines, warehouse);
                dayLines += qint64(sale.lines.size());
                ++counts[wholesale];
                sales.push_back(std::move(sale));
            }
            // Sorted by time so each day's counters rise with the clock; the stable sort keeps the
            // draw order for equal times.
            std::stable_sort(sales.begin(), sales.end(), [](const Sale &a, const Sale &b) { return a.seconds < b.seconds; });
            const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
            const QString dayDigits = day.toString(QStringLiteral("yyyyMMdd"));
            int counter[2] = {0, 0};
            for (const Sale &sale : sales) {
                const int t = sale.seconds;
                // Seconds split into hours, minutes and seconds: 37230 gives 10:20:30.
                const QString moment = dayText + QString::asprintf(" %02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
                const DocumentKind docKind = sale.wholesale ? DocumentKind::Wholesale : DocumentKind::RetailSale;
                // Today's sales get their number from the posting; the history's are
                // composed in the number rule's form.
                DocumentNumber number;
                if (!isToday) {
                    // Day digits then a zero-padded counter of the kind's width, with a counter
                    // per kind: retail and wholesale are numbered separately.
                    number.auxiliary = dayDigits + QStringLiteral("%1").arg(++counter[sale.wholesale], counterDigits(docKind), 10, QChar(u'0'));
                    number.number = documentPrefix(docKind) + number.auxiliary;
                }
                Money amount;
                for (const Line &l : sale.lines) amount += l.price * Money::fromInt(l.qty);
                const QString &kind = sale.wholesale ? whole : retail;
                const QString &guide = guides[sale.guide];
                const QString &handed = isToday ? no : yes;
                // The warehouse the sale left from: today's as drawn; in the history,
                // wholesales the main one and retail sales the shops' in turn.
                const int shopWarehouses = std::max(1, int(warehouses.size()) - 2);
                // History retail sales alternate through the shop warehouses by the retail
                // counter: with two shop warehouses, counter 1 gives index 2, counter 2 gives
                // index 1.
                const int leftFrom = sale.warehouse >= 0 ? sale.warehouse
                               : sale.wholesale      ? 0
                                                     : 1 + counter[0] % shopWarehouses;
                QVariantList headRow;
                Money paid, cash, account, voucher, card, points;
                QString cardNo;
                QString customer;
                if (sale.wholesale) {
                    Customer &c = customers[size_t(sale.customer)];
                    paid = amount;
                    // 40% of wholesales pay 30% to 80% of the amount, cut down to whole hundreds
                    // of yuan: 1234.50 at 50% gives 600. A small amount can pay 0.
                    if (rng.chance(0.4)) paid = yuan(int(amount.toDouble() * (0.3 + 0.5 * rng.unit()) / 100) * 100);
                    // The unpaid part goes onto the customer's debt, written later in
                    // writePeople().
                    c.owed += amount - paid;
                    customer = c.name;
                    // What the wholesale posting leaves empty stays null.
                    headRow = {number.auxiliary, number.number, admin, moment, nullText, QVariant::fromValue(paid), nullText, nullText,
                               nullText, QVariant::fromValue(amount), nullText, handed, nullText, nullText, kind, guide, c.name,
                               warehouses[leftFrom], whBranch[leftFrom]};
                    ++sum.wholesales;
                } else {
                    cash = amount;
                    // Member sales may pay from stored value (15%); otherwise a quarter pay by
                    // card, and a sale of 100 yuan or more may take a 50-yuan voucher with the
                    // rest in cash.
                    if (sale.member >= 0 && rng.chance(0.15)) {
                        account = amount; cash = Money();
                    } else if (rng.chance(0.25)) {
                        card = amount; cash = Money();
                    } else if (amount >= yuan(100) && rng.chance(0.07)) {
                        voucher = yuan(50); cash = amount - voucher;
                    }
                    if (sale.member >= 0) {
                        Member &m = members[size_t(sale.member)];
                        cardNo = m.card;
                        points = amount;     // the points divisor of a new shop is 1
                        ++m.visits;
                        m.spent += amount;
                        // Whole yuan of the amount, cut down: 189.05 adds 189 points.
                        m.points += amount.units() / Money::kScale;
                    }
                    headRow = {number.auxiliary, number.number, admin, moment, QVariant::fromValue(account), QVariant::fromValue(cash),
                               QVariant::fromValue(voucher), QVariant::fromValue(card), nullText, QVariant::fromValue(amount),
                               nullText, handed, cardNo, QVariant::fromValue(points), kind, guide, nullText,
                               warehouses[leftFrom], whBranch[leftFrom]};
                }

                // Builds a 销售明细表 row in lineColumns order; the same row feeds the history writer
                // and, without its number, today's wholesale postings.
                auto lineRow = [&](const Line &l) -> QVariantList {
                    const Article &a = articles[size_t(l.article)];
                    const QStringList &colours = groups[size_t(a.group)].colours;
                    const Money lineAmount = l.price * Money::fromInt(l.qty);
                    return {a.name, a.barcodes[size_t(l.variant)], set, QVariant::fromValue(l.price), number.number, l.qty, l.qty,
                            QVariant::fromValue(lineAmount), admin, moment, l.discount, QVariant::fromValue(lineAmount), kind,
                            a.category, rules[size_t(a.rule)].sizes[l.variant / colours.size()], colours[l.variant % colours.size()], a.id, QVariant::fromValue(a.cost)};
                };
                // As the wholesale posting writes it: its kind, the unit price and the line's amount.
                auto wholesaleRow = [&](const Sale::ArticleLine &al) -> QVariantList {
                    const Article &a = articles[size_t(al.article)];
                    // Builds a 批发明细表 row in wholesaleColumns order, always naming the main
                    // warehouse.
                    return {day, number.number, warehouses[0], guide, kind, a.name, a.id, al.qty, a.huohao,
                            QVariant::fromValue(al.price), QVariant::fromValue(al.price * Money::fromInt(al.qty))};
                };
                if (!isToday) {
                    head.add(std::move(headRow));
                    // Only wholesales have article lines; for a retail sale this loop adds
                    // nothing.
                    for (const Sale::ArticleLine &al : sale.articleLines) wline.add(wholesaleRow(al));
                    for (const Line &l : sale.lines) {
                        line.add(lineRow(l));
                        p.step(++sum.saleLines);
                    }
                } else if (sale.wholesale) {
                    // Posted as the wholesale window posts it. The customers are written
                    // afterwards with what they owe, so no balance moves here.
                    const QString &wh = warehouses[sale.warehouse];
                    const QDateTime at(day, QTime(0, 0).addSecs(t));
                    DocumentToPost doc;
                    doc.header = {{QStringLiteral("操作员"), admin},
                                  {QStringLiteral("日期时间"), at},
                                  {QStringLiteral("现金收入"), QVariant::fromValue(paid)},
                                  {QStringLiteral("折后金额"), QVariant::fromValue(amount)},
                                  {QStringLiteral("交班完毕"), handed},
                                  {QStringLiteral("销售类型"), kind},
                                  {QStringLiteral("导购员"), guide},
                                  {QStringLiteral("客户名称"), customer},
                                  {QStringLiteral("库房名称"), wh},
                                  {QStringLiteral("分店"), whBranch[sale.warehouse]}};
                    size_t li = 0;
                    for (const Sale::ArticleLine &al : sale.articleLines) {
                        const Article &a = articles[size_t(al.article)];
                        const QStringList &colours = groups[size_t(a.group)].colours;
                        doc.lines.push_back({a.id, a.name, Money::fromInt(al.qty), {a.name, a.huohao, std::nullopt},
                                             postedRow(wholesaleColumns, wholesaleRow(al), QStringLiteral("单据编号"))});
                        // li walks sale.lines in the order makeSale() added them; each article
                        // line owns the next sizeLines of them.
                        for (int k = 0; k < al.sizeLines; ++k, ++li) {
                            const Line &l = sale.lines[li];
                            doc.sizes.push_back({a.id, rules[size_t(a.rule)].sizes[l.variant / colours.size()],
                                                 colours[l.variant % colours.size()], Money::fromInt(l.qty),
                                                 {a.name, a.huohao, a.barcodes[size_t(l.variant)]},
                                                 postedRow(lineColumns, lineRow(l), QStringLiteral("销售单号"))});
                            p.step(++sum.saleLines);
                        }
                    }
                    // Draws the number for today's day and writes header, lines and stock
                    // movements in the one sales transaction.
                    postDocument(db, Wholesale::description(), doc, day);
                } else {
                    // Posted as the checkout posts it. The members are written afterwards
                    // with their points and stored value, so the sale settles none here.
                    const QString &wh = warehouses[sale.warehouse];
                    sales::RetailHeader h;
                    h.operatorName = admin;
                    h.moment = QDateTime(day, QTime(0, 0).addSecs(t));
                    h.tenders.cash = cash;
                    h.tenders.storedValue = account;
                    h.tenders.voucher = voucher;
                    h.tenders.creditCard = card;
                    h.total = amount;
                    h.memberCard = cardNo;
                    h.pointsEarned = points;
                    h.guide = guide;
                    h.warehouse = wh;
                    h.branch = whBranch[sale.warehouse];
                    DocumentToPost doc;
                    doc.header = sales::retailHeaderRow(h);
                    for (const Line &l : sale.lines) {
                        const Article &a = articles[size_t(l.article)];
                        const QStringList &colours = groups[size_t(a.group)].colours;
                        sales::RetailLine r;
                        r.name = a.name;
                        r.barcode = a.barcodes[size_t(l.variant)];
                        r.articleNo = a.huohao;
                        r.category = a.category;
                        r.size = rules[size_t(a.rule)].sizes[l.variant / colours.size()];
                        r.colour = colours[l.variant % colours.size()];
                        r.salePrice = l.price;
                        // The line's percent as Money: 95 becomes 95.
                        r.discountRate = Money::fromInt(l.discount);
                        r.quantity = r.returnable = Money::fromInt(l.qty);
                        r.amount = l.price * Money::fromInt(l.qty);
                        r.articleId = a.id;
                        r.unitCost = QVariant::fromValue(a.cost);
                        // Adds the line to the document as the checkout builds it from header and
                        // line.
                        sales::addRetailLine(doc, h, r);
                        p.step(++sum.saleLines);
                    }
                    // Posted one sale at a time in clock order, so today's numbers rise with the
                    // time of sale.
                    postDocument(db, sales::retailDescription(), doc, day);
                }
                ++sum.sales;
                if (isToday) ++sum.todaySales;
            }
            // Only whole days are counted into written, which the next day's loop compares with
            // its target.
            written += dayLines;
        }
        // The last partial batches must be written before the figures are rebuilt, or they would
        // be missing from them.
        head.flush();
        line.flush();
        wline.flush();
        // The kept sales figures of every line written, in the same transaction.
        salesfigures::rebuild(db);
        tx.commit();
        p.finish(sum.saleLines);
    }

    // Counts the warehouse and size ledger rows that the receipts and today's sales created.
    void countStockRows()
    {
        Query q(db);
        q.exec(QStringLiteral("select count(*) as n from 库存总表"));
        if (q.next()) sum.warehouseRows = q.integer(QStringLiteral("n"));
        q.exec(QStringLiteral("select count(*) as n from 库存尺码表"));
        if (q.next()) sum.sizeStockRows = q.integer(QStringLiteral("n"));
    }
};

// The options are moved in; Impl later keeps a reference to this copy.
DemoShop::DemoShop(Database &db, DemoShopOptions options) : db_(db), opt_(std::move(options)) {}

// Each call builds a fresh Impl seeded from the options; once articles have been written, a second
// call on the same database throws from run() without writing anything more.
DemoShopSummary DemoShop::generate()
{
    Impl impl(db_, opt_);
    impl.run();
    return impl.sum;
}
