#pragma once
#include <QString>
#include <QWidget>

class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;

// The embedded media player: opens a media file and plays it at once, with
// sound, in its own video area. A file that cannot be played leaves the area
// empty and raises CannotPlay once.
class MediaPlayer : public QWidget {
    Q_OBJECT

public:
    explicit MediaPlayer(QWidget *parent = nullptr);

    void Open(const QString &fileName);
    void Stop();
    QString FileName() const { return fileName_; }
    QMediaPlayer *player();

signals:
    void DblClick();
    // The opened file cannot be played: it is no sound or video the player
    // reads, or it is missing.
    void CannotPlay(const QString &fileName);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cannotPlay();
    QMediaPlayer *player_ = nullptr;
    bool reported_ = false;
    QAudioOutput *audio_ = nullptr;
    QVideoWidget *video_ = nullptr;
    QString fileName_;
};
