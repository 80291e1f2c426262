// The compile-time parameter lists that method implementations name their arguments by: the lookup
// the accessors make while compiling, and agreement with the catalogue the client and the codec use.

#include "server/methodparams.h"

#include <QTest>

using remote::Method;
using telmora::server::declaredParams;
using telmora::server::findParam;
using telmora::server::ParamUse;

// Found: the ordinal in declared order.
static_assert(findParam<Method::SepetEkle2>("miktar", ParamUse::Double) == 5);
static_assert(findParam<Method::SepetEkle2>("ind4", ParamUse::Double) == 13);
static_assert(findParam<Method::StokAra>("carino", ParamUse::Text) == 1);
static_assert(findParam<Method::MobilStokaraAdimli>("toplam", ParamUse::OutInteger) == 7);
static_assert(findParam<Method::KurlariAl>("eur", ParamUse::OutDouble) == 1);
static_assert(findParam<Method::BelgeIndir2>("adi", ParamUse::OutText) == 2);
static_assert(findParam<Method::BelgeIndir2>("bilgi", ParamUse::Any) == 3);
// Not found: another kind, another method's name, a different spelling, in for out and out for in.
static_assert(!findParam<Method::SepetEkle2>("miktar", ParamUse::Int32));
static_assert(!findParam<Method::StokAra>("carino", ParamUse::Int32));
static_assert(!findParam<Method::SepetVer2>("idnosu", ParamUse::Int32));
static_assert(!findParam<Method::SepetEkle2>("Miktar", ParamUse::Double));
static_assert(!findParam<Method::SepetEkle2>("miktar ", ParamUse::Double));
static_assert(!findParam<Method::MobilStokaraAdimli>("toplam", ParamUse::Int32));
static_assert(!findParam<Method::ResimVer5>("stokno", ParamUse::OutInteger));
static_assert(!findParam<Method::KurlariAl>("eur", ParamUse::OutInteger));
static_assert(!findParam<Method::KayanYaziGetir>("", ParamUse::Any));

class TestMethodParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyMethod_matchesTheCatalogue_data()
    {
        QTest::addColumn<int>("method");
        for (const remote::MethodInfo &m : remote::serverMethods())
            QTest::newRow(m.name) << m.number - 1;
    }
    void everyMethod_matchesTheCatalogue()
    {
        QFETCH(int, method);
        const remote::MethodInfo &info = remote::methodInfo(Method(method));
        const auto declared = declaredParams(Method(method));
        QCOMPARE(declared.size(), info.params.size());
        for (std::size_t i = 0; i < declared.size(); ++i) {
            const QByteArray where = QByteArray(info.name) + " #" + QByteArray::number(qulonglong(i));
            QVERIFY2(declared[i].name == std::string_view(info.params[i].name), where.constData());
            QVERIFY2(declared[i].kind == info.params[i].kind, where.constData());
            QVERIFY2(declared[i].out == info.params[i].out, where.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestMethodParams)
#include "tst_methodparams.moc"
