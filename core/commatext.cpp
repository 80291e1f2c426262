/*
 * Joins lines into one comma-separated text, quoting only the lines that need it.
 */
#include "core/commatext.h"

#include <algorithm>

namespace {

bool needsQuotes(const QString &line)
{
    // Code 32 or below covers space, tab and line breaks, so "a b" is quoted while "ab" is not.
    return std::any_of(line.cbegin(), line.cend(),
                       [](QChar c) { return c.unicode() <= 32 || c == u',' || c == u'"'; });
}

} // namespace

QString CommaText(const QStringList &lines)
{
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += u',';
        const QString &line = lines.at(i);
        if (needsQuotes(line)) {
            QString inner = line;
            // Quotes are doubled inside, so a"b is written as "a""b".
            inner.replace(u'"', QStringLiteral("\"\""));
            out += u'"' + inner + u'"';
        } else {
            out += line;
        }
    }
    return out;
}
