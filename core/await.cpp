#include "core/await.h"

#include "core/mesajgoster.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

class TAwait final : public IAwait, public std::enable_shared_from_this<TAwait>
{
public:
    explicit TAwait(std::function<void()> procedure) : FAsync(std::move(procedure)) {}

    void Await(std::function<void()> continuation) override
    {
        if (m_started)
            return;
        m_started = true;
        AwaitPool()->start([self = shared_from_this(), cont = std::move(continuation)]() mutable {
            std::exception_ptr error;
            try {
                if (self->FAsync)
                    self->FAsync();
            } catch (...) {
                error = std::current_exception();
            }
            // Posted events of one receiver are delivered in posting order: continuations run
            // in the order the procedures end.
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [self = std::move(self), cont = std::move(cont), error]() mutable {
                    if (cont) {
                        try {
                            cont();
                        } catch (...) {
                            VarsayilanHataGoster(std::current_exception());
                        }
                    }
                    VarsayilanHataGoster(error);
                    cont = nullptr;
                    self.reset();
                },
                Qt::QueuedConnection);
        });
    }

private:
    std::function<void()> FAsync;
    bool m_started = false;
};

} // namespace

std::shared_ptr<IAwait> Async(std::function<void()> procedure)
{
    return std::make_shared<TAwait>(std::move(procedure));
}

QThreadPool *AwaitPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // Tasks mostly wait on connections (up to 11 attempts), so a core count would
        // serialise the start-up task and the tab loads on a small machine.
        p->setMaxThreadCount(std::max(16, QThread::idealThreadCount() * 4));
        return p;
    }();
    return pool;
}
