#pragma once

#include <QByteArray>

#include <memory>
#include <thread>

namespace mirvelo::platform {

// Plays one sound file at a time through GStreamer's playbin, out to the desktop's default
// output. Every call returns at once: the pipeline is driven by a thread of the player's own,
// which takes the calls in the order they were made. Changing a pipeline's state waits for the
// sound server's answer (a pause corks the server's stream) and for GStreamer's streaming
// threads, and the thread that calls must not be the one that draws the game.
class TrackPlayer {
public:
    enum class State {
        Stopped, // nothing to play, a file that could not be played, stopped, or played to its end
        Paused,
        Playing, // the pipeline plays a track that loaded
        Waiting, // asked to play, not playing yet
    };

    TrackPlayer();
    // Waits a little for the pipeline to be taken down, never for long (see the source).
    ~TrackPlayer();
    TrackPlayer(const TrackPlayer&) = delete;
    TrackPlayer& operator=(const TrackPlayer&) = delete;

    // A new track, stopped at its beginning; an empty URI is nothing to play.
    void open(const QByteArray& uri);
    // Plays from where the track stands; a track played to its end, from its beginning.
    void play();
    // Holds the track where it stands; the server's stream is corked meanwhile.
    void pause();
    // Back to the beginning, silent.
    void stop();

    // What the calls so far come to: the state that the last call asks for while the player
    // has not yet taken it, and then what the pipeline reached.
    State state() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared; // also held by the thread, which may outlive the player
    std::thread worker;
};

} // namespace mirvelo::platform
