#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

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

// `inspect`, when given, runs on the dialog just before the button is pressed (to look at its
// focus, fonts or position). A modal window for which `passOver` is true is not the dialog
// awaited: the answer waits on past it (its timeout still counts).
std::shared_ptr<DialogAnswer> answerNextDialog(const QString &buttonCaption, int timeoutMs = 5000,
                                               std::function<void(QWidget *)> inspect = {},
                                               std::function<bool(QWidget *)> passOver = {});

// For a message that comes over a modal window of type T once it is up (a background call's
// error over the window that made the call): that window is passed over while waiting.
template <class T>
std::shared_ptr<DialogAnswer> answerNextDialogOver(const QString &buttonCaption, int timeoutMs = 5000)
{
    return answerNextDialog(buttonCaption, timeoutMs, {}, [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; });
}

// Spins the event loop until `answer` is answered or has failed (true when answered). Its own
// limit is a safety net beyond the answer's timeout.
bool waitForAnswer(const std::shared_ptr<DialogAnswer> &answer, int timeoutMs = 10000);

// Drops answers still queued and stops every wait of whenModal / whenModalWidget (between test
// functions: call it in cleanup()).
void clearDialogAnswers();

// The outcome of a wait for a modal window (whenModal, whenModalWidget); true once it ran.
struct ModalWait {
    bool ran = false;
    bool failed = false;
    QString error; // why it failed
    operator bool() const { return ran; }
};

enum class OnTimeout {
    Fail,   // the test function that asked fails, naming what it waited for
    GiveUp, // the wait ends quietly: a guard against a window that might stay open
};

// Runs `f` on the next modal window of type T once it is shown (polled every 10 ms); `f` closes
// it. When no such window came within `timeoutMs`, the test function that asked fails with a
// message naming T (and the last other modal window seen).
//
//   auto ran = whenModal<Tstokayarinti>([](Tstokayarinti *d) { d->ParcaliTus2->click(); });
//   grid->doubleClick(...);
//   QTRY_VERIFY_WITH_TIMEOUT(*ran, 20000);
//
// The general form, whenModalWidget: `matchAndRun` is offered each modal window shown and returns
// true once it has done what it waited for; false keeps it waiting (it may still act on a window
// it does not want, e.g. close it). `what` names the awaited window in the failure. The wait also
// ends when `context` (if given) is destroyed.
std::shared_ptr<ModalWait> whenModalWidget(const QString &what,
                                           const std::function<bool(QWidget *)> &matchAndRun, int timeoutMs,
                                           OnTimeout onTimeout = OnTimeout::Fail, QObject *context = nullptr);

template <class T> std::shared_ptr<ModalWait> whenModal(std::function<void(T *)> f, int timeoutMs = 20000)
{
    return whenModalWidget(
        QString::fromLatin1(T::staticMetaObject.className()),
        [f = std::move(f)](QWidget *w) {
            auto *d = qobject_cast<T *>(w);
            if (!d)
                return false;
            f(d);
            return true;
        },
        timeoutMs);
}

// Answers the next modal file dialog the way a user does: types `path` as the file name and
// presses its accept button (an empty path cancels it). Its name filters go to `filters` if given.
std::shared_ptr<ModalWait> answerFileDialog(const QString &path, QStringList *filters = nullptr,
                                            int timeoutMs = 20000);
