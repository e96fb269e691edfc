#include "MediaPlayer.h"

#include <QFileInfo>
#include <QLabel>
#include <QUrl>

#ifdef VISTREL_HAVE_MULTIMEDIA
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>
#endif

MediaPlayer::MediaPlayer(QWidget *parent) : QWidget(parent), caption_(new QLabel(this))
{
    setObjectName(QStringLiteral("MediaPlayer"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
}

MediaPlayer::~MediaPlayer()
{
    stop();
}

void MediaPlayer::open(const QString &fileName)
{
    stop();
    fileName_ = fileName;
    caption_->setText(QFileInfo(fileName).fileName());
#ifdef VISTREL_HAVE_MULTIMEDIA
    if (!player_) {
        player_ = new QMediaPlayer(this);
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
        auto *video = new QVideoWidget(this);
        video->setGeometry(rect());
        player_->setVideoOutput(video);
        video_ = video;
        video_->show();
    }
    player_->setSource(QUrl::fromLocalFile(fileName));
    player_->play();
    playing_ = true;
#else
    caption_->setText(caption_->text() + QStringLiteral("\n(no media playback on this system)"));
#endif
}

void MediaPlayer::stop()
{
#ifdef VISTREL_HAVE_MULTIMEDIA
    if (player_)
        player_->stop();
#endif
    playing_ = false;
}

void MediaPlayer::resizeEvent(QResizeEvent *)
{
    caption_->setGeometry(rect());
    if (video_)
        video_->setGeometry(rect());
}
