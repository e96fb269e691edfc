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
    }
    return player_;
}

void MediaPlayer::Open(const QString &fileName)
{
    fileName_ = fileName;
    QMediaPlayer *player_ = player();
    player_->stop();
    if (!QFileInfo(fileName).isFile()) {
        player_->setSource(QUrl());
        return;
    }
    player_->setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    player_->play();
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
