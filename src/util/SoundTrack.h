#pragma once

#include "platform/Control.h"
#include "util/UiThreadGate.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QWidget;

namespace mirvelo::util {

// Music through the media-player control, hosted out of sight in a parent widget. A watchdog
// thread starts the track again whenever it is not playing while music is wanted.
class SoundTrack {
public:
    static constexpr int PLAYER_INIT_FLAG = 1017;
    static constexpr int PLAYER_PLAY_STATE = 1068;
    static constexpr int PLAYER_STATE_PLAYING = 2;
    static constexpr int PLAYER_PLAY = 2001;
    static constexpr int PLAYER_SUSPEND = 2002;
    static constexpr int PLAYER_STOP = 2003;
    static constexpr int PLAYER_OPEN = 2010;
    static constexpr const char* PROG_ID = "MediaPlayer.MediaPlayer";

    // Throws what the factory throws when the control cannot be created.
    explicit SoundTrack(QWidget* parent, platform::ControlFactory factory = platform::createControl);
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    void start(const QString& path);
    void resume();
    void suspend();
    void stop();
    bool isPlaing() const;

private:
    class Loop;

    // The control is being destroyed with its parent: the music stops with it.
    void widgetDisposed();

    // Forgotten once the control is destroyed; UI thread only.
    platform::Automation* automation = nullptr;
    std::atomic<bool> plaing{false};
    // The watchdog reaches the control only through the UI thread, so that its cycles never
    // interleave with the operations above; stop closes it for good.
    UiThreadGate gate;
    // Dies with the player, taking the dispose hook with it.
    QObject disposal;
    // Last, so that the watchdog has ended before anything it uses goes away.
    std::unique_ptr<Loop> loop;
};

} // namespace mirvelo::util
