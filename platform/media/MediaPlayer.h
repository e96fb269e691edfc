#pragma once
#include <QString>
#include <QWidget>

class QLabel;
class QMediaPlayer;
class QAudioOutput;

// The media player control: plays one sound or video file in its own area
// (Qt Multimedia where it was built in). Stop, open, show and hide are all
// its host relies on.
class MediaPlayer : public QWidget {
    Q_OBJECT
public:
    explicit MediaPlayer(QWidget *parent = nullptr);
    ~MediaPlayer() override;

    // Opens a file and starts playing it.
    void open(const QString &fileName);
    void stop();
    QString fileName() const { return fileName_; }
    bool playing() const { return playing_; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QString fileName_;
    bool playing_ = false;
    QLabel *caption_;
    QWidget *video_ = nullptr;
    QMediaPlayer *player_ = nullptr;
    QAudioOutput *audio_ = nullptr;
};
