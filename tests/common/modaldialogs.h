#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Answering modal dialogs in GUI tests.
//
// A window that asks with exec() blocks the test until the dialog closes, so the answer has to
// be given beforehand:
//
//   auto answer = answerNextDialog(u"Evet"_s);
//   window->closeButton()->click();                 // opens "Programdan Çıkmak ..." with exec()
//   QVERIFY2(answer->answered, qPrintable(answer->error));
//   QCOMPARE(answer->title, u"Soru"_s);
//   QCOMPARE(answer->text, u"Programdan Çıkmak İstiyor musunuz ?"_s);
//
// For a dialog opened later (after a background task), wait for it:
//   QVERIFY2(waitForAnswer(answer), qPrintable(answer->error));
//
// Several calls queue up and answer the next dialogs in order, one each. The helper polls
// QApplication::activeModalWidget() every 10 ms on the user-interface thread. It never hangs:
// - no modal dialog within `timeoutMs` (counted from when the answer is next in line): the
//   answer fails and the running test function gets a failure saying so;
// - a dialog without a button of that caption: the dialog is rejected (so exec() returns),
//   the answer fails and the failure lists the dialog's title, text and buttons.
// Captions compare without mnemonics ("&Evet" matches "Evet").
struct DialogAnswer {
    QString caption;      // the button to press
    bool answered = false;
    bool failed = false;
    QString error;        // why it failed
    QString title;        // of the dialog answered (also filled when the caption was missing)
    QString text;         // the message: as passed to MesajGoster ("\r\n" kept); else the labels
    QStringList buttons;  // captions of the dialog's buttons, in layout order
};

std::shared_ptr<DialogAnswer> answerNextDialog(const QString &buttonCaption, int timeoutMs = 5000);

// Spins the event loop until `answer` is answered or has failed (true when answered). Its own
// limit is a safety net beyond the answer's timeout.
bool waitForAnswer(const std::shared_ptr<DialogAnswer> &answer, int timeoutMs = 10000);

// Drops answers still queued (between test functions).
void clearDialogAnswers();

// Runs `f` on the next modal window of type T once it is shown (polled every 10 ms); `f` closes
// it. The flag tells whether it ran; after `timeoutMs` without such a window it gives up.
//
//   auto ran = whenModal<Tstokayarinti>([](Tstokayarinti *d) { d->ParcaliTus2->click(); });
//   grid->doubleClick(...);
//   QTRY_VERIFY_WITH_TIMEOUT(*ran, 20000);
class QWidget;
std::shared_ptr<bool> whenModalWidget(const std::function<bool(QWidget *)> &matchAndRun, int timeoutMs);

template <class T> std::shared_ptr<bool> whenModal(std::function<void(T *)> f, int timeoutMs = 20000)
{
    return whenModalWidget(
        [f = std::move(f)](QWidget *w) {
            auto *d = qobject_cast<T *>(w);
            if (!d)
                return false;
            f(d);
            return true;
        },
        timeoutMs);
}
