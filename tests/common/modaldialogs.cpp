/*
 * Answers modal dialogs in GUI tests by polling the active modal widget on a 10 ms timer.
 * answerNextDialog pushes an entry onto one process-wide queue and starts a shared timer whose
 * tick, poll, looks only at the queue's head. On each tick poll clicks the head's button on the
 * current modal window, or rejects a window that lacks it, or fails the head once its timeout,
 * counted from when it became head, runs out. whenModalWidget runs its own timer for each wait and
 * records it, so that clearDialogAnswers can stop those timers together with the queue. Results
 * reach the test through the shared DialogAnswer and ModalWait objects that the callers keep.
 */
#include "modaldialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// One queued answer. The shared pointer is the one answerNextDialog returns, so the caller sees
// the fields that poll fills in later.
struct Pending {
    std::shared_ptr<DialogAnswer> answer;
    int timeoutMs = 5000;
    std::function<void(QWidget *)> inspect;
    std::function<bool(QWidget *)> passOver;
};

// The single queue. The timer is created on first use with qApp as its parent, and poll stops it
// whenever the queue is empty.
struct Queue {
    std::deque<Pending> items;
    QTimer *timer = nullptr;
    QElapsedTimer headSince; // how long the head has been waiting
};

Queue &queue()
{
    static Queue q;
    return q;
}

// Takes the caption by value and strips mnemonic ampersands from that copy, so "&Evet" and "Evet"
// compare equal.
QString plain(QString caption)
{
    return caption.remove(u'&');
}

// Only visible buttons that have text count. A window whose list comes out empty is not treated as
// a dialog by poll.
QList<QAbstractButton *> dialogButtons(QWidget *dlg)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && !b->text().isEmpty())
            out << b;
    }
    // Layout order: top to bottom, left to right.
    std::stable_sort(out.begin(), out.end(), [dlg](QAbstractButton *a, QAbstractButton *b) {
        // Positions are mapped into the dialog's coordinates, so buttons in nested layouts compare
        // correctly. The stable sort keeps the findChildren order for buttons at equal positions.
        const QPoint pa = a->mapTo(dlg, QPoint());
        const QPoint pb = b->mapTo(dlg, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

QString dialogText(QWidget *dlg)
{
    // A dialog can carry its message in a "mesajMetni" property. That property wins over a
    // QMessageBox's text and over the label scan.
    const QVariant given = dlg->property("mesajMetni");
    if (given.isValid())
        return given.toString();
    if (auto *box = qobject_cast<QMessageBox *>(dlg))
        return box->text();
    QStringList texts;
    for (QLabel *l : dlg->findChildren<QLabel *>()) {
        if (l->isVisible() && !l->text().isEmpty())
            texts << l->text();
    }
    return texts.join(u'\n');
}

// Timers of the whenModalWidget waits, held by QPointer so that timers already deleted read as
// null.
QList<QPointer<QTimer>> &modalWaits()
{
    static QList<QPointer<QTimer>> waits;
    return waits;
}

// Gives "function/tag", which lets a wait's timeout tell whether it is still in the test function
// that asked.
QByteArray runningTest()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
}

// Marks the answer as failed. A test failure is reported only while a test function is running.
void fail(DialogAnswer &a, const QString &why)
{
    a.failed = true;
    a.error = why;
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
}

void poll()
{
    Queue &q = queue();
    if (q.items.empty()) {
        q.timer->stop();
        return;
    }
    Pending &head = q.items.front();
    DialogAnswer &a = *head.answer;

    // A dialog answered before has hidden itself synchronously, so whatever is modal now is new
    // (or a nested dialog its button opened).
    QWidget *dlg = QApplication::activeModalWidget();
    // A modal window without buttons (a download's progress) is not a dialog to answer: the one
    // awaited opens over it or after it.
    if (dlg && (dialogButtons(dlg).isEmpty() || (head.passOver && head.passOver(dlg))))
        dlg = nullptr;
    if (!dlg) {
        if (q.headSince.elapsed() > head.timeoutMs) {
            // The copy keeps the DialogAnswer alive after pop_front destroys the head. headSince
            // restarts so that the next entry's timeout counts from now.
            const std::shared_ptr<DialogAnswer> keep = head.answer;
            q.items.pop_front();
            q.headSince.restart();
            fail(*keep, u"No modal dialog appeared within %1 ms to answer with \"%2\""_s
                            .arg(head.timeoutMs)
                            .arg(keep->caption));
        }
        return;
    }

    const std::shared_ptr<DialogAnswer> keep = head.answer;
    // Moved out before pop_front, because head refers into the deque.
    const std::function<void(QWidget *)> inspect = std::move(head.inspect);
    q.items.pop_front();
    q.headSince.restart();

    a.title = dlg->windowTitle();
    a.text = dialogText(dlg);
    const QList<QAbstractButton *> buttons = dialogButtons(dlg);
    QAbstractButton *target = nullptr;
    for (QAbstractButton *b : buttons) {
        a.buttons << plain(b->text());
        // The first button in layout order whose caption matches is the one clicked.
        if (!target && plain(b->text()) == plain(a.caption))
            target = b;
    }
    if (target) {
        if (inspect) {
            // Nothing else is answered while it looks (it may spin the event loop).
            q.timer->stop();
            inspect(dlg);
            q.timer->start();
        }
        // Set before the click, since the click can open a nested modal window that blocks in
        // exec() while later ticks answer it.
        a.answered = true;
        target->click();
        return;
    }
    // Even with no matching caption, the window is still closed so that the blocked exec()
    // returns.
    if (auto *d = qobject_cast<QDialog *>(dlg))
        d->reject();
    else
        dlg->close();
    fail(a, u"Dialog \"%1\" (%2) has no button \"%3\"; its buttons: %4"_s
                .arg(a.title, a.text, a.caption, a.buttons.join(u", "_s)));
}

} // namespace

std::shared_ptr<DialogAnswer> answerNextDialog(const QString &buttonCaption, int timeoutMs,
                                               std::function<void(QWidget *)> inspect,
                                               std::function<bool(QWidget *)> passOver)
{
    Queue &q = queue();
    auto answer = std::make_shared<DialogAnswer>();
    answer->caption = buttonCaption;
    // The head's clock restarts only when the new entry becomes the head. Otherwise the current
    // head keeps its elapsed time.
    if (q.items.empty())
        q.headSince.restart();
    q.items.push_back({answer, timeoutMs, std::move(inspect), std::move(passOver)});
    if (!q.timer) {
        q.timer = new QTimer(qApp);
        q.timer->setInterval(10);
        // The timer is the connection's context, so the connection lasts as long as the timer.
        QObject::connect(q.timer, &QTimer::timeout, q.timer, &poll);
    }
    q.timer->start();
    return answer;
}

bool waitForAnswer(const std::shared_ptr<DialogAnswer> &answer, int timeoutMs)
{
    // Spins events in steps of up to 10 ms. The result is false both on failure and when the
    // deadline expires.
    QDeadlineTimer deadline(timeoutMs);
    while (!answer->answered && !answer->failed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return answer->answered;
}

void clearDialogAnswers()
{
    Queue &q = queue();
    q.items.clear();
    if (q.timer)
        q.timer->stop();
    // exchange empties the list before the timers are stopped. Timers that are already gone are
    // skipped.
    for (const QPointer<QTimer> &t : std::exchange(modalWaits(), {})) {
        if (t) {
            t->stop();
            t->deleteLater();
        }
    }
}

std::shared_ptr<ModalWait> whenModalWidget(const QString &what,
                                           const std::function<bool(QWidget *)> &matchAndRun, int timeoutMs,
                                           OnTimeout onTimeout, QObject *context)
{
    auto wait = std::make_shared<ModalWait>();
    // Parented to context, so destroying context deletes the timer and the QPointer becomes null.
    QPointer<QTimer> timer = new QTimer(context);
    timer->setInterval(10);
    QList<QPointer<QTimer>> &waits = modalWaits();
    // Drops the entries of timers already deleted before this one is added.
    waits.removeAll(nullptr);
    waits.append(timer);
    QElapsedTimer since;
    since.start();
    const QByteArray askedIn = runningTest();
    QString lastSeen;
    // The lambda captures by value and is mutable, so since and lastSeen persist across ticks in
    // the lambda's own copy.
    QObject::connect(timer, &QTimer::timeout, timer, [=]() mutable {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            // Stopped while matchAndRun runs, so a nested event loop inside it cannot re-enter
            // this tick.
            timer->stop();
            const QString seen =
                u"%1 \"%2\""_s.arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
            if (matchAndRun(w)) {
                wait->ran = true;
                if (timer)
                    timer->deleteLater();
                return;
            }
            if (!timer) // its context went while it ran
                return;
            // The refused window is remembered for the timeout message, and polling resumes.
            lastSeen = seen;
            timer->start();
        }
        // Example: with timeoutMs 20000, the first tick after 20000 ms have passed with no match
        // ends the wait.
        if (since.elapsed() <= timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        // GiveUp ends the wait without setting failed or reporting anything.
        if (onTimeout == OnTimeout::GiveUp)
            return;
        wait->failed = true;
        wait->error = u"No modal %1 was shown within %2 ms"_s.arg(what).arg(timeoutMs);
        if (!lastSeen.isEmpty())
            wait->error += u" (the last other modal window: %1)"_s.arg(lastSeen);
        // A wait left over from an earlier test function must not fail this one.
        if (QTest::currentTestFunction() && runningTest() == askedIn)
            QTest::qFail(qPrintable(wait->error), __FILE__, __LINE__);
    });
    timer->start();
    return wait;
}

std::shared_ptr<ModalWait> answerFileDialog(const QString &path, QStringList *filters, int timeoutMs)
{
    return whenModal<QFileDialog>(
        [path, filters](QFileDialog *d) {
            if (filters)
                *filters = d->nameFilters();
            if (path.isEmpty()) {
                d->reject();
                return;
            }
            // selectFile() leaves the name box alone while it has the focus (it gets it once the
            // window is active); with the focus taken away the name goes in either way.
            if (QWidget *f = d->focusWidget())
                f->clearFocus();
            d->selectFile(path);
            QMetaObject::invokeMethod(d, "accept"); // QFileDialog::accept(), as its button does
        },
        timeoutMs);
}
