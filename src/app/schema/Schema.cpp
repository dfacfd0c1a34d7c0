/*
 * Turns one-line table descriptions into Table records (columns with logical types, plus indexes),
 * parsed once and cached, and renders them as CREATE TABLE and CREATE INDEX statements for SQLite
 * or PostgreSQL. createAll builds a whole catalogue inside one transaction and records
 * kSchemaVersion, and createNewMainDatabase adds the admin operator on top of it.
 * ensureUniqueIndex looks the expected index name up in the engine's own catalogue, tries to add
 * the index, and on failure counts and samples the repeated values. Lookups such as findTable and
 * columnType search the main catalogue before the scratch one.
 */
#include "app/schema/Schema.h"

#include "app/Password.h"

#include <QHash>

namespace schema {

// recordVersion writes this value into 版本号 of every database that createAll builds.
const char *const kSchemaVersion = "201306010083";

namespace {

// One table per line: "名称: 列 类型, 列 类型 ...; index 列+列, unique 列+列, unique 列 filled"
// (filled: unique among the rows whose column is not empty).
// Types: A auto-number, T text (T50: at most 50 characters, declared only), I integer,
// C currency, N number, D date/time, B yes/no.
const char *const kMain[] = {
    // Operators and system tables
    "登陆: id A, 用户 T, 密码 T, 部门 T, right1 T, right2 T, right3 T, right4 T, right5 T, right6 T, right7 T, right8 T, right9 T; index 用户",
    "短信帐户: id A, 用户名 T, 密码 T, 网关 T, 网关1地址 T, 网关2地址 T",
    "版本号: id A, 版本号 T",
    // Organisation
    "分店: id A, 分店 T",
    "库房名称: id A, 库房名称 T, 所属分店 T; index 所属分店",
    "导购员: id A, 姓名 T",
    // Goods
    "商品类型: id A, 商品类型 T",
    "品牌: id A, 品牌 T",
    "尺码规则: id A, 尺码规则 T",
    "商品尺码: id A, 尺码规则 T, 尺码 T, 排序编号 N; index 尺码规则+排序编号+id",
    "颜色组: id A, 颜色组 T",
    "颜色列表: id A, 颜色组 T, 颜色 T; index 颜色组",
    "商品列表: id A, 商品名称 T, 商品类别 T, 品牌 T, 货号 T, 尺码规则 T, 颜色组 T, 零售价格 C, 预设进价 C, 条码格式 T, 备注 T, 数量 N; index 货号",
    "商品条码表: id A, 商品编码 I, 商品货号 T, 颜色 T, 尺码 T, 商品条码 T; unique 商品条码, index 商品编码+颜色+尺码",
    "尺码条码设置: id A, 商品编号 I, 尺码 T, 条码 T; index 商品编号+尺码",
    "颜色条码设置: id A, 商品编号 I, 颜色 T, 条码 T; index 商品编号+颜色",
    // Members, customers, suppliers (零售会员 keeps its fixed column order)
    "零售会员: id A, 客户类型 T, 客户地区 T, 联系电话 T, 客户姓名 T, 客户单位 T, 身份证号 T, 生日 D, 联系地址 T, 客户备注 T, 信用等级 T, 购物次数 N, 购物金额 C, 积分 N, 手工编码 T, 黑名单 T, QQ T, 帐户余额 C, 生日月 I, 生日日 I; index 手工编码, index 客户姓名, index 客户地区, unique 手工编码 filled",
    "客户类型: id A, 客户类型 T, 折扣率 N",
    "区域: id A, 区域 T",
    "批发客户资料: id A, 客户名称 T, 联系人 T, 联系电话 T, 联系地址 T, 我方应收金额 C, 备注 T, 期初应收 C; index 客户名称",
    "供货商: id A, 供货商名称 T, 联系人 T, 联系电话 T, 联系地址 T, 我方应付金额 C, 备注 T, 期初应付 C; index 供货商名称",
    // Stock ledgers
    "库存总表: id A, 商品编码 I, 库房名称 T, 商品名称 T, 货号 T, 数量 N; unique 商品编码+库房名称, index 库房名称+商品编码, index 货号",
    "库存尺码表: id A, 商品编码 I, 库房名称 T, 商品尺码 T, 颜色 T, 数量 N, 商品名称 T, 商品条码 T, 货号 T; unique 商品编码+库房名称+商品尺码+颜色, index 库房名称+商品编码, index 商品条码, index 货号",
    // Purchase documents
    "出库入库总表: id A, 单据编号 T, 货单辅助编号 T, 单据类型 T, 填表日期 D, 库房名称 T, 供货商 T, 应付货款 C, 实付货款 C, 经手员工 T, 备注 T, 录入时间 D; unique 单据编号, index 货单辅助编号, index 填表日期, index 供货商+填表日期",
    "出库入库明细表: id A, 单据编号 T, 填表日期 D, 库房名称 T, 经手员工 T, 单据类型 T, 商品编码 I, 商品名称 T, 货号 T, 数量 N, 进价 C, 金额 C, 临时码 T; index 单据编号, index 商品编码, index 临时码",
    "入库尺码明细表: id A, 单据编号 T, 商品编码 I, 尺码 T, 颜色 T, 数量 N, 临时码 T, 货号 T, 商品名称 T, 商品条码 T; index 单据编号, index 商品编码, index 临时码",
    // Stock transfers between warehouses: one header per transfer, one line per
    // article, size and colour moved
    "调拨总表: id A, 单据编号 T, 辅助编号 T, 填表日期 D, 调出库房 T, 调入库房 T, 经手员工 T, 备注 T; unique 单据编号, index 填表日期",
    "调拨明细表: id A, 单据编号 T, 商品编码 I, 商品名称 T, 货号 T, 尺码 T, 颜色 T, 商品条码 T, 数量 N; index 单据编号, index 商品编码",
    // Stock counts
    "库存盘点总表: id A, 盘点编号 T, 辅助编号 T, 盘点时间 D, 库房名称 T, 盘点人 T, 盘点备注 T, 状态 T; unique 盘点编号, index 辅助编号, index 盘点时间",
    "库存盘点明细表: id A, 盘点编号 T, 商品编码 I, 商品名称 T, 商品条码 T, 尺码 T, 颜色 T, 货号 T, 单价 C, 账面数 N, 实盘数 N, 差异数 N, 备注 T; index 盘点编号, index 商品编码",
    // Sales and wholesale
    "销售总表: id A, 销售单号 T, 销售辅助单号 T, 销售类型 T, 日期时间 D, 操作员 T, 导购员 T, 会员卡号 T, 折后金额 C, 现金收入 C, 账户支付 C, 代金卷 C, 信用卡收取 C, 收款方式 T, 签单人 T, 获取积分 N, 交班完毕 T, 客户名称 T, 交班编号 T, 库房名称 T, 分店 T; unique 销售单号, index 销售辅助单号, index 日期时间, index 会员卡号, index 客户名称, index 交班编号, index 交班完毕+操作员",
    "销售明细表: 编号 A, 销售单号 T, 日期时间 D, 销售类型 T, 操作员 T, 品名 T, 条形码 T, 商品类别 T, 尺码 T, 颜色 T, 计量单位 T, 销售价 C, 打折 N, 数量 N, 可退数量 N, 金额合计 C, 利润 C, 导购员 T, 会员卡号 T, 商品编码 I, 原销售单号 T, 成本价 C; index 销售单号, index 日期时间, index 条形码, index 商品编码, index 原销售单号",
    // The sales figures reports read, kept by every writer of sale lines: one row per
    // month (yyyymm, 0 for lines without a moment), branch, article (0: unknown) and
    // name; returns (negative quantities) apart; 无成本行数 counts the lines that
    // stored no cost. The second index holds every column the summary sums, in name
    // order, so the summary groups by name reading the index alone.
    "销售月汇总: id A, 月份 I, 分店 T, 商品编码 I, 品名 T, 数量 N, 金额合计 C, 成本 C, 退货数量 N, 退货金额 C, 退货成本 C, 无成本行数 I; unique 月份+分店+商品编码+品名, index 品名+月份+数量+退货数量+金额合计+退货金额+成本+退货成本+无成本行数",
    "批发明细表: id A, 单据编号 T, 填表日期 D, 库房名称 T, 经手员工 T, 单据类型 T, 商品编码 I, 商品名称 T, 货号 T, 数量 N, 进价 C, 金额 C; index 单据编号, index 填表日期, index 商品编码",
    // Shift closes: one row per shift of an operator, open until 交班时间 is set
    "交班记录: id A, 交班编号 T, 操作员 T, 开班时间 D, 交班时间 D, 备用金 C, 现金收入 C, 现金退款 C, 储值支付 C, 信用卡收取 C, 代金卷 C, 签单金额 C, 销售金额 C, 销售笔数 I, 退货笔数 I, 批发笔数 I, 批发实付 C, 充值笔数 I, 充值现金 C, 应有现金 C, 实点现金 C, 差额 C; unique 交班编号, index 操作员+交班时间, index 交班时间",
    // Money paid to suppliers (付款单) and received from wholesale customers (收款单)
    "收付款单: id A, 单据编号 T, 单据类型 T, 日期 D, 往来单位 T, 金额 C, 付款方式 T, 经手员工 T, 备注 T, 操作员 T, 录入时间 D; unique 单据编号, index 往来单位+日期, index 日期",
    // Histories
    "充值记录: id A, 客户编号 I, 客户姓名 T, 客户类型 T, 客户地区 T, 联系电话 T, 充值前余额 C, 充值金额 C, 充值后余额 C, 充值时间 D, 操作员 T, 付款方式 T, 交班编号 T; index 客户编号, index 充值时间, index 交班编号",
    "积分兑换记录: id A, 客户编号 I, 客户姓名 T, 兑换日期 D, 兑换礼品 T, 兑换积分 N, 备注 T; index 客户编号",
    // SMS outbox
    "fasongneirong: zdid A, shouji T, neirong T, xingming T, fssj D, fasongwanbi B, zt T, rdsj D; index fasongwanbi+zdid",
};

// A length after T, as in T255, goes into Column::length. This catalogue's 版本号 has no auto-number
// column, so keyColumn returns an empty string for it.
const char *const kScratch[] = {
    "入库临时表: ID A, 商品名称 T255, 商品编码 T255, 货号 T255, 临时码 T255, 单据编号 T, 进货单价 C, 金额 C, 数量 C; index 临时码",
    "入库尺码临时表: ID A, 商品编码 T255, 尺码 T255, 颜色 T255, 临时码 T255, 货号 T255, 商品名称 T50, 单据编号 T20, 商品条码 T50, 单价 C, 金额 C, 数量 I; index 临时码",
    "出库临时表: id A, 商品名称 T255, 商品编码 T255, 货号 T255, 临时码 T255, 数量 C, 单价 C, 金额 C; index 临时码",
    "出库尺码临时表: id A, 商品编码 T, 尺码 T, 颜色 T, 数量 N, 临时码 T, 商品名称 T, 商品类别 T, 条形码 T; index 临时码",
    "库存盘点临时表: 编号 A, 商品编码 T50, 商品名称 T50, 商品条码 T50, 尺码 T20, 颜色 T20, 货号 T20, 单价 C, 账面数 C, 实盘数 C, 差异数 C, 备注 T10; index 商品条码",
    "销售临时表: id A, 商品编码 T, 商品名称 T, 货号 T, 商品类别 T, 条形码 T, 尺码 T, 颜色 T, 单价 C, 折扣率 C, 销售价 C, 数量 C, 金额合计 C; index 条形码, index 商品编码+尺码+颜色",
    "版本号: 版本号 T50",
};

// Declared here because parseColumn, just below, calls it before its definition.
Type parseType(const QString &t);

Column parseColumn(const QString &name, QString t)
{
    int length = 0;
    // Only a T with something after it carries a length: "T50" gives length 50 and type T. A bare
    // "T" has size 1 and keeps length 0. A non-numeric suffix makes toInt return 0, which also
    // means unlimited.
    if (t.size() > 1 && t.startsWith(u'T')) {
        length = t.mid(1).toInt();
        t = QStringLiteral("T");
    }
    return {name, parseType(t), length};
}

Type parseType(const QString &t)
{
    // Built on first call; any letter not in the table falls back to Text through map.value's
    // default.
    static const QHash<QString, Type> map = {
        {QStringLiteral("A"), Type::AutoNumber}, {QStringLiteral("T"), Type::Text},
        {QStringLiteral("I"), Type::Integer},    {QStringLiteral("C"), Type::Currency},
        {QStringLiteral("N"), Type::Number},     {QStringLiteral("D"), Type::DateTime},
        {QStringLiteral("B"), Type::Bool},
    };
    return map.value(t, Type::Text);
}

// Each line is cut at its first colon into the table name and the rest. The rest is split on ';':
// parts[0] holds the comma-separated "name type" columns, and parts[1], when present, holds the
// index clauses.
template <size_t N>
std::vector<Table> parse(const char *const (&lines)[N])
{
    std::vector<Table> out;
    for (const char *line : lines) {
        const QString s = QString::fromUtf8(line);
        const int colon = s.indexOf(u':');
        Table t;
        t.name = s.left(colon).trimmed();
        const QStringList parts = s.mid(colon + 1).split(u';');
        for (const QString &c : parts[0].split(u',', Qt::SkipEmptyParts)) {
            const QStringList nt = c.trimmed().split(u' ', Qt::SkipEmptyParts);
            t.columns.push_back(parseColumn(nt[0], nt[1]));
        }
        if (parts.size() > 1) {
            for (const QString &ix : parts[1].split(u',', Qt::SkipEmptyParts)) {
                // kw[0] is the keyword, kw[1] holds the columns joined by '+', and kw.value(2) is
                // empty when there is no third word. So "unique 商品编码+库房名称" gives columns {商品编码,
                // 库房名称}, unique true and filledOnly false, while any keyword other than "unique"
                // gives a plain index.
                const QStringList kw = ix.trimmed().split(u' ', Qt::SkipEmptyParts);
                // "unique 列 filled": unique among the rows where the column holds text
                // (a member without a card is no card).
                t.indexes.push_back({kw[1].split(u'+'), kw[0] == u"unique", kw.value(2) == u"filled"});
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

// The table comes first, then its indexes in catalogue order, because each index needs its table
// to exist.
void createTable(Database &db, const Table &t)
{
    db.execute(createTableSql(t, db.engine()));
    for (const QString &ix : createIndexSql(t, db.engine()))
        db.execute(ix);
}

// Deleting every row before the insert leaves exactly one version row once both statements
// succeed.
void recordVersion(Database &db)
{
    Query q(db);
    q.exec(QStringLiteral("delete from 版本号"));
    q.prepare(QStringLiteral("insert into 版本号 (版本号) values (:版本号)"));
    q.bind(QStringLiteral("版本号"), QString::fromLatin1(kSchemaVersion)).exec();
}

// Creates the tables in catalogue order and then records the version, all under one transaction,
// so a failure part-way commits nothing from this call.
void createAll(Database &db, const std::vector<Table> &tables)
{
    Transaction tx(db);
    for (const Table &t : tables)
        createTable(db, t);
    recordVersion(db);
    tx.commit();
}

// This string of twenty '1' characters is bound to each of right1 to right9 for the admin
// operator.
const QString kAllRights = QStringLiteral("11111111111111111111");

} // namespace

// The comparison ignores case, unlike findTable's exact table-name match; the first column that
// matches wins.
const Column *Table::column(const QString &n) const
{
    for (const Column &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Returns the first AutoNumber column, or an empty QString when the table has none.
QString Table::keyColumn() const
{
    for (const Column &c : columns)
        if (c.type == Type::AutoNumber) return c.name;
    return QString();
}

// The function-local static is parsed on the first call only; the returned reference stays valid
// for the rest of the run.
const std::vector<Table> &mainTables()
{
    static const std::vector<Table> t = parse(kMain);
    return t;
}

const std::vector<Table> &scratchTables()
{
    static const std::vector<Table> t = parse(kScratch);
    return t;
}

// Main tables are searched first, so 版本号, which exists in both catalogues, resolves to the main
// database's definition.
const Table *findTable(const QString &name)
{
    for (const auto *list : {&mainTables(), &scratchTables()})
        for (const Table &t : *list)
            if (t.name == name) return &t;
    return nullptr;
}

// An unknown table or column yields Text, the same fallback parseType uses.
Type columnType(const QString &table, const QString &column)
{
    const Table *t = findTable(table);
    const Column *c = t ? t->column(column) : nullptr;
    return c ? c->type : Type::Text;
}

// AutoNumber counts as numeric; DateTime and Bool do not.
bool isNumeric(Type t)
{
    return t == Type::Integer || t == Type::Currency || t == Type::Number || t == Type::AutoNumber;
}

// On SQLite a DateTime is stored as TEXT, and both Currency and Number become NUMERIC. PostgreSQL
// gives both numeric(19,4), which is four decimals. The AutoNumber text already includes PRIMARY
// KEY, so createTableSql adds no separate key clause.
QString columnSql(Type t, Engine e)
{
    const bool pg = e == Engine::PostgreSQL;
    switch (t) {
    case Type::AutoNumber: return pg ? QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                     : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case Type::Text: return QStringLiteral("TEXT");
    case Type::Integer: return pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case Type::Currency: return pg ? QStringLiteral("numeric(19,4)") : QStringLiteral("NUMERIC");
    case Type::Number: return pg ? QStringLiteral("numeric(19,4)") : QStringLiteral("NUMERIC");
    case Type::DateTime: return pg ? QStringLiteral("timestamp") : QStringLiteral("TEXT");
    case Type::Bool: return pg ? QStringLiteral("boolean DEFAULT false") : QStringLiteral("INTEGER DEFAULT 0");
    }
    // Reached only for a value outside the enumerators handled by the switch.
    return QStringLiteral("TEXT");
}

// A length is used only for Text. For example, "T255" becomes varchar(255) on PostgreSQL and
// TEXT(255) on SQLite, where the length is declared but not enforced.
QString columnSql(const Column &c, Engine e)
{
    if (c.type == Type::Text && c.length > 0)
        return e == Engine::PostgreSQL ? QStringLiteral("varchar(%1)").arg(c.length)
                                       : QStringLiteral("TEXT(%1)").arg(c.length);
    return columnSql(c.type, e);
}

// For example, scratch 版本号 becomes "CREATE TABLE 版本号 (版本号 TEXT(50))" on SQLite.
QString createTableSql(const Table &t, Engine e)
{
    QStringList cols;
    for (const Column &c : t.columns)
        cols << c.name + u' ' + columnSql(c, e);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

namespace {

// Uses only the first column, for example "手工编码<>''". Under SQL comparison rules, rows whose value
// is NULL also fail this test.
QString filledCondition(const Index &ix) { return QStringLiteral("%1<>''").arg(ix.columns.first()); }

// A plain index is named ix_<table>_<n>, where n is its 1-based position in the table's whole
// index list, unique indexes included. For 零售会员 this gives ix_零售会员_1 to ix_零售会员_3, plus
// ux_零售会员_手工编码 for the fourth clause.
QString indexSql(const Table &t, const Index &ix, int n)
{
    // A unique index is named by its table and first column, so a start-up check
    // can add one to an older database under the same name ("ux_出库入库总表_单据编号").
    const QString name = ix.unique ? QStringLiteral("ux_%1_%2").arg(t.name, ix.columns.first())
                                   : QStringLiteral("ix_%1_%2").arg(t.name).arg(n);
    QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), name, t.name, ix.columns.join(u','));
    // Both engines know partial indexes.
    if (ix.filledOnly) sql += QStringLiteral(" WHERE ") + filledCondition(ix);
    return sql;
}

} // namespace

// The engine is not consulted, since both engines accept the same index text; n starts at 1.
QStringList createIndexSql(const Table &t, Engine)
{
    QStringList out;
    int n = 0;
    for (const Index &ix : t.indexes) out << indexSql(t, ix, ++n);
    return out;
}

// First asks sqlite_master, or pg_indexes within the current schema, whether the ux_ name exists.
// If it does, the method returns true without reading the data.
bool ensureUniqueIndex(Database &db, const QString &table, const QString &column, Repeats *repeated, int examples)
{
    const QString index = QStringLiteral("ux_%1_%2").arg(table, column);
    Query has(db);
    has.prepare(db.isSqlite()
        ? QStringLiteral("select count(*) as n from sqlite_master where type='index' and name=:i")
        : QStringLiteral("select count(*) as n from pg_indexes where schemaname=current_schema() and indexname=:i"));
    has.bind(QStringLiteral("i"), index).exec();
    if (has.next() && has.integer(QStringLiteral("n")) > 0) return true;
    // Releases the catalogue query before the CREATE INDEX runs on the same connection.
    has.finish();
    // The catalogue's own index when it has one (a partial one, say), else a plain one.
    Index ix{{column}, true, false};
    const Table *t = findTable(table);
    if (t)
        for (const Index &candidate : t->indexes)
            if (candidate.unique && candidate.columns == QStringList{column}) ix = candidate;
    // indexSql needs only the table name for a unique index, and ignores the number 0 in that
    // case.
    const Table named{table, {}, {}};
    try {
        db.execute(indexSql(named, ix, 0));
        return true;
    } catch (const DbError &) {
        // Repeated values, or a login that may not change the tables (then nothing repeats).
        if (repeated) {
            // The repeat search uses the same WHERE as the index. With the filled condition, empty
            // card numbers therefore do not count as repeats.
            const QString where = ix.filledOnly ? QStringLiteral(" where ") + filledCondition(ix) : QString();
            Query q(db);
            q.exec(QStringLiteral("select count(*) as n from (select %2 from %1%3 group by %2 having count(*)>1) qv_r")
                       .arg(table, column, where));
            repeated->count = q.next() ? q.integer(QStringLiteral("n")) : 0;
            // The examples are the smallest repeated values in ascending order, at most `examples`
            // of them. An empty or NULL value is shown as "（空）".
            q.prepare(QStringLiteral("select %2 as v from %1%3 group by %2 having count(*)>1 order by %2 limit %4")
                          .arg(table, column, where)
                          .arg(examples));
            q.exec();
            repeated->examples.clear();
            while (q.next()) {
                const QString v = q.text(QStringLiteral("v"));
                repeated->examples << (v.isEmpty() ? QStringLiteral("（空）") : v);
            }
        }
        return false;
    }
}

// Only one-column unique indexes are handled, for example 单据编号 of 出库入库总表 or 手工编码 of 零售会员.
// Multi-column ones such as 商品编码+库房名称 are skipped.
std::vector<UniqueGap> ensureUniqueIndexes(Database &db, int examples)
{
    std::vector<UniqueGap> gaps;
    for (const Table &t : mainTables())
        for (const Index &ix : t.indexes) {
            if (!ix.unique || ix.columns.size() != 1) continue;
            UniqueGap gap{t.name, ix.columns.first(), {}};
            // Nothing repeated: the login may not change the structure; nothing to tell.
            if (ensureUniqueIndex(db, gap.table, gap.column, &gap.repeats, examples) || gap.repeats.count == 0) continue;
            gaps.push_back(std::move(gap));
        }
    return gaps;
}

void createMainSchema(Database &db) { createAll(db, mainTables()); }

void createScratchSchema(Database &db) { createAll(db, scratchTables()); }

// The schema and the admin row share this transaction, so a failed insert leaves no half-built
// shop behind.
void createNewMainDatabase(Database &db)
{
    Transaction tx(db);
    createMainSchema(db);
    Query q(db);
    // All nine right columns take the :r placeholder, which is bound once to kAllRights.
    q.prepare(QStringLiteral("insert into 登陆 (用户,密码,部门,right1,right2,right3,right4,right5,right6,right7,right8,right9) "
                             "values (:用户,:密码,:部门,:r,:r,:r,:r,:r,:r,:r,:r,:r)"));
    // The password column stores hashPassword of the empty string, not the empty string itself.
    q.bind(QStringLiteral("用户"), QStringLiteral("admin"))
        .bind(QStringLiteral("密码"), hashPassword(QString()))
        .bind(QStringLiteral("部门"), QStringLiteral("总部"))
        .bind(QStringLiteral("r"), kAllRights)
        .exec();
    tx.commit();
}

// Checks each table name with tableExists and returns the missing names in catalogue order;
// columns within tables that do exist are not compared.
QStringList missingTables(Database &db, const std::vector<Table> &tables)
{
    QStringList out;
    for (const Table &t : tables)
        if (!db.tableExists(t.name)) out << t.name;
    return out;
}

void createMissingScratchTables(Database &db)
{
    Transaction tx(db);
    for (const Table &t : scratchTables())
        if (t.name != QStringLiteral("版本号") && !db.tableExists(t.name))
            createTable(db, t);
    tx.commit();
}

} // namespace schema
