#pragma once

#include "database.h"

#include "platform/dataset/clientdataset.h"
#include "remote/wire.h"
#include "remote/wirewriter.h"

#include <initializer_list>

namespace telmora::server {

// A result column as the methods declare it; the SELECT produces the columns in the same order.
struct Col {
    const char *name;
    FieldType type;
    int size = 0;
};

QList<FieldDef> fieldDefs(std::initializer_list<Col> cols);

// Writes every row of a stepped-from-the-start statement; statement column i fills result column i.
void writeRows(Statement &st, remote::TableWriter &w, const QList<FieldDef> &defs);

// A table or data packet answer from one query.
template <typename... Args>
remote::RawJson queryTable(Database &db, std::initializer_list<Col> cols, const char *sql, const Args &...args)
{
    const QList<FieldDef> defs = fieldDefs(cols);
    Statement st(db, sql);
    st.bindAll(args...);
    remote::TableWriter w(defs);
    writeRows(st, w, defs);
    return remote::RawJson{w.finish()};
}

} // namespace telmora::server
