// The export of the sale lines to .xlsx without the program: the engine's own C
// API reads the lines in the list's order (the line key descending), and
// libxlsxwriter writes the same cells the program writes (row 1 the titles; the
// sale number, name, barcode, unit, operator, category, size, colour and the
// original sale number as text, the prices and quantities as numbers, the moment
// as a date-and-time cell read from its stored text by position). It is the
// comparison of the export's figure in bench_sales, run as a process of its own
// so that its time and peak memory are its own.
//
//   bench_export_bare --sqlite data.mdb OUT.xlsx
//   bench_export_bare --pg "host=... port=... user=... dbname=..." OUT.xlsx
//
// Prints "rows <n> max-rss-kib <k>" (the peak of its own memory).
#include <libpq-fe.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *const kTitles[] = {"销售单号", "品名", "条形码", "单位", "销售价", "数量", "可退数量", "打折%",
                               "销售额", "利润", "操作员", "日期时间", "商品类别", "尺码", "颜色", "原销售单号"};
constexpr int kColumns = 16;
enum Kind { Text, Number, Moment };
const Kind kKinds[kColumns] = {Text, Text, Text, Text, Number, Number, Number, Number,
                               Number, Number, Text, Moment, Text, Text, Text, Text};

struct Sheet {
    lxw_workbook *book;
    lxw_worksheet *sheet;
    lxw_format *day, *moment;
    lxw_row_t row = 0;

    explicit Sheet(const char *path)
    {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        book = workbook_new_opt(path, &options);
        sheet = workbook_add_worksheet(book, "商品销售明细表");
        day = workbook_add_format(book);
        format_set_num_format(day, "yyyy-mm-dd");
        moment = workbook_add_format(book);
        format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");
        for (int c = 0; c < kColumns; ++c) worksheet_write_string(sheet, 0, lxw_col_t(c), kTitles[c], nullptr);
        row = 1;
    }
    void cell(int c, const char *text, double number)
    {
        switch (kKinds[c]) {
        case Number: worksheet_write_number(sheet, row, lxw_col_t(c), number, nullptr); break;
        case Moment: {
            // "yyyy-MM-dd HH:mm:ss" by position.
            if (std::strlen(text) < 10) break;
            auto n = [&](int at, int len) {
                int v = 0;
                for (int i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
                return v;
            };
            lxw_datetime dt = {n(0, 4), n(5, 2), n(8, 2), 0, 0, 0};
            if (std::strlen(text) >= 19) {
                dt.hour = n(11, 2);
                dt.min = n(14, 2);
                dt.sec = n(17, 2);
            }
            const bool dayOnly = dt.hour == 0 && dt.min == 0 && dt.sec == 0;
            worksheet_write_datetime(sheet, row, lxw_col_t(c), &dt, dayOnly ? day : moment);
            break;
        }
        case Text:
            if (*text) worksheet_write_string(sheet, row, lxw_col_t(c), text, nullptr);
            break;
        }
    }
    int close() { return workbook_close(book) == LXW_NO_ERROR ? 0 : 1; }
};

const char *const kSqlite =
    "select 销售单号,品名,条形码,计量单位,销售价,数量,可退数量,打折,金额合计,利润,操作员,日期时间,商品类别,尺码,颜色,原销售单号 "
    "from 销售明细表 order by 编号 desc";
const char *const kPg =
    "select 销售单号,品名,条形码,计量单位,销售价,数量,可退数量,打折,金额合计,利润,操作员,cast(日期时间 as text),商品类别,尺码,颜色,"
    "原销售单号 from 销售明细表 order by 编号 desc";

long fromSqlite(const char *file, Sheet &out)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, kSqlite, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return -1;
    }
    long n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < kColumns; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_NULL) continue;
            if (kKinds[c] == Number) out.cell(c, "", sqlite3_column_double(st, c));
            else out.cell(c, reinterpret_cast<const char *>(sqlite3_column_text(st, c)), 0);
        }
        ++out.row;
        ++n;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

long fromPg(const char *conninfo, Sheet &out)
{
    PGconn *db = PQconnectdb(conninfo);
    if (PQstatus(db) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(db));
        return -1;
    }
    // One row at a time, as a forward-only read streams it.
    if (!PQsendQuery(db, kPg) || !PQsetSingleRowMode(db)) return -1;
    long n = 0;
    while (PGresult *r = PQgetResult(db)) {
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_SINGLE_TUPLE) {
            for (int c = 0; c < kColumns; ++c) {
                if (PQgetisnull(r, 0, c)) continue;
                const char *v = PQgetvalue(r, 0, c);
                out.cell(c, v, kKinds[c] == Number ? std::strtod(v, nullptr) : 0);
            }
            ++out.row;
            ++n;
        } else if (s != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            n = -1;
        }
        PQclear(r);
    }
    PQfinish(db);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "--sqlite") != 0 && std::strcmp(argv[1], "--pg") != 0)) {
        std::fprintf(stderr, "bench_export_bare --sqlite FILE | --pg CONNINFO  OUT.xlsx\n");
        return 2;
    }
    Sheet out(argv[3]);
    const long n = std::strcmp(argv[1], "--sqlite") == 0 ? fromSqlite(argv[2], out) : fromPg(argv[2], out);
    const int closed = out.close();
    // The peak of this process's own memory: VmHWM belongs to the memory made at
    // the exec, where getrusage would also count the parent's peak before it.
    long hwm = -1;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) hwm = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
    }
    std::printf("rows %ld max-rss-kib %ld\n", n, hwm);
    return n < 0 || closed ? 1 : 0;
}
