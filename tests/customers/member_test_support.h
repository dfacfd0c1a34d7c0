#pragma once

#include "masterdata/test_organisation_support.h"
#include "ui/FileChooser.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

// Runs a Python 3 script (the second reader and writer of spreadsheets in the
// tests: python3-openpyxl, python3-xlwt) with the given arguments; returns its
// standard output, or fails the test.
inline QString runPython(const QString &script, const QStringList &args = {})
{
    QTemporaryFile f(QStringLiteral("/tmp/qv_members_XXXXXX.py"));
    if (!f.open()) {
        ADD_FAILURE() << "cannot write the script";
        return {};
    }
    f.write(script.toUtf8());
    f.flush();
    // Debian's interpreter, which has the Debian packages' modules.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    QProcess p;
    p.start(python, QStringList{f.fileName()} + args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every cell of the active sheet as openpyxl reads it: one line per row, cells
// "type:value" joined by "|".
inline QStringList openpyxlCells(const QString &path)
{
    const QString out = runPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
for row in ws.iter_rows(values_only=True):
    print("|".join("%s:%s" % (type(v).__name__, v) for v in row))
)"),
                                  {path});
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// Hands the program the given paths instead of showing a file dialog.
class TestFileChooser : public FileChooser {
public:
    QString nextOpen, nextSave;
    QStringList asked;
    TestFileChooser() { setFileChooser(this); }
    ~TestFileChooser() override { setFileChooser(nullptr); }
    QString openFile(const QString &caption, const QString &) override
    {
        asked << caption;
        return nextOpen;
    }
    QString saveFile(const QString &caption, const QString &, const QString &) override
    {
        asked << caption;
        return nextSave;
    }
};

// Adds a member directly; returns its id.
inline qint64 addMember(Database &db, const QVariantMap &values)
{
    QStringList cols, params;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        cols << it.key();
        params << u':' + it.key();
    }
    Query q(db);
    q.prepare(QStringLiteral("insert into 零售会员 (%1) values (%2) returning id").arg(cols.join(u','), params.join(u',')));
    q.bind(values);
    return q.execReturningKey();
}
