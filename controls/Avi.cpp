/*
 * Builds a clip viewer from three Qt objects: an outer widget in the given parent, a video widget
 * filling it, and a media player owned by the outer widget. Create tears down any earlier set
 * first, and Destroy stops playback and deletes the widgets. The members are QPointers, which
 * become null once their objects are gone, so a later Destroy or the destructor finds nothing left
 * to delete.
 */
#include "controls/Avi.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

Avi::~Avi()
{
    Destroy();
}

// The outer window holds the clip's window, which fills it. No audio output
// is attached, so the clip plays silently.
void Avi::Create(QWidget *parent, const QString &fileName, int left, int top, int width, int height)
{
    Destroy();
    outer_ = new QWidget(parent);
    outer_->setGeometry(left, top, width, height);
    auto *video = new QVideoWidget(outer_);
    video->setGeometry(0, 0, width, height);
    inner_ = video;
    player_ = new QMediaPlayer(outer_);
    player_->setVideoOutput(video);
    player_->setLoops(QMediaPlayer::Infinite);
    outer_->show();
    // Only an existing regular file becomes the source; otherwise the player has no source and
    // AnimatePlay does nothing.
    if (QFileInfo(fileName).isFile()) {
        player_->setSource(QUrl::fromLocalFile(fileName));
        player_->play();
    }
}

void Avi::AnimatePlay()
{
    if (player_ && !player_->source().isEmpty()) {
        player_->setLoops(QMediaPlayer::Infinite);
        player_->play();
    }
}

void Avi::AnimateStop()
{
    if (player_)
        player_->stop();
}

void Avi::Destroy()
{
    AnimateStop();
    // Deleting outer_ would also delete the video widget and the player as its children, and
    // deleting a null QPointer's data does nothing.
    delete inner_.data();
    delete outer_.data();
}

void Avi::AutoPlay()
{
    AnimatePlay();
}
