// The font configuration read ahead at start-up gives Qt the same fonts, and the same answers to
// font requests, as fontconfig's own reading; a configuration it cannot read leaves fontconfig to
// read it (and fall back) as it would have.
#include "app/yaziayarlari.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const char childOption[] = "--yazilar";

// What the font database offers and what a few requests resolve to (an alias from the metric
// rules, a generic name, a family that may be missing).
QString yazilar()
{
    QStringList satirlar = QFontDatabase::families();
    for (const QString &istek : {u"Arial"_s, u"Tahoma"_s, u"Sans Serif"_s, u"monospace"_s, u"Times New Roman"_s}) {
        QFont f(istek);
        satirlar << istek + u" -> "_s + QFontInfo(f).family();
        f.setBold(true);
        satirlar << istek + u" bold -> "_s + QFontInfo(f).family();
    }
    return satirlar.join(u'\n');
}

// A child that reads the configuration ahead ("once") or leaves it to fontconfig ("kendi"), then
// prints whether the reading ahead is in use and the fonts it sees.
int child(int argc, char **argv)
{
    const bool once = std::strcmp(argv[2], "once") == 0;
    if (once)
        YaziAyarlariniOnceOku();
    QApplication app(argc, argv);
    const bool kullanilan = YaziAyarlariniBekle();
    std::printf("%s\n%s\n", once ? (kullanilan ? "okundu" : "okunamadi") : "-", qPrintable(yazilar()));
    return 0;
}

struct Cikti {
    QString okuma;
    QString yazilar;
};

Cikti calistir(const QString &kip, const QByteArray &ayarDosyasi)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    if (!ayarDosyasi.isNull())
        env.insert(u"FONTCONFIG_FILE"_s, QString::fromLocal8Bit(ayarDosyasi));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childOption), kip});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype nl = out.indexOf(u'\n');
    return {out.left(nl), out.mid(nl + 1)};
}

} // namespace

class TstYaziAyarlari : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readAhead_sameFontsAsFontconfigsOwn_data();
    void readAhead_sameFontsAsFontconfigsOwn();
};

void TstYaziAyarlari::readAhead_sameFontsAsFontconfigsOwn_data()
{
    QTest::addColumn<QByteArray>("ayar");      // FONTCONFIG_FILE's contents; null: the system's
    QTest::addColumn<bool>("okunur");          // the reading ahead is in use
    QTest::newRow("the system's configuration") << QByteArray() << true;
    QTest::newRow("a configuration that cannot be parsed") << QByteArray("<fontconfig><dir>") << false;
    QTest::newRow("an empty file") << QByteArray("") << false;
}

void TstYaziAyarlari::readAhead_sameFontsAsFontconfigsOwn()
{
#ifndef TELMORA_HAVE_FONTCONFIG
    QSKIP("built without fontconfig: nothing is read ahead");
#endif
    QFETCH(QByteArray, ayar);
    QFETCH(bool, okunur);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray dosya;
    if (!ayar.isNull()) {
        dosya = dir.filePath(u"fonts.conf"_s).toLocal8Bit();
        QFile f(QString::fromLocal8Bit(dosya));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ayar);
    }
    const Cikti once = calistir(u"once"_s, dosya);
    const Cikti kendi = calistir(u"kendi"_s, dosya);
    QCOMPARE(once.okuma, okunur ? u"okundu"_s : u"okunamadi"_s);
    QCOMPARE(kendi.okuma, u"-"_s);
    QVERIFY(!kendi.yazilar.isEmpty());
    QCOMPARE(once.yazilar, kendi.yazilar);
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], childOption) == 0)
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    TstYaziAyarlari t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_yaziayarlari.moc"
