#pragma once

#include <functional>
#include <memory>

class QThreadPool;

// Background tasks.
//
//   auto task = Async([rec] { rec->failed = load(); });      // nothing runs yet
//   task->Await([rec] { if (rec->failed) HataGoster(...); });
//
// Thread contract:
// - Async and Await are called on the user-interface thread. Await returns at once.
// - The procedure runs on a worker of the shared pool (AwaitPool()). It must not touch widgets
//   or datasets bound to widgets; whatever it shares with the continuation lives in a record
//   both capture (a shared_ptr), written by the procedure and read by the continuation.
// - The continuation runs on the user-interface thread through its event loop, also while a
//   modal dialog's exec() runs. Continuations run in the order their procedures end.
// - An exception escaping the procedure is caught on the worker; the continuation still runs
//   first, then the exception is raised again on the user-interface thread and shown by the
//   default error display. So is one escaping the continuation.
// - The await object and everything the two functions capture are released after the
//   continuation has run. No cancellation, no time limit. One object runs once: a second
//   Await is ignored.
class IAwait
{
public:
    virtual ~IAwait() = default;
    virtual void Await(std::function<void()> continuation) = 0;
};

std::shared_ptr<IAwait> Async(std::function<void()> procedure);

// The shared pool behind every task. Sized for tasks that mostly wait on the network.
QThreadPool *AwaitPool();
