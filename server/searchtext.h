#pragma once

#include <QString>
#include <QStringList>

namespace telmora::server {

// Search form of a text: upper case, Turkish letters folded to their plain Latin letters
// (ç->C, ğ->G, ı/i/İ->I, ö->O, ş->S, ü->U), runs of blanks collapsed, trimmed.
QString foldSearchText(const QString &text);

// Key of a code (stock code, OEM number, manufacturer code): the folded text with everything but
// letters and digits removed, so "1K0 698 151", "1k0-698.151" and "1K0698151" are one key.
QString codeKey(const QString &code);

// The words of a search text after folding.
QStringList searchWords(const QString &text);

// The smallest text greater than every text starting with `prefix` (for range scans on an index).
QString prefixUpperBound(const QString &prefix);

} // namespace telmora::server
