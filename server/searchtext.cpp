/*
 * Turns catalogue and user text into the folded forms the search compares. foldChar maps one
 * character, foldSearchText folds and normalises blanks, codeKey keeps only folded letters and
 * digits, and searchWords splits folded text into words.
 */
#include "searchtext.h"

namespace telmora::server {

static QChar foldChar(QChar c)
{
    switch (c.unicode()) {
    case u'ç': case u'Ç': return u'C';
    case u'ğ': case u'Ğ': return u'G';
    case u'ı': case u'i': case u'İ': case u'î': case u'Î': return u'I';
    case u'ö': case u'Ö': return u'O';
    case u'ş': case u'Ş': return u'S';
    case u'ü': case u'Ü': case u'û': case u'Û': return u'U';
    case u'â': case u'Â': return u'A';
    default: break;
    }
    if (c.unicode() < 128)
        return c.toUpper();
    // Other letters: upper case when that stays one character.
    const QString up = QString(c).toUpper();
    // A letter whose upper case takes more than one character, such as ß becoming SS, stays as it
    // is.
    return up.size() == 1 ? up.at(0) : c;
}

QString foldSearchText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        // The flag is set only after something has been written, and the space is written only
        // before a following character. Leading and trailing blanks therefore vanish: "  a  b "
        // gives "A B".
        if (c.isSpace()) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank) {
            out += u' ';
            blank = false;
        }
        out += foldChar(c);
    }
    return out;
}

QString codeKey(const QString &code)
{
    QString out;
    out.reserve(code.size());
    for (QChar c : code) {
        if (c.isLetterOrNumber())
            out += foldChar(c);
    }
    return out;
}

QStringList searchWords(const QString &text)
{
    return foldSearchText(text).split(u' ', Qt::SkipEmptyParts);
}

QString prefixUpperBound(const QString &prefix)
{
    return prefix + QChar(0xFFFF);
}

} // namespace telmora::server
