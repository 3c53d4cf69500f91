// The music player and its watchdog, driven against a control that records every call.

#include "RecordingControl.h"
#include "platform/Control.h"
#include "util/SoundTrack.h"

#include <QThread>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <stdexcept>

using mirvelo::platform::Control;
using mirvelo::util::SoundTrack;

namespace {

// Long enough for several watchdog cycles.
constexpr int severalCycles = 450;

// Counts the calls that other threads queue for the UI thread while it lives.
class UiWakeUps : public QObject {
public:
    UiWakeUps() { QCoreApplication::instance()->installEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::MetaCall ? 1 : 0;
        return false;
    }
};

} // namespace

class TestSoundTrack : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void operations_data();
    void operations();
    void watchdogRestartsWhatIsNotPlaying_data();
    void watchdogRestartsWhatIsNotPlaying();
    void unreadablePlayStateEndsWatchdogQuietly_data();
    void unreadablePlayStateEndsWatchdogQuietly();
    void suspendHoldsTheTrack();
    void stopEndsWatchdog();
    void stopDropsCycleAlreadyWaitingForUiThread();
    void destroyingPlayerWhileWatchdogWaitsForUiThread();
    void controlThatCannotBeCreatedFailsConstruction();
    void destroyingParentStopsPlayer();

private:
    void applyOperations(const QStringList& operations);

    std::unique_ptr<QWidget> parent;
    std::shared_ptr<CallLog> log;
    RecordingControl* control = nullptr;
    QString askedProgId;
    std::unique_ptr<SoundTrack> track;
};

void TestSoundTrack::init()
{
    parent = std::make_unique<QWidget>();
    log = std::make_shared<CallLog>();
    track = std::make_unique<SoundTrack>(parent.get(), [this](QWidget* host, const QString& progId) {
        askedProgId = progId;
        control = new RecordingControl(host, log);
        return control;
    });
}

void TestSoundTrack::cleanup()
{
    track.reset();
    parent.reset();
    QVERIFY2(!log->offUiThread, "the control was called from another thread than the UI thread");
}

void TestSoundTrack::construction()
{
    QCOMPARE(askedProgId, QStringLiteral("MediaPlayer.MediaPlayer"));
    QCOMPARE(control->parentWidget(), parent.get());
    parent->show();
    QVERIFY(!control->isVisible());
    QCOMPARE(log->calls, QStringList{calls::init});
    QVERIFY(!track->isPlaing());

    // Until music is wanted, the watchdog only sleeps: it neither calls the control nor wakes
    // the UI thread.
    const UiWakeUps wakeUps;
    QTest::qWait(severalCycles);
    QCOMPARE(log->calls, QStringList{calls::init});
    QCOMPARE(wakeUps.count, 0);
}

void TestSoundTrack::applyOperations(const QStringList& operations)
{
    for (const QString& operation : operations) {
        if (operation.startsWith(QLatin1String("start ")))
            track->start(operation.mid(6));
        else if (operation == QLatin1String("resume"))
            track->resume();
        else if (operation == QLatin1String("suspend"))
            track->suspend();
        else if (operation == QLatin1String("stop"))
            track->stop();
        else
            QFAIL(qPrintable("unknown operation " + operation));
    }
}

void TestSoundTrack::operations_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<bool>("plaing");

    const QString track1 = QStringLiteral("music\\track1.wav");
    const QString finalTrack = QStringLiteral("music\\final.wav");

    QTest::newRow("start") << QStringList{"start " + track1}
                           << QStringList{calls::open(track1), calls::play} << true;
    QTest::newRow("resume before any start") << QStringList{"resume"} << QStringList{calls::play} << true;
    QTest::newRow("suspend") << QStringList{"start " + track1, "suspend"}
                             << QStringList{calls::open(track1), calls::play, calls::suspend} << false;
    QTest::newRow("suspend twice") << QStringList{"suspend", "suspend"}
                                   << QStringList{calls::suspend, calls::suspend} << false;
    QTest::newRow("resume twice") << QStringList{"resume", "resume"}
                                  << QStringList{calls::play, calls::play} << true;
    QTest::newRow("start while playing")
        << QStringList{"start " + track1, "start " + finalTrack}
        << QStringList{calls::open(track1), calls::play, calls::open(finalTrack), calls::play} << true;
    QTest::newRow("stop leaves music wanted") << QStringList{"resume", "stop"}
                                              << QStringList{calls::play, calls::stop} << true;
    QTest::newRow("stop leaves music unwanted") << QStringList{"stop"} << QStringList{calls::stop} << false;
    QTest::newRow("stop twice") << QStringList{"resume", "stop", "stop"}
                                << QStringList{calls::play, calls::stop, calls::stop} << true;
    QTest::newRow("plays on request after stop")
        << QStringList{"stop", "start " + track1, "suspend", "resume"}
        << QStringList{calls::stop, calls::open(track1), calls::play, calls::suspend, calls::play} << true;
}

void TestSoundTrack::operations()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, expectedCalls);
    QFETCH(bool, plaing);

    // No event is processed in between, so the watchdog cannot add calls of its own here.
    applyOperations(operations);

    QCOMPARE(log->calls, QStringList{calls::init} + expectedCalls);
    QCOMPARE(track->isPlaing(), plaing);
}

void TestSoundTrack::watchdogRestartsWhatIsNotPlaying_data()
{
    QTest::addColumn<QVariant>("playState");
    QTest::addColumn<bool>("restarts");

    QTest::newRow("stopped") << QVariant(0) << true;
    QTest::newRow("paused") << QVariant(3) << true;
    QTest::newRow("negative") << QVariant(-1) << true;
    QTest::newRow("playing") << QVariant(2) << false;
    QTest::newRow("playing as 64-bit") << QVariant(qlonglong(2)) << false;
    QTest::newRow("playing as text") << QVariant(QStringLiteral("2")) << false;
    QTest::newRow("playing as double") << QVariant(2.0) << false;
}

void TestSoundTrack::watchdogRestartsWhatIsNotPlaying()
{
    QFETCH(QVariant, playState);
    QFETCH(bool, restarts);
    control->playState = playState;

    track->resume();
    QTRY_VERIFY_WITH_TIMEOUT(log->count(calls::readState) >= 3, 10000);

    // Every cycle reads the state and, when it is not playing, asks for play.
    const QStringList cycles = log->calls.mid(2);
    QStringList expected;
    for (qsizetype i = 0; i < log->count(calls::readState); ++i) {
        expected << calls::readState;
        if (restarts)
            expected << calls::play;
    }
    QCOMPARE(cycles, expected);
}

void TestSoundTrack::unreadablePlayStateEndsWatchdogQuietly_data()
{
    QTest::addColumn<QVariant>("playState");

    QTest::newRow("no value") << QVariant();
    QTest::newRow("not a number") << QVariant(QStringLiteral("playing"));
    QTest::newRow("beyond 32 bits") << QVariant(qlonglong(1) << 40);
    QTest::newRow("a list") << QVariant(QVariantList{2});
}

void TestSoundTrack::unreadablePlayStateEndsWatchdogQuietly()
{
    QFETCH(QVariant, playState);
    control->playState = playState;

    track->resume();
    QTRY_COMPARE_WITH_TIMEOUT(log->count(calls::readState), 1, 10000);
    QTest::qWait(severalCycles);
    QCOMPARE(log->calls, (QStringList{calls::init, calls::play, calls::readState}));

    // The player itself goes on working; only nothing restarts the track any more.
    track->suspend();
    track->resume();
    QTest::qWait(severalCycles);
    QCOMPARE(log->calls, (QStringList{calls::init, calls::play, calls::readState, calls::suspend, calls::play}));
    QVERIFY(track->isPlaing());
}

void TestSoundTrack::suspendHoldsTheTrack()
{
    track->resume();
    QTRY_VERIFY_WITH_TIMEOUT(log->count(calls::play) >= 2, 10000);

    // Holding the UI thread lets the watchdog hand over a cycle while the music is still
    // wanted; that cycle runs after suspend and must leave the track paused. A loaded machine
    // may keep the watchdog from handing one over in time: the hold is tried again until a
    // cycle was handed over during it, which shows as a wake-up of the UI thread after suspend.
    bool handedOver = false;
    for (int attempt = 0; attempt < 20 && !handedOver; ++attempt) {
        track->resume();
        QThread::msleep(150);
        track->suspend();
        const QStringList atSuspend = log->calls;
        const UiWakeUps wakeUps;
        QTest::qWait(severalCycles);
        QCOMPARE(log->calls, atSuspend);
        handedOver = wakeUps.count > 0;
    }
    QVERIFY2(handedOver, "the watchdog never handed over a cycle while the UI thread was held");

    // Wanted again, the watchdog takes up its work again.
    track->resume();
    const qsizetype playsAtResume = log->count(calls::play);
    QTRY_VERIFY_WITH_TIMEOUT(log->count(calls::play) >= playsAtResume + 2, 10000);
}

void TestSoundTrack::stopEndsWatchdog()
{
    track->resume();
    QTRY_VERIFY_WITH_TIMEOUT(log->count(calls::play) >= 2, 10000);

    track->stop();
    QCOMPARE(log->calls.last(), calls::stop);
    const QStringList atStop = log->calls;
    QTest::qWait(severalCycles);
    QCOMPARE(log->calls, atStop);

    // After stop the track still plays on request, but nothing starts it again.
    track->resume();
    QTest::qWait(severalCycles);
    QCOMPARE(log->calls, atStop + QStringList{calls::play});
    QVERIFY(track->isPlaing());
}

void TestSoundTrack::stopDropsCycleAlreadyWaitingForUiThread()
{
    track->resume();
    // Holding the UI thread lets the watchdog hand over a cycle that cannot run yet. Whether it
    // did cannot be seen from here once stop has closed the gate; a hold too short for a loaded
    // machine only leaves the case untried in that run, it cannot fail the check.
    QThread::msleep(300);
    track->stop();
    const QStringList atStop = log->calls;
    QCOMPARE(atStop, (QStringList{calls::init, calls::play, calls::stop}));

    QTest::qWait(severalCycles);
    QCOMPARE(log->calls, atStop);
}

void TestSoundTrack::destroyingPlayerWhileWatchdogWaitsForUiThread()
{
    track->resume();
    QThread::msleep(300);

    // Must return at once: the watchdog waits for this thread and is released, not joined first.
    track.reset();
    const QStringList atDestruction = log->calls;
    QTest::qWait(severalCycles);
    QCOMPARE(log->calls, atDestruction);
}

void TestSoundTrack::controlThatCannotBeCreatedFailsConstruction()
{
    QWidget host;
    auto failing = [](QWidget*, const QString& progId) -> Control* {
        throw std::runtime_error("cannot create " + progId.toStdString());
    };
    try {
        SoundTrack failed(&host, failing);
        QFAIL("the player was built without its control");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromStdString(error.what()), QStringLiteral("cannot create MediaPlayer.MediaPlayer"));
    }
}

void TestSoundTrack::destroyingParentStopsPlayer()
{
    track->resume();
    QTRY_VERIFY_WITH_TIMEOUT(log->count(calls::play) >= 2, 10000);

    parent.reset();
    QCOMPARE(log->calls.last(), QStringLiteral("destroyed"));
    const QStringList atDestruction = log->calls;
    QTest::qWait(severalCycles);
    QCOMPARE(log->calls, atDestruction);

    // The player outlives its control harmlessly.
    track->start(QStringLiteral("music\\track2.wav"));
    track->suspend();
    track->stop();
    QVERIFY(!track->isPlaing());
    QCOMPARE(log->calls, atDestruction);
}

QTEST_MAIN(TestSoundTrack)
#include "tst_soundtrack.moc"
