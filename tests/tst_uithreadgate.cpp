// How worker threads reach the UI thread through the gate, and how closing it releases them.

#include "util/UiThreadGate.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using mirvelo::util::UiThreadGate;

namespace {

// A worker that asks the gate once to run a task, and keeps what came of it.
class Worker {
public:
    Worker(UiThreadGate& gate, std::function<void()> task)
        : thread([&gate, task = std::move(task), this](std::stop_token stop) {
            asking = true;
            result = gate.syncExec(task, stop) ? 1 : 0;
        })
    {
    }

    // Empty while the worker still waits.
    std::optional<bool> outcome() const
    {
        const int value = result;
        if (value < 0)
            return std::nullopt;
        return value == 1;
    }
    void join() { thread.join(); }
    void requestStop() { thread.request_stop(); }

    std::atomic<bool> asking{false};

private:
    std::atomic<int> result{-1};
    std::jthread thread; // last: it starts at once
};

// Lets a worker queue its task while the UI thread processes no event.
void holdUiThreadUntilQueued(const Worker& worker)
{
    while (!worker.asking)
        QThread::msleep(5);
    QThread::msleep(100);
}

constexpr int timeout = 10000;

} // namespace

class TestUiThreadGate : public QObject {
    Q_OBJECT

private slots:
    void runsTaskOnUiThreadAndWaitsForIt();
    void onUiThreadRunsTaskAtOnce();
    void closingDropsQueuedTaskAndReleasesWorker();
    void stopReleasesWorkerAndDropsTask();
    void closedGateRunsNothing();
    void taskMayDestroyTheGate();
};

void TestUiThreadGate::runsTaskOnUiThreadAndWaitsForIt()
{
    UiThreadGate gate;
    QThread* ranOn = nullptr;
    int written = 0; // plain: the worker reads it only once the gate has handed it back
    std::atomic<int> seenByWorker = 0;
    std::atomic<bool> returned = false;
    std::jthread worker([&](std::stop_token stop) {
        const bool ran = gate.syncExec([&] {
            ranOn = QThread::currentThread();
            written = 42;
        }, stop);
        seenByWorker = ran ? written : -1;
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, timeout);
    worker.join();

    QCOMPARE(seenByWorker.load(), 42);
    QCOMPARE(ranOn, QThread::currentThread());
}

void TestUiThreadGate::onUiThreadRunsTaskAtOnce()
{
    UiThreadGate gate;
    bool ran = false;
    QVERIFY(gate.syncExec([&] { ran = true; }, {}));
    QVERIFY(ran);
}

void TestUiThreadGate::closingDropsQueuedTaskAndReleasesWorker()
{
    UiThreadGate gate;
    std::atomic<bool> ran = false;
    Worker worker(gate, [&] { ran = true; });
    holdUiThreadUntilQueued(worker);

    gate.close();
    worker.join(); // released without the UI thread processing anything
    QCOMPARE(worker.outcome(), std::optional<bool>(false));
    QTest::qWait(100);
    QVERIFY(!ran);
}

void TestUiThreadGate::stopReleasesWorkerAndDropsTask()
{
    UiThreadGate gate;
    std::atomic<bool> ran = false;
    Worker worker(gate, [&] { ran = true; });
    holdUiThreadUntilQueued(worker);

    worker.requestStop();
    worker.join();
    QCOMPARE(worker.outcome(), std::optional<bool>(false));
    QTest::qWait(100);
    QVERIFY(!ran);

    // The gate itself stays open for others.
    Worker next(gate, [] {});
    QTRY_COMPARE_WITH_TIMEOUT(next.outcome(), std::optional<bool>(true), timeout);
}

void TestUiThreadGate::closedGateRunsNothing()
{
    UiThreadGate gate;
    gate.close();
    gate.close();
    std::atomic<bool> ran = false;
    QVERIFY(!gate.syncExec([&] { ran = true; }, {}));
    Worker worker(gate, [&] { ran = true; });
    worker.join();
    QCOMPARE(worker.outcome(), std::optional<bool>(false));
    QTest::qWait(100);
    QVERIFY(!ran);
}

void TestUiThreadGate::taskMayDestroyTheGate()
{
    // A closing step may end the very window that owns the gate.
    auto gate = std::make_unique<UiThreadGate>();
    std::atomic<bool> laterRan = false;
    Worker destroying(*gate, [&] { gate.reset(); });
    holdUiThreadUntilQueued(destroying);
    Worker later(*gate, [&] { laterRan = true; });
    holdUiThreadUntilQueued(later);

    QTRY_VERIFY_WITH_TIMEOUT(!gate, timeout);
    destroying.join();
    later.join();
    QCOMPARE(later.outcome(), std::optional<bool>(false));
    QTest::qWait(100);
    QVERIFY(!laterRan);
}

QTEST_MAIN(TestUiThreadGate)
#include "tst_uithreadgate.moc"
