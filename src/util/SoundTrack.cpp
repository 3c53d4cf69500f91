#include "util/SoundTrack.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>

namespace mirvelo::util {

// The music watchdog: while music is wanted, starts the track again whenever the control says
// it is not playing, checking every 100 ms. It is never waited for: stop interrupts it, and it
// ends at its next cycle or at once during its sleep.
class SoundTrack::Loop {
public:
    explicit Loop(SoundTrack& track)
        : track(track)
        , thread([this](std::stop_token stop) { run(stop); })
    {
    }

    void interrupt() { thread.request_stop(); }

private:
    void run(std::stop_token stop)
    {
        std::mutex sleepLock;
        std::condition_variable_any sleep;
        while (!stop.stop_requested()) {
            // While no music is wanted the UI thread is left alone; the cycle asks again there,
            // as suspend may come while it waits for its turn.
            if (track.plaing)
                track.gate.syncExec([this] { cycle(); }, stop);
            std::unique_lock lock(sleepLock);
            sleep.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
        }
    }

    // Runs on the UI thread.
    void cycle()
    {
        if (!track.plaing)
            return;
        bool ok = false;
        const qlonglong state = track.automation->getProperty(PLAYER_PLAY_STATE).toLongLong(&ok);
        if (!ok || state < INT_MIN || state > INT_MAX) {
            // A control that cannot tell whether it plays is left alone from now on.
            interrupt();
            return;
        }
        if (state != PLAYER_STATE_PLAYING)
            track.automation->invoke(PLAYER_PLAY);
    }

    SoundTrack& track;
    std::jthread thread; // last: it starts at once
};

SoundTrack::SoundTrack(QWidget* parent, platform::ControlFactory factory)
{
    platform::Control* control = factory(parent, QString::fromLatin1(PROG_ID));
    automation = control;
    automation->setProperty(PLAYER_INIT_FLAG, false);
    loop = std::make_unique<Loop>(*this);
    QObject::connect(control, &QObject::destroyed, &disposal, [this] { widgetDisposed(); });
}

// The watchdog goes first: its thread is asked to stop, which releases it even while it waits
// for this very thread, and is then joined; the gate it waited at closes after it.
SoundTrack::~SoundTrack() = default;

void SoundTrack::start(const QString& path)
{
    if (automation)
        automation->invoke(PLAYER_OPEN, {path});
    resume();
}

void SoundTrack::resume()
{
    if (automation)
        automation->invoke(PLAYER_PLAY);
    plaing = true;
}

void SoundTrack::suspend()
{
    if (automation)
        automation->invoke(PLAYER_SUSPEND);
    plaing = false;
}

void SoundTrack::stop()
{
    if (automation)
        automation->invoke(PLAYER_STOP);
    if (loop)
        loop->interrupt();
    // Drops a cycle already queued for the UI thread: from here on the watchdog never calls
    // the control again.
    gate.close();
}

bool SoundTrack::isPlaing() const
{
    return plaing;
}

void SoundTrack::widgetDisposed()
{
    // The control is half destroyed by now and must not be called.
    automation = nullptr;
    stop();
}

} // namespace mirvelo::util
