/*
 * Turns declared result columns into field definitions and copies every row of a statement into a
 * table writer. Statement column i fills result column i, read according to that column's declared
 * type.
 */
#include "sqltable.h"

namespace telmora::server {

QList<FieldDef> fieldDefs(std::initializer_list<Col> cols)
{
    QList<FieldDef> defs;
    defs.reserve(qsizetype(cols.size()));
    for (const Col &c : cols) {
        int size = c.size;
        // A text column declared without a size gets 100; Memo and every other type keep the size
        // they were given.
        if (size == 0 && (c.type == FieldType::Text))
            size = 100;
        defs.append(FieldDef{QString::fromUtf8(c.name), c.type, size});
    }
    return defs;
}

void writeRows(Statement &st, remote::TableWriter &w, const QList<FieldDef> &defs)
{
    const int n = int(defs.size());
    while (st.step()) {
        for (int i = 0; i < n; ++i) {
            // NULL goes out as null whatever the declared type, so a NULL integer is not sent as
            // 0.
            if (st.isNull(i)) {
                w.addNull();
                continue;
            }
            switch (defs[i].type) {
            case FieldType::Int32:
            case FieldType::Int64: w.addInt(st.int64(i)); break;
            case FieldType::Float:
            case FieldType::Currency:
            case FieldType::Date:
            // Dates and timestamps are stored as floating-point values and read the same way as
            // prices.
            case FieldType::DateTime: w.addDouble(st.real(i)); break;
            case FieldType::Text:
            case FieldType::Memo: w.addTextUtf8(st.textUtf8(i)); break;
            // Any nonzero stored value reads as true.
            case FieldType::Bool: w.addBool(st.int64(i) != 0); break;
            case FieldType::Blob: w.addBlob(st.blob(i)); break;
            }
        }
    }
}

} // namespace telmora::server
