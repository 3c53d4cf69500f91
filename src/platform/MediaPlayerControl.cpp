#include "platform/MediaPlayerControl.h"

#include <QFileInfo>
#include <QUrl>

namespace mirvelo::platform {

MediaPlayerControl::Player::Player(QObject* parent)
    : output(parent)
    , player(parent)
{
    player.setAudioOutput(&output);
    QObject::connect(&stillness, &QTimer::timeout, &player, [this] { keepGoing(); });
    // A position asked for before the track has loaded is lost: the reopened track is put back
    // where it stood once it has.
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &player,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (resumeAt >= 0
                             && (status == QMediaPlayer::LoadedMedia
                                 || status == QMediaPlayer::BufferedMedia)) {
                             player.setPosition(resumeAt);
                             resumeAt = -1;
                         }
                     });
    stillness.start(1000);
}

void MediaPlayerControl::Player::keepGoing()
{
    const bool heard = player.playbackState() == QMediaPlayer::PlayingState
        && (player.mediaStatus() == QMediaPlayer::LoadedMedia
            || player.mediaStatus() == QMediaPlayer::BufferedMedia);
    const qint64 position = heard ? player.position() : -1;
    if (heard && position == lastPosition) {
        // Only a pipeline built anew forgets what the sink wrote ahead.
        const QUrl source = player.source();
        player.setSource({});
        player.setSource(source);
        resumeAt = position;
        player.play();
        lastPosition = -1;
        return;
    }
    lastPosition = position;
}

void MediaPlayerControl::Player::openTrack(const QUrl& source)
{
    resumeAt = -1;
    lastPosition = -1;
    player.setSource(source);
}

MediaPlayerControl::MediaPlayerControl(QWidget* parent)
    : Control(parent)
{
}

QVariant MediaPlayerControl::invoke(int id, const QVariantList& args)
{
    if (id == Open) {
        if (args.size() == 1 && args.front().typeId() == QMetaType::QString)
            open(args.front().toString());
        return {};
    }
    if (!args.isEmpty())
        return {};
    if (!media) // no track yet: nothing to play, pause or stop
        return {};
    switch (id) {
    case Play:
        media->player.play();
        break;
    case Pause:
        media->player.pause();
        break;
    case Stop:
        media->player.stop();
        break;
    default:
        break;
    }
    return {};
}

QVariant MediaPlayerControl::getProperty(int id)
{
    if (id == PlayState)
        return int(playState());
    return {};
}

bool MediaPlayerControl::setProperty(int id, const QVariant& value)
{
    return id == InitFlag && value.canConvert<bool>();
}

void MediaPlayerControl::open(const QString& path)
{
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Resolved now, against the working directory of this moment, as the player's callers expect.
    QUrl source;
    if (!local.isEmpty())
        source = QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath());
    if (!media)
        media = std::make_unique<Player>(this);
    media->openTrack(source);
}

MediaPlayerControl::PlayStateValue MediaPlayerControl::playState() const
{
    if (!media)
        return Stopped;
    const QMediaPlayer& player = media->player;
    switch (player.playbackState()) {
    case QMediaPlayer::StoppedState:
        return Stopped;
    case QMediaPlayer::PausedState:
        return Paused;
    case QMediaPlayer::PlayingState:
        break;
    }
    // Qt stays in the playing state while it loads, and also for a file that it could not
    // load: every error leaves the track invalid.
    switch (player.mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        return Playing;
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
        return Waiting;
    default:
        return Stopped;
    }
}

} // namespace mirvelo::platform
