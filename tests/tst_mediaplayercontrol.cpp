// Our media-player control on real sound files, alone and under the music player, judged by what
// the sound server hears. The tracks are written here: most are sweeps, tones whose pitch rises
// (or falls) steadily with time, so that the pitch heard tells the place in the track. They play
// into a null sink of this test's own on the sound server that the test run starts
// (PULSE_SERVER), and the sink's monitor is recorded all along. The server plays in real time.

#include "platform/Control.h"
#include "platform/MediaPlayerControl.h"
#include "util/SoundTrack.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <gst/gst.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using mirvelo::platform::Control;
using mirvelo::platform::MediaPlayerControl;
using mirvelo::util::SoundTrack;

namespace {

constexpr int fileRate = 22050;
constexpr int recordRate = 44100;
constexpr int amplitude = 6000;
// A recorded sample louder than this is sound of a track; the null sink is silent otherwise.
constexpr int loud = 1500;

// A tone whose frequency moves steadily from start, by slope every second.
struct Sweep {
    double start; // Hz
    double slope; // Hz per second
    int milliseconds;

    double frequencyAt(double seconds) const { return start + slope * seconds; }
    // The place in the track, in seconds, where this frequency sounds; none if it never does.
    std::optional<double> placeOf(double frequency) const
    {
        const double place = (frequency - start) / slope;
        if (place < -0.05 || place > milliseconds / 1000.0 + 0.05)
            return std::nullopt;
        return place;
    }
};

// The long tracks outlast every wait of a test that expects them still to play; their sweeps
// cover frequencies of their own.
constexpr Sweep longTrack{300, 200, 20000};
constexpr Sweep otherTrack{6000, -200, 10000};
constexpr Sweep shortTrack{300, 200, 600};
constexpr int timeout = 15000;
// How far the place heard after a pause may lie from the place where the track was paused.
constexpr double placeSlack = 0.1;
// How long a track waits paused before it plays.
constexpr double holdSeconds = 10;
// How far the place heard may lie from where the track stood while the sound server was stopped.
constexpr double resumeSlack = 1.0;

// A mono 16-bit PCM file of the given samples.
void writeWav(const QString& path, const std::vector<qint16>& samples)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(fileRate) << quint32(fileRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (qint16 sample : samples)
        out << sample;
    QCOMPARE(out.status(), QDataStream::Ok);
}

void writeSweep(const QString& path, const Sweep& sweep)
{
    std::vector<qint16> samples(size_t(fileRate) * sweep.milliseconds / 1000);
    double phase = 0;
    for (qint16& sample : samples) {
        sample = qint16(amplitude * std::sin(phase));
        const double seconds = double(&sample - samples.data()) / fileRate;
        phase += 2 * std::numbers::pi * sweep.frequencyAt(seconds) / fileRate;
    }
    writeWav(path, samples);
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeout) || process.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
               process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The folder of the test run's sound server, which holds its process id.
QString soundServerFolder()
{
    QString server = qEnvironmentVariable("PULSE_SERVER");
    if (!server.startsWith(QLatin1String("unix:")) || !server.endsWith(QLatin1String("/native")))
        qFatal("PULSE_SERVER names no sound server of the tests: %s", qPrintable(server));
    return server.mid(5).chopped(7);
}

// Whether the sound server holds streams of this process, and whether they are corked.
struct Streams {
    int count = 0;
    int corked = 0;
};

Streams ourStreams()
{
    const QString pid = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    Streams streams;
    const QStringList inputs = run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")})
                                   .split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts);
    for (const QString& input : inputs) {
        if (!input.contains(pid))
            continue;
        ++streams.count;
        if (input.contains(QLatin1String("Corked: yes")))
            ++streams.corked;
    }
    return streams;
}

// Records the monitor of the test's sink all along, and reads the recording: where it is loud,
// and which place of which sweep sounds at a moment.
class Recording {
public:
    explicit Recording(const QString& monitor)
    {
        QObject::connect(&parec, &QProcess::readyReadStandardOutput, &parec, [this] {
            pending += parec.readAllStandardOutput();
            const qsizetype whole = pending.size() / 2 * 2;
            const auto* data = reinterpret_cast<const qint16*>(pending.constData());
            samples.insert(samples.end(), data, data + whole / 2);
            pending.remove(0, whole);
        });
        parec.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=") + monitor, QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                     QStringLiteral("--rate=%1").arg(recordRate), QStringLiteral("--latency-msec=20")});
    }
    ~Recording()
    {
        parec.kill();
        parec.waitForFinished();
    }

    qsizetype size() const { return qsizetype(samples.size()); }
    // The last loud sample, if any, at or after from.
    qsizetype lastLoud(qsizetype from = 0) const
    {
        for (qsizetype i = size() - 1; i >= from; --i) {
            if (std::abs(samples[size_t(i)]) > loud)
                return i;
        }
        return -1;
    }
    qsizetype firstLoud(qsizetype from) const
    {
        for (qsizetype i = from; i < size(); ++i) {
            if (std::abs(samples[size_t(i)]) > loud)
                return i;
        }
        return -1;
    }
    bool heardSince(qsizetype from) const { return lastLoud(from) >= 0; }
    // The first silence of at least the given seconds between two sounds after sample from:
    // the sample after the sound before it, and the first of the sound after it.
    std::optional<QPair<qsizetype, qsizetype>> silenceAfter(qsizetype from, double atLeast) const
    {
        qsizetype previous = firstLoud(from);
        if (previous < 0)
            return std::nullopt;
        for (qsizetype i = previous + 1; i < size(); ++i) {
            if (std::abs(samples[size_t(i)]) <= loud)
                continue;
            if (i - previous > qsizetype(atLeast * recordRate))
                return QPair{previous + 1, i};
            previous = i;
        }
        return std::nullopt;
    }
    // How long, in seconds, the recording has been silent at its end.
    double silentFor() const { return double(size() - 1 - lastLoud()) / recordRate; }

    // The frequency heard in the 20 ms from begin on, from the rising crossings of zero;
    // none if that stretch is not sound all through.
    std::optional<double> frequencyFrom(qsizetype begin) const
    {
        const qsizetype end = begin + recordRate / 50;
        if (begin < 0 || end > size())
            return std::nullopt;
        std::vector<double> crossings;
        qsizetype lastPeak = begin;
        for (qsizetype i = begin; i + 1 < end; ++i) {
            const double a = samples[size_t(i)];
            const double b = samples[size_t(i + 1)];
            if (std::abs(a) > loud)
                lastPeak = i;
            if (i - lastPeak > recordRate / 200) // a gap of 5 ms: not a tone
                return std::nullopt;
            if (a < 0 && b >= 0)
                crossings.push_back(double(i) + a / (a - b));
        }
        if (crossings.size() < 3)
            return std::nullopt;
        // A tone's periods are alike; a stretch that the sound server broke off for a moment
        // (a busy machine) has one far longer, and would be read as a lower tone.
        const double period = (crossings.back() - crossings.front()) / double(crossings.size() - 1);
        for (size_t i = 1; i < crossings.size(); ++i) {
            if (std::abs(crossings[i] - crossings[i - 1] - period) > 0.2 * period)
                return std::nullopt;
        }
        return recordRate / period;
    }

    // The place of the sweep that sounds at sample at, judged from the 20 ms that begin there
    // (or, looking back, end there).
    std::optional<double> placeAt(qsizetype at, const Sweep& sweep, bool lookingBack = false) const
    {
        const qsizetype window = recordRate / 50;
        const auto frequency = frequencyFrom(lookingBack ? at - window : at);
        if (!frequency)
            return std::nullopt;
        const auto middle = sweep.placeOf(*frequency);
        if (!middle)
            return std::nullopt;
        const double halfWindow = 0.5 * window / recordRate;
        return lookingBack ? *middle + halfWindow : *middle - halfWindow;
    }

    // The places of the sweep heard from sample from on, every 20 ms where it sounds.
    QList<QPair<double, double>> placesSince(qsizetype from, const Sweep& sweep) const
    {
        QList<QPair<double, double>> places; // (seconds into the recording, place)
        for (qsizetype at = from; at + recordRate / 50 <= size(); at += recordRate / 50) {
            if (const auto place = placeAt(at, sweep))
                places.append({double(at) / recordRate, *place});
        }
        return places;
    }

private:
    QProcess parec;
    QByteArray pending;
    std::vector<qint16> samples;
};

// A gap of silence in the recording, and the places of the sweep heard on either side of it.
struct Gap {
    double before; // where the sound stopped
    double after;  // where it went on
};

// The first silence of at least the given seconds between sounds heard from sample from on.
std::optional<Gap> gapAfter(const Recording& recording, qsizetype from, const Sweep& sweep,
                            double atLeast)
{
    const auto gap = recording.silenceAfter(from, atLeast);
    if (!gap)
        return std::nullopt;
    const auto before = recording.placeAt(gap->first, sweep, true);
    const auto after = recording.placeAt(gap->second, sweep);
    if (!before || !after)
        return std::nullopt;
    return Gap{*before, *after};
}

// Whether the condition comes true within the time, judged by the clock: the conditions that
// ask the sound server take a while to answer on a loaded machine, and a count of waits (as
// QTRY_VERIFY keeps) would stretch far beyond it.
template<typename Condition>
bool eventually(Condition condition, int milliseconds = timeout)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

int playStateOf(Control* control)
{
    return control->getProperty(MediaPlayerControl::PlayState).toInt();
}

// The play states that a control answers, asked every 5 ms.
struct StateLog {
    explicit StateLog(Control* control)
    {
        QObject::connect(&sampler, &QTimer::timeout, &sampler, [this, control] {
            const int state = playStateOf(control);
            if (states.isEmpty() || states.last() != state)
                states << state;
        });
        sampler.start(5);
    }
    bool played() const { return states.contains(MediaPlayerControl::Playing); }
    // Played, and then ended.
    int ends() const
    {
        int ends = 0;
        for (qsizetype i = 1; i < states.size(); ++i)
            ends += states[i - 1] == MediaPlayerControl::Playing && states[i] == MediaPlayerControl::Stopped;
        return ends;
    }
    QString describe() const
    {
        QString text;
        QDebug(&text) << states;
        return text;
    }

    QTimer sampler;
    QList<int> states; // every change
};

// Passes every call on to a real control that it hosts, and notes the calls and the play states
// it answered.
class ForwardingControl : public Control {
public:
    explicit ForwardingControl(QWidget* parent)
        : Control(parent)
        , real(mirvelo::platform::createControl(this, QStringLiteral("MediaPlayer.MediaPlayer")))
    {
    }

    QVariant invoke(int id, const QVariantList& args) override
    {
        calls << QStringLiteral("invoke %1").arg(id);
        return real->invoke(id, args);
    }
    QVariant getProperty(int id) override
    {
        const QVariant value = real->getProperty(id);
        if (id == MediaPlayerControl::PlayState)
            playStates << value.toInt();
        return value;
    }
    bool setProperty(int id, const QVariant& value) override { return real->setProperty(id, value); }

    Control* real;
    QStringList calls;
    QList<int> playStates;
};

// Sends SIGCONT to a stopped process after a long while, unless told before that it is not
// needed; notes whether it had to. It keeps a test that hangs from leaving the server stopped.
class Rescue {
public:
    explicit Rescue(pid_t pid)
        : thread([this, pid] {
            std::unique_lock guard(lock);
            if (!wake.wait_for(guard, std::chrono::seconds(60), [this] { return called; })) {
                rescued = true;
                ::kill(pid, SIGCONT);
            }
        })
    {
    }
    ~Rescue() { callOff(); }

    // True if the rescue had come already.
    bool callOff()
    {
        {
            std::lock_guard guard(lock);
            called = true;
        }
        wake.notify_one();
        if (thread.joinable())
            thread.join();
        return rescued;
    }

private:
    std::mutex lock;
    std::condition_variable wake;
    bool called = false;
    std::atomic<bool> rescued{false};
    std::thread thread;
};

} // namespace

class TestMediaPlayerControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void createControl_data();
    void createControl();
    void soundSystemWaitsForTheFirstTrack();
    void pauseCorksAndPlayContinues();
    void endedTrackPlaysAgainFromItsBeginning();
    void trackPausedBeforeHeardPlaysAtOnce();
    void stopRewinds();
    void refusesWhatItDoesNotKnow();
    void unplayableFileIsSilent_data();
    void unplayableFileIsSilent();
    void openingAgainReadsTheFileAgain();
    void stoppedServerHoldsNoCall();

    void trackRepeatsWhileMusicIsWanted();
    void suspendPausesAndResumeContinues();
    void startWhilePlayingReplacesTrack_data();
    void startWhilePlayingReplacesTrack();
    void unplayableTrackIsAskedToPlayEveryCycle_data();
    void unplayableTrackIsAskedToPlayEveryCycle();
    void destroyingParentSilencesMusic();

private:
    std::unique_ptr<MediaPlayerControl> openedControl(QWidget* parent, const QString& path);
    // Waits until the recording has heard the sweep at or beyond place; returns where in the
    // recording.
    qsizetype awaitPlace(const Sweep& sweep, double place, qsizetype from = 0);
    void awaitSilence(double seconds);

    QTemporaryDir folder;
    QString previousWorkingDirectory;
    QString sink;
    QString sinkModule;
    std::unique_ptr<Recording> recording;
};

void TestMediaPlayerControl::initTestCase()
{
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("music")));
    const QString music = folder.filePath(QStringLiteral("music/"));
    writeSweep(music + "short.wav", shortTrack);
    writeSweep(music + "long.wav", longTrack);
    writeSweep(music + "other.wav", otherTrack);
    QFile text(music + "notaudio.wav");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("These are words, not sound.\n");
    text.close();

    // The tests share the sound server and play at the same time: this one's sound goes to a
    // sink of its own, as the default output of this process.
    sink = QStringLiteral("tst_mediaplayercontrol_%1").arg(QCoreApplication::applicationPid());
    sinkModule = run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                               QStringLiteral("sink_name=") + sink})
                     .trimmed();
    qputenv("PULSE_SINK", sink.toUtf8());

    // The game names its tracks relative to the working directory, Windows-style.
    previousWorkingDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
}

void TestMediaPlayerControl::init()
{
    recording = std::make_unique<Recording>(sink + QStringLiteral(".monitor"));
    QTRY_VERIFY_WITH_TIMEOUT(recording->size() > 0, timeout);
    // A player lets its track go as its control goes, but on a busy machine the sound server may
    // still be playing the last test's track for a moment: that is not this test's sound.
    awaitSilence(0.3);
}

void TestMediaPlayerControl::cleanup()
{
    recording.reset();
}

void TestMediaPlayerControl::cleanupTestCase()
{
    QDir::setCurrent(previousWorkingDirectory);
    if (!sinkModule.isEmpty())
        run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), sinkModule});
}

std::unique_ptr<MediaPlayerControl> TestMediaPlayerControl::openedControl(QWidget* parent,
                                                                         const QString& path)
{
    auto control = std::make_unique<MediaPlayerControl>(parent);
    control->invoke(MediaPlayerControl::Open, {path});
    return control;
}

qsizetype TestMediaPlayerControl::awaitPlace(const Sweep& sweep, double place, qsizetype from)
{
    qsizetype at = -1;
    const auto reached = [&] {
        for (qsizetype i = std::max(from, recording->size() - recordRate / 10); i >= 0 && i < recording->size();
             i += recordRate / 100) {
            const auto heard = recording->placeAt(i, sweep);
            if (heard && *heard >= place) {
                at = i;
                return true;
            }
        }
        return false;
    };
    [&] { QTRY_VERIFY2_WITH_TIMEOUT(reached(), qPrintable(QStringLiteral("never heard the place %1 s").arg(place)),
                                    timeout); }();
    return at;
}

void TestMediaPlayerControl::awaitSilence(double seconds)
{
    QTRY_VERIFY_WITH_TIMEOUT(recording->silentFor() >= seconds, timeout + int(seconds * 1000));
}

void TestMediaPlayerControl::createControl_data()
{
    QTest::addColumn<QString>("progId");
    QTest::addColumn<bool>("registered");

    QTest::newRow("the media player") << QStringLiteral("MediaPlayer.MediaPlayer") << true;
    QTest::newRow("in other letter case") << QStringLiteral("mediaplayer.MEDIAPLAYER") << true;
    QTest::newRow("another control") << QStringLiteral("ShockwaveFlash.ShockwaveFlash") << false;
    QTest::newRow("a later version") << QStringLiteral("MediaPlayer.MediaPlayer.2") << false;
    QTest::newRow("no name") << QString() << false;
}

void TestMediaPlayerControl::createControl()
{
    QFETCH(QString, progId);
    QFETCH(bool, registered);

    QWidget parent;
    if (registered) {
        Control* control = mirvelo::platform::createControl(&parent, progId);
        QVERIFY(qobject_cast<MediaPlayerControl*>(control));
        QCOMPARE(control->parentWidget(), &parent);
        parent.show();
        QVERIFY(!control->isVisible());
        return;
    }
    try {
        mirvelo::platform::createControl(&parent, progId);
        QFAIL("a control was made for an unknown ProgID");
    } catch (const std::runtime_error& error) {
        QVERIFY2(QString::fromStdString(error.what()).contains('"' + progId + '"'), error.what());
    }
    QVERIFY(parent.findChildren<QWidget*>().isEmpty());
}

// Bringing up GStreamer is slow; a control that no track has reached yet answers without it.
// (Runs before any test of this process opens a track.)
void TestMediaPlayerControl::soundSystemWaitsForTheFirstTrack()
{
    QWidget parent;
    MediaPlayerControl control(&parent);
    QVERIFY(control.setProperty(MediaPlayerControl::InitFlag, false));
    control.invoke(MediaPlayerControl::Play);
    control.invoke(MediaPlayerControl::Pause);
    control.invoke(MediaPlayerControl::Stop);
    QCOMPARE(playStateOf(&control), int(MediaPlayerControl::Stopped));
    QVERIFY(!gst_is_initialized());

    control.invoke(MediaPlayerControl::Open, {QStringLiteral("music\\long.wav")});
    control.invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(&control), int(MediaPlayerControl::Playing), timeout);
    QVERIFY(gst_is_initialized());
    awaitPlace(longTrack, 0.3);
}

void TestMediaPlayerControl::pauseCorksAndPlayContinues()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\long.wav"));
    QVERIFY(playStateOf(control.get()) != MediaPlayerControl::Playing);

    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Playing), timeout);
    const qsizetype playing = awaitPlace(longTrack, 1.0);

    control->invoke(MediaPlayerControl::Pause);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Paused));
    QVERIFY2(eventually([] { return ourStreams().corked == 1; }), "the server never corked the stream");
    QCOMPARE(ourStreams().count, 1);
    awaitSilence(0.5);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Paused));

    StateLog log(control.get());
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Playing), timeout);
    QVERIFY2(eventually([] { return ourStreams().corked == 0; }), "the server kept the stream corked");
    awaitPlace(longTrack, 1.5, playing);
    const auto gap = gapAfter(*recording, playing, longTrack, 0.4);
    QVERIFY2(gap, "no pause heard");
    QVERIFY2(std::abs(gap->after - gap->before) < placeSlack,
             qPrintable(QStringLiteral("paused at %1 s, went on at %2 s").arg(gap->before).arg(gap->after)));
    QCOMPARE(log.ends(), 0);
}

void TestMediaPlayerControl::endedTrackPlaysAgainFromItsBeginning()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\short.wav"));
    StateLog log(control.get());
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(log.ends(), 1, timeout);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Stopped));
    // Heard to its end.
    const auto heard = recording->placesSince(0, shortTrack);
    QVERIFY(!heard.isEmpty());
    QVERIFY2(heard.first().second < 0.1 && heard.last().second > 0.45,
             qPrintable(QStringLiteral("heard from %1 s to %2 s").arg(heard.first().second).arg(heard.last().second)));

    // Nobody asks it to play again here, so it stays ended.
    awaitSilence(0.5);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Stopped));
    QCOMPARE(log.ends(), 1);

    const qsizetype ended = recording->size();
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(log.ends(), 2, timeout);
    const auto again = recording->placesSince(ended, shortTrack);
    QVERIFY(!again.isEmpty());
    QVERIFY2(again.first().second < 0.1, qPrintable(QStringLiteral("began again at %1 s").arg(again.first().second)));
}

// A track paused before it is heard, as when the pointer leaves a board at once, and played a
// while later is heard as soon as it plays, from its beginning. (A stream held corked meanwhile
// had the sound server's clock run on, and the track placed by it started that much later.)
void TestMediaPlayerControl::trackPausedBeforeHeardPlaysAtOnce()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\long.wav"));
    control->invoke(MediaPlayerControl::Play);
    control->invoke(MediaPlayerControl::Pause);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Paused));
    awaitSilence(holdSeconds);
    const Streams held = ourStreams();
    QCOMPARE(held.corked, held.count);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Paused));

    const qsizetype played = recording->size();
    control->invoke(MediaPlayerControl::Play);
    const qsizetype heard = awaitPlace(longTrack, 0.1, played);
    const double after = double(heard - played) / recordRate;
    QVERIFY2(after < 1.0, qPrintable(QStringLiteral("heard %1 s after play").arg(after)));
    const auto again = recording->placesSince(played, longTrack);
    QVERIFY(!again.isEmpty());
    QVERIFY2(again.first().second < 0.1, qPrintable(QStringLiteral("began at %1 s").arg(again.first().second)));
}

void TestMediaPlayerControl::stopRewinds()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\long.wav"));
    control->invoke(MediaPlayerControl::Play);
    awaitPlace(longTrack, 1.0);

    control->invoke(MediaPlayerControl::Stop);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Stopped));
    awaitSilence(0.3);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Stopped));

    const qsizetype stopped = recording->size();
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Playing), timeout);
    awaitPlace(longTrack, 0.5, stopped);
    const auto again = recording->placesSince(stopped, longTrack);
    QVERIFY(!again.isEmpty());
    QVERIFY2(again.first().second < 0.1, qPrintable(QStringLiteral("went on at %1 s").arg(again.first().second)));
}

void TestMediaPlayerControl::refusesWhatItDoesNotKnow()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\long.wav"));
    QVERIFY(control->setProperty(MediaPlayerControl::InitFlag, false));
    QVERIFY(!control->setProperty(4242, 1));
    QVERIFY(!control->getProperty(4242).isValid());
    QVERIFY(!control->setProperty(MediaPlayerControl::PlayState, 2));

    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Playing), timeout);
    const qsizetype under = awaitPlace(longTrack, 0.5);

    // Calls with the wrong arguments change nothing: the track plays on without a break.
    control->invoke(MediaPlayerControl::Open);
    control->invoke(MediaPlayerControl::Open, {42});
    control->invoke(MediaPlayerControl::Open, {QStringLiteral("music\\other.wav"), 1});
    control->invoke(MediaPlayerControl::Stop, {1});
    control->invoke(MediaPlayerControl::Pause, {1});
    control->invoke(4242);
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Playing));
    awaitPlace(longTrack, 1.5, under);
    QVERIFY(!recording->silenceAfter(under, 0.05));
    QCOMPARE(playStateOf(control.get()), int(MediaPlayerControl::Playing));
}

void TestMediaPlayerControl::unplayableFileIsSilent_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing file") << QStringLiteral("music\\missing.wav");
    QTest::newRow("not a sound") << QStringLiteral("music\\notaudio.wav");
    QTest::newRow("a folder") << QStringLiteral("music");
    QTest::newRow("no path") << QString();
}

void TestMediaPlayerControl::unplayableFileIsSilent()
{
    QFETCH(QString, path);

    QWidget parent;
    auto control = openedControl(&parent, path);
    {
        // Asked again and again, as the music watchdog asks; at no moment may the control say
        // that it plays.
        StateLog log(control.get());
        for (int i = 0; i < 20; ++i) {
            control->invoke(MediaPlayerControl::Play);
            QTest::qWait(50);
            QVERIFY(control->getProperty(MediaPlayerControl::PlayState).canConvert<int>());
        }
        QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Stopped), timeout);
        QVERIFY2(!log.played(), qPrintable("the control answered " + log.describe()));
        QVERIFY(!recording->heardSince(0));
        QCOMPARE(ourStreams().count, 0);
    }

    // The next good track plays as usual.
    control->invoke(MediaPlayerControl::Open, {QStringLiteral("music\\long.wav")});
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Playing), timeout);
    awaitPlace(longTrack, 0.3);
}

void TestMediaPlayerControl::openingAgainReadsTheFileAgain()
{
    QWidget parent;
    const QString path = QStringLiteral("music\\late.wav");
    auto control = openedControl(&parent, path);
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Stopped), timeout);

    writeSweep(QStringLiteral("music/late.wav"), longTrack);
    control->invoke(MediaPlayerControl::Open, {path});
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Playing), timeout);
    awaitPlace(longTrack, 0.3);
}

// While the sound server does not answer, every call returns and every answer comes; once it
// answers again, the music goes on from where it stood.
void TestMediaPlayerControl::stoppedServerHoldsNoCall()
{
    bool ok = false;
    QFile pidFile(soundServerFolder() + QStringLiteral("/pid"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t server = pid_t(pidFile.readAll().trimmed().toInt(&ok));
    QVERIFY(ok);

    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\long.wav"));
    control->invoke(MediaPlayerControl::Play);
    // Well into the track, so that a track begun again cannot pass for one that goes on.
    const qsizetype playing = awaitPlace(longTrack, 3.0);
    const double stood = *recording->placeAt(playing, longTrack);

    QCOMPARE(::kill(server, SIGSTOP), 0);
    Rescue rescue(server);
    control->invoke(MediaPlayerControl::Pause);
    playStateOf(control.get());
    control->invoke(MediaPlayerControl::Play);
    playStateOf(control.get());
    control->invoke(MediaPlayerControl::Pause);
    control->invoke(MediaPlayerControl::Play);
    auto other = std::make_unique<MediaPlayerControl>(&parent);
    other->invoke(MediaPlayerControl::Open, {QStringLiteral("music\\other.wav")});
    other->invoke(MediaPlayerControl::Play);
    other->invoke(MediaPlayerControl::Stop);
    playStateOf(other.get());
    other.reset();
    const bool rescued = rescue.callOff();
    QCOMPARE(::kill(server, SIGCONT), 0);
    QVERIFY2(!rescued, "a call waited for the stopped sound server");

    QTRY_COMPARE_WITH_TIMEOUT(playStateOf(control.get()), int(MediaPlayerControl::Playing), timeout);
    awaitPlace(longTrack, stood + 1.0, playing);
    // From its place: every place heard since lies near the place where the server stopped, or
    // as far on as the recording went meanwhile. A server that wakes up may play a moment of
    // what it held once more, or drop one, so the places are not held to the 20 ms.
    const double startedAt = double(playing) / recordRate;
    for (const auto& [at, place] : recording->placesSince(playing, longTrack)) {
        QVERIFY2(place > stood - resumeSlack && place < stood + (at - startedAt) + resumeSlack,
                 qPrintable(QStringLiteral("%1 s into the recording the track was heard at %2 s, "
                                           "having stood at %3 s")
                                .arg(at).arg(place).arg(stood)));
    }
}

void TestMediaPlayerControl::trackRepeatsWhileMusicIsWanted()
{
    QWidget parent;
    SoundTrack track(&parent);
    track.start(QStringLiteral("music\\short.wav"));

    // Every beginning heard: a place at the start after one further on.
    const auto beginnings = [this] {
        int count = 0;
        double previous = 1;
        for (const auto& [at, place] : recording->placesSince(0, shortTrack)) {
            count += place < 0.1 && previous > 0.3;
            previous = place;
        }
        return count;
    };
    QVERIFY2(eventually([&] { return beginnings() >= 3; }), "the track was not heard again and again");

    track.suspend();
    awaitSilence(2 * shortTrack.milliseconds / 1000.0 + 0.5);
    QVERIFY(!track.isPlaing());
}

void TestMediaPlayerControl::suspendPausesAndResumeContinues()
{
    QWidget parent;
    SoundTrack track(&parent);
    track.start(QStringLiteral("music\\long.wav"));
    const qsizetype playing = awaitPlace(longTrack, 1.0);

    track.suspend();
    QVERIFY2(eventually([] { return ourStreams().corked == 1; }), "the server never corked the stream");
    awaitSilence(0.5);

    track.resume();
    awaitPlace(longTrack, 1.5, playing);
    const auto gap = gapAfter(*recording, playing, longTrack, 0.4);
    QVERIFY2(gap, "no pause heard");
    QVERIFY2(std::abs(gap->after - gap->before) < placeSlack,
             qPrintable(QStringLiteral("paused at %1 s, went on at %2 s").arg(gap->before).arg(gap->after)));
}

void TestMediaPlayerControl::startWhilePlayingReplacesTrack_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("same");

    QTest::newRow("another track") << QStringLiteral("music\\other.wav") << false;
    QTest::newRow("the same track") << QStringLiteral("music\\long.wav") << true;
}

void TestMediaPlayerControl::startWhilePlayingReplacesTrack()
{
    QFETCH(QString, next);
    QFETCH(bool, same);

    QWidget parent;
    SoundTrack track(&parent);
    track.start(QStringLiteral("music\\long.wav"));
    awaitPlace(longTrack, 1.0);

    const qsizetype replaced = recording->size();
    track.start(next);
    const Sweep& sweep = same ? longTrack : otherTrack;
    // The new track from its beginning.
    qsizetype beginning = -1;
    const auto began = [&] {
        for (const auto& [at, place] : recording->placesSince(replaced, sweep)) {
            if (place < 0.1) {
                beginning = qsizetype(at * recordRate);
                return true;
            }
        }
        return false;
    };
    QVERIFY2(eventually(began), "the new track did not start from its beginning");
    awaitPlace(sweep, 0.5, beginning);
    QVERIFY(track.isPlaing());
    // The first track no more.
    if (!same)
        QVERIFY(recording->placesSince(beginning, longTrack).isEmpty());
}

void TestMediaPlayerControl::unplayableTrackIsAskedToPlayEveryCycle_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing file") << QStringLiteral("music\\missing.wav");
    QTest::newRow("not a sound") << QStringLiteral("music\\notaudio.wav");
}

void TestMediaPlayerControl::unplayableTrackIsAskedToPlayEveryCycle()
{
    QFETCH(QString, path);

    QWidget parent;
    ForwardingControl* control = nullptr;
    SoundTrack track(&parent, [&control](QWidget* host, const QString&) {
        control = new ForwardingControl(host);
        return control;
    });
    track.start(path);
    QVERIFY(track.isPlaing());

    // The start's own play, then one from every cycle of the watchdog.
    QTRY_VERIFY_WITH_TIMEOUT(control->calls.count(QStringLiteral("invoke 2001")) >= 5, timeout);
    QVERIFY(!control->playStates.contains(MediaPlayerControl::Playing));
    QVERIFY(track.isPlaing());
    QVERIFY(!recording->heardSince(0));
}

void TestMediaPlayerControl::destroyingParentSilencesMusic()
{
    auto parent = std::make_unique<QWidget>();
    SoundTrack track(parent.get());
    track.start(QStringLiteral("music\\long.wav"));
    awaitPlace(longTrack, 0.3);

    parent.reset();
    QVERIFY2(eventually([] { return ourStreams().count == 0; }), "the server kept the stream");
    awaitSilence(0.5);
    QVERIFY(track.isPlaing());
}

QTEST_MAIN(TestMediaPlayerControl)
#include "tst_mediaplayercontrol.moc"
