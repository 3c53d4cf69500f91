// Our media-player control on real sound files, alone and under the music player. The tracks
// are tones written here, heard through the sound server that the test run starts (PULSE_SERVER),
// which plays them in real time. No check depends on catching a moment: the play states that the
// control answers are noted at every change of Qt's player, so a track that played only briefly
// (as it does where no sound server runs and nothing keeps time) is still seen to have played.

#include "platform/Control.h"
#include "platform/MediaPlayerControl.h"
#include "util/SoundTrack.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <memory>
#include <stdexcept>

using mirvelo::platform::Control;
using mirvelo::platform::MediaPlayerControl;
using mirvelo::util::SoundTrack;

namespace {

// A mono 16-bit PCM tone.
void writeTone(const QString& path, int milliseconds, double frequency)
{
    constexpr quint32 rate = 22050;
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    const quint32 dataBytes = samples * 2;

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(6000 * std::sin(2 * std::numbers::pi * frequency * i / rate));
    QCOMPARE(out.status(), QDataStream::Ok);
}

// The long tracks outlast every wait of a test that expects them still to play.
constexpr int shortTrackMs = 300;
constexpr int longTrackMs = 20000;
constexpr int otherTrackMs = 10000;
constexpr int timeout = 15000;
// Long enough for several watchdog cycles.
constexpr int severalCycles = 500;
// How far Qt may report a paused position after the pause itself.
constexpr qint64 positionSlack = 100;

QMediaPlayer* backendOf(QObject* control)
{
    auto* player = control->findChild<QMediaPlayer*>();
    if (!player)
        qFatal("the control plays through no QMediaPlayer");
    return player;
}

QString describe(const QMediaPlayer* player)
{
    return QStringLiteral("status %1, state %2, error %3, position %4")
        .arg(player->mediaStatus())
        .arg(player->playbackState())
        .arg(player->errorString())
        .arg(player->position());
}

int playStateOf(Control* control)
{
    return control->getProperty(MediaPlayerControl::PlayState).toInt();
}

// Follows the backend of a control: counts the ends of the track, notes its positions (those it
// reports, and those it answers when asked, also every 10 ms: Qt reports none while a track
// continues after a pause), and asks the control for its play state at every change.
struct BackendWatch {
    explicit BackendWatch(QMediaPlayer* player)
        : player(player)
        , control(qobject_cast<Control*>(player->parent()))
    {
        if (!control)
            qFatal("the backend belongs to no control");
        QObject::connect(&sampler, &QTimer::timeout, &context, [this] { now(); });
        sampler.start(10);
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, &context, [this](auto status) {
            if (status == QMediaPlayer::EndOfMedia)
                ++ends;
            noteState();
        });
        QObject::connect(player, &QMediaPlayer::playbackStateChanged, &context, [this] { noteState(); });
        QObject::connect(player, &QMediaPlayer::positionChanged, &context, [this](qint64 position) {
            positions << position;
            noteState();
        });
    }

    // Only once a position has been reported.
    qint64 lowestPosition() const { return *std::min_element(positions.begin(), positions.end()); }
    bool played() const { return states.contains(MediaPlayerControl::Playing); }
    // The backend's position now, noted.
    qint64 now()
    {
        positions << player->position();
        return positions.last();
    }
    void noteState() { states << playStateOf(control); }

    QMediaPlayer* player;
    Control* control;
    QTimer sampler;
    QObject context;
    int ends = 0;
    QList<qint64> positions;
    QList<int> states; // the control's answers, one at each change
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

} // namespace

class TestMediaPlayerControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void createControl_data();
    void createControl();
    void soundSystemWaitsForTheFirstTrack();
    void pauseAndPlayContinue();
    void endedTrackPlaysAgainFromItsBeginning();
    void stopRewinds();
    void refusesWhatItDoesNotKnow();
    void unplayableFileIsSilent_data();
    void unplayableFileIsSilent();
    void openingAgainReadsTheFileAgain();

    void trackRepeatsWhileMusicIsWanted();
    void suspendPausesAndResumeContinues();
    void startWhilePlayingReplacesTrack_data();
    void startWhilePlayingReplacesTrack();
    void unplayableTrackIsAskedToPlayEveryCycle_data();
    void unplayableTrackIsAskedToPlayEveryCycle();
    void destroyingParentSilencesMusic();

private:
    std::unique_ptr<MediaPlayerControl> openedControl(QWidget* parent, const QString& path);

    QTemporaryDir folder;
    QString previousWorkingDirectory;
};

void TestMediaPlayerControl::initTestCase()
{
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("music")));
    const QString music = folder.filePath(QStringLiteral("music/"));
    writeTone(music + "short.wav", shortTrackMs, 440);
    writeTone(music + "long.wav", longTrackMs, 523);
    writeTone(music + "other.wav", otherTrackMs, 659);
    QFile text(music + "notaudio.wav");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("These are words, not sound.\n");
    text.close();

    // The game names its tracks relative to the working directory, Windows-style.
    previousWorkingDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
}

void TestMediaPlayerControl::cleanupTestCase()
{
    QDir::setCurrent(previousWorkingDirectory);
}

std::unique_ptr<MediaPlayerControl> TestMediaPlayerControl::openedControl(QWidget* parent,
                                                                         const QString& path)
{
    auto control = std::make_unique<MediaPlayerControl>(parent);
    control->invoke(MediaPlayerControl::Open, {path});
    return control;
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

// Bringing up Qt's player is slow; a control that no track has reached yet answers without it.
void TestMediaPlayerControl::soundSystemWaitsForTheFirstTrack()
{
    QWidget parent;
    MediaPlayerControl control(&parent);
    QVERIFY(control.setProperty(MediaPlayerControl::InitFlag, false));
    control.invoke(MediaPlayerControl::Play);
    control.invoke(MediaPlayerControl::Pause);
    control.invoke(MediaPlayerControl::Stop);
    QCOMPARE(playStateOf(&control), int(MediaPlayerControl::Stopped));
    QVERIFY(!control.findChild<QMediaPlayer*>());

    control.invoke(MediaPlayerControl::Open, {QStringLiteral("music\\long.wav")});
    QVERIFY(control.findChild<QMediaPlayer*>());
    BackendWatch watch(backendOf(&control));
    control.invoke(MediaPlayerControl::Play);
    QTRY_VERIFY_WITH_TIMEOUT(watch.played(), timeout);
    QCOMPARE(control.findChildren<QMediaPlayer*>().size(), 1);
}

void TestMediaPlayerControl::pauseAndPlayContinue()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\long.wav"));
    QVERIFY(playStateOf(control.get()) != MediaPlayerControl::Playing);

    QMediaPlayer* player = backendOf(control.get());
    BackendWatch first(player);
    control->invoke(MediaPlayerControl::Play);
    QTRY_VERIFY_WITH_TIMEOUT(first.played(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 500, timeout);

    control->invoke(MediaPlayerControl::Pause);
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PausedState, timeout);
    const qint64 pausedAt = player->position();
    QTest::qWait(severalCycles);
    QVERIFY(playStateOf(control.get()) != MediaPlayerControl::Playing);
    QVERIFY(player->position() <= pausedAt + positionSlack);

    BackendWatch watch(player);
    control->invoke(MediaPlayerControl::Play);
    QTRY_VERIFY_WITH_TIMEOUT(watch.played(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(watch.now() >= pausedAt + 300, timeout);
    QVERIFY(!watch.positions.isEmpty());
    QVERIFY2(watch.lowestPosition() >= pausedAt - positionSlack, "the track began again instead");
    QCOMPARE(watch.ends, 0);
}

void TestMediaPlayerControl::endedTrackPlaysAgainFromItsBeginning()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\short.wav"));
    BackendWatch watch(backendOf(control.get()));
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(watch.ends, 1, timeout);
    QVERIFY(playStateOf(control.get()) != MediaPlayerControl::Playing);

    // Nobody asks it to play again here, so it stays ended.
    QTest::qWait(severalCycles);
    QCOMPARE(watch.ends, 1);
    QVERIFY(playStateOf(control.get()) != MediaPlayerControl::Playing);

    watch.positions.clear();
    control->invoke(MediaPlayerControl::Play);
    QTRY_COMPARE_WITH_TIMEOUT(watch.ends, 2, timeout);
    QVERIFY(!watch.positions.isEmpty());
    QVERIFY(watch.lowestPosition() < shortTrackMs / 2);
}

void TestMediaPlayerControl::stopRewinds()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\long.wav"));
    QMediaPlayer* player = backendOf(control.get());
    control->invoke(MediaPlayerControl::Play);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 500, timeout);

    control->invoke(MediaPlayerControl::Stop);
    QVERIFY(playStateOf(control.get()) != MediaPlayerControl::Playing);
    QTRY_COMPARE_WITH_TIMEOUT(player->position(), qint64(0), timeout);

    BackendWatch watch(player);
    control->invoke(MediaPlayerControl::Play);
    QTRY_VERIFY_WITH_TIMEOUT(watch.played(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!watch.positions.isEmpty(), timeout);
    QVERIFY(watch.lowestPosition() < 300);
}

void TestMediaPlayerControl::refusesWhatItDoesNotKnow()
{
    QWidget parent;
    auto control = openedControl(&parent, QStringLiteral("music\\long.wav"));
    QVERIFY(control->setProperty(MediaPlayerControl::InitFlag, false));
    QVERIFY(!control->setProperty(4242, 1));
    QVERIFY(!control->getProperty(4242).isValid());
    QVERIFY(!control->setProperty(MediaPlayerControl::PlayState, 2));

    BackendWatch watch(backendOf(control.get()));
    control->invoke(MediaPlayerControl::Play);
    QTRY_VERIFY_WITH_TIMEOUT(watch.played(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(watch.positions.size() >= 2, timeout); // under way, not just loaded
    const QUrl source = backendOf(control.get())->source();

    // Calls with the wrong arguments change nothing.
    control->invoke(MediaPlayerControl::Open);
    control->invoke(MediaPlayerControl::Open, {42});
    control->invoke(MediaPlayerControl::Open, {QStringLiteral("music\\other.wav"), 1});
    control->invoke(MediaPlayerControl::Stop, {1});
    control->invoke(4242);
    QCOMPARE(backendOf(control.get())->source(), source);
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
    QMediaPlayer* player = backendOf(control.get());
    {
        // Asked again and again, as the music watchdog asks; at no change of the backend between
        // the calls may the control say that it plays.
        BackendWatch watch(player);
        for (int i = 0; i < 20; ++i) {
            control->invoke(MediaPlayerControl::Play);
            QTest::qWait(50);
            QVERIFY(control->getProperty(MediaPlayerControl::PlayState).canConvert<int>());
            QVERIFY(playStateOf(control.get()) != MediaPlayerControl::Playing);
        }
        QString states;
        QDebug(&states) << watch.states;
        QVERIFY2(!watch.played(), qPrintable("the control answered " + states));
    }

    // The next good track plays as usual.
    BackendWatch watch(player);
    control->invoke(MediaPlayerControl::Open, {QStringLiteral("music\\long.wav")});
    control->invoke(MediaPlayerControl::Play);
    QTRY_VERIFY2_WITH_TIMEOUT(watch.played(), qPrintable(describe(player)), timeout);
}

void TestMediaPlayerControl::openingAgainReadsTheFileAgain()
{
    QWidget parent;
    const QString path = QStringLiteral("music\\late.wav");
    auto control = openedControl(&parent, path);
    control->invoke(MediaPlayerControl::Play);
    QTest::qWait(severalCycles);
    QVERIFY(playStateOf(control.get()) != MediaPlayerControl::Playing);

    writeTone(QStringLiteral("music/late.wav"), longTrackMs, 440);
    BackendWatch watch(backendOf(control.get()));
    control->invoke(MediaPlayerControl::Open, {path});
    control->invoke(MediaPlayerControl::Play);
    QTRY_VERIFY_WITH_TIMEOUT(watch.played(), timeout);
}

void TestMediaPlayerControl::trackRepeatsWhileMusicIsWanted()
{
    QWidget parent;
    SoundTrack track(&parent);
    track.start(QStringLiteral("music\\short.wav"));
    QMediaPlayer* player = backendOf(&parent);
    BackendWatch watch(player);

    QTRY_VERIFY2_WITH_TIMEOUT(watch.ends >= 3, qPrintable(describe(player)), timeout);

    track.suspend();
    QTRY_VERIFY_WITH_TIMEOUT(player->playbackState() != QMediaPlayer::PlayingState, timeout);
    const int ends = watch.ends;
    QTest::qWait(2 * shortTrackMs + severalCycles);
    QCOMPARE(watch.ends, ends);
    QVERIFY(player->playbackState() != QMediaPlayer::PlayingState);
}

void TestMediaPlayerControl::suspendPausesAndResumeContinues()
{
    QWidget parent;
    SoundTrack track(&parent);
    track.start(QStringLiteral("music\\long.wav"));
    QMediaPlayer* player = backendOf(&parent);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 500, timeout);

    track.suspend();
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PausedState, timeout);
    const qint64 pausedAt = player->position();
    QTest::qWait(severalCycles);
    QCOMPARE(player->playbackState(), QMediaPlayer::PausedState);
    QVERIFY(player->position() <= pausedAt + positionSlack);

    BackendWatch watch(player);
    track.resume();
    QTRY_VERIFY_WITH_TIMEOUT(watch.now() >= pausedAt + 300, timeout);
    QVERIFY(!watch.positions.isEmpty());
    QVERIFY2(watch.lowestPosition() >= pausedAt - positionSlack, "the track began again instead");
    QCOMPARE(watch.ends, 0);
}

void TestMediaPlayerControl::startWhilePlayingReplacesTrack_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<qint64>("duration");

    QTest::newRow("another track") << QStringLiteral("music\\other.wav") << QStringLiteral("other.wav")
                                   << qint64(otherTrackMs);
    QTest::newRow("the same track") << QStringLiteral("music\\long.wav") << QStringLiteral("long.wav")
                                    << qint64(longTrackMs);
}

void TestMediaPlayerControl::startWhilePlayingReplacesTrack()
{
    QFETCH(QString, next);
    QFETCH(QString, fileName);
    QFETCH(qint64, duration);

    QWidget parent;
    SoundTrack track(&parent);
    track.start(QStringLiteral("music\\long.wav"));
    QMediaPlayer* player = backendOf(&parent);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 800, timeout);

    BackendWatch watch(player);
    track.start(next);
    QCOMPARE(player->source().fileName(), fileName);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->duration() - duration) < 50, timeout);
    QTRY_VERIFY2_WITH_TIMEOUT(watch.now() >= 300, qPrintable(describe(player)), timeout);
    QVERIFY(!watch.positions.isEmpty());
    QVERIFY2(watch.lowestPosition() < 300, "the new track did not start from its beginning");
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    QVERIFY(track.isPlaing());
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
}

void TestMediaPlayerControl::destroyingParentSilencesMusic()
{
    auto parent = std::make_unique<QWidget>();
    SoundTrack track(parent.get());
    track.start(QStringLiteral("music\\long.wav"));
    QPointer<QMediaPlayer> player = backendOf(parent.get());
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 300, timeout);

    parent.reset();
    QVERIFY(player.isNull());
    QTest::qWait(severalCycles);
    QVERIFY(track.isPlaing());
}

QTEST_MAIN(TestMediaPlayerControl)
#include "tst_mediaplayercontrol.moc"
