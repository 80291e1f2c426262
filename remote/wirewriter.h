#pragma once

// Writing wire JSON as text, straight into a byte buffer.

#include "platform/dataset/clientdataset.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <string_view>

namespace remote::json {

void appendString(QByteArray &out, QStringView s);      // quoted and escaped, UTF-8
void appendUtf8String(QByteArray &out, std::string_view utf8); // invalid UTF-8 is repaired
void appendInt(QByteArray &out, qint64 v);
void appendDouble(QByteArray &out, double v);           // shortest round-trip form; throws WireError if not finite
void appendBase64String(QByteArray &out, QByteArrayView bytes);

} // namespace remote::json

namespace remote {

// Writes one table value, {"columns":[...],"count":N,"rows":[[...],...]}, cell by cell without building
// anything in between: the server's fast path from a query to the answer.
//
//   TableWriter w({{"STOKNO", FieldType::Int32}, {"ADI", FieldType::Text, 60}});
//   while (query.next()) { w.addInt(..); w.addText(..); }   // a row ends after its last column
//   answer.push_back(RawJson{w.finish()});
//
// A cell of the wrong kind for its column, or finish() in the middle of a row, throws std::logic_error:
// that is a programming error of the caller, not bad input.
class TableWriter
{
public:
    explicit TableWriter(const QList<FieldDef> &columns, qsizetype reserveBytes = 0);

    void addNull();
    void addInt(qint64 v);                    // int32, int64 (and numbers of float columns)
    void addDouble(double v);                 // float, currency, date, datetime (days since 1899-12-30)
    void addText(QStringView v);              // text, memo
    void addTextUtf8(std::string_view utf8);  // text, memo, already UTF-8 (SQLite's text)
    void addBool(bool v);
    void addBlob(QByteArrayView bytes);       // base64 on the wire

    // Appends row `row` of ds; its columns must match this writer's.
    void addRow(const ClientDataSet &ds, int row);

    int rowCount() const { return m_rows; }
    QByteArray finish();

private:
    void beginCell(const char *what, bool ok);

    static constexpr char countRoom[] = "          "; // the digits of any int, then spaces

    QList<FieldDef> m_columns;
    QByteArray m_out;
    qsizetype m_countAt = 0;
    int m_col = 0;
    int m_rows = 0;
    bool m_finished = false;
};

} // namespace remote
