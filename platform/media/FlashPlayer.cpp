/*
 * A panel that keeps a movie file name and shows a centred, word-wrapped caption saying it cannot
 * be played. resizeEvent keeps the label covering the whole widget.
 */
#include "platform/media/FlashPlayer.h"

#include <QFileInfo>
#include <QLabel>

FlashPlayer::FlashPlayer(QWidget *parent) : QWidget(parent), caption_(new QLabel(this))
{
    setObjectName(QStringLiteral("FlashPlayer"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
}

void FlashPlayer::setMovie(const QString &fileName)
{
    movie_ = fileName;
    // An empty name clears the caption. Otherwise only the last path part is shown, so
    // "/x/intro.swf" shows "intro.swf".
    caption_->setText(fileName.isEmpty()
                          ? QString()
                          : QStringLiteral("%1\nFlash movies cannot be played here.").arg(QFileInfo(fileName).fileName()));
}

void FlashPlayer::resizeEvent(QResizeEvent *)
{
    caption_->setGeometry(rect());
}
