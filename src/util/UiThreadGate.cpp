#include "util/UiThreadGate.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace mirvelo::util {

struct UiThreadGate::State {
    std::mutex lock;
    std::condition_variable_any changed;
    QObject* context = nullptr; // lives on the UI thread; its queued tasks die with it
    QThread* uiThread = nullptr;
};

UiThreadGate::UiThreadGate()
    : state(std::make_shared<State>())
{
    state->context = new QObject;
    state->uiThread = state->context->thread();
}

UiThreadGate::~UiThreadGate()
{
    close();
}

void UiThreadGate::close()
{
    QObject* context = nullptr;
    {
        std::lock_guard guard(state->lock);
        context = state->context;
        state->context = nullptr;
    }
    state->changed.notify_all();
    delete context; // drops the tasks still queued for it
}

bool UiThreadGate::syncExec(const std::function<void()>& task, std::stop_token stop)
{
    // The gate may be closed and destroyed while this worker is still waking up: hold on to
    // the state until it has returned.
    const std::shared_ptr<State> state = this->state;
    std::unique_lock guard(state->lock);
    if (!state->context)
        return false;
    if (QThread::currentThread() == state->uiThread) {
        guard.unlock();
        task();
        return true;
    }

    enum class Step { Queued, Running, Done, GivenUp };
    auto step = std::make_shared<Step>(Step::Queued);
    QMetaObject::invokeMethod(
        state->context,
        [shared = state, step, task] {
            {
                std::lock_guard inner(shared->lock);
                if (!shared->context || *step == Step::GivenUp)
                    return;
                *step = Step::Running;
            }
            task();
            {
                std::lock_guard inner(shared->lock);
                *step = Step::Done;
            }
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);

    state->changed.wait(guard, stop, [&] { return *step == Step::Done || !state->context; });
    if (*step == Step::Queued) {
        *step = Step::GivenUp; // the task will find this and not run
        return false;
    }
    // A task already running on the UI thread is seen through: it finishes in a moment.
    state->changed.wait(guard, [&] { return *step == Step::Done || !state->context; });
    return *step == Step::Done;
}

} // namespace mirvelo::util
