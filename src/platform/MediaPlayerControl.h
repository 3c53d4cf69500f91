#pragma once

#include "platform/Control.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>

#include <memory>

namespace mirvelo::platform {

// Our media-player control: opens one sound file at a time and plays, pauses and stops it,
// answering by dispatch number like the control that the music player was written against.
// It lives on the UI thread and is only ever called there.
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
    // Qt's player brings up the sound system (GStreamer and the audio devices), which takes a
    // good part of the game's start: it is made when the first track is opened, so the window
    // does not wait for it.
    struct Player {
        explicit Player(QObject* parent);
        void keepGoing();
        // A new track, from its beginning.
        void openTrack(const QUrl& source);

        QAudioOutput output;
        QMediaPlayer player; // declared after its output, so that it goes first
        // Through a sound server, Qt's GStreamer player now and then leaves a track that was
        // continued, replaced or started again standing still while it says it plays: its sink
        // writes the sound far ahead of the server's clock, and nothing is heard for as long as
        // the machine has been up. Opened again and played on from where it stood, the track is
        // heard again; the position is looked at every second to find such a track.
        QTimer stillness;
        qint64 lastPosition = -1;
        qint64 resumeAt = -1; // where a reopened track goes on, once it has loaded; -1: none
    };

    void open(const QString& path);
    PlayStateValue playState() const;

    std::unique_ptr<Player> media; // none until the first track
};

} // namespace mirvelo::platform
