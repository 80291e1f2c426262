/*
 * Drives the platform's custom widgets through QTest. Most checks render a widget with grab() and
 * sample or count pixel colours; input is sent as key events directly. The helpers at the top are
 * shared: countPixels and isRed judge rendered images, typeText delivers non-ASCII characters, and
 * stockSearchMapping supplies the letter mapping that UpperLineEdit applies to typed text. Opening
 * a file or address and playing a system sound are observed through hooks that record each call,
 * and each of those tests sets its hook back to empty before comparing.
 */
#include "platform/shell.h"
#include "platform/sounds.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/gifanimator.h"
#include "platform/widgets/iconassets.h"
#include "platform/widgets/marqueelabel.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/picturemarquee.h"
#include "platform/widgets/statuslegend.h"
#include "platform/widgets/stockstatus.h"
#include "platform/widgets/upperlineedit.h"
#include "platform/widgets/wholenumberspinbox.h"

#include "gifbytes.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "widgetsshowcase.h"

using namespace Qt::StringLiterals;

namespace {

// Calls match once per pixel and counts the hits; a 48 x 48 icon, for example, means 2304 calls.
int countPixels(const QImage &img, const std::function<bool(QColor)> &match)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += match(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool isRed(QColor c)
{
    // The loose thresholds accept antialiased and recompressed reds; pure Qt::red (255,0,0) passes
    // easily.
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Sends each character as a key press carrying that text (QTest::keyClicks knows only ASCII).
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // Key_unknown carries the character only as text, so the widget sees just that text.
        // sendEvent delivers the event synchronously, and a release follows every press.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

QImage render(QWidget &w)
{
    // Converting to one fixed format makes pixelColor results comparable whatever format grab()
    // returned.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The search box's Turkish letter rule, as the stock list supplies it.
QString stockSearchMapping(QChar c)
{
    // Built once, on first use. Only these twelve letters are mapped; value(c, c) returns any
    // other character unchanged, so plain i is left to the widget's own upper-casing.
    static const QHash<QChar, QChar> map = {
        {u'ğ', u'g'}, {u'ü', u'u'}, {u'ş', u's'}, {u'ö', u'o'}, {u'ç', u'c'}, {u'ı', u'I'},
        {u'Ğ', u'G'}, {u'Ü', u'U'}, {u'Ş', u'S'}, {u'İ', u'I'}, {u'Ö', u'O'}, {u'Ç', u'C'},
    };
    return QString(map.value(c, c));
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Icon resources are registered once, before any test asks for an icon.
    void initTestCase() { initIconAssets(); }
    void icons_allRenderFromResources();
    void stockStatusIcons_andLegend();

    void marquee_scrollsAndWraps();
    void marquee_timerDrivesScrolling();
    void marquee_rendersHtmlItems();
    void pictureMarquee_drawsHandlerPictures();

    void gif_loadsAndAnimates();
    void gif_badBytesRefusedAndPreviousKept_data();
    void gif_badBytesRefusedAndPreviousKept();
    void gif_stretchCentreAndAutoHeight();

    void money_showsPattern_data();
    void money_showsPattern();
    void money_typingUpdatesValueAndRoundsOnFinish_data();
    void money_typingUpdatesValueAndRoundsOnFinish();
    void money_readOnlyIgnoresTyping();

    void spinBox_keepsTextAsTyped_data();
    void spinBox_keepsTextAsTyped();
    void spinBox_stepsFromTypedText_data();
    void spinBox_stepsFromTypedText();

    void upperEdit_typedTextMappedAndUpperCased_data();
    void upperEdit_typedTextMappedAndUpperCased();
    void upperEdit_pastedAndSetTextOnlyUpperCased();

    void busyIndicator_hiddenUntilShownAndSpinsOnlyWhenVisible();

    void pictureBox_fitsProportionally_data();
    void pictureBox_fitsProportionally();

    void shellOpen_passesUrlToHook_data();
    void shellOpen_passesUrlToHook();
    void systemSound_goesToHook();

    void showcase_rendersEveryWidget();
};

void TestWidgets::icons_allRenderFromResources()
{
    // Lists every SVG in the resource folder; each one is then rendered below, not just the
    // required names.
    const QStringList names = QDir(u":/icons"_s).entryList({u"*.svg"_s});
    for (const char *required : {"picture", "new", "campaign", "search", "clear", "logo", "placeholder", "tab-stock",
                                 "tab-basket", "tab-orders", "tab-statement", "tab-new", "tab-campaign",
                                 "tab-announcements", "tab-balances"})
        QVERIFY2(names.contains(QLatin1String(required) + u".svg"_s), required);
    for (const QString &name : names) {
        const QImage img = QIcon(u":/icons/"_s + name).pixmap(48, 48).toImage();
        QVERIFY2(!img.isNull(), qPrintable(name));
        const int drawn = countPixels(img, [](QColor c) { return c.alpha() > 0; });
        // More than 48*48/20 = 115 of the 2304 pixels must be non-transparent for the icon to
        // count as drawn.
        QVERIFY2(drawn > 48 * 48 / 20, qPrintable(name));  // not an empty or broken drawing
    }
}

void TestWidgets::stockStatusIcons_andLegend()
{
    // Every status index from 0 to StockStatusCount - 1 needs both an icon and an icon file that
    // exists.
    for (int status = 0; status < StockStatusCount; ++status) {
        QVERIFY(!stockStatusIcon(status).isNull());
        QVERIFY(QFile::exists(stockStatusIconPath(status)));
    }
    QSet<QString> pixels;  // every status looks different
    for (int status = 0; status < StockStatusCount; ++status) {
        const QImage img = stockStatusIcon(status).pixmap(24, 24).toImage();
        // Builds a key from the centre pixel and a left pixel. The set reaches StockStatusCount
        // entries only if no two statuses share that pair.
        pixels.insert(QString::number(img.pixel(12, 12), 16) + QString::number(img.pixel(4, 12), 16));
    }
    QCOMPARE(pixels.size(), StockStatusCount);
    // Indexes outside the checked range, below and above it, give a null icon.
    QVERIFY(stockStatusIcon(-1).isNull());
    QVERIFY(stockStatusIcon(6).isNull());

    StatusLegend legend;
    legend.resize(900, 27);
    legend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&legend));
    QCOMPARE(legend.findChild<QLabel *>(u"legendTitle"_s)->text(), u"Durum Açıklaması:    "_s);
    // The legend order is not the numeric order: status 5 comes before 4, and 0 comes last.
    const QList<int> order{1, 2, 3, 5, 4, 0};
    const QStringList captions{u" Stok mevcut  "_s, u" Telefon Açınız  "_s, u" Yolda  "_s,
                               u" Tedarik Sürecinde "_s, u" Özel Sipariş  "_s, u" Yok  "_s};
    int lastX = -1;
    for (int i = 0; i < order.size(); ++i) {
        auto *icon = legend.findChild<QLabel *>(u"legendIcon%1"_s.arg(order[i]));
        auto *caption = legend.findChild<QLabel *>(u"legendCaption%1"_s.arg(order[i]));
        QVERIFY(icon && caption);
        QCOMPARE(caption->text(), captions[i]);
        QVERIFY(!icon->pixmap().isNull());
        // Each icon must sit right of the previous caption, and each caption right of its icon, so
        // the entries run left to right in this order.
        QVERIFY(icon->x() > lastX && caption->x() > icon->x());
        lastX = caption->x();
    }
}

void TestWidgets::marquee_scrollsAndWraps()
{
    MarqueeLabel m;
    m.resize(300, 40);
    m.addItem(u"<b>Kampanya</b>"_s);
    m.addItem(u"ikinci"_s, false);
    m.setSpacing(5);
    const int w0 = m.contentWidth();
    QVERIFY(w0 > 0);
    m.setSpacing(25);
    // Raising the spacing by 20 widened the content by exactly 20, so two items have one gap
    // between them and none after the last.
    QCOMPARE(m.contentWidth(), w0 + 20);  // one gap between two items

    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // The offset starts at the widget width, 300, so the text begins just beyond the right edge.
    QCOMPARE(m.offset(), 300);  // enters from the right edge
    m.advance();
    QCOMPARE(m.offset(), 299);
    // Each advance moves 1 pixel. Going from 299 to -(contentWidth - 1) takes 299 + contentWidth -
    // 1 steps; with a contentWidth of 150, that is 448 steps ending at -149.
    const int steps = 299 + m.contentWidth() - 1;
    for (int i = 0; i < steps; ++i)
        m.advance();
    QCOMPARE(m.offset(), -(m.contentWidth() - 1));  // last pixel column still visible
    m.advance();
    // One more step would put the offset at -contentWidth, fully off the left edge, so it resets
    // to the width.
    QCOMPARE(m.offset(), 300);  // gone on the left: starts again at the right

    m.clearItems();
    QCOMPARE(m.itemCount(), 0);
    QCOMPARE(m.contentWidth(), 0);
    m.start();  // running without items is allowed
    QVERIFY(m.isRunning());
}

void TestWidgets::marquee_timerDrivesScrolling()
{
    MarqueeLabel m;
    m.resize(200, 40);
    m.addItem(u"yazı"_s);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // The defaults are a 10 ms interval and a 1-pixel step, which the timing waits below depend
    // on.
    QCOMPARE(m.interval(), 10);
    QCOMPARE(m.step(), 1);
    QVERIFY(!m.isRunning());
    QTest::qWait(50);
    QCOMPARE(m.offset(), 200);  // nothing moves before start()
    m.start();
    // QTRY_VERIFY polls until the condition holds or it times out. Passing needs more than ten
    // 1-pixel steps after start().
    QTRY_VERIFY(m.offset() < 190);
    m.stop();
    const int stopped = m.offset();
    // 60 ms is six intervals; an unchanged offset shows that stop() halted the timer.
    QTest::qWait(60);
    QCOMPARE(m.offset(), stopped);
}

void TestWidgets::marquee_rendersHtmlItems()
{
    MarqueeLabel html;
    MarqueeLabel plain;
    for (MarqueeLabel *m : {&html, &plain}) {
        m->resize(500, 40);
        // A near-white background can be told apart from anything painted in pure white.
        m->setBackgroundColor(QColor(253, 253, 253));
        QFont f = m->font();
        f.setPixelSize(24);
        m->setFont(f);
    }
    const QString text = u"<font color=\"#ff0000\">KIRMIZI</font> <b>kalın</b>"_s;
    html.addItem(text);
    // false makes the item plain text, so the markup appears literally and the item is wider than
    // the rendered HTML.
    plain.addItem(text, false);
    QCOMPARE(html.itemText(0), text);
    QVERIFY(plain.contentWidth() > html.contentWidth());  // the markup itself is shown
    for (MarqueeLabel *m : {&html, &plain}) {
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        // 480 single steps from the width 500 leave an offset of 20, so columns 0 to 19 show only
        // background.
        for (int i = 0; i < 480; ++i)
            m->advance();  // content now starts at x = 20
    }
    const QImage shot = render(html);
    QVERIFY(countPixels(shot, isRed) > 50);
    QCOMPARE(countPixels(render(plain), isRed), 0);
    // Column 5 lies before the content, so it must show the background colour set above.
    QCOMPARE(shot.pixelColor(5, 20), QColor(253, 253, 253));
}

void TestWidgets::pictureMarquee_drawsHandlerPictures()
{
    PictureMarquee m;
    m.resize(400, 60);
    m.setBackgroundColor(QColor(226, 234, 241));
    QImage banner(120, 30, QImage::Format_RGB32);
    banner.fill(Qt::red);
    QList<int> asked;
    // The handler records each item index it is asked to draw and returns the same red banner
    // every time.
    m.setDrawItemHandler([&](int item) {
        asked.append(item);
        return banner;
    });
    m.setItemCount(1);
    // With one item the content width is that item's picture width alone, 120.
    QCOMPARE(m.contentWidth(), 120);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // 300 steps from the width 400 leave an offset of 100, so the banner spans x = 100 to 220.
    for (int i = 0; i < 300; ++i)
        m.advance();  // picture from x = 100 to 220
    // Clearing the list first means only draws made by this render count.
    asked.clear();
    const QImage shot = render(m);
    QVERIFY(asked.contains(0));
    QVERIFY(isRed(shot.pixelColor(150, 30)));
    // The 30-pixel banner is centred in the 60-pixel height, covering rows 15 to 44. Row 5 is
    // therefore background and row 30 is banner.
    QCOMPARE(shot.pixelColor(150, 5), QColor(226, 234, 241));  // vertically centred
    QCOMPARE(shot.pixelColor(50, 30), QColor(226, 234, 241));
}

void TestWidgets::gif_loadsAndAnimates()
{
    const QByteArray gif = TestGif::animatedGif(
        {TestGif::solid({40, 12}, Qt::red), TestGif::solid({40, 12}, Qt::blue), TestGif::solid({40, 12}, Qt::green)}, 2);
    GifAnimator a;
    QVERIFY(a.isEmpty());
    // The error is preset, so the successful load is proven to clear it.
    QString error = u"stale"_s;
    a.resize(40, 12);
    a.show();
    QVERIFY(a.loadGif(gif, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(a.frameCount(), 3);
    QCOMPARE(a.pictureSize(), QSize(40, 12));
    QSignalSpy frames(&a, &GifAnimator::frameChanged);
    // With three frames, three changes are 0 to 1, 1 to 2 and 2 back to 0, so the last change
    // shows the animation wraps around.
    QTRY_VERIFY(frames.size() >= 3);  // keeps looping
    a.setAnimated(false);
    const int frozen = a.currentFrameNumber();
    // The frame number must not move for 80 ms once animation is switched off.
    QTest::qWait(80);
    QCOMPARE(a.currentFrameNumber(), frozen);
}

void TestWidgets::gif_badBytesRefusedAndPreviousKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = TestGif::animatedGif({TestGif::solid({8, 8}, Qt::red)});
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // These are valid PNG bytes, so the loader must refuse them because they are not a GIF, not
    // because they are broken.
    QImageWriter(&buffer, "png").write(TestGif::solid({8, 8}, Qt::red));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("png") << png;
    QTest::newRow("text") << QByteArray("not a picture at all");
    // 13 bytes are the GIF signature and the logical screen descriptor, so no frame data follows.
    QTest::newRow("header only") << good.left(13);
    QTest::newRow("cut in the colour table") << good.left(300);
}

void TestWidgets::gif_badBytesRefusedAndPreviousKept()
{
    QFETCH(QByteArray, bytes);
    GifAnimator fresh;
    QString error;
    QVERIFY(!fresh.loadGif(bytes, &error));
    // The prefix is 23 characters long, so `size() > 24` demands detail after it. A failed load
    // must also leave a fresh animator empty.
    QVERIFY2(error.startsWith(u"GIF resmi yüklenemedi: "_s) && error.size() > 24, qPrintable(error));
    QVERIFY(fresh.isEmpty());

    GifAnimator shown;
    QVERIFY(shown.loadGif(TestGif::animatedGif({TestGif::solid({20, 10}, Qt::blue)})));
    // A refused load must keep the picture already shown: its size and colour are unchanged
    // afterwards.
    QVERIFY(!shown.loadGif(bytes));
    QCOMPARE(shown.pictureSize(), QSize(20, 10));
    QCOMPARE(shown.currentImage().pixelColor(5, 5), QColor(Qt::blue));
}

void TestWidgets::gif_stretchCentreAndAutoHeight()
{
    const QByteArray gif = TestGif::animatedGif({TestGif::solid({20, 10}, Qt::red)});
    GifAnimator a;
    a.resize(100, 50);
    QVERIFY(a.loadGif(gif));
    // Centred, the 20 x 10 picture covers x = 40 to 59 and y = 20 to 29 of the 100 x 50 widget. So
    // x = 35 is outside it and x = 45 is inside.
    a.setCentre(true);
    QImage shot = render(a);
    QVERIFY(isRed(shot.pixelColor(50, 25)));
    QVERIFY(!isRed(shot.pixelColor(2, 2)));
    QVERIFY(!isRed(shot.pixelColor(35, 25)) && isRed(shot.pixelColor(45, 25)));  // 20 wide, centred
    // Stretching fills the whole widget, so pixels near both opposite corners turn red.
    a.setStretch(true);
    shot = render(a);
    QVERIFY(isRed(shot.pixelColor(2, 2)) && isRed(shot.pixelColor(97, 47)));

    QWidget strip;
    auto *top = new GifAnimator(&strip);
    // With autoHeight the widget's height follows the picture's height, and it is 0 while no
    // picture is loaded.
    top->setAutoHeight(true);
    QCOMPARE(top->height(), 0);  // empty: no height
    QVERIFY(top->loadGif(TestGif::animatedGif({TestGif::solid({300, 37}, Qt::red)})));
    QCOMPARE(top->height(), 37);
    top->clear();
    QCOMPARE(top->height(), 0);
}

void TestWidgets::money_showsPattern_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("tr grouped") << tr << 1234567.891 << u"1.234.567,89"_s;
    QTest::newRow("en grouped") << en << 1234567.891 << u"1,234,567.89"_s;
    QTest::newRow("tr zero") << tr << 0.0 << u"0,00"_s;
    // Two decimals with the half rounded up, 0.125 giving 0,13.
    QTest::newRow("tr below one") << tr << 0.125 << u"0,13"_s;
    QTest::newRow("en negative") << en << -2500.5 << u"-2,500.50"_s;
}

void TestWidgets::money_showsPattern()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    MoneyEdit e;
    e.setLocale(locale);
    QSignalSpy changed(&e, &MoneyEdit::valueChanged);
    e.setValue(value);
    QCOMPARE(e.text(), text);
    QCOMPARE(e.value(), value);
    // A new edit already holds 0, so setting 0 must emit nothing, while any other value emits
    // exactly once.
    QCOMPARE(changed.size(), value == 0.0 ? 0 : 1);
    e.show();
    e.setFocus();
    QTRY_VERIFY(e.hasFocus());
    // Taking focus must not turn the grouped text into a raw number.
    QCOMPARE(e.text(), text);  // the pattern stays while focused
}

void TestWidgets::money_typingUpdatesValueAndRoundsOnFinish_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("whileTyping");
    QTest::addColumn<double>("finished");
    QTest::addColumn<QString>("shown");
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("tr with grouping") << tr << u"1.234,5"_s << 1234.5 << 1234.5 << u"1.234,50"_s;
    // While typing, the value keeps all three decimals. Return rounds it to two: 12.345 becomes
    // 12.35 and 99.999 becomes 100.00.
    QTest::newRow("tr three decimals") << tr << u"12,345"_s << 12.345 << 12.35 << u"12,35"_s;
    QTest::newRow("en plain") << en << u"99.999"_s << 99.999 << 100.0 << u"100.00"_s;
    // The letter is refused and the digits around it are kept, so "7a8" gives 78.
    QTest::newRow("letters rejected") << tr << u"7a8"_s << 78.0 << 78.0 << u"78,00"_s;
    QTest::newRow("empty is zero") << tr << QString() << 0.0 << 0.0 << u"0,00"_s;
}

void TestWidgets::money_typingUpdatesValueAndRoundsOnFinish()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(double, whileTyping);
    QFETCH(double, finished);
    QFETCH(QString, shown);
    MoneyEdit e;
    e.setLocale(locale);
    // The value is first set to 5, so the "empty is zero" row proves that clearing the text sets
    // the value to 0 instead of keeping 5.
    e.setValue(5);
    e.show();
    e.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    // Selecting everything and pressing Delete empties the field before the row's text is typed.
    e.selectAll();
    QTest::keyClick(&e, Qt::Key_Delete);
    QTest::keyClicks(&e, typed);
    QCOMPARE(e.value(), whileTyping);
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(e.value(), finished);
    QCOMPARE(e.text(), shown);
}

void TestWidgets::money_readOnlyIgnoresTyping()
{
    MoneyEdit e;
    e.setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Read-only blocks typing but not setValue, so the value set in code is the one that must
    // survive.
    e.setReadOnly(true);
    e.setValue(12.5);
    e.show();
    e.setFocus();
    QTest::keyClicks(&e, u"999"_s);
    QTest::keyClick(&e, Qt::Key_Return);
    QCOMPARE(e.text(), u"12,50"_s);
    QCOMPARE(e.value(), 12.5);
}

// What is typed stays as typed, whether it is a whole number in range or not: no key is dropped,
// nothing is read as another number, and neither Enter, losing the focus nor hiding puts the
// previous value back.
void TestWidgets::spinBox_keepsTextAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("number");
    QTest::newRow("in range") << u"25"_s << true << 25;
    QTest::newRow("maximum") << u"10000"_s << true << 10000;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("past maximum") << u"20000"_s << false << 0;
    QTest::newRow("below minimum") << u"0"_s << false << 0;
    QTest::newRow("negative") << u"-3"_s << false << 0;
    QTest::newRow("decimal comma") << u"2,5"_s << false << 0;
    QTest::newRow("decimal point") << u"2.5"_s << false << 0;
    QTest::newRow("group separator") << u"1.000"_s << false << 0;
    QTest::newRow("letters") << u"abc"_s << false << 0;
}

void TestWidgets::spinBox_keepsTextAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(int, number);
    QWidget window;
    // The Turkish locale makes ',' the decimal separator and '.' the group separator, so the "2,5"
    // and "1.000" rows cover both.
    window.setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    auto *layout = new QVBoxLayout(&window);
    // The rows below show the arguments at work: 1 is the minimum that valueOrMinimum falls back
    // to, 10000 is the largest accepted number, and 7 is the value that stepping from letters
    // starts from.
    auto *s = new WholeNumberSpinBox(1, 10000, 7, &window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(s);
    layout->addWidget(other);
    window.show();
    // The window is made active explicitly, so the focus changes below take effect.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    s->setFocus();
    s->selectAll();
    QTest::keyClick(s, Qt::Key_Delete);
    typeText(s, typed);

    QCOMPARE(s->text(), typed);
    // parsed is preset to the opposite of the expected result, so typedNumber must write it.
    bool parsed = !ok;
    QCOMPARE(s->typedNumber(&parsed), number);
    QCOMPARE(parsed, ok);
    QCOMPARE(s->valueOrMinimum(), ok ? number : 1);
    if (ok)
        QCOMPARE(s->value(), number);
    // Records the value after typing; in the rows whose text is not a valid number, Enter, losing
    // focus and hiding must still leave it unchanged.
    const int value = s->value();

    QTest::keyClick(s, Qt::Key_Return);
    QCOMPARE(s->text(), typed);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(s->text(), typed);
    s->hide();
    s->show();
    QCOMPARE(s->text(), typed);
    QCOMPARE(s->value(), value);
}

// Up and Down step from the typed number, bounded to the range; from the last value
// when the text holds no number.
void TestWidgets::spinBox_stepsFromTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("up") << u"5"_s << int(Qt::Key_Up) << u"6"_s;
    QTest::newRow("down") << u"5"_s << int(Qt::Key_Down) << u"4"_s;
    // PageUp steps by 10, so 5 becomes 15.
    QTest::newRow("page up") << u"5"_s << int(Qt::Key_PageUp) << u"15"_s;
    QTest::newRow("down at minimum") << u"1"_s << int(Qt::Key_Down) << u"1"_s;
    QTest::newRow("up at maximum") << u"10000"_s << int(Qt::Key_Up) << u"10000"_s;
    // The step result is bounded to the range: 0 + 1 gives 1, and 20000 - 1 is bounded down to
    // 10000.
    QTest::newRow("up from below minimum") << u"0"_s << int(Qt::Key_Up) << u"1"_s;
    QTest::newRow("down from past maximum") << u"20000"_s << int(Qt::Key_Down) << u"10000"_s;
    // Letters hold no number, so stepping starts from the last value, 7, and gives 8.
    QTest::newRow("up from letters") << u"abc"_s << int(Qt::Key_Up) << u"8"_s;
}

void TestWidgets::spinBox_stepsFromTypedText()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, shown);
    WholeNumberSpinBox s(1, 10000, 7);
    s.show();
    s.setFocus();
    s.selectAll();
    QTest::keyClick(&s, Qt::Key_Delete);
    typeText(&s, typed);
    QTest::keyClick(&s, Qt::Key(key));
    QCOMPARE(s.text(), shown);
    QCOMPARE(s.value(), shown.toInt());
}

void TestWidgets::upperEdit_typedTextMappedAndUpperCased_data()
{
    QTest::addColumn<bool>("withMapping");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("turkish lower case mapped") << true << u"ğüşöçı"_s << u"GUSOCI"_s;
    QTest::newRow("turkish upper case mapped") << true << u"ĞÜŞİÖÇ"_s << u"GUSIOC"_s;
    // Plain i is not in the mapping and upper-cases to I, not to the dotted capital.
    QTest::newRow("plain i stays I") << true << u"fiat 131 i"_s << u"FIAT 131 I"_s;
    // Without a mapping, Turkish letters are only upper-cased; dotless ı becomes I.
    QTest::newRow("no mapping keeps letters") << false << u"ağaç ışık"_s << u"AĞAÇ IŞIK"_s;
}

void TestWidgets::upperEdit_typedTextMappedAndUpperCased()
{
    QFETCH(bool, withMapping);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    UpperLineEdit e;
    if (withMapping)
        e.setTypedCharacterMapping(stockSearchMapping);
    QStringList edits;
    // Every textEdited signal is recorded, so the last one can be checked against the final
    // upper-cased text.
    connect(&e, &QLineEdit::textEdited, &e, [&](const QString &t) { edits.append(t); });
    QSignalSpy returned(&e, &QLineEdit::returnPressed);
    e.show();
    e.setFocus();
    typeText(&e, typed);
    QCOMPARE(e.text(), shown);
    QCOMPARE(edits.last(), shown);  // observers of typing see the final text
    QTest::keyClick(&e, Qt::Key_Return);
    // Return must still reach the line edit's own handling and emit returnPressed once.
    QCOMPARE(returned.size(), 1);

    e.setText(u"ABC"_s);
    e.setCursorPosition(1);
    typeText(&e, u"x"_s);
    QCOMPARE(e.text(), u"AXBC"_s);
    // Typing in the middle inserts at the cursor rather than at the end, and the cursor ends up
    // just after the new letter.
    QCOMPARE(e.cursorPosition(), 2);
}

void TestWidgets::upperEdit_pastedAndSetTextOnlyUpperCased()
{
    UpperLineEdit e;
    e.setTypedCharacterMapping(stockSearchMapping);
    // setText upper-cases but skips the typed-character mapping, so ğüş becomes ĞÜŞ.
    e.setText(u"fren balatası"_s);
    QCOMPARE(e.text(), u"FREN BALATASI"_s);
    e.setText(u"ğüş"_s);
    QCOMPARE(e.text(), u"ĞÜŞ"_s);  // not typed: no mapping
    e.clear();
    QGuiApplication::clipboard()->setText(u"çamurluk iç"_s);
    // If the clipboard does not give back what was set, the paste check cannot run here.
    if (QGuiApplication::clipboard()->text() != u"çamurluk iç"_s)
        QSKIP("no clipboard on this platform");
    e.paste();
    // Pasted text is upper-cased without the mapping: ç becomes Ç and i becomes I.
    QCOMPARE(e.text(), u"ÇAMURLUK İÇ"_s.replace(u'İ', u'I'));
}

void TestWidgets::busyIndicator_hiddenUntilShownAndSpinsOnlyWhenVisible()
{
    QWidget parent;
    auto *busy = new BusyIndicator(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // A child of a shown parent must stay hidden, and not spin, until it is shown itself.
    QVERIFY(!busy->isVisible());
    QVERIFY(!busy->isSpinning());
    busy->show();
    QVERIFY(busy->isSpinning());
    const int a = busy->angle();
    // While visible, the angle must change over time on its own.
    QTRY_VERIFY(busy->angle() != a);
    busy->hide();
    QVERIFY(!busy->isSpinning());
}

void TestWidgets::pictureBox_fitsProportionally_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<QRect>("expected");
    // For a 200 x 200 box: 400 x 200 scales by 0.5 to 200 x 100 centred at y = 50, and 100 x 400
    // gives 50 x 200 at x = 75. 50 x 40 stays as it is at (75,80) unless enlarged, when it scales
    // by 4 to 200 x 160 at y = 20.
    QTest::newRow("wide picture shrinks") << QSize(400, 200) << false << QRect(0, 50, 200, 100);
    QTest::newRow("tall picture shrinks") << QSize(100, 400) << false << QRect(75, 0, 50, 200);
    QTest::newRow("small picture keeps size") << QSize(50, 40) << false << QRect(75, 80, 50, 40);
    QTest::newRow("small picture enlarged") << QSize(50, 40) << true << QRect(0, 20, 200, 160);
    QTest::newRow("placeholder fits") << QSize() << false << QRect(0, 25, 200, 150);
}

void TestWidgets::pictureBox_fitsProportionally()
{
    QFETCH(QSize, picture);
    QFETCH(bool, enlarge);
    QFETCH(QRect, expected);
    PictureBox box;
    box.resize(200, 200);
    box.setEnlarge(enlarge);
    box.setBackgroundColor(Qt::white);
    if (picture.isValid()) {
        QImage img(picture, QImage::Format_RGB32);
        img.fill(Qt::red);
        box.setPicture(img);
    }
    QCOMPARE(box.hasPicture(), picture.isValid());
    QCOMPARE(box.pictureRect(), expected);
    const QImage shot = render(box);
    const QPoint centre = expected.center();
    if (picture.isValid()) {
        QVERIFY(isRed(shot.pixelColor(centre)));
        // One pixel inside the top-left corner is checked so the fitted rectangle has no offset.
        QVERIFY(isRed(shot.pixelColor(expected.topLeft() + QPoint(1, 1))));
    } else {
        QVERIFY(countPixels(shot, [](QColor c) { return c != Qt::white; }) > 1000);  // placeholder drawn
    }
    // Two rows above the picture must show the white background; this check is skipped when the
    // picture starts at the top edge.
    if (expected.top() > 2)
        QCOMPARE(shot.pixelColor(centre.x(), expected.top() - 2), QColor(Qt::white));

    QSignalSpy clicked(&box, &PictureBox::clicked);
    // A click anywhere on the box, here its centre, emits clicked once.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(clicked.size(), 1);
}

void TestWidgets::shellOpen_passesUrlToHook_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("site without scheme") << u"www.telmora.com.tr"_s << QUrl(u"http://www.telmora.com.tr"_s);
    QTest::newRow("address") << u"https://b2b.example/sayfa?id=5"_s << QUrl(u"https://b2b.example/sayfa?id=5"_s);
    // The marker is replaced below by a real temporary file whose name has a space and a non-ASCII
    // letter, and the expected URL becomes that file's local URL.
    QTest::newRow("existing file") << u"<file>"_s << QUrl();
    // Input that is only whitespace opens nothing, and shellOpen returns false.
    QTest::newRow("empty") << u"  "_s << QUrl();
}

void TestWidgets::shellOpen_passesUrlToHook()
{
    QFETCH(QString, input);
    QFETCH(QUrl, expected);
    QTemporaryDir dir;
    if (input == u"<file>"_s) {
        input = dir.filePath(u"rapor 12 ğ.pdf"_s);
        QFile f(input);
        QVERIFY(f.open(QIODevice::WriteOnly));
        expected = QUrl::fromLocalFile(input);
    }
    QList<QUrl> opened;
    // The hook records each URL it receives and returns true as the result of opening it.
    setShellOpenHook([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    const bool ok = shellOpen(input);
    // The hook is reset before any comparison, because a failing QCOMPARE returns early and would
    // leave the hook set.
    setShellOpenHook({});
    QCOMPARE(ok, expected.isValid());
    QCOMPARE(opened, expected.isValid() ? QList<QUrl>{expected} : QList<QUrl>{});
}

void TestWidgets::systemSound_goesToHook()
{
    QList<SystemSound> played;
    setSystemSoundHook([&](SystemSound s) { played.append(s); });
    playSystemSound(SystemSound::Hand);
    playSystemSound(SystemSound::Question);
    setSystemSoundHook({});
    // With the hook set back to empty, this sound is played another way and must not be recorded.
    playSystemSound(SystemSound::Asterisk);  // back to the bell: not recorded
    QCOMPARE(played, (QList<SystemSound>{SystemSound::Hand, SystemSound::Question}));
}

// Renders all widgets together; the picture is kept as the widgets' screenshot when
// TELMORA_SCREENSHOT_DIR names a folder.
void TestWidgets::showcase_rendersEveryWidget()
{
    WidgetsShowcase showcase;
    showcase.show();
    QVERIFY(QTest::qWaitForWindowExposed(&showcase));
    // The showcase is settled before rendering, so the screenshot shows every widget in its final
    // state.
    showcase.settle();
    const QImage shot = render(showcase);
    QVERIFY(!shot.isNull());
    for (QWidget *w : showcase.findChildren<QWidget *>()) {
        // Only named, visible children are checked.
        if (w->objectName().isEmpty() || !w->isVisible())
            continue;
        const QImage part = render(*w);
        const QColor first = part.pixelColor(0, 0);
        // A widget counts as drawn if at least one pixel differs from its top-left pixel.
        QVERIFY2(countPixels(part, [&](QColor c) { return c != first; }) > 0, qPrintable(w->objectName()));
    }
    const QString dir = qEnvironmentVariable("TELMORA_SCREENSHOT_DIR");
    // The screenshot is saved only when the environment variable names a folder; otherwise the
    // test only renders.
    if (!dir.isEmpty())
        QVERIFY(shot.save(QDir(dir).filePath(u"widgets.png"_s)));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
