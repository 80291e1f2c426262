// Decoding records from untrusted JSON: every malformed input is a RecordFormatError with a clear
// text, never a crash, and a failed decode leaves the target record as it was.

#include "remote/records.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Wraps a fields fragment in a TSonucBilgisi envelope with id 1. The fragment is pasted in
// verbatim, so broken fragments reach the decoder exactly as written.
QByteArray session(const QByteArray &fields)
{
    return R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":)" + fields + '}';
}

// Builds a TAcilisEkranlariki record whose FEkranlar member is the given text, used for the rows
// about array members and their elements.
QByteArray screens(const QByteArray &array)
{
    return R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":)" + array + "}}";
}

} // namespace

// Each case must either decode to a defined result or throw RecordFormatError. Any other exception
// escapes the test function and QtTest reports it as a failure.
class TestRecordDecode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs an input with a substring the error message must contain: the member name for
    // a bad member, "fields" or "type" for a bad envelope, an indexed name such as FEkranlar[1]
    // for array elements, and "record" for top-level input that is no record at all.
    void malformedInput_isAnErrorNamingTheCulprit_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mention");

        QTest::newRow("string for int32") << session(R"({"FCARINO":"12"})") << u"FCARINO"_s;
        QTest::newRow("fraction for int32") << session(R"({"FSirano":1.5})") << u"FSirano"_s;
        // 2147483648 is one above the int32 maximum, and -2147483649 below is one under the
        // minimum.
        QTest::newRow("above int32") << session(R"({"FCARINO":2147483648})") << u"FCARINO"_s;
        QTest::newRow("below int32") << session(R"({"FAKTIF":-2147483649})") << u"FAKTIF"_s;
        QTest::newRow("huge number") << session(R"({"FVersion":1e300})") << u"FVersion"_s;
        QTest::newRow("number for text") << session(R"({"FADI":5})") << u"FADI"_s;
        QTest::newRow("null for text") << session(R"({"FSIFRE":null})") << u"FSIFRE"_s;
        QTest::newRow("number for bool") << session(R"({"FVarmi":1})") << u"FVarmi"_s;
        QTest::newRow("string for bool") << session(R"({"FVarmi":"true"})") << u"FVarmi"_s;
        QTest::newRow("object for int32") << session(R"({"FMusteriTipi":{"a":1}})") << u"FMusteriTipi"_s;
        QTest::newRow("array for text") << session(R"({"FIcip":["127.0.0.1"]})") << u"FIcip"_s;
        // A fields value that is an array, not an object, must be named as "fields" and not
        // reported as some member.
        QTest::newRow("fields not an object") << session(R"([1,2])") << u"fields"_s;
        QTest::newRow("fields missing") << QByteArray(R"({"type":"baglantiu.TSonucBilgisi","id":1})")
                                        << u"fields"_s;
        QTest::newRow("type missing") << QByteArray(R"({"id":1,"fields":{}})") << u"type"_s;
        QTest::newRow("type not text") << QByteArray(R"({"type":7,"fields":{}})") << u"type"_s;
        QTest::newRow("unknown type") << QByteArray(R"({"type":"baglantiu.TBilinmez","fields":{}})")
                                      << u"baglantiu.TBilinmez"_s;
        // The string and both objects are never closed, so parsing fails before any member is
        // looked at and the message is the general one.
        QTest::newRow("truncated") << QByteArray(R"({"type":"baglantiu.TSonucBilgisi","fields":{"FADI":"a)")
                                   << u"malformed record JSON"_s;
        QTest::newRow("empty input") << QByteArray() << u"record"_s;
        QTest::newRow("top-level array") << QByteArray("[]") << u"record"_s;
        QTest::newRow("top-level number") << QByteArray("42") << u"record"_s;
        QTest::newRow("array member not an array") << screens(R"({"x":1})") << u"FEkranlar"_s;
        // Elements are named by their index, so a bad first element is reported as FEkranlar[0].
        QTest::newRow("array element not an object") << screens(R"([7])") << u"FEkranlar[0]"_s;
        QTest::newRow("array element null") << screens(R"([null])") << u"FEkranlar[0]"_s;
        // The first element has the array's own type and passes; the second is a different record
        // type, so the message must point at index 1.
        QTest::newRow("array element of another type")
            << screens(R"([{"type":"mobilstokunit.TAcilisEkran","fields":{}},)"
                       R"({"type":"mobilstokunit.TMobilStok","fields":{}}])")
            << u"FEkranlar[1]"_s;
        // For an error inside an element, the message must carry both the element's index and the
        // member's name.
        QTest::newRow("bad member inside an element")
            << screens(R"([{"type":"mobilstokunit.TAcilisEkran","fields":{"FSiraNo":"bir"}}])")
            << u"FEkranlar[0]: member \"FSiraNo\""_s;
    }
    // If decoding succeeds, the test fails and reports what came out: the decoded type name, or
    // "null" when no record was produced.
    void malformedInput_isAnErrorNamingTheCulprit()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, mention);
        try {
            const auto r = recordFromJsonText(json);
            QFAIL(qPrintable(u"decoded into "_s + (r ? r->typeName() : u"null"_s)));
        } catch (const RecordFormatError &e) {
            QVERIFY2(e.message().contains(mention), e.what());
        }
    }

    // JSON null, with any surrounding whitespace, means no record, and it is not an error.
    void nullInput_isAnAbsentRecord()
    {
        QVERIFY(recordFromJsonText("null") == nullptr);
        QVERIFY(recordFromJsonText("  null \n") == nullptr);
    }

    // A typed decode refuses a record of another class whether it is given text or a JSON object,
    // and it also refuses a bare number.
    void wrongClassForTypedDecode_isAnError()
    {
        const QByteArray stock = TMobilStok().toJsonText();
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, TSonucBilgisi::fromJsonText(stock));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, recordFromJsonAs<TSonucBilgisi>(TMobilStok().toJson()));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, recordFromJsonAs<TSonucBilgisi>(QJsonValue(3)));
    }

    // Both outcomes are checked: a throwing assign keeps every member as it was, and a succeeding
    // assign replaces the whole record, so the 7 set earlier does not survive.
    void failedAssign_leavesRecordUnchanged()
    {
        TSonucBilgisi s;
        s.FCARINO = 7;
        s.FADI = u"ayşe"_s;
        // FADI would be assigned before FCARINO fails; the record must not end up half-changed.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError,
                                 s.assignFromJsonText(session(R"({"FADI":"mehmet","FCARINO":"x"})")));
        QCOMPARE(s.FCARINO, 7);
        QCOMPARE(s.FADI, u"ayşe"_s);

        s.assignFromJsonText(session(R"({"FADI":"mehmet"})"));
        QCOMPARE(s.FADI, u"mehmet"_s);
        QCOMPARE(s.FCARINO, 0); // a rebuild: missing members take start values
    }

    // About 8 million 'A's followed by a quote, a backslash, a NUL and a non-ASCII letter, which
    // the JSON text form must escape or encode. Comparing the sizes first gives a short failure
    // message if the text was cut.
    void hugeText_roundTrips()
    {
        TMobilStok s;
        s.FResim = QString(8 * 1024 * 1024, u'A') + u"\"\\\u0000ş"_s;
        const QByteArray text = s.toJsonText();
        const auto back = TMobilStok::fromJsonText(text);
        QCOMPARE(back.FResim.size(), s.FResim.size());
        QCOMPARE(back.FResim, s.FResim);
    }

    // Every deep row expects an error, so the decoder must turn nesting this deep into a message.
    // The shallow row decodes because members with unknown names are skipped.
    void deepNesting_isHandled_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes"); // ignored unknown member, or an error

        const int depth = 100000;
        const QByteArray deepArray = QByteArray(depth, '[') + QByteArray(depth, ']');
        QByteArray deepObject;
        for (int i = 0; i < depth; ++i)
            deepObject += "{\"a\":";
        // For depth 2 the loop and this line produce {"a":{"a":1}}: the opening prefixes, the
        // innermost value, and then one closing brace per level.
        deepObject += '1' + QByteArray(depth, '}');

        QTest::newRow("deep array in unknown member") << session("{\"x\":" + deepArray + '}') << false;
        QTest::newRow("deep object as a field") << session("{\"FADI\":" + deepObject + '}') << false;
        QTest::newRow("unclosed brackets") << QByteArray(depth, '[') << false;
        // The same shape at a depth of a few levels, placed under an unknown member name, decodes
        // to a record.
        QTest::newRow("shallow garbage ignored") << session(R"({"x":[[[{"y":[[]]}]]]})") << true;
    }
    void deepNesting_isHandled()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        try {
            const auto r = recordFromJsonText(json);
            QVERIFY(decodes);
            QVERIFY(r);
        } catch (const RecordFormatError &e) {
            QVERIFY2(!decodes, e.what());
            QVERIFY(!e.message().isEmpty());
        }
    }

    // Either outcome is allowed here; the test fails only on a crash, on some other exception, or
    // on a decoded record that cannot be encoded again.
    void invalidUtf8AndControlBytes_doNotCrash()
    {
        // The inputs are invalid UTF-8 bytes inside a string, a NUL inside a string (the explicit
        // length of 14 keeps the bytes after the \0), a byte order mark before {}, and 1000 zero
        // bytes.
        const QByteArray inputs[] = {
            session("{\"FADI\":\"\xff\xfe\xc3\"}"),
            session(QByteArray("{\"FADI\":\"a\0b\"}", 14)),
            QByteArray("\xef\xbb\xbf{}"),
            QByteArray(1000, '\0'),
        };
        for (const QByteArray &in : inputs) {
            try {
                const auto r = recordFromJsonText(in);
                if (r) // whatever decoded must encode again
                    QVERIFY(!r->toJsonText().isEmpty());
            } catch (const RecordFormatError &e) {
                QVERIFY(!e.message().isEmpty());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordDecode)
#include "tst_recorddecode.moc"
