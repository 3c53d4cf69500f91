#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

namespace mirvelo::util {

// How a worker thread (the music watchdog, a board's closing sequence) has a task run on the UI
// thread and waits for it. The gate is made and closed on the UI thread; closing it drops every
// task still queued and releases every waiting worker, so that a worker never blocks shut-down
// and no task runs after its owner is gone.
class UiThreadGate {
public:
    UiThreadGate();
    ~UiThreadGate(); // closes the gate
    UiThreadGate(const UiThreadGate&) = delete;
    UiThreadGate& operator=(const UiThreadGate&) = delete;

    // Runs task on the UI thread and waits until it has run. Returns false, without running it,
    // when the gate is closed first or stop is requested while waiting. Called on the UI thread,
    // it runs the task at once.
    bool syncExec(const std::function<void()>& task, std::stop_token stop);

    // UI thread only. Idempotent.
    void close();

private:
    struct State;
    std::shared_ptr<State> state;
};

} // namespace mirvelo::util
