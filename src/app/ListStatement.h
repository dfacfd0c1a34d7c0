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
};
