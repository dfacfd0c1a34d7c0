#include "stock/StockCount.h"

#include "app/Notices.h"
#include "documents/DocumentPosting.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace stockcount {

namespace {

// Many rows to one statement ("insert … values (…),(…),…"), the statement
// prepared once for full batches and reused: a count of a large warehouse writes
// hundreds of thousands of rows, and a statement per row would cost a round trip
// each on a server. Values are bound, never written into the text.
class BatchInsert {
public:
    BatchInsert(Database &db, QString head, QString rowTemplate, int params, int rows)
        : db_(db), head_(std::move(head)), row_(std::move(rowTemplate)), params_(params), rows_(rows), full_(db.handle())
    {
        pending_.reserve(size_t(params_) * size_t(rows_));
    }

    void add(std::initializer_list<QVariant> values)
    {
        for (const QVariant &v : values) pending_.push_back(v);
        if (int(pending_.size()) >= params_ * rows_) flush();
    }

    void flush()
    {
        const int n = int(pending_.size()) / params_;
        if (n == 0) return;
        QSqlQuery partial(db_.handle());
        QSqlQuery *q = &full_;
        if (n == rows_) {
            if (!fullPrepared_) {
                if (!full_.prepare(text(n))) db_.raise(full_.lastError());
                fullPrepared_ = true;
            }
        } else {
            if (!partial.prepare(text(n))) db_.raise(partial.lastError());
            q = &partial;
        }
        for (int i = 0; i < int(pending_.size()); ++i) q->bindValue(i, pending_[i]);
        if (!q->exec()) db_.raise(q->lastError());
        pending_.clear();
    }

private:
    QString text(int n) const
    {
        QString s = head_;
        s.reserve(head_.size() + n * (row_.size() + 1));
        for (int i = 0; i < n; ++i) {
            if (i) s += u',';
            s += row_;
        }
        return s;
    }

    Database &db_;
    QString head_, row_;
    int params_, rows_;
    QSqlQuery full_;
    bool fullPrepared_ = false;
    std::vector<QVariant> pending_;
};

// A stored quantity or amount passed on as the source engine gave it: exact
// numeric text from a server, an integer or a binary double of up to four
// decimals (the scratch table's currency values) from SQLite; both engines read
// either into their numeric columns exactly. Empty stays empty.
QVariant numberValue(const QVariant &v)
{
    return v.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : v;
}

QVariant textValue(const QVariant &v) { return v.isNull() ? QVariant(QString()) : QVariant(v.toString()); }

// One value as an element of a PostgreSQL array literal: quoted, with quotes and
// backslashes escaped, or NULL. The literal is a bound parameter, never statement
// text.
void appendElement(QString &array, const QVariant &v)
{
    if (!array.isEmpty()) array += u',';
    if (v.isNull()) {
        array += QStringLiteral("NULL");
        return;
    }
    const QString text = v.toString();
    array += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') array += u'\\';
        array += c;
    }
    array += u'"';
}

// A result read once from start to end, without keeping the whole of it.
QSqlQuery streamed(Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) db.raise(q.lastError());
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) db.raise(q.lastError());
    return q;
}

qint64 countOf(Database &db, const QString &sql, const QString &name, const QVariant &value)
{
    Query q(db);
    q.prepare(sql);
    q.bind(name, value).exec();
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

// The lookup of a scanned piece's line: by article, size and colour.
void ensureScanIndex(Database &temp)
{
    temp.execute(QStringLiteral("create index if not exists ix_库存盘点临时表_盘点查找 on 库存盘点临时表 (商品编码,尺码,颜色)"));
}

// Another SQLite file of this workstation attached to a connection for the life
// of the object, so rows move between the two in one insert…select instead of
// passing through the program. Only outside a transaction (SQLite's rule).
class Attached {
public:
    Attached(Database &db, const QString &file, const QString &alias) : db_(db), alias_(alias)
    {
        try {
            attach(file);
        } catch (const DbError &) {
            // Left attached by an earlier step whose detach was refused: once more.
            db_.execute(QStringLiteral("detach database ") + alias_);
            attach(file);
        }
    }
    ~Attached()
    {
        try {
            db_.execute(QStringLiteral("detach database ") + alias_);
        } catch (const DbError &) {
            // Still in use by a statement not yet finished: it goes with the connection.
        }
    }
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;

private:
    void attach(const QString &file)
    {
        Query q(db_);
        q.prepare(QStringLiteral("attach database :file as ") + alias_);
        q.bind(QStringLiteral("file"), file).exec();
    }

    Database &db_;
    QString alias_;
};

bool canAttach(Database &to, Database &other)
{
    return to.isSqlite() && other.isSqlite() && !to.inTransaction() && !other.location().isEmpty();
}

int rowsPerStatement(const Database &db, int params)
{
    // SQLite takes at most 999 parameters a statement in older builds.
    return db.isSqlite() ? 960 / params : 6000 / params;
}

} // namespace

qint64 importBook(Database &main, Database &temp, const QString &warehouse, const Progress &progress)
{
    const qint64 total = countOf(main, QStringLiteral("select count(*) as n from 库存尺码表 where 库房名称=:库房名称"),
                                 QStringLiteral("库房名称"), warehouse);
    if (progress) progress(0, total);
    ensureScanIndex(temp);
    if (canAttach(temp, main)) {
        // Both are files of this workstation: one set-based statement.
        Attached books(temp, main.location(), QStringLiteral("qv_main"));
        // A deferred transaction: it writes the scratch file only and merely reads
        // data.mdb, so other workstations' postings never wait for it (an
        // immediate one would take data.mdb's write lock too).
        temp.execute(QStringLiteral("BEGIN"));
        qint64 done = 0;
        try {
            temp.execute(QStringLiteral("delete from 库存盘点临时表"));
            Query q(temp);
            q.prepare(QStringLiteral("insert into 库存盘点临时表 (商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,备注) "
                                     "select cast(商品编码 as text),商品名称,商品条码,商品尺码,颜色,货号,0,数量,'' "
                                     "from qv_main.库存尺码表 where 库房名称=:库房名称 order by 商品编码,id"));
            q.bind(QStringLiteral("库房名称"), warehouse).exec();
            done = q.numRowsAffected();
            temp.execute(QStringLiteral("COMMIT"));
        } catch (...) {
            try {
                temp.execute(QStringLiteral("ROLLBACK"));
            } catch (const DbError &) {
            }
            throw;
        }
        if (progress) progress(done, qMax(total, done));
        return done;
    }
    main.ensureConnected();
    Transaction tx(temp);
    temp.execute(QStringLiteral("delete from 库存盘点临时表"));
    QSqlQuery rows = streamed(main,
                              QStringLiteral("select 商品编码,商品名称,商品条码,商品尺码,颜色,货号,数量 from 库存尺码表 "
                                             "where 库房名称=? order by 商品编码,id"),
                              {warehouse});
    BatchInsert insert(temp,
                       QStringLiteral("insert into 库存盘点临时表 (商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,备注) values "),
                       QStringLiteral("(?,?,?,?,?,?,0,?,'')"), 7, rowsPerStatement(temp, 7));
    qint64 done = 0;
    while (rows.next()) {
        insert.add({QString::number(sqlvalue::wholeNumber(rows.value(0))), textValue(rows.value(1)), textValue(rows.value(2)),
                    textValue(rows.value(3)), textValue(rows.value(4)), textValue(rows.value(5)), numberValue(rows.value(6))});
        if (++done % 8192 == 0 && progress) progress(done, total);
    }
    if (rows.lastError().isValid()) main.raise(rows.lastError());
    rows.finish();
    insert.flush();
    tx.commit();
    if (progress) progress(done, qMax(total, done));
    return done;
}

ScanResult scan(Database &main, Database &temp, const QString &barcode)
{
    const QString code = barcode.trimmed();
    if (code.isEmpty()) throw InputError(QStringLiteral("请输入条码"));
    Query b(main);
    b.prepare(QStringLiteral("select 商品编码,尺码,颜色,商品条码 from 商品条码表 where 商品条码=:商品条码"));
    b.bind(QStringLiteral("商品条码"), code).exec();
    if (!b.next()) throw InputError(QStringLiteral("没有找到该条码"));
    const qint64 article = b.integer(QStringLiteral("商品编码"));
    const QString size = b.text(QStringLiteral("尺码"));
    const QString colour = b.text(QStringLiteral("颜色"));
    const QString stored = b.text(QStringLiteral("商品条码"));
    b.finish();

    ensureScanIndex(temp);
    Query line(temp);
    line.prepare(QStringLiteral("select 编号 from 库存盘点临时表 where 商品编码=:商品编码 and 尺码=:尺码 and 颜色=:颜色 order by 编号 limit 1"));
    line.bind(QStringLiteral("商品编码"), QString::number(article))
        .bind(QStringLiteral("尺码"), size)
        .bind(QStringLiteral("颜色"), colour)
        .exec();
    if (line.next()) return {line.integer(QStringLiteral("编号")), false};
    line.finish();

    Query a(main);
    a.prepare(QStringLiteral("select 商品名称,货号,零售价格 from 商品列表 where id=:id"));
    a.bind(QStringLiteral("id"), article).exec();
    const bool known = a.next();
    const QString name = known ? a.text(QStringLiteral("商品名称")) : QString();
    const QString articleNo = known ? a.text(QStringLiteral("货号")) : QString();
    const Money price = known ? a.money(QStringLiteral("零售价格")) : Money();
    a.finish();

    Transaction tx(temp);
    Query add(temp);
    add.prepare(QStringLiteral("insert into 库存盘点临时表 (商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注) "
                               "values (:商品编码,:商品名称,:商品条码,:尺码,:颜色,:货号,:单价,0,1,1,'') returning 编号"));
    add.bind(QStringLiteral("商品编码"), QString::number(article))
        .bind(QStringLiteral("商品名称"), name)
        .bind(QStringLiteral("商品条码"), stored)
        .bind(QStringLiteral("尺码"), size)
        .bind(QStringLiteral("颜色"), colour)
        .bind(QStringLiteral("货号"), articleNo)
        .bind(QStringLiteral("单价"), QVariant::fromValue(price));
    const qint64 id = add.execReturningKey();
    tx.commit();
    return {id, true};
}

void refreshDifference(Database &temp, qint64 line)
{
    Query q(temp);
    q.prepare(QStringLiteral("update 库存盘点临时表 set 差异数=实盘数-coalesce(账面数,0) where 编号=:编号"));
    q.bind(QStringLiteral("编号"), line).exec();
}

Totals totals(Database &temp)
{
    Query q(temp);
    q.exec(QStringLiteral("select sum(账面数) as a,sum(实盘数) as b,sum(实盘数-coalesce(账面数,0)) as c,count(*) as n from 库存盘点临时表"));
    Totals t;
    if (q.next()) {
        t.book = q.money(QStringLiteral("a"));
        t.counted = q.money(QStringLiteral("b"));
        t.difference = q.money(QStringLiteral("c"));
        t.lines = q.integer(QStringLiteral("n"));
    }
    return t;
}

ListStatement linesStatement(qint64 fromLine)
{
    // 差异数 as the line stands, also right after 实盘数 was typed.
    QString sql = QStringLiteral("select 编号,商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,"
                                 "实盘数-coalesce(账面数,0) as 差异数,备注 from 库存盘点临时表");
    QVariantMap params;
    if (fromLine > 0) {
        sql += QStringLiteral(" where 编号>=:编号");
        params.insert(QStringLiteral("编号"), fromLine);
    }
    return {QStringLiteral("库存盘点临时表"), sql + QStringLiteral(" order by 编号"), params};
}

ListStatement countsStatement(const std::optional<QString> &state)
{
    QString sql = QStringLiteral("select * from 库存盘点总表 where 1=1");
    QVariantMap params;
    if (state) {
        sql += QStringLiteral(" and 状态=:状态");
        params.insert(QStringLiteral("状态"), *state);
    }
    return {QStringLiteral("库存盘点总表"), sql + QStringLiteral(" order by 盘点时间,盘点编号"), params};
}

ListStatement countLinesStatement(const QString &number)
{
    return {QStringLiteral("库存盘点明细表"), QStringLiteral("select * from 库存盘点明细表 where 盘点编号=:盘点编号 order by id"),
            {{QStringLiteral("盘点编号"), number}}};
}

const DocumentDescription &description()
{
    static const DocumentDescription d{.kind = DocumentKind::StockCount,
                                       .headerTable = QStringLiteral("库存盘点总表"),
                                       .numberColumn = QStringLiteral("盘点编号"),
                                       .auxiliaryColumn = QStringLiteral("辅助编号"),
                                       .lineTable = QStringLiteral("库存盘点明细表"),
                                       .notices = ChangeNotices::Stock};
    return d;
}

namespace {

// The count lines of the attached scratch file under the number: one insert … select.
qint64 saveAttachedLines(Database &main, const QString &number)
{
    // Not kept among the connection's statements: it names a file attached for this save only.
    Query q(main);
    q.prepare(QStringLiteral(
        "insert into 库存盘点明细表 (盘点编号,商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注) "
        "select :盘点编号,case when trim(coalesce(商品编码,''))='' then null else cast(商品编码 as integer) end,"
        "商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注 from qv_temp.库存盘点临时表 order by 编号"));
    q.bind(QStringLiteral("盘点编号"), number).exec();
    return q.numRowsAffected();
}

// The count lines read from the scratch database and written under the number in
// batches. Returns the number of lines.
qint64 saveLines(Database &main, Database &temp, const QString &number, qint64 total, const Progress &progress)
{
    QSqlQuery rows = streamed(temp,
                              QStringLiteral("select 商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注 "
                                             "from 库存盘点临时表 order by 编号"),
                              {});
    qint64 done = 0;
    if (!main.isSqlite()) {
        // On a server each column travels as one array parameter and unnest()
        // makes the rows: tens of thousands of lines to a statement of twelve
        // parameters, instead of a parameter per value.
        Query &insert = main.cachedQuery(QStringLiteral(
            "insert into 库存盘点明细表 (盘点编号,商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注) "
            "select cast(:盘点编号 as text),* from unnest(cast(:a0 as integer[]),cast(:a1 as text[]),"
            "cast(:a2 as text[]),cast(:a3 as text[]),cast(:a4 as text[]),cast(:a5 as text[]),"
            "cast(:a6 as numeric[]),cast(:a7 as numeric[]),cast(:a8 as numeric[]),cast(:a9 as numeric[]),"
            "cast(:a10 as text[]))"));
        constexpr int kColumns = 11, kRows = 20000;
        std::vector<QString> arrays(kColumns);
        int pending = 0;
        auto flush = [&] {
            if (pending == 0) return;
            insert.bind(QStringLiteral("盘点编号"), number);
            for (int c = 0; c < kColumns; ++c) insert.bind(QStringLiteral("a%1").arg(c), u'{' + arrays[size_t(c)] + u'}');
            insert.exec();
            for (QString &a : arrays) a.clear();
            pending = 0;
        };
        while (rows.next()) {
            const QString code = rows.value(0).toString().trimmed();
            appendElement(arrays[0], code.isEmpty() ? QVariant() : QVariant(QString::number(sqlvalue::wholeNumber(code))));
            for (int c = 1; c < kColumns; ++c) appendElement(arrays[size_t(c)], rows.value(c));
            if (++pending == kRows) flush();
            if (++done % 8192 == 0 && progress) progress(done, total);
        }
        if (rows.lastError().isValid()) temp.raise(rows.lastError());
        rows.finish();
        flush();
        return done;
    }
    BatchInsert insert(main,
                       QStringLiteral("insert into 库存盘点明细表 (盘点编号,商品编码,商品名称,商品条码,尺码,颜色,货号,单价,账面数,实盘数,差异数,备注) values "),
                       QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)"), 12, rowsPerStatement(main, 12));
    while (rows.next()) {
        const QVariant code = rows.value(0);
        const QString codeText = code.toString().trimmed();
        insert.add({number,
                    codeText.isEmpty() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(qlonglong(sqlvalue::wholeNumber(code))),
                    textValue(rows.value(1)), textValue(rows.value(2)), textValue(rows.value(3)), textValue(rows.value(4)),
                    textValue(rows.value(5)), numberValue(rows.value(6)), numberValue(rows.value(7)),
                    numberValue(rows.value(8)), numberValue(rows.value(9)), textValue(rows.value(10))});
        if (++done % 8192 == 0 && progress) progress(done, total);
    }
    if (rows.lastError().isValid()) temp.raise(rows.lastError());
    rows.finish();
    insert.flush();
    return done;
}

} // namespace

DocumentNumber save(Database &main, Database &temp, const QString &warehouse, const QString &remark,
                    const PostingContext &context, const Progress &progress)
{
    if (warehouse.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择库房名称"));
    {
        // Lines never counted count 0; every difference as the line stands now.
        Transaction tx(temp);
        temp.execute(QStringLiteral("update 库存盘点临时表 set 实盘数=0 where 实盘数 is null"));
        temp.execute(QStringLiteral("update 库存盘点临时表 set 差异数=实盘数-coalesce(账面数,0)"));
        tx.commit();
    }
    const qint64 total = totals(temp).lines;
    if (progress) progress(0, total);

    std::optional<Attached> attached;
    if (canAttach(main, temp)) attached.emplace(main, temp.location(), QStringLiteral("qv_temp"));
    qint64 done = 0;
    DocumentToPost doc;
    doc.header = {{QStringLiteral("库房名称"), warehouse},
                  {QStringLiteral("盘点人"), context.operatorName},
                  {QStringLiteral("盘点备注"), remark},
                  {QStringLiteral("盘点时间"), context.moment},
                  {QStringLiteral("状态"), notApproved()}};
    // The lines go in set by set, not through the posting's row-by-row lines: a count
    // of a large warehouse is hundreds of thousands of them.
    doc.alsoWrite = [&](Database &db, const DocumentNumber &number) {
        done = attached ? saveAttachedLines(db, number.number) : saveLines(db, temp, number.number, total, progress);
    };
    // Saving moves no stock: nothing to announce.
    static const DocumentDescription saving = [] {
        DocumentDescription d = description();
        d.notices = {};
        return d;
    }();
    const DocumentNumber number = postDocument(main, saving, doc, context.moment.date());
    if (progress) progress(done, qMax(done, total));
    return number;
}

void approve(Database &main, const QString &number, const Progress &progress)
{
    constexpr int kSteps = 7;
    int step = 0;
    auto next = [&] {
        if (progress) progress(++step, kSteps);
    };
    if (progress) progress(0, kSteps);
    changeDocument(main, description(), [&](Database &db) {
        // The state first: a count approved meanwhile (another workstation, a list not
        // read again) is refused before any stock is touched.
        Query &state = db.cachedQuery(QStringLiteral(
            "update 库存盘点总表 set 状态=:状态 where 盘点编号=:盘点编号 and (状态 is null or 状态<>:状态)"));
        state.bind(QStringLiteral("状态"), approved()).bind(QStringLiteral("盘点编号"), number).exec();
        if (state.numRowsAffected() == 0) {
            if (countOf(db, QStringLiteral("select count(*) as n from 库存盘点总表 where 盘点编号=:盘点编号"),
                        QStringLiteral("盘点编号"), number) == 0)
                throw InputError(QStringLiteral("没有找到该库存盘点单"));
            throw InputError(alreadyApprovedText());
        }
        Query &wq = db.cachedQuery(QStringLiteral("select 库房名称 from 库存盘点总表 where 盘点编号=:盘点编号"));
        wq.bind(QStringLiteral("盘点编号"), number).exec();
        wq.next();
        const QString warehouse = wq.text(QStringLiteral("库房名称"));
        wq.finish();
        next();

        auto run = [&](const QString &sql) {
            Query &q = db.cachedQuery(sql);
            if (sql.contains(QStringLiteral(":库房名称"))) q.bind(QStringLiteral("库房名称"), warehouse);
            if (sql.contains(QStringLiteral(":盘点编号"))) q.bind(QStringLiteral("盘点编号"), number);
            q.exec();
            next();
        };
        // The article totals lose what the warehouse held …
        run(QStringLiteral("update 商品列表 set 数量=coalesce(数量,0)-coalesce((select sum(k.数量) from 库存总表 k "
                           "where k.商品编码=商品列表.id and k.库房名称=:库房名称),0) "
                           "where id in (select 商品编码 from 库存总表 where 库房名称=:库房名称)"));
        run(QStringLiteral("delete from 库存尺码表 where 库房名称=:库房名称"));
        run(QStringLiteral("delete from 库存总表 where 库房名称=:库房名称"));
        // One size row per article, size and colour counted; one warehouse row per
        // article (never per article and 货号: a line without 货号 is the same article).
        run(QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品名称,商品条码,货号) "
                           "select 商品编码,cast(:库房名称 as text),coalesce(尺码,''),coalesce(颜色,''),sum(coalesce(实盘数,0)),"
                           "max(商品名称),max(商品条码),max(货号) from 库存盘点明细表 "
                           "where 盘点编号=:盘点编号 and 商品编码 is not null group by 商品编码,coalesce(尺码,''),coalesce(颜色,'')"));
        run(QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) "
                           "select 商品编码,cast(:库房名称 as text),max(商品名称),max(货号),sum(coalesce(实盘数,0)) from 库存盘点明细表 "
                           "where 盘点编号=:盘点编号 and 商品编码 is not null group by 商品编码"));
        // … and gain what it holds now, so each stays the sum over the warehouses.
        run(QStringLiteral("update 商品列表 set 数量=coalesce(数量,0)+(select k.数量 from 库存总表 k "
                           "where k.商品编码=商品列表.id and k.库房名称=:库房名称) "
                           "where id in (select 商品编码 from 库存总表 where 库房名称=:库房名称)"));
    });
}

void remove(Database &main, const QString &number)
{
    Transaction tx(main);
    Query q(main);
    q.prepare(QStringLiteral("update 库存盘点总表 set 状态=:状态 where 盘点编号=:盘点编号 and (状态 is null or 状态<>:已审核)"));
    q.bind(QStringLiteral("状态"), deleted()).bind(QStringLiteral("盘点编号"), number).bind(QStringLiteral("已审核"), approved()).exec();
    if (q.numRowsAffected() == 0) {
        if (countOf(main, QStringLiteral("select count(*) as n from 库存盘点总表 where 盘点编号=:盘点编号"), QStringLiteral("盘点编号"), number) == 0)
            throw InputError(QStringLiteral("没有找到该库存盘点单"));
        throw InputError(alreadyApprovedText());
    }
    tx.commit();
}

QString stateOf(Database &main, const QString &number)
{
    Query q(main);
    q.prepare(QStringLiteral("select 状态 from 库存盘点总表 where 盘点编号=:盘点编号"));
    q.bind(QStringLiteral("盘点编号"), number).exec();
    return q.next() ? q.text(QStringLiteral("状态")) : QString();
}

} // namespace stockcount
