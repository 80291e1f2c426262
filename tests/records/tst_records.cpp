// Records: start values, JSON form (object and ordered text), round trips, Kopyala, the factory.

#include "remote/records.h"

#include <QJsonDocument>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Unparsable text ends the whole test run through qFatal rather than failing a single test. A
// document whose top level is not an object yields an empty object.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("unparsable record text: %s", qPrintable(error.errorString()));
    return doc.object();
}

// Member names of the "fields" object in the order they appear in the text form.
QStringList memberOrder(const QByteArray &text)
{
    // 10 is the length of "fields":{ so the scan starts at the first character inside the fields
    // object.
    const qsizetype start = text.indexOf("\"fields\":{") + 10;
    QStringList names;
    // depth counts the brackets opened inside the fields object. The closing brace of fields
    // itself takes depth below zero, which ends the scan.
    int depth = 0;
    bool inString = false, atKey = true;
    qsizetype keyStart = -1;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                // Only strings at depth 0 that come before a colon are member names; nested keys
                // have depth above 0, and string values come after the colon. For
                // {"a":"x","b":{"c":1}} the result is a, b.
                if (depth == 0 && atKey)
                    names.append(QString::fromUtf8(text.mid(keyStart, i - keyStart)));
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            keyStart = i + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth-- == 0)
                break;
        } else if (c == ':' && depth == 0) {
            atKey = false;
        } else if (c == ',' && depth == 0) {
            atKey = true;
        }
    }
    return names;
}

// A distinct, non-start value for every scalar field, by kind; n keeps fields apart.
void fillDistinct(TRecordBase &r)
{
    // n starts at 1 for the first field. Ints alternate: n=1 gives -1000 and n=2 gives 2147483645.
    // Doubles give 0.1 for n=1 and 45000 plus 2/86400 for n=2.
    int n = 0;
    const QStringList names = r.fieldNames();
    for (const QString &name : names) {
        ++n;
        const QVariant current = r.fieldValue(name);
        bool ok = false;
        switch (current.typeId()) {
        case QMetaType::QString:
            ok = r.setFieldValue(name, QStringLiteral("Değer \"%1\" \\ çğışöü\n\t\u0001 €").arg(n));
            break;
        case QMetaType::Int:
            ok = r.setFieldValue(name, n % 2 ? -1000 * n : std::numeric_limits<qint32>::max() - n);
            break;
        case QMetaType::Double:
            ok = r.setFieldValue(name, n % 2 ? 0.1 * n : 45000.0 + n / 86400.0);
            break;
        case QMetaType::Bool:
            ok = r.setFieldValue(name, true);
            break;
        // A field of any other kind, such as an array, leaves ok false and aborts the run, so only
        // records made of scalar fields can be filled.
        default:
            break;
        }
        if (!ok)
            qFatal("cannot fill field %s", qPrintable(name));
    }
}

// The name lists must match in order before the values are compared one by one with QVariant
// equality. A failure returns from this helper only, and QtTest records it against the calling
// test.
void compareFields(const TRecordBase &actual, const TRecordBase &expected)
{
    const QStringList names = expected.fieldNames();
    QCOMPARE(actual.fieldNames(), names);
    for (const QString &name : names)
        QVERIFY2(actual.fieldValue(name) == expected.fieldValue(name), qPrintable(name));
}

// Seven of the eleven known types; the array-holding records such as TAcilisEkranlariki are left
// out because fillDistinct cannot fill them.
const QStringList scalarTypes = {
    QStringLiteral("baglantiu.TSonucBilgisi"),    QStringLiteral("baglantiu.TSiparisDipAyrinti"),
    QStringLiteral("baglantiu.TTusSonuclari"),    QStringLiteral("mobilstokunit.TMobilStok"),
    QStringLiteral("mobilstokunit.TMobilSepet"),  QStringLiteral("mobilstokunit.TMobilCariBilgisi"),
    QStringLiteral("mobilstokunit.TAcilisEkran"),
};

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The exact prefix fixes the key order type, id, fields and the absence of whitespace.
    // memberOrder then checks the 20 members in their declared order, read from the text because a
    // parsed QJsonObject does not keep key order.
    void newSessionRecord_jsonHasStartValuesInDeclaredOrder()
    {
        const TSonucBilgisi s;
        const QByteArray text = s.toJsonText();
        QVERIFY(text.startsWith("{\"type\":\"baglantiu.TSonucBilgisi\",\"id\":1,\"fields\":{"));
        const QStringList expectedOrder = {
            QStringLiteral("FBILGISAYARID"), QStringLiteral("FSaticiMail"),   QStringLiteral("FSirano"),
            QStringLiteral("FCariAdi"),      QStringLiteral("FSIFRE"),        QStringLiteral("FSaticiNo"),
            QStringLiteral("FCARINO"),       QStringLiteral("FAKTIF"),        QStringLiteral("FKullanicimail"),
            QStringLiteral("FADI"),          QStringLiteral("FSaticiTelefon"), QStringLiteral("Fcarikod"),
            QStringLiteral("FVarmi"),        QStringLiteral("FSaticiAdi"),    QStringLiteral("FBilgiSayarAdi"),
            QStringLiteral("FDisip"),        QStringLiteral("FIcip"),         QStringLiteral("FBilgisayarKullanici"),
            QStringLiteral("FMusteriTipi"),  QStringLiteral("FVersion"),
        };
        QCOMPARE(memberOrder(text), expectedOrder);

        // The start values are checked on the parsed object: FMusteriTipi and FVersion are 1,
        // FVarmi is false, four numeric members are 0, and every other member is an empty string.
        const QJsonObject fields = parse(text).value(u"fields").toObject();
        QCOMPARE(fields.size(), 20);
        for (const QString &name : expectedOrder) {
            const QJsonValue v = fields.value(name);
            if (name == u"FMusteriTipi" || name == u"FVersion")
                QCOMPARE(v, QJsonValue(1));
            else if (name == u"FVarmi")
                QCOMPARE(v, QJsonValue(false));
            else if (name == u"FSirano" || name == u"FSaticiNo" || name == u"FCARINO" || name == u"FAKTIF")
                QCOMPARE(v, QJsonValue(0));
            else
                QCOMPARE(v, QJsonValue(QString()));
        }
    }

    void newRecords_startValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("firstAndLast");
        // Values in this map are compared through QJsonValue::toVariant, and every member not
        // listed must be an empty string, 0 or false.
        QTest::addColumn<QVariantMap>("nonZero"); // members whose start value is not empty / 0 / false

        QTest::newRow("footer") << u"baglantiu.TSiparisDipAyrinti"_s << 8
                                << QStringList{u"FSizinMesaj"_s, u"FSaticiNotu"_s} << QVariantMap{};
        QTest::newRow("counters") << u"baglantiu.TTusSonuclari"_s << 6
                                  << QStringList{u"FAlindi"_s, u"FGoruldu"_s} << QVariantMap{};
        QTest::newRow("stock") << u"mobilstokunit.TMobilStok"_s << 35
                               << QStringList{u"FStokNo"_s, u"FFiyat"_s}
                               << QVariantMap{{u"FBirim"_s, u"ADET"_s}, {u"FKDV"_s, 20}};
        QTest::newRow("basket line") << u"mobilstokunit.TMobilSepet"_s << 53
                                     << QStringList{u"FKARGOID"_s, u"FResim"_s} << QVariantMap{};
        QTest::newRow("customer card") << u"mobilstokunit.TMobilCariBilgisi"_s << 30
                                       << QStringList{u"FBILGISAYARID"_s, u"FILCE"_s} << QVariantMap{};
        QTest::newRow("opening screen") << u"mobilstokunit.TAcilisEkran"_s << 4
                                        << QStringList{u"FSiraNo"_s, u"FArama"_s} << QVariantMap{};
    }
    // The checks go from the factory's type name, through the member count and the first and last
    // member as they appear in the text, to the start value of every member.
    void newRecords_startValues()
    {
        QFETCH(QString, type);
        QFETCH(int, count);
        QFETCH(QStringList, firstAndLast);
        QFETCH(QVariantMap, nonZero);

        const auto r = createRecord(type);
        QVERIFY(r);
        QCOMPARE(r->typeName(), type);
        const QByteArray text = r->toJsonText();
        const QStringList order = memberOrder(text);
        QCOMPARE(order.size(), count);
        QCOMPARE(order.first(), firstAndLast.first());
        QCOMPARE(order.last(), firstAndLast.last());

        const QJsonObject obj = parse(text);
        QCOMPARE(obj.value(u"type").toString(), type);
        QCOMPARE(obj.value(u"id"), QJsonValue(1));
        const QJsonObject fields = obj.value(u"fields").toObject();
        QCOMPARE(fields.size(), count);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QJsonValue v = it.value();
            if (nonZero.contains(it.key()))
                QCOMPARE(v.toVariant(), nonZero.value(it.key()));
            else
                QVERIFY2(v == QJsonValue(QString()) || v == QJsonValue(0) || v == QJsonValue(false),
                         qPrintable(it.key()));
        }
    }

    // The member keeps the FKampnayali spelling used on the wire. When both spellings are present,
    // FKampnayali gets 7 and the other spelling is skipped as an unknown member.
    void stockCampaignMember_keepsItsWireSpelling()
    {
        TMobilStok s;
        s.FKampnayali = 1;
        QVERIFY(s.toJsonText().contains("\"FKampnayali\":1"));
        const auto back = TMobilStok::fromJsonText(
            R"({"type":"mobilstokunit.TMobilStok","id":1,"fields":{"FKampnayali":7,"FKampanyali":9}})");
        QCOMPARE(back.FKampnayali, 7);
    }

    void filledRecords_roundTripAndBothFormsAgree_data()
    {
        QTest::addColumn<QString>("type");
        for (const QString &t : scalarTypes)
            QTest::newRow(qPrintable(t)) << t;
    }
    // Three checks on each filled record: the text form parses to exactly the object form, the
    // text holds no raw control character even though fillDistinct puts \n, \t and U+0001 into
    // every string, and decoding either form gives back every field.
    void filledRecords_roundTripAndBothFormsAgree()
    {
        QFETCH(QString, type);
        const auto original = createRecord(type);
        fillDistinct(*original);

        const QByteArray text = original->toJsonText();
        QCOMPARE(parse(text), original->toJson());
        // Strict JSON readers refuse raw control characters inside strings.
        QVERIFY(std::none_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x20; }));

        const auto fromText = recordFromJsonText(text);
        QVERIFY(fromText);
        compareFields(*fromText, *original);
        const auto fromObject = recordFromJson(original->toJson());
        compareFields(*fromObject, *original);
    }

    // Kopyala is tried on six types, with equality checked both field by field and through
    // operator==.
    void kopyala_copiesEveryField()
    {
        TSonucBilgisi source;
        fillDistinct(source);
        TSonucBilgisi copy;
        copy.Kopyala(source);
        compareFields(copy, source);
        QVERIFY(copy == source);
        source.FCARINO = 99; // the copy is independent of its source
        QVERIFY(copy.FCARINO != 99);
        QVERIFY(!(copy == source));

        TMobilSepet line;
        fillDistinct(line);
        TMobilSepet lineCopy;
        lineCopy.Kopyala(line);
        compareFields(lineCopy, line);

        TMobilStok stock;
        fillDistinct(stock);
        TMobilStok stockCopy;
        stockCopy.Kopyala(stock);
        compareFields(stockCopy, stock);

        TMobilCariBilgisi card;
        fillDistinct(card);
        TMobilCariBilgisi cardCopy;
        cardCopy.Kopyala(card);
        compareFields(cardCopy, card);

        TSiparisDipAyrinti footer;
        fillDistinct(footer);
        TSiparisDipAyrinti footerCopy;
        footerCopy.Kopyala(footer);
        compareFields(footerCopy, footer);

        TTusSonuclari counters;
        fillDistinct(counters);
        TTusSonuclari countersCopy;
        countersCopy.Kopyala(counters);
        compareFields(countersCopy, counters);

        // An absent source copies nothing.
        const TSonucBilgisi before = copy;
        // The cast gives the null pointer the record's pointer type, which picks the Kopyala
        // overload that takes a pointer.
        copy.Kopyala(static_cast<const TSonucBilgisi *>(nullptr));
        compareFields(copy, before);
    }

    // The unknown members, one of them holding nested arrays and a null, are skipped, and id 5 is
    // accepted. Missing members keep their start values, such as FBirim "ADET" and FKDV 20.
    void decode_ignoresUnknownAndKeepsStartValuesOfMissing()
    {
        const auto s = TMobilStok::fromJsonText(R"({"type":"mobilstokunit.TMobilStok","id":5,"fields":{
            "FKod":"FR-100","FListeFiyati":12.5,"Gelecek":{"x":[1,2,{"y":null}]},"FYok":"?"}})");
        QCOMPARE(s.FKod, u"FR-100"_s);
        QCOMPARE(s.FListeFiyati, 12.5);
        QCOMPARE(s.FBirim, u"ADET"_s);
        QCOMPARE(s.FKDV, 20.0);
        QCOMPARE(s.FStokNo, 0);

        // An envelope without an id still decodes, and an empty fields object leaves the start
        // values of 1.
        const auto session = TSonucBilgisi::fromJsonText(R"({"type":"baglantiu.TSonucBilgisi","fields":{}})");
        QCOMPARE(session.FMusteriTipi, 1);
        QCOMPARE(session.FVersion, 1);
    }

    // Each literal must decode to a whole int32 value. The expected column is a double so that
    // both boundaries, 1.2e3 as 1200 and -0 as 0 all fit in one column.
    void decode_numberEdges_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<double>("expected");
        QTest::newRow("int32 max") << QByteArray("FCARINO") << QByteArray("2147483647") << 2147483647.0;
        QTest::newRow("int32 min") << QByteArray("FCARINO") << QByteArray("-2147483648") << -2147483648.0;
        QTest::newRow("int32 written with exponent") << QByteArray("FCARINO") << QByteArray("1.2e3") << 1200.0;
        QTest::newRow("int32 negative zero") << QByteArray("FCARINO") << QByteArray("-0") << 0.0;
    }
    void decode_numberEdges()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, literal);
        QFETCH(double, expected);
        const auto s = TSonucBilgisi::fromJsonText("{\"type\":\"baglantiu.TSonucBilgisi\",\"id\":1,\"fields\":{\"" +
                                                   member + "\":" + literal + "}}");
        QCOMPARE(double(s.FCARINO), expected);
    }

    // The values include fractions with no short decimal form, magnitudes near the ends of the
    // double range, a date-like serial with many digits, and negative zero.
    void doubles_roundTripExactly()
    {
        TMobilSepet line;
        const double values[] = {0.1, 1.0 / 3.0, -2.5e-300, 1.7976931348623157e308, 45291.999988425923, -0.0};
        for (double v : values) {
            line.FBIRIMFIYAT = v;
            const auto back = TMobilSepet::fromJsonText(line.toJsonText());
            QCOMPARE(back.FBIRIMFIYAT, v);
        }
    }

    // Encoding a NaN must throw and name the member. The infinity below is tried through toJson,
    // so both encoding forms refuse non-finite values.
    void nonFiniteDouble_isRefusedNamingTheMember()
    {
        TMobilStok s;
        s.FNetFiyat = std::numeric_limits<double>::quiet_NaN();
        try {
            (void)s.toJsonText();
            QFAIL("NaN was encoded");
        } catch (const RecordFormatError &e) {
            QVERIFY2(e.message().contains(u"FNetFiyat"), e.what());
        }
        s.FNetFiyat = 1;
        s.FKalan = std::numeric_limits<double>::infinity();
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, s.toJson());
    }

    void dateZero_isTheEpoch()
    {
        const auto line = TMobilSepet::fromJsonText(
            R"({"type":"mobilstokunit.TMobilSepet","id":1,"fields":{"FTARIH":0,"FVERILISTARIHI":45291.5}})");
        QCOMPARE(line.FTARIH, 0.0);
        QCOMPARE(line.FVERILISTARIHI, 45291.5);
        // A fresh line writes FTARIH as a plain 0 followed by a comma, so not as 0.0, and FTARIH
        // is not the last member.
        QVERIFY(TMobilSepet().toJsonText().contains("\"FTARIH\":0,"));
    }

    // setFieldValue returns false for an unknown name, for a value outside int32 (2^40) and for
    // text given to an int member, and each failed set leaves FCARINO at 42. An unknown name read
    // through fieldValue gives an invalid QVariant.
    void fieldAccessByName()
    {
        TSonucBilgisi s;
        QVERIFY(s.setFieldValue(u"FCARINO", 42));
        QVERIFY(s.setFieldValue(u"FADI", u"ahmet"_s));
        QVERIFY(s.setFieldValue(u"FVarmi", true));
        QCOMPARE(s.FCARINO, 42);
        QCOMPARE(s.FADI, u"ahmet"_s);
        QVERIFY(s.FVarmi);
        QCOMPARE(s.fieldValue(u"FMusteriTipi"), QVariant(1));
        QVERIFY(!s.fieldValue(u"FYok").isValid());
        QVERIFY(!s.setFieldValue(u"FYok", 1));
        QVERIFY(!s.setFieldValue(u"FCARINO", qint64(1) << 40)); // out of int32 range
        QVERIFY(!s.setFieldValue(u"FCARINO", u"kırk"_s));
        QCOMPARE(s.FCARINO, 42);
    }

    // Every known type must come out of the factory, survive a text round trip and a clone with
    // its type name intact. Any other name gives no record.
    void factory_buildsEveryKnownTypeAndRejectsOthers()
    {
        const QStringList types = knownRecordTypes();
        QCOMPARE(types.size(), 11);
        for (const QString &t : types) {
            const auto r = createRecord(t);
            QVERIFY2(r, qPrintable(t));
            QCOMPARE(r->typeName(), t);
            const auto again = recordFromJsonText(r->toJsonText());
            QCOMPARE(again->typeName(), t);
            QCOMPARE(again->clone()->typeName(), t);
        }
        QVERIFY(!createRecord(u"baglantiu.TYok"));
        // A JSON null gives no record from both the generic and the typed decode.
        QVERIFY(recordFromJson(QJsonValue(QJsonValue::Null)) == nullptr);
        QVERIFY(recordFromJsonAs<TSonucBilgisi>(QJsonValue(QJsonValue::Null)) == nullptr);

        const auto session = recordFromJsonAs<TSonucBilgisi>(TSonucBilgisi().toJson());
        QVERIFY(session);
        QCOMPARE(session->FMusteriTipi, 1);
    }

    // An empty array is written as []. In a filled one, the holder takes id 1 and its three
    // elements take ids 2, 3 and 4.
    void arrays_emptyAndFilledRoundTrip()
    {
        TAcilisEkranlariki empty;
        QCOMPARE(empty.toJsonText(),
                 QByteArray(R"({"type":"mobilstokunit.TAcilisEkranlariki","id":1,"fields":{"FEkranlar":[]}})"));
        QCOMPARE(empty.toJson().value(u"fields").toObject().value(u"FEkranlar"), QJsonValue(QJsonArray()));

        TAcilisEkranlariki screens;
        for (int i = 1; i <= 3; ++i) {
            TAcilisEkran e;
            e.FSiraNo = i;
            e.FBaslik = u"Kampanya %1"_s.arg(i);
            e.FResim = u"FFD8FFE0"_s;
            e.FArama = u"FREN"_s;
            screens.FEkranlar.push_back(e);
        }
        const QByteArray text = screens.toJsonText();
        const QJsonObject obj = parse(text);
        QCOMPARE(obj, screens.toJson());
        const QJsonArray array = obj.value(u"fields").toObject().value(u"FEkranlar").toArray();
        QCOMPARE(array.size(), 3);
        for (int i = 0; i < 3; ++i) { // nested records take the ids after their holder's
            QCOMPARE(array.at(i).toObject().value(u"id"), QJsonValue(i + 2));
            QCOMPARE(array.at(i).toObject().value(u"type"), QJsonValue(u"mobilstokunit.TAcilisEkran"_s));
        }
        const auto back = TAcilisEkranlariki::fromJsonText(text);
        QCOMPARE(back.FEkranlar.size(), std::size_t(3));
        QCOMPARE(back.FEkranlar[2].FSiraNo, 3);
        QCOMPARE(back.FEkranlar[2].FBaslik, u"Kampanya 3"_s);

        // Array-holding records keep their elements under FItems. A member left at its start
        // value, such as a's FBirim, survives the round trip.
        TMobilStoklar stocks;
        TMobilStok a;
        a.FKod = u"A"_s;
        TMobilStok b;
        fillDistinct(b);
        stocks.Add(a);
        stocks.Add(b);
        // This decode starts from a parsed object rather than from text.
        const auto stocksBack = TMobilStoklar::fromJson(parse(stocks.toJsonText()));
        QCOMPARE(stocksBack.Count(), 2);
        QCOMPARE(stocksBack[0].FKod, u"A"_s);
        QCOMPARE(stocksBack[0].FBirim, u"ADET"_s);
        compareFields(stocksBack[1], b);
        QVERIFY(stocksBack == stocks);
        QVERIFY(stocks.toJsonText().contains(R"("fields":{"FItems":[{"type":"mobilstokunit.TMobilStok","id":2,)"));

        // An FItems value of null decodes as an empty list rather than as an error.
        const auto fromNull = TMobilSepetler::fromJsonText(
            R"({"type":"mobilstokunit.TMobilSepetler","id":1,"fields":{"FItems":null}})");
        QCOMPARE(fromNull.Count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
