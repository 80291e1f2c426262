#include "modaldialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>

using namespace Qt::StringLiterals;

namespace {

struct Pending {
    std::shared_ptr<DialogAnswer> answer;
    int timeoutMs = 5000;
};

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

QString plain(QString caption)
{
    return caption.remove(u'&');
}

QList<QAbstractButton *> dialogButtons(QWidget *dlg)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && !b->text().isEmpty())
            out << b;
    }
    // Layout order: top to bottom, left to right.
    std::stable_sort(out.begin(), out.end(), [dlg](QAbstractButton *a, QAbstractButton *b) {
        const QPoint pa = a->mapTo(dlg, QPoint());
        const QPoint pb = b->mapTo(dlg, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

QString dialogText(QWidget *dlg)
{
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
    if (!dlg) {
        if (q.headSince.elapsed() > head.timeoutMs) {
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
    q.items.pop_front();
    q.headSince.restart();

    a.title = dlg->windowTitle();
    a.text = dialogText(dlg);
    const QList<QAbstractButton *> buttons = dialogButtons(dlg);
    QAbstractButton *target = nullptr;
    for (QAbstractButton *b : buttons) {
        a.buttons << plain(b->text());
        if (!target && plain(b->text()) == plain(a.caption))
            target = b;
    }
    if (target) {
        a.answered = true;
        target->click();
        return;
    }
    if (auto *d = qobject_cast<QDialog *>(dlg))
        d->reject();
    else
        dlg->close();
    fail(a, u"Dialog \"%1\" (%2) has no button \"%3\"; its buttons: %4"_s
                .arg(a.title, a.text, a.caption, a.buttons.join(u", "_s)));
}

} // namespace

std::shared_ptr<DialogAnswer> answerNextDialog(const QString &buttonCaption, int timeoutMs)
{
    Queue &q = queue();
    auto answer = std::make_shared<DialogAnswer>();
    answer->caption = buttonCaption;
    if (q.items.empty())
        q.headSince.restart();
    q.items.push_back({answer, timeoutMs});
    if (!q.timer) {
        q.timer = new QTimer(qApp);
        q.timer->setInterval(10);
        QObject::connect(q.timer, &QTimer::timeout, q.timer, &poll);
    }
    q.timer->start();
    return answer;
}

bool waitForAnswer(const std::shared_ptr<DialogAnswer> &answer, int timeoutMs)
{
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
}

std::shared_ptr<bool> whenModalWidget(const std::function<bool(QWidget *)> &matchAndRun, int timeoutMs)
{
    auto ran = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    auto deadline = std::make_shared<QElapsedTimer>();
    deadline->start();
    QObject::connect(timer, &QTimer::timeout, [timer, ran, deadline, matchAndRun, timeoutMs] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            timer->stop();
            if (matchAndRun(w)) {
                *ran = true;
                timer->deleteLater();
                return;
            }
            timer->start();
        }
        if (deadline->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return ran;
}
