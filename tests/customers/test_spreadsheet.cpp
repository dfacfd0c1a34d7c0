/*
 * Checks that spreadsheets written by other tools, as openpyxl .xlsx files and xlwt .xls files,
 * come back from readSpreadsheet as cell text the way a person typed it, and that
 * SpreadsheetWriter output reads back the same in openpyxl and in our reader. It also checks that
 * input which is not a readable workbook makes readSpreadsheet throw a SpreadsheetError whose
 * Chinese text names the file. SheetData::cell takes 1-based row and column, while SheetData::rows
 * is indexed from 0. The Python snippets run through runPython, which writes each fixture to the
 * paths it is given.
 */
#include "customers/Spreadsheet.h"
#include "member_test_support.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// One table entry: the text of a number as the file stores it, and the text the reader should give
// back for it.
struct NumberCase {
    const char *stored, *read;
};

// Cases run from top to bottom as follows: exponent forms are expanded, so 1.10101199001012E+17
// moves the point 17 places and pads to 110101199001012000. A binary rounding tail such as
// 0.30000000000000004 is dropped, a trailing ".0" goes, and -0 reads as "0".
const NumberCase kNumbers[] = {
    {"110101199001011234", "110101199001011234"},   // an ID typed as a number keeps every digit
    {"1.10101199001012E+17", "110101199001012000"},  // as a spreadsheet program stores it
    {"13800138000", "13800138000"},
    {"1.3800138E10", "13800138000"},
    {"170.5", "170.5"},
    {"0.30000000000000004", "0.3"},
    {"12.0", "12"},
    {"-0.5", "-0.5"},
    {"1E-05", "0.00001"},
    {"0", "0"},
    {"-0", "0"},
};

} // namespace

TEST(SpreadsheetNumbers, ReadBackAsThePersonTypedThem)
{
    // The stored text is streamed after a failure so that the failing case can be seen in the
    // output.
    for (const NumberCase &c : kNumbers)
        EXPECT_EQ(spreadsheetNumberText(QString::fromLatin1(c.stored)), QString::fromLatin1(c.read)) << c.stored;
}

TEST(Spreadsheet, XlsxOfASecondWriterReadsWithSharedStringsDatesAndLongNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("second.xlsx"));
    // The workbook's first sheet holds a decoy cell, and the second sheet is made active. The row
    // 1 expectations below only hold if that second sheet is the one read.
    runPython(QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
first = wb.active
first.title = "其他"
first["A1"] = "not this sheet"
ws = wb.create_sheet("会员")
ws["A1"] = "客户姓名"
ws["B1"] = "生日"
ws["A2"] = "  张三 "
ws["B2"] = datetime.date(1990, 1, 5)
ws["C2"] = "110101199001011234"
ws["G2"] = 110101199001012000
ws["D2"] = 170.5
ws["E2"] = datetime.datetime(2026, 12, 11, 8, 30, 0)
ws["F2"] = True
ws["H2"] = "张三"
ws["C4"] = 13800138000
wb.active = 1
wb.save(sys.argv[1])
)"),
              {path});
    // The data sits in rows 1, 2 and 4, so the count runs to the last used row (4), including the
    // empty row 3.
    const SheetData s = readSpreadsheet(path);
    ASSERT_EQ(s.rowCount(), 4);
    EXPECT_EQ(s.cell(1, 1), QStringLiteral("客户姓名"));
    EXPECT_EQ(s.cell(2, 1), QStringLiteral("  张三 "));   // as typed: the caller trims
    // A date-only cell comes back as yyyy-MM-dd, and a date with a time as yyyy-MM-dd HH:mm:ss
    // (column E).
    EXPECT_EQ(s.cell(2, 2), QStringLiteral("1990-01-05"));
    EXPECT_EQ(s.cell(2, 3), QStringLiteral("110101199001011234"));
    EXPECT_EQ(s.cell(2, 4), QStringLiteral("170.5"));
    EXPECT_EQ(s.cell(2, 5), QStringLiteral("2026-12-11 08:30:00"));
    EXPECT_EQ(s.cell(2, 6), QStringLiteral("TRUE"));
    // A long number stored as a number keeps the digits it was stored with.
    EXPECT_EQ(s.cell(2, 7), QStringLiteral("110101199001012000"));
    EXPECT_EQ(s.cell(2, 8), QStringLiteral("张三"));
    // Row 3 has no cells, so its 0-based entry rows[2] is an empty list rather than a list of
    // blanks.
    EXPECT_TRUE(s.rows[2].isEmpty());
    EXPECT_EQ(s.cell(4, 3), QStringLiteral("13800138000"));
    // A position beyond the sheet gives a null string rather than throwing.
    EXPECT_EQ(s.cell(9, 9), QString());
}

TEST(Spreadsheet, LegacyXlsOfASecondWriterReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    // The xlwt workbook has only one sheet, and its date cell is given a date number format. Cells
    // written at (row, column) indices from 0 are expected at 1-based positions, so write(2, 6) is
    // cell(3, 7).
    runPython(QStringLiteral(R"(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("会员")
day = xlwt.easyxf(num_format_str="YYYY-MM-DD")
ws.write(0, 0, "客户姓名")
ws.write(1, 0, "李四")
ws.write(1, 1, datetime.date(1985, 12, 31), day)
ws.write(1, 2, 13900139000)
ws.write(1, 3, 88.25)
ws.write(1, 4, "110101198512310011")
ws.write(2, 6, 7)
wb.save(sys.argv[1])
)"),
              {path});
    const SheetData s = readSpreadsheet(path);
    // Three rows, because the last cell written is on 0-based row 2.
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.cell(1, 1), QStringLiteral("客户姓名"));
    EXPECT_EQ(s.cell(2, 1), QStringLiteral("李四"));
    EXPECT_EQ(s.cell(2, 2), QStringLiteral("1985-12-31"));
    EXPECT_EQ(s.cell(2, 3), QStringLiteral("13900139000"));
    EXPECT_EQ(s.cell(2, 4), QStringLiteral("88.25"));
    EXPECT_EQ(s.cell(2, 5), QStringLiteral("110101198512310011"));
    EXPECT_EQ(s.cell(3, 7), QStringLiteral("7"));
}

TEST(Spreadsheet, WrittenCellsReadBackExactlyBySecondReaderAndOurs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    {
        SpreadsheetWriter w(path, QStringLiteral("零售会员"));
        w.addRow({QStringLiteral("姓名"), QStringLiteral("卡号"), QStringLiteral("余额"), QStringLiteral("生日"),
                  QStringLiteral("次数"), QStringLiteral("时间")});
        // The card number goes in as text, so both readers must keep its leading zeros and all 21
        // digits. A Money value is written as a number, not as text.
        w.addRow({QStringLiteral("王五"), QStringLiteral("000123456789012345678"), QVariant::fromValue(*Money::parse(QStringLiteral("170.5"))),
                  QDate(1990, 1, 5), 3, QDateTime(QDate(2026, 12, 11), QTime(8, 30))});
        // A null QVariant and an empty QString are both written as empty cells (None to openpyxl).
        // An empty Money is written as the number 0, which our reader gives back as "0".
        w.addRow({QVariant(), QString(), QVariant::fromValue(Money()), QVariant(), QVariant(), QVariant()});
        w.finish();
    }
    // openpyxlCells gives one "type:value" entry per cell, joined with '|' for each row. This lets
    // the test check the cell types another reader sees, such as date cells written as datetimes
    // at midnight.
    EXPECT_EQ(openpyxlCells(path),
              QStringList({QStringLiteral("str:姓名|str:卡号|str:余额|str:生日|str:次数|str:时间"),
                           QStringLiteral("str:王五|str:000123456789012345678|float:170.5|datetime:1990-01-05 00:00:00|int:3|datetime:2026-12-11 08:30:00"),
                           QStringLiteral("NoneType:None|NoneType:None|int:0|NoneType:None|NoneType:None|NoneType:None")}));
    const SheetData s = readSpreadsheet(path);
    // Our reader turns the midnight datetime back into the date-only text "1990-01-05", and the
    // integer 3 into "3".
    EXPECT_EQ(s.rows.at(1), QStringList({QStringLiteral("王五"), QStringLiteral("000123456789012345678"), QStringLiteral("170.5"),
                                         QStringLiteral("1990-01-05"), QStringLiteral("3"), QStringLiteral("2026-12-11 08:30:00")}));
    EXPECT_EQ(s.cell(3, 3), QStringLiteral("0"));
}

TEST(Spreadsheet, WhatIsNoSpreadsheetIsRefusedInChinese)
{
    QTemporaryDir dir;
    // Returns the refusal text, or "(read)" when no exception comes, so that an accepted file
    // shows up as a mismatch against the expected message.
    auto refusal = [](const QString &path) -> QString {
        try {
            readSpreadsheet(path);
        } catch (const SpreadsheetError &e) {
            return e.text();
        }
        return QStringLiteral("(read)");
    };
    const QString text = dir.filePath(QStringLiteral("members.csv"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b,c\n");
    }
    EXPECT_EQ(refusal(text), QStringLiteral("文件“members.csv”不是Excel文件（.xlsx或.xls）"));
    const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 this is no zip at all");
    }
    EXPECT_TRUE(refusal(broken).startsWith(QStringLiteral("无法"))) << refusal(broken).toStdString();
    const QString oldBroken = dir.filePath(QStringLiteral("broken.xls"));
    {
        QFile f(oldBroken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An 8-byte header followed by 100 zero bytes, too short to hold any workbook content.
        f.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(100, '\0'));
    }
    EXPECT_TRUE(refusal(oldBroken).startsWith(QStringLiteral("无法读取文件“broken.xls”"))) << refusal(oldBroken).toStdString();
    // A path with no file behind it gets the "cannot open" message, not the "cannot read" one.
    EXPECT_TRUE(refusal(dir.filePath(QStringLiteral("missing.xlsx"))).startsWith(QStringLiteral("无法打开文件“missing.xlsx”")));

    // A writer into a folder that is not there says so before writing anything.
    try {
        // The constructor itself has to throw, because the folder check comes before any row is
        // added.
        SpreadsheetWriter w(dir.filePath(QStringLiteral("no/such/folder/out.xlsx")), QStringLiteral("x"));
        ADD_FAILURE() << "writer accepted a missing folder";
    } catch (const SpreadsheetError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("无法写入文件“out.xlsx”"))) << e.text().toStdString();
    }
    // A writer abandoned before finish() leaves no half file.
    const QString abandoned = dir.filePath(QStringLiteral("abandoned.xlsx"));
    {
        // The writer is destroyed without finish(), and the file must not exist afterwards.
        SpreadsheetWriter w(abandoned, QStringLiteral("x"));
        w.addRow({QStringLiteral("a")});
    }
    EXPECT_FALSE(QFile::exists(abandoned));
}

TEST(Spreadsheet, ASheetThatUnpacksBeyondReasonIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    // A sheet padded to 200 MB that packs to a few hundred kilobytes, and a small
    // sheet whose cells stand at column XFD of many rows.
    runPython(QStringLiteral(R"(
import sys, zipfile
def book(path, sheet_parts):
    z = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED)
    z.writestr("xl/workbook.xml", '<workbook xmlns:r="r"><sheets><sheet name="a" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
        for part in sheet_parts:
            f.write(part)
    z.close()
pad = b" " * (1 << 20)
book(sys.argv[1], [b"<worksheet><sheetData>"] + [pad] * 200 + [b"</sheetData></worksheet>"])
book(sys.argv[2], [b"<worksheet><sheetData>"] + [('<row r="%d"><c r="XFD%d"><v>1</v></c></row>' % (i, i)).encode() for i in range(1, 400)] + [b"</sheetData></worksheet>"])
)"), {dir.filePath(QStringLiteral("bomb.xlsx")), dir.filePath(QStringLiteral("wide.xlsx"))});
    // The packed file stays under 2 MiB even though it unpacks to about 200 MiB. This shows the
    // refusal below comes from the unpacked size, not the file's size on disk.
    ASSERT_LT(QFileInfo(dir.filePath(QStringLiteral("bomb.xlsx"))).size(), 2 * 1024 * 1024);
    // Both files fail the same way. bomb.xlsx is large once unpacked, while wide.xlsx is small but
    // places 399 rows at the last column XFD, so its grid would be large.
    for (const QString name : {QStringLiteral("bomb.xlsx"), QStringLiteral("wide.xlsx")}) {
        try {
            readSpreadsheet(dir.filePath(name));
            ADD_FAILURE() << name.toStdString() << " was read";
        } catch (const SpreadsheetError &e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("无法读取文件“%1”：表格太大").arg(name))) << e.text().toStdString();
        }
    }
}

TEST(Spreadsheet, AnXlsThatMakesTheLibraryReadPastItsBuffersIsRefusedAndTheProgramGoesOn)
{
    // A damaged file whose string claims more bytes than its record holds.
    const QString damaged = QStringLiteral(QV_SOURCE_DIR "/fuzz/corpus/spreadsheet/xls-overlong-string");
    // The fixture comes from the source tree's fuzz corpus, and the test cannot run without it.
    ASSERT_TRUE(QFileInfo::exists(damaged));
    // Reaching the catch shows that the damaged string surfaced as a SpreadsheetError and the test
    // process kept running.
    try {
        readSpreadsheet(damaged);
        ADD_FAILURE() << "the damaged file was read";
    } catch (const SpreadsheetError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("无法读取文件“xls-overlong-string”：Excel文件已损坏"))) << e.text().toStdString();
    }
}
