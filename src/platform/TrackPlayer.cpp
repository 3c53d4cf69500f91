#include "platform/TrackPlayer.h"

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace mirvelo::platform {

namespace {

// How long the player's end waits for the pipeline to be taken down. With a sound server that
// answers this takes milliseconds; one that has stopped answering holds the thread for good,
// and then the thread is left behind rather than the game, which is ending.
constexpr auto takedownWait = std::chrono::seconds(1);

// playbin's "flags": render the audio stream only (no video or subtitle sinks are made).
constexpr guint playAudioOnly = 0x2;

// How much of a track the output holds ahead, in microseconds: what the sound server still has
// to play while a busy machine keeps the player's threads from feeding it. The usual 200 ms ran
// dry there, heard as crackles and gaps. Nothing of the music wants it shorter: a pause corks the
// stream where it stands, and a stop or a new track drops what it holds.
constexpr gint64 outputAhead = 1000000;

} // namespace

// One thing for the player's thread to do: a call from the game, or news from the pipeline.
struct Item {
    enum Kind { Open, Play, Pause, Stop, Quit, Reached, Ended, Failed };
    Kind kind;
    QByteArray uri; // Open only
    // News from the pipeline belongs to the track as it was set up when it was sent: news from
    // before the pipeline was taken down or rewound is stale.
    unsigned setup = 0;

    bool isCall() const { return kind <= Quit; }
};

// What the game's thread and the player's thread share: one queue, in the order things
// happened, and the state reported. Its lock is only ever held for a moment, never while
// anything waits for GStreamer.
struct TrackPlayer::Shared {
    mutable std::mutex lock;
    std::condition_variable arrived; // the queue is no longer empty
    std::condition_variable ended;   // the thread is done
    std::deque<Item> queue;
    int callsQueued = 0;
    State reported = State::Stopped;
    unsigned setup = 0;
    bool done = false;

    void call(Item item, State (*expected)(State))
    {
        {
            std::lock_guard guard(lock);
            queue.push_back(std::move(item));
            ++callsQueued;
            reported = expected(reported);
        }
        arrived.notify_one();
    }

    void send(Item::Kind kind)
    {
        {
            std::lock_guard guard(lock);
            queue.push_back({kind, {}, setup});
        }
        arrived.notify_one();
    }

    Item next()
    {
        std::unique_lock guard(lock);
        arrived.wait(guard, [this] { return !queue.empty(); });
        Item item = std::move(queue.front());
        queue.pop_front();
        if (item.isCall())
            --callsQueued;
        return item;
    }

    // A call still queued has said what the state is to be; it will tell again once taken.
    void report(State state)
    {
        std::lock_guard guard(lock);
        if (callsQueued == 0)
            reported = state;
    }

    // The pipeline is taken down or rewound: what it says from now on is about the new setup.
    unsigned newSetup()
    {
        std::lock_guard guard(lock);
        return ++setup;
    }
};

namespace {

// The pipeline, owned by the player's thread and only touched there.
class Pipeline {
public:
    explicit Pipeline(TrackPlayer::Shared& shared)
        : shared(shared)
    {
        // Brought up here, on the first track, so that the game's start does not wait for it.
        if (!gst_init_check(nullptr, nullptr, nullptr))
            return;
        playbin = gst_element_factory_make("playbin", nullptr);
        if (!playbin)
            return;
        g_object_set(playbin, "flags", playAudioOnly, nullptr);
        // It follows the desktop's default output wherever that goes.
        if (GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr)) {
            g_signal_connect(sink, "element-added", G_CALLBACK(&Pipeline::onOutputChosen), nullptr);
            g_object_set(playbin, "audio-sink", sink, nullptr);
        }
        bus = gst_element_get_bus(playbin);
        gst_bus_set_sync_handler(bus, &Pipeline::onMessage, this, nullptr);
    }

    ~Pipeline()
    {
        if (!playbin)
            return;
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(playbin);
    }

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    void handle(const Item& item)
    {
        if (!item.isCall() && item.setup != setup)
            return;
        switch (item.kind) {
        case Item::Open:
            open(item.uri);
            break;
        case Item::Play:
            play();
            break;
        case Item::Pause:
            pause();
            break;
        case Item::Stop:
            stop();
            break;
        case Item::Reached:
            if (wanted == Wanted::Playing) {
                now = State::Playing;
                begun = true;
            }
            break;
        case Item::Ended:
            // Played to its end: back to its beginning, and its stream on the sound server let
            // go, so that nothing stays uncorked under the title menu. Played again, it starts
            // on a stream of its own. (A pipeline sought back to its start after its end now
            // and then plays on silent, or never ends again, through the sound server.)
            reset(GST_STATE_READY);
            break;
        case Item::Failed:
            fail();
            break;
        case Item::Quit:
            break;
        }
        shared.report(now);
    }

private:
    using State = TrackPlayer::State;
    enum class Wanted { Stopped, Paused, Playing };

    // The output that autoaudiosink chose for this desktop.
    static void onOutputChosen(GstBin*, GstElement* output, gpointer)
    {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(output), "buffer-time"))
            g_object_set(output, "buffer-time", outputAhead, nullptr);
    }

    // Called on whichever thread posts the message, often a streaming thread: it only passes
    // the news on to the player's thread, which acts on it in its turn.
    static GstBusSyncReply onMessage(GstBus*, GstMessage* message, gpointer data)
    {
        auto* self = static_cast<Pipeline*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            self->shared.send(Item::Ended);
            break;
        case GST_MESSAGE_ERROR:
            self->shared.send(Item::Failed);
            break;
        case GST_MESSAGE_STATE_CHANGED:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(self->playbin)) {
                GstState state = GST_STATE_VOID_PENDING;
                gst_message_parse_state_changed(message, nullptr, &state, nullptr);
                if (state == GST_STATE_PLAYING)
                    self->shared.send(Item::Reached);
            }
            break;
        default:
            break;
        }
        return GST_BUS_DROP;
    }

    // Takes the pipeline to state, or down for good if it cannot get there. The state is
    // reached when the pipeline says so: at once, or later from the thread that gets it there.
    void go(GstState state)
    {
        if (gst_element_set_state(playbin, state) == GST_STATE_CHANGE_FAILURE)
            fail();
    }

    void reset(GstState state)
    {
        gst_element_set_state(playbin, state);
        setup = shared.newSetup();
        wanted = Wanted::Stopped;
        now = State::Stopped;
        begun = false;
    }

    void fail()
    {
        reset(GST_STATE_NULL);
        broken = true;
    }

    void open(const QByteArray& uri)
    {
        if (!playbin)
            return;
        reset(GST_STATE_NULL);
        broken = uri.isEmpty();
        if (!broken)
            g_object_set(playbin, "uri", uri.constData(), nullptr);
    }

    void play()
    {
        if (!playbin || broken)
            return;
        if (wanted == Wanted::Playing)
            return;
        wanted = Wanted::Playing;
        now = State::Waiting;
        go(GST_STATE_PLAYING);
    }

    void pause()
    {
        if (!playbin || broken || wanted != Wanted::Playing)
            return;
        if (!begun) {
            // Not heard yet, so there is no place to hold: the track waits at its beginning with
            // no stream on the sound server. The server's clock runs on while a stream waits
            // corked, and the output places the track by that clock, so a track held corked
            // before its first play started as long after it as it was held, in silence.
            reset(GST_STATE_READY);
            wanted = Wanted::Paused;
            now = State::Paused;
            return;
        }
        wanted = Wanted::Paused;
        now = State::Paused;
        go(GST_STATE_PAUSED);
    }

    void stop()
    {
        if (playbin && !broken)
            reset(GST_STATE_READY);
    }

    TrackPlayer::Shared& shared;
    GstElement* playbin = nullptr;
    GstBus* bus = nullptr;
    unsigned setup = 0;
    Wanted wanted = Wanted::Stopped;
    State now = State::Stopped; // what is reported
    bool broken = true; // until a track is opened
    bool begun = false; // it has played since it was opened or went back to its beginning
};

void run(const std::shared_ptr<TrackPlayer::Shared>& shared)
{
    {
        Pipeline pipeline(*shared);
        for (Item item = shared->next(); item.kind != Item::Quit; item = shared->next())
            pipeline.handle(item);
    }
    {
        std::lock_guard guard(shared->lock);
        shared->done = true;
    }
    shared->ended.notify_all();
}

} // namespace

TrackPlayer::TrackPlayer()
    : shared(std::make_shared<Shared>())
    , worker([shared = shared] { run(shared); })
{
}

TrackPlayer::~TrackPlayer()
{
    shared->call({Item::Quit, {}}, [](State state) { return state; });
    std::unique_lock guard(shared->lock);
    if (shared->ended.wait_for(guard, takedownWait, [this] { return shared->done; })) {
        guard.unlock();
        worker.join();
    } else {
        // Still waiting for the sound server; it keeps what it uses alive by itself.
        worker.detach();
    }
}

void TrackPlayer::open(const QByteArray& uri)
{
    shared->call({Item::Open, uri}, [](State) { return State::Stopped; });
}

void TrackPlayer::play()
{
    shared->call({Item::Play, {}}, [](State state) {
        return state == State::Playing ? State::Playing : State::Waiting;
    });
}

void TrackPlayer::pause()
{
    shared->call({Item::Pause, {}}, [](State state) {
        return state == State::Stopped ? State::Stopped : State::Paused;
    });
}

void TrackPlayer::stop()
{
    shared->call({Item::Stop, {}}, [](State) { return State::Stopped; });
}

TrackPlayer::State TrackPlayer::state() const
{
    std::lock_guard guard(shared->lock);
    return shared->reported;
}

} // namespace mirvelo::platform
