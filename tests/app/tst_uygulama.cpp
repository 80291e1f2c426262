/*
 * Tests MesajGoster and HataGoster: titles and sounds by kind, caption order, the returned button,
 * initial focus, tab order, Escape, text format and placement, and calls from a worker thread. It
 * also tests the error dialog shown when a slot throws, the answerNextDialog, whenModal,
 * whenModalWidget and answerFileDialog helpers, and Sonlandir. Each test queues its dialog answer
 * before the blocking call, and cleanup drops leftovers after every test function. main either
 * runs the suite under Application or, when TST_SONLANDIR_CHILD is set, acts as a child that
 * writes to buffered stdout and calls Sonlandir. The parent test then checks that child's exit.
 */
#include "app/application.h"
#include "core/mesajgoster.h"
#include "core/sonlandir.h"
#include "common/modaldialogs.h"
#include "platform/sounds.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

// QTest runs the slots in declaration order; each *_data slot supplies rows for the slot of the
// same name without that suffix.
class TstUygulama : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void mesajGoster_titleByKind_data();
    void mesajGoster_titleByKind();
    void mesajGoster_allCaptionsInOrder();
    void mesajGoster_returnsPressedButton_data();
    void mesajGoster_returnsPressedButton();
    void mesajGoster_defaultButtonFocused_data();
    void mesajGoster_defaultButtonFocused();
    void mesajGoster_tabOrderStartsAtDefault();
    void mesajGoster_escape_data();
    void mesajGoster_escape();
    void mesajGoster_plainTextFontAndLines();
    void mesajGoster_centredOnMainWindowElseScreen();
    void mesajGoster_fromWorkerThread();
    void hataGoster_oneOkButton();

    void defaultErrorDisplay_slotThrows();

    void answerHelper_queuedAnswersInOrder();
    void answerHelper_noDialogFailsInTime();
    void answerHelper_missingCaptionClosesDialog();
    void whenModalHelper_timeoutNamesTheWindow();
    void whenModalHelper_endedWaitNeverFails_data();
    void whenModalHelper_endedWaitNeverFails();
    void fileDialogHelper_typesTheNameWhereverTheFocusIs();

    void sonlandir_hookReplacesEnd();
    void sonlandir_endsAtOnceWithZero();
};

void TstUygulama::cleanup()
{
    clearDialogAnswers();
}

void TstUygulama::mesajGoster_titleByKind_data()
{
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<SystemSound>("sound");
    QTest::newRow("warning") << MsgKind::Warning << u"Uyarı"_s << SystemSound::Exclamation;
    QTest::newRow("error") << MsgKind::Error << u"Hata"_s << SystemSound::Hand;
    QTest::newRow("information") << MsgKind::Information << u"Bilgi"_s << SystemSound::Asterisk;
    QTest::newRow("confirmation") << MsgKind::Confirmation << u"Soru"_s << SystemSound::Question;
}

void TstUygulama::mesajGoster_titleByKind()
{
    QFETCH(MsgKind, kind);
    QFETCH(QString, title);
    QFETCH(SystemSound, sound);
    QList<SystemSound> played;
    // Plays are captured in a list instead of sounding. The hook is removed before any QCOMPARE
    // can return early, so it never outlives the local list.
    setSystemSoundHook([&played](SystemSound s) { played << s; });
    auto answer = answerNextDialog(u"Tamam"_s);
    QCOMPARE(MesajGoster(u"Kayıt tamamlandı"_s, kind, MsgButton::Ok), MsgButton::Ok);
    setSystemSoundHook({});
    QCOMPARE(played, QList<SystemSound>{sound});
    QVERIFY2(answer->answered, qPrintable(answer->error));
    QCOMPARE(answer->title, title);
    QCOMPARE(answer->text, u"Kayıt tamamlandı"_s);
    QCOMPARE(answer->buttons, QStringList{u"Tamam"_s});
}

// All eleven flags are given. The captions come back in a fixed order: Cancel is "Vazgeç", Abort
// is "İptal", Ignore is "Atla". Pressing "Atla" must therefore return Ignore.
void TstUygulama::mesajGoster_allCaptionsInOrder()
{
    const MsgButtons all = MsgButton::Yes | MsgButton::No | MsgButton::Ok | MsgButton::Cancel
                           | MsgButton::Abort | MsgButton::Retry | MsgButton::Ignore | MsgButton::All
                           | MsgButton::NoToAll | MsgButton::YesToAll | MsgButton::Help;
    auto answer = answerNextDialog(u"Atla"_s);
    QCOMPARE(MesajGoster(u"?"_s, MsgKind::Confirmation, all), MsgButton::Ignore);
    QCOMPARE(answer->buttons,
             (QStringList{u"Evet"_s, u"Hayır"_s, u"Tamam"_s, u"Vazgeç"_s, u"İptal"_s, u"Tekrar"_s, u"Atla"_s,
                          u"Tümü"_s, u"Tümüne Hayır"_s, u"Tümüne Evet"_s, u"Yardım"_s}));
}

void TstUygulama::mesajGoster_returnsPressedButton_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<MsgButton>("expected");
    QTest::newRow("yes") << u"Evet"_s << MsgButton::Yes;
    QTest::newRow("no") << u"Hayır"_s << MsgButton::No;
    QTest::newRow("cancel") << u"Vazgeç"_s << MsgButton::Cancel;
    QTest::newRow("yes to all") << u"Tümüne Evet"_s << MsgButton::YesToAll;
}

void TstUygulama::mesajGoster_returnsPressedButton()
{
    QFETCH(QString, caption);
    QFETCH(MsgButton, expected);
    auto answer = answerNextDialog(caption);
    // The default button No is passed, but the queued caption alone decides the result.
    const MsgButton got = MesajGoster(u"Silinsin mi?"_s, MsgKind::Confirmation,
                                      MsgButton::Yes | MsgButton::No | MsgButton::Cancel | MsgButton::YesToAll,
                                      0, MsgButton::No);
    QVERIFY2(answer->answered, qPrintable(answer->error));
    QCOMPARE(got, expected);
}

// A given default that is shown gets the focus. Otherwise focus goes to the first shown button in
// caption order. Ok|Cancel gives "Tamam". No|Yes gives "Evet" whatever the flag order. Retry|Abort
// with default Ok gives "İptal", because Abort precedes Retry.
void TstUygulama::mesajGoster_defaultButtonFocused_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgButton>("def");
    QTest::addColumn<QString>("focused");
    QTest::newRow("yes/no, default no") << (MsgButton::Yes | MsgButton::No) << MsgButton::No << u"Hayır"_s;
    QTest::newRow("yes/no, default yes") << (MsgButton::Yes | MsgButton::No) << MsgButton::Yes << u"Evet"_s;
    QTest::newRow("none given, ok") << (MsgButton::Ok | MsgButton::Cancel) << MsgButton::None << u"Tamam"_s;
    QTest::newRow("none given, yes") << (MsgButton::No | MsgButton::Yes) << MsgButton::None << u"Evet"_s;
    QTest::newRow("default not shown") << (MsgButton::Retry | MsgButton::Abort) << MsgButton::Ok << u"İptal"_s;
}

void TstUygulama::mesajGoster_defaultButtonFocused()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgButton, def);
    QFETCH(QString, focused);
    QString focusText;
    // The callback runs when the dialog opens and before the caption is pressed, so focusWidget is
    // the initial focus.
    answerNextDialog(focused, 5000, [&](QWidget *dlg) {
        if (auto *b = qobject_cast<QPushButton *>(dlg->focusWidget()))
            focusText = b->text();
    });
    MesajGoster(u"Devam?"_s, MsgKind::Confirmation, buttons, 0, def);
    QCOMPARE(focusText, focused);
}

void TstUygulama::mesajGoster_tabOrderStartsAtDefault()
{
    // The default button holds the first tab position; Tab then walks the others in their order.
    QStringList walk;
    answerNextDialog(u"Vazgeç"_s, 5000, [&](QWidget *dlg) {
        // Four Tab presses over three buttons prove the walk wraps back to the default.
        for (int i = 0; i < 4; ++i) {
            if (auto *b = qobject_cast<QPushButton *>(dlg->focusWidget()))
                walk << b->text();
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Tab);
        }
    });
    MesajGoster(u"Kaydedilsin mi?"_s, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No | MsgButton::Cancel,
                0, MsgButton::No);
    QCOMPARE(walk, (QStringList{u"Hayır"_s, u"Evet"_s, u"Vazgeç"_s, u"Hayır"_s}));
}

// Escape returns Cancel when it is shown, otherwise No; with Ok alone it returns Ok. The Yes
// default passed below shows that Escape ignores the default.
void TstUygulama::mesajGoster_escape_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgButton>("expected");
    QTest::newRow("cancel shown") << (MsgButton::Yes | MsgButton::No | MsgButton::Cancel) << MsgButton::Cancel;
    QTest::newRow("yes/no gives no") << (MsgButton::Yes | MsgButton::No) << MsgButton::No;
    QTest::newRow("ok alone") << MsgButtons(MsgButton::Ok) << MsgButton::Ok;
}

void TstUygulama::mesajGoster_escape()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgButton, expected);
    // Escape is pressed instead of a caption, so the returned value comes from the dialog's own
    // escape handling.
    whenModal<QDialog>([](QDialog *dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    QCOMPARE(MesajGoster(u"Çık?"_s, MsgKind::Confirmation, buttons, 0, MsgButton::Yes), expected);
}

// The label named mesajMetni gets CRLF turned into LF and keeps the tags as literal characters,
// because its format is PlainText at 15 points.
void TstUygulama::mesajGoster_plainTextFontAndLines()
{
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    int points = 0;
    answerNextDialog(u"Tamam"_s, 5000, [&](QWidget *dlg) {
        auto *label = dlg->findChild<QLabel *>(u"mesajMetni"_s);
        QVERIFY(label);
        shown = label->text();
        format = label->textFormat();
        points = label->font().pointSize();
    });
    HataGoster(u"Mail Göndermede Hata\r\n<b>Lütfen</b> Tekrar Deneyin !"_s);
    QCOMPARE(shown, u"Mail Göndermede Hata\n<b>Lütfen</b> Tekrar Deneyin !"_s);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(points, 15);
}

// With no main window, the dialog is centred on the primary screen's available area. With a shown
// QMainWindow, it is centred on that window's frame. Both allow 2 px of Manhattan distance.
void TstUygulama::mesajGoster_centredOnMainWindowElseScreen()
{
    QPoint centre;
    answerNextDialog(u"Tamam"_s, 5000, [&](QWidget *dlg) { centre = dlg->frameGeometry().center(); });
    MesajGoster(u"Giriş"_s, MsgKind::Information, MsgButton::Ok);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2, "not centred on the screen");

    QMainWindow main;
    main.setGeometry(60, 80, 500, 300);
    main.show();
    // The window must be exposed before its frame geometry is compared.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    answerNextDialog(u"Tamam"_s, 5000, [&](QWidget *dlg) { centre = dlg->frameGeometry().center(); });
    MesajGoster(u"Ana pencere"_s, MsgKind::Information, MsgButton::Ok);
    QVERIFY2((centre - main.frameGeometry().center()).manhattanLength() <= 2, "not centred on the main window");
}

void TstUygulama::mesajGoster_fromWorkerThread()
{
    auto answer = answerNextDialog(u"Hayır"_s);
    MsgButton result = MsgButton::None;
    QThread *worker = QThread::create([&result] {
        result = MesajGoster(u"Arka plandan"_s, MsgKind::Warning, MsgButton::Yes | MsgButton::No);
    });
    worker->start();
    // qWaitFor processes events on this thread while the worker is blocked inside MesajGoster, and
    // it returns once the worker has finished.
    QVERIFY(QTest::qWaitFor([worker] { return worker->isFinished(); }, 5000));
    // The thread is deleted only after it has finished, and result is read after that.
    delete worker;
    QVERIFY2(answer->answered, qPrintable(answer->error));
    QCOMPARE(answer->title, u"Uyarı"_s);
    QCOMPARE(result, MsgButton::No);
}

void TstUygulama::hataGoster_oneOkButton()
{
    auto answer = answerNextDialog(u"Tamam"_s);
    HataGoster(u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
    QVERIFY2(answer->answered, qPrintable(answer->error));
    QCOMPARE(answer->title, u"Hata"_s);
    QCOMPARE(answer->text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
    QCOMPARE(answer->buttons, QStringList{u"Tamam"_s});
}

// A slot throws on the first click only. The message, non-ASCII characters included, must appear
// in a dialog titled "Hata", and afterwards the same button must work normally with no modal
// dialog left.
void TstUygulama::defaultErrorDisplay_slotThrows()
{
    QWidget window;
    auto *button = new QPushButton(u"Gönder"_s, &window);
    int clicks = 0;
    connect(button, &QPushButton::clicked, &window, [&clicks] {
        ++clicks;
        if (clicks == 1)
            throw std::runtime_error("Sunucu hatası: sipariş bulunamadı (ğüşiöçİ)");
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto answer = answerNextDialog(u"Tamam"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    // waitForAnswer blocks until the queued answer has been used or has failed.
    QVERIFY2(waitForAnswer(answer), qPrintable(answer->error));
    QCOMPARE(answer->title, u"Hata"_s);
    QCOMPARE(answer->text, u"Sunucu hatası: sipariş bulunamadı (ğüşiöçİ)"_s);

    // The program goes on: the same button works again.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QVERIFY(!QApplication::activeModalWidget());
}

// Two queued answers are consumed first in, first out, one per dialog.
void TstUygulama::answerHelper_queuedAnswersInOrder()
{
    auto first = answerNextDialog(u"Evet"_s);
    auto second = answerNextDialog(u"Tamam"_s);
    const MsgButton a = MesajGoster(u"Silinsin mi?"_s, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No);
    const MsgButton b = MesajGoster(u"Silindi"_s, MsgKind::Information, MsgButton::Ok);
    QCOMPARE(a, MsgButton::Yes);
    QCOMPARE(b, MsgButton::Ok);
    QCOMPARE(first->text, u"Silinsin mi?"_s);
    QCOMPARE(second->text, u"Silindi"_s);
}

void TstUygulama::answerHelper_noDialogFailsInTime()
{
    QElapsedTimer clock;
    clock.start();
    // QEXPECT_FAIL expects the helper's own reported failure, and Continue lets the checks below
    // still run.
    QEXPECT_FAIL("", "no dialog is opened, the helper reports it", Continue);
    auto answer = answerNextDialog(u"Tamam"_s, 200);
    QVERIFY(!waitForAnswer(answer));
    QVERIFY(answer->failed);
    QVERIFY2(answer->error.contains(u"No modal dialog"_s), qPrintable(answer->error));
    // A 200 ms timeout must fail well within 5 s instead of hanging.
    QVERIFY(clock.elapsed() < 5000);
}

// When the caption is missing, the helper rejects the dialog; for Yes|No that returns No. The
// error lists the shown captions and the message text.
void TstUygulama::answerHelper_missingCaptionClosesDialog()
{
    QEXPECT_FAIL("", "the dialog has no such button, the helper reports it", Continue);
    auto answer = answerNextDialog(u"Tamam"_s);
    const MsgButton got = MesajGoster(u"Emin misiniz?"_s, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No);
    QCOMPARE(got, MsgButton::No); // rejected, not left open
    QVERIFY(answer->failed);
    QVERIFY2(answer->error.contains(u"Evet, Hayır"_s) && answer->error.contains(u"Emin misiniz?"_s),
             qPrintable(answer->error));
}

void TstUygulama::whenModalHelper_timeoutNamesTheWindow()
{
    // The wait is for a QFileDialog, but a different QDialog is opened and rejected after 100 ms.
    // The timeout error must name the class and title of the window that was modal instead.
    QEXPECT_FAIL("", "the awaited window never opens, the helper reports it", Continue);
    auto wait = whenModal<QFileDialog>([](QFileDialog *) {}, 300);
    QDialog other;
    other.setWindowTitle(u"Başka"_s);
    QTimer::singleShot(100, &other, &QDialog::reject);
    other.exec();
    QVERIFY(QTest::qWaitFor([&wait] { return wait->failed; }, 5000));
    QVERIFY(!wait->ran);
    QVERIFY2(wait->error.contains(u"No modal QFileDialog"_s) && wait->error.contains(u"QDialog \"Başka\""_s),
             qPrintable(wait->error));
}

void TstUygulama::whenModalHelper_endedWaitNeverFails_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("gives up quietly") << u"give up"_s;
    QTest::newRow("cleared between test functions") << u"clear"_s;
    QTest::newRow("its context destroyed") << u"context"_s;
}

void TstUygulama::whenModalHelper_endedWaitNeverFails()
{
    QFETCH(QString, end);
    auto context = std::make_unique<QObject>();
    // The predicate never matches, so the 50 ms wait can only time out, be cleared or lose its
    // context. Only the first row uses GiveUp; the others use Fail, so no failure must come from
    // clearing or destroying the context.
    auto wait = whenModalWidget(
        u"nothing"_s, [](QWidget *) { return false; }, 50,
        end == u"give up" ? OnTimeout::GiveUp : OnTimeout::Fail, context.get());
    if (end == u"clear")
        clearDialogAnswers();
    else if (end == u"context")
        context.reset();
    // 200 ms is well past the 50 ms timeout, so a failure would have been reported by now.
    QTest::qWait(200);
    QVERIFY2(!wait->failed, qPrintable(wait->error));
    QVERIFY(!wait->ran);
}

void TstUygulama::fileDialogHelper_typesTheNameWhereverTheFocusIs()
{
    // The name box has the focus before the answer comes, as on a busy machine.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sepet"_s);
    QStringList filters;
    std::shared_ptr<ModalWait> answer;
    // The predicate refuses the dialog until its focus is in a line edit, and only then installs
    // answerFileDialog.
    whenModalWidget(
        u"QFileDialog with its name box focused"_s,
        [&](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            if (!d || !qobject_cast<QLineEdit *>(d->focusWidget()))
                return false;
            answer = answerFileDialog(path, &filters);
            return true;
        },
        5000);
    QFileDialog d;
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilter(u"Excel (*.xls*)"_s);
    d.setDefaultSuffix(u"xls"_s);
    // If no answer arrives, exec returns Rejected after 10 s and the comparison fails instead of
    // hanging.
    QTimer::singleShot(10000, &d, &QDialog::reject); // safety net
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QVERIFY(answer && *answer);
    // The typed name "sepet" plus the default suffix gives "sepet.xls".
    QCOMPARE(d.selectedFiles(), QStringList{path + u".xls"_s});
    // filters receives the dialog's name filters through the out parameter.
    QCOMPARE(filters, QStringList{u"Excel (*.xls*)"_s});
}

// Hooks nest: the inner hook replaces the outer one for its scope, then the outer one is used
// again. ended is 2, from the first and the last call.
void TstUygulama::sonlandir_hookReplacesEnd()
{
    int ended = 0;
    {
        SonlandirKancasi kanca([&ended] { ++ended; });
        Sonlandir();
        {
            int inner = 0;
            SonlandirKancasi nested([&inner] { ++inner; });
            Sonlandir();
            QCOMPARE(inner, 1);
        }
        Sonlandir(); // the outer hook is back
    }
    QCOMPARE(ended, 2);
}

void TstUygulama::sonlandir_endsAtOnceWithZero()
{
    // The child writes into a buffered stdout and ends: nothing may be flushed.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TST_SONLANDIR_CHILD"_s, u"1"_s);
    child.setProcessEnvironment(env);
    // This same executable is run again; the environment variable sends it into main's child
    // branch.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Empty output shows the process ended without flushing the buffered stdout; exit code 0
    // rather than 3 shows that Sonlandir ended it.
    QCOMPARE(child.readAllStandardOutput(), QByteArray());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("TST_SONLANDIR_CHILD")) {
        // A 4096-byte full buffer holds the short string in memory, so it reaches the pipe only if
        // stdio is flushed on exit.
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::fputs("kaydedilmemeli", stdout);
        Sonlandir();
        return 3; // not reached
    }
    // main is written by hand instead of using QTEST_MAIN so that the child branch runs before any
    // Application exists.
    Application app(argc, argv);
    TstUygulama tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_uygulama.moc"
