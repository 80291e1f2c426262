/*
 * Reads the first sheet of an .xlsx zip through libgsf: "xl/worksheets/sheet1.xml" and, if
 * present, "xl/sharedStrings.xml" are loaded whole, then the sheet XML is streamed and each <c>
 * element's text is placed at its row and column, with empty entries filling gaps. Shared-string
 * cells are looked up by index; any other type keeps its <v> or inline text as stored.
 */
#include "platform/xls/xlsxreader.h"

#include "platform/xls/gsfgirdi.h"

#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>

#include <QFile>
#include <QXmlStreamReader>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr gsf_off_t maxPartBytes = 64 * 1024 * 1024;


// The bytes of a member of the archive ("xl", "sharedStrings.xml"); nullopt when it is missing.
std::optional<QByteArray> member(GsfInfile *zip, const char *dir, const char *name)
{
    GsfPtr<GsfInput> in(gsf_infile_child_by_vname(zip, dir, name, nullptr));
    if (!in)
        return std::nullopt;
    QByteArray bytes;
    // Any result other than GsfOkuma::Tamam, read with the 64 MiB cap, counts as a missing part.
    if (gsfOku(in.get(), maxPartBytes, &bytes) != GsfOkuma::Tamam)
        return std::nullopt;
    return bytes;
}

// Each <si> becomes one entry, the concatenation of its <t> runs, so runs "ab" and "c" read "abc";
// <rPh> is skipped whole so its own <t> never reaches the text. Every closed <si> appends, even an
// empty one, keeping indices aligned with the sheet's numbers.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == u"t" && inItem) {
            current += r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (r.isStartElement() && r.name() == u"rPh") {
            r.skipCurrentElement();   // phonetic hints are not part of the text
        } else if (r.isEndElement() && r.name() == u"si") {
            out << current;
            inItem = false;
        }
    }
    return out;
}

// Column index from 0 of a cell reference ("C12" -> 2); -1 when there is none.
int columnOf(QStringView ref)
{
    // Letters read base 26 with A = 1: "C12" gives 3 and "AA1" gives 27, each minus one; a
    // lowercase letter or leading digit yields -1, and so does a fourth letter.
    int col = 0, letters = 0;
    for (QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c.unicode() - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

} // namespace

std::optional<QList<QStringList>> xlsxIlkSayfa(const QString &path, QString *error, int maxRows)
{
    auto fail = [&](const QString &why) -> std::optional<QList<QStringList>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // On failure gsfDosyaAc receives the error pointer and this function adds no text of its own.
    const GsfPtr<GsfInput> file = gsfDosyaAc(path, error);
    if (!file)
        return std::nullopt;
    const GsfPtr<GsfInfile> zip = gsfKabAc(file.get(), gsf_infile_zip_new);
    if (!zip)
        return fail(u"Dosya bir Excel (.xlsx) dosyası değil ya da bozuk."_s);
    GsfPtr<GsfInfile> xl(GSF_INFILE(gsf_infile_child_by_name(zip.get(), "xl")));
    if (!xl)
        return fail(u"Dosyada Excel çalışma sayfası bulunamadı."_s);
    std::optional<QByteArray> sheet = member(xl.get(), "worksheets", "sheet1.xml");
    if (!sheet)
        return fail(u"Dosyada Excel çalışma sayfası bulunamadı."_s);
    QStringList shared;
    if (const std::optional<QByteArray> s = member(xl.get(), "sharedStrings.xml", nullptr))
        shared = sharedStrings(*s);

    QList<QStringList> rows;
    QXmlStreamReader r(*sheet);
    int rowIndex = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"row") {
            bool ok = false;
            const int n = r.attributes().value(u"r"_s).toInt(&ok);
            // Row numbers in r are 1-based; a missing or invalid r continues from the previous
            // row, the first such row becoming 0.
            rowIndex = ok && n > 0 ? n - 1 : rowIndex + 1;
            if (rowIndex >= maxRows)
                return fail(u"Dosyada en fazla "_s + QString::number(maxRows) + u" satır olabilir."_s);
            // Skipped row numbers leave empty rows so list indices match sheet rows.
            while (rows.size() <= rowIndex)
                rows << QStringList();
        } else if (r.name() == u"c" && rowIndex >= 0) {
            const QXmlStreamAttributes a = r.attributes();
            const QString type = a.value(u"t"_s).toString();
            int col = columnOf(a.value(u"r"_s));
            QStringList &row = rows[rowIndex];
            // A cell without a usable reference goes after the last entry of its row.
            if (col < 0)
                col = int(row.size());
            // 16383 is the last column index an .xlsx sheet allows; anything beyond is treated as
            // damage.
            if (col > 16383)
                return fail(u"Excel dosyası bozuk."_s);
            QString text;
            // <v> holds the stored value and <is> an inline string with its runs joined; other
            // children such as <f> are skipped, so a formula shows its stored result.
            while (r.readNextStartElement()) {
                if (r.name() == u"v") {
                    text = r.readElementText();
                } else if (r.name() == u"is") {
                    text = r.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    r.skipCurrentElement();
                }
            }
            if (type == u"s") {
                bool ok = false;
                const int i = text.toInt(&ok);
                // A non-numeric or out-of-range index yields an empty text instead of failing.
                text = ok && i >= 0 && i < shared.size() ? shared[i] : QString();
            }
            while (row.size() <= col)
                row << QString();
            row[col] = text;
        }
    }
    if (r.hasError())
        return fail(u"Excel dosyası bozuk: çalışma sayfası okunamadı."_s);
    // A row counts as empty when its joined text is blank, so trailing rows of only spaces are
    // dropped too.
    while (!rows.isEmpty() && rows.last().join(QString()).trimmed().isEmpty())
        rows.removeLast();
    return rows;
}
