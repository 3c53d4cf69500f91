#include "util/UiThreadGate.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace mirvelo::util {

namespace {

// Lives on the UI thread and runs the queued tasks when woken; the wake-ups still pending die
// with it.
class Dispatcher : public QObject {
    Q_OBJECT
public:
    explicit Dispatcher(std::function<void()> runQueued)
        : runQueued(std::move(runQueued))
    {
    }

public slots:
    void wake() { runQueued(); }

private:
    const std::function<void()> runQueued;
};

} // namespace

// A task travels to the UI thread through a queue under the gate's own lock; only a wake-up
// that carries no data of ours crosses Qt's event queue. So every hand-over is ordered by a lock
// that the thread sanitizer sees, whatever Qt uses inside.
struct UiThreadGate::State {
    enum class Step { Queued, Running, Done };
    struct Call {
        std::function<void()> task;
        Step step = Step::Queued;
    };

    void runQueued();

    std::mutex lock;
    std::condition_variable_any changed;
    std::deque<std::shared_ptr<Call>> queue;
    Dispatcher* dispatcher = nullptr; // null once the gate is closed
    QThread* uiThread = nullptr;
};

void UiThreadGate::State::runQueued()
{
    std::unique_lock guard(lock);
    while (dispatcher && !queue.empty()) {
        const std::shared_ptr<Call> call = queue.front();
        queue.pop_front();
        call->step = Step::Running;
        guard.unlock();
        call->task();
        guard.lock();
        call->step = Step::Done;
        changed.notify_all();
    }
}

UiThreadGate::UiThreadGate()
    : state(std::make_shared<State>())
{
    // A task may close the gate and destroy its owner: the state stays until the tasks are run.
    state->dispatcher = new Dispatcher([weak = std::weak_ptr<State>(state)] {
        if (const std::shared_ptr<State> alive = weak.lock())
            alive->runQueued();
    });
    state->uiThread = state->dispatcher->thread();
}

UiThreadGate::~UiThreadGate()
{
    close();
}

void UiThreadGate::close()
{
    Dispatcher* dispatcher = nullptr;
    {
        std::lock_guard guard(state->lock);
        dispatcher = state->dispatcher;
        state->dispatcher = nullptr;
        state->queue.clear();
    }
    state->changed.notify_all();
    delete dispatcher;
}

bool UiThreadGate::syncExec(const std::function<void()>& task, std::stop_token stop)
{
    using Step = State::Step;
    // The gate may be closed and destroyed while this worker is still waking up: hold on to
    // the state until it has returned.
    const std::shared_ptr<State> state = this->state;
    std::unique_lock guard(state->lock);
    if (!state->dispatcher)
        return false;
    if (QThread::currentThread() == state->uiThread) {
        guard.unlock();
        task();
        return true;
    }

    const auto call = std::make_shared<State::Call>(State::Call{task});
    state->queue.push_back(call);
    // Posted under the lock, so that close() cannot delete the dispatcher meanwhile.
    QMetaObject::invokeMethod(state->dispatcher, "wake", Qt::QueuedConnection);

    const auto settled = [&] { return call->step == Step::Done || !state->dispatcher; };
    state->changed.wait(guard, stop, settled);
    if (call->step == Step::Queued) {
        std::erase(state->queue, call); // given up: it will not run
        return false;
    }
    // A task already running on the UI thread is seen through: it finishes in a moment.
    state->changed.wait(guard, settled);
    return call->step == Step::Done;
}

} // namespace mirvelo::util

#include "UiThreadGate.moc"
