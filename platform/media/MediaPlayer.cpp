#include "platform/media/MediaPlayer.h"

#include <QAudioOutput>
#include <QEvent>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

MediaPlayer::MediaPlayer(QWidget *parent) : QWidget(parent)
{
    installEventFilter(this);
}

// The player and its outputs are made at the first file: making them costs
// a start-up that plays nothing.
QMediaPlayer *MediaPlayer::player()
{
    if (!player_) {
        player_ = new QMediaPlayer(this);
        audio_ = new QAudioOutput(this);
        video_ = new QVideoWidget(this);
        video_->setGeometry(rect());
        video_->installEventFilter(this);
        video_->show();
        player_->setAudioOutput(audio_);
        player_->setVideoOutput(video_);
        connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &) {
            if (error != QMediaPlayer::NoError)
                cannotPlay();
        });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia)
                cannotPlay();
        });
    }
    return player_;
}

void MediaPlayer::Open(const QString &fileName)
{
    fileName_ = fileName;
    reported_ = false;
    QMediaPlayer *player_ = player();
    player_->stop();
    if (!QFileInfo(fileName).isFile()) {
        player_->setSource(QUrl());
        cannotPlay();
        return;
    }
    // Opened afresh, also when it is the file already open: the player then
    // reads it again and reports again what it cannot play.
    player_->setSource(QUrl());
    player_->setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    player_->play();
}

// Said once for each opened file: the player may report a file it cannot
// read both as an error and as invalid media.
void MediaPlayer::cannotPlay()
{
    if (reported_)
        return;
    reported_ = true;
    emit CannotPlay(fileName_);
}

void MediaPlayer::Stop()
{
    if (player_)
        player_->stop();
}

void MediaPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (video_)
        video_->setGeometry(rect());
}

bool MediaPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        emit DblClick();
    return QWidget::eventFilter(watched, event);
}
