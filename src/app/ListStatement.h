#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// A statement that a list shows: its text, ending in an explicit order, with its
// bound values, the table its columns come from (their types decide how values
// show and are edited) and the columns whose sums the footer shows. Every query of
// the program hands one to a list (RecordList), which pages it and has its sums
// computed by the database.
struct ListStatement {
    QString table;
    QString sql;
    QVariantMap params;
    QStringList sumColumns;
    // A grouped result of some thousands of rows at most (a summary by name): read
    // whole in one statement, since each page of a grouped statement would group
    // every line again, and its sums added up from the rows read.
    bool readWhole = false;
};
