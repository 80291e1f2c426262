/*
 * Tests the Async/Await pair against the application's pool. Async builds a task that does nothing
 * until Await is called; Await then runs the procedure on a pool thread and posts the continuation
 * to the user-interface thread's event loop. The cases check when the procedure starts, which
 * thread runs each part, that completion order decides continuation order, that continuations run
 * inside a modal dialog's loop, how exceptions from either part reach a dialog, that captures are
 * released, that a second Await is ignored, and that eight blocking tasks can run side by side.
 * cleanup() clears queued dialog answers and waits for the pool between cases.
 */
#include "app/application.h"
#include "core/await.h"
#include "common/modaldialogs.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

class TstAwait : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void nothingRunsBeforeAwait();
    void threads_procedureOnPoolContinuationOnUi();
    void continuationsInOrderTasksEnd();
    void continuationRunsDuringModalExec();
    void procedureError_shownAfterContinuation();
    void continuationError_shown();
    void capturedRecordReleasedAfterContinuation();
    void secondAwaitIgnored();
    void manyWaitingTasksDoNotStarveEachOther();
};

void TstAwait::cleanup()
{
    clearDialogAnswers();
    // Waits up to 10 seconds for workers left by the case just run, whose lambdas capture that
    // case's stack variables by reference.
    AwaitPool()->waitForDone(10000);
}

void TstAwait::nothingRunsBeforeAwait()
{
    std::atomic_bool ran = false;
    auto task = Async([&ran] { ran = true; });
    // The event loop runs for 100 ms here, so a procedure started by Async itself would already
    // have set ran.
    QTest::qWait(100);
    QVERIFY(!ran);
    bool done = false;
    task->Await([&done] { done = true; });
    // QTRY_VERIFY spins the event loop, which is where the posted continuation runs.
    QTRY_VERIFY(done);
    QVERIFY(ran);
}

void TstAwait::threads_procedureOnPoolContinuationOnUi()
{
    QThread *procThread = nullptr;
    QThread *contThread = nullptr;
    Async([&procThread] { procThread = QThread::currentThread(); })->Await([&contThread] {
        contThread = QThread::currentThread();
    });
    QTRY_VERIFY(contThread);
    QCOMPARE(contThread, qApp->thread());
    QVERIFY(procThread != qApp->thread());
}

void TstAwait::continuationsInOrderTasksEnd()
{
    // Three tasks end in the order C, A, B; the user-interface thread does not run its loop
    // meanwhile, so only the posting order decides.
    QSemaphore go[3];
    // Atomic because workers write these flags while the test thread polls them without a lock.
    std::atomic_int finished[3] = {0, 0, 0};
    QStringList order;
    const QString names[3] = {u"A"_s, u"B"_s, u"C"_s};
    for (int i = 0; i < 3; ++i) {
        Async([&, i] {
            go[i].acquire();
            finished[i] = 1;
        })->Await([&, i] { order << names[i]; });
    }
    // Releases C, then A, then B, waiting for each to finish, so completions are posted in the
    // order C, A, B while the test thread only sleeps.
    for (int i : {2, 0, 1}) {
        go[i].release();
        QDeadlineTimer deadline(5000);
        while (!finished[i] && !deadline.hasExpired())
            QThread::msleep(1);
        if (!finished[i]) {
            // Frees every worker before failing, so none stays blocked and holds cleanup's
            // waitForDone for its full 10 seconds.
            go[0].release(), go[1].release(), go[2].release();
            QFAIL("three tasks could not run side by side");
        }
        QThread::msleep(30); // let the worker post its completion before the next one ends
    }
    QVERIFY(order.isEmpty()); // nothing runs without the event loop
    // Once the loop runs, continuations come out in posting order C, A, B, not in the order Await
    // was called.
    QTRY_COMPARE(order, (QStringList{u"C"_s, u"A"_s, u"B"_s}));
}

void TstAwait::continuationRunsDuringModalExec()
{
    QDialog dialog;
    bool ranInsideModal = false;
    // A zero timer fires only after exec() has entered the dialog's own event loop, so the task
    // starts inside it.
    QTimer::singleShot(0, [&] {
        Async([] { QThread::msleep(20); })->Await([&] {
            ranInsideModal = QApplication::activeModalWidget() == &dialog;
            dialog.accept();
        });
    });
    QTimer::singleShot(5000, &dialog, &QDialog::reject); // safety net
    // Accepted comes only from the continuation; the 5-second timer would give Rejected.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(ranInsideModal);
}

void TstAwait::procedureError_shownAfterContinuation()
{
    bool continued = false;
    // Starts true so the check fails if the continuation never runs.
    bool dialogOpenDuringContinuation = true;
    auto answer = answerNextDialog(u"Tamam"_s);
    Async([] { throw std::runtime_error("Başlangıç adımı başarısız: ağ hatası"); })->Await([&] {
        continued = true;
        dialogOpenDuringContinuation = QApplication::activeModalWidget() != nullptr;
    });
    QVERIFY2(waitForAnswer(answer), qPrintable(answer->error));
    QVERIFY(continued);
    // The error dialog comes only after the continuation has returned, even though the procedure
    // failed.
    QVERIFY(!dialogOpenDuringContinuation);
    QCOMPARE(answer->title, u"Hata"_s);
    QCOMPARE(answer->text, u"Başlangıç adımı başarısız: ağ hatası"_s);
}

void TstAwait::continuationError_shown()
{
    auto answer = answerNextDialog(u"Tamam"_s);
    Async([] {})->Await([] { throw std::runtime_error("Devam hatası"); });
    QVERIFY2(waitForAnswer(answer), qPrintable(answer->error));
    QCOMPARE(answer->text, u"Devam hatası"_s);
}

void TstAwait::capturedRecordReleasedAfterContinuation()
{
    struct Kayit {
        bool hata = false;
    };
    std::weak_ptr<Kayit> weak;
    bool done = false;
    {
        auto rec = std::make_shared<Kayit>();
        weak = rec;
        Async([rec] { rec->hata = true; })->Await([rec, &done] { done = rec->hata; });
    }
    QTRY_VERIFY(done);
    // Both lambdas hold copies of rec; the record dies only once the task has dropped them after
    // the continuation.
    QTRY_VERIFY(weak.expired());
}

void TstAwait::secondAwaitIgnored()
{
    std::atomic_int runs = 0;
    int continuations = 0;
    auto task = Async([&runs] { ++runs; });
    task->Await([&continuations] { ++continuations; });
    // The second Await must neither run the procedure again nor add a continuation.
    task->Await([&continuations] { ++continuations; });
    QTRY_COMPARE(continuations, 1);
    QTest::qWait(50);
    QCOMPARE(runs.load(), 1);
    QCOMPARE(continuations, 1);
}

void TstAwait::manyWaitingTasksDoNotStarveEachOther()
{
    // Eight tasks that each wait until all eight have started: a pool sized by the core count
    // of a small machine would never let them all start.
    constexpr int n = 8;
    QSemaphore started;
    std::atomic_int timedOut = 0;
    int done = 0;
    for (int i = 0; i < n; ++i) {
        // Each task adds one permit, then waits up to 3 seconds to take eight, which succeeds only
        // once all eight have started; it puts eight back so the next task can pass as well.
        Async([&started, &timedOut] {
            started.release();
            if (!started.tryAcquire(n, 3000))
                ++timedOut;
            started.release(n);
        })->Await([&done] { ++done; });
    }
    QTRY_COMPARE_WITH_TIMEOUT(done, n, 15000);
    QCOMPARE(timedOut.load(), 0);
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TstAwait tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_await.moc"
