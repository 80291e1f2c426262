#pragma once

// Reading a table's rows straight from the text, in the form TableWriter writes them.

#include "platform/dataset/clientdataset.h"

#include <QList>

#include <vector>

class DataSetLoader;

namespace remote {

// Reads rows written as TableWriter writes them: [cell,cell,...] without spaces, cells of their
// column's kind, numbers in JSON's form, texts with or without escapes. At anything else it
// gives up (returns false) without saying why: the caller then decodes the text with the full parser,
// which accepts every JSON form and names what is wrong. What it accepts it reads exactly as that
// parser would. The caller checks that the text is valid UTF-8 (validUtf8), which JSON requires.
class RowScanner
{
public:
    // end: where the text ends; nothing at or past it is read.
    RowScanner(const QList<FieldDef> &defs, const char *end);

    // Reads the row that starts at p (its '['), leaving p just past its ']'.
    bool row(const char *&p, DataSetLoader &load);

    // After a row: another follows (p steps over the comma), the rows end (p steps past their
    // closing bracket), or neither.
    enum class Next { Row, End, Bad };
    Next next(const char *&p) const;

    static bool validUtf8(const char *begin, const char *end);

private:
    bool integer(const char *&p, qint64 &v) const;
    bool number(const char *&p, double &d) const;
    bool text(const char *&p, std::string_view &s);
    bool unescape(const char *begin, const char *close, std::string_view &s);
    bool word(const char *&p, const char *w, size_t n) const;

    std::vector<FieldType> m_types;
    const char *m_end;
    std::string m_unescaped;
};

} // namespace remote
