#include "platform/MediaPlayerControl.h"

#include <QFileInfo>
#include <QUrl>

namespace mirvelo::platform {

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
        media->play();
        break;
    case Pause:
        media->pause();
        break;
    case Stop:
        media->stop();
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
    QByteArray uri;
    if (!local.isEmpty())
        uri = QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath()).toEncoded();
    if (!media)
        media = std::make_unique<TrackPlayer>();
    media->open(uri);
}

MediaPlayerControl::PlayStateValue MediaPlayerControl::playState() const
{
    if (!media)
        return Stopped;
    switch (media->state()) {
    case TrackPlayer::State::Stopped:
        return Stopped;
    case TrackPlayer::State::Paused:
        return Paused;
    case TrackPlayer::State::Playing:
        return Playing;
    case TrackPlayer::State::Waiting:
        return Waiting;
    }
    return Stopped;
}

} // namespace mirvelo::platform
