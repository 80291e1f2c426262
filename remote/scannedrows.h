#pragma once

// The rows of a large answer's first table read straight from the text by RowScanner, while simdjson
// parses the answer with those rows cut out.

#include "platform/dataset/clientdataset.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace remote {

// A large answer whose first table's rows are left out of the text that simdjson parses: that text
// is the answer up to the rows' opening bracket, "[]", and the answer from the rows' closing bracket
// on, so it reads as the answer would with no rows. When the walk over it comes to that empty array,
// as the rows of a table, RowScanner reads the rows from the answer itself. See decodeAnswer.
struct Splice {
    static constexpr size_t maxHead = size_t(1) << 20, maxTail = size_t(64) << 10;

    // Where the answer is cut; false when it holds no rows to leave out. The rows are taken to
    // start at the first "rows":[ and to end at the last ]] (the last row's bracket and theirs);
    // the walk checks both.
    bool cut(std::string_view body);

    std::string text;            // what simdjson parses
    ptrdiff_t offset = -1;       // of the empty array standing for the rows, in text
    const char *rowsStart = nullptr, *rowsEnd = nullptr, *textEnd = nullptr; // in the answer
    bool used = false;
};

// The rows of the spliced table, read from rowsStart (their '[') to rowsEnd (just past their ']') by
// RowScanner, on two threads for a large table. False when the scanner gives up, or when the rows
// do not end where the splice said.
bool scanRows(const QList<FieldDef> &defs, ClientDataSet &ds, const QString &where, qint64 count, const Splice &at);

} // namespace remote
