#pragma once

#include "platform/Control.h"

#include "platform/TrackPlayer.h"

#include <memory>

namespace mirvelo::platform {

// Our media-player control: opens one sound file at a time and plays, pauses and stops it,
// answering by dispatch number like the control that the music player was written against.
// It lives on the UI thread and is only ever called there; no call waits for the sound system.
class MediaPlayerControl : public Control {
    Q_OBJECT
public:
    static constexpr const char* PROG_ID = "MediaPlayer.MediaPlayer";

    // The dispatch numbers it answers.
    enum Dispatch {
        InitFlag = 1017,  // boolean property, accepted and without effect
        PlayState = 1068, // integer property, read only: a PlayStateValue
        Play = 2001,
        Pause = 2002,
        Stop = 2003,
        Open = 2010, // one argument: the file's path, "\" counting as a separator
    };
    enum PlayStateValue {
        Stopped = 0, // no track, a file that could not be played, stopped or played to its end
        Paused = 1,
        Playing = 2, // audible playback of a track that loaded
        Waiting = 3, // asked to play, not heard yet
    };

    explicit MediaPlayerControl(QWidget* parent);

    using Control::setProperty;
    QVariant invoke(int id, const QVariantList& args = {}) override;
    QVariant getProperty(int id) override;
    bool setProperty(int id, const QVariant& value) override;

private:
    void open(const QString& path);
    PlayStateValue playState() const;

    // GStreamer is brought up with the first track, so that the game's window does not wait
    // for it.
    std::unique_ptr<TrackPlayer> media; // none until the first track
};

} // namespace mirvelo::platform
