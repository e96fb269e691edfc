#pragma once
#include <QString>
#include <QWidget>

class QLabel;

// The Flash movie panel. No Flash runtime exists here: setting a movie shows
// that it cannot be played; stopping and the rest do nothing harmful.
class FlashPlayer : public QWidget {
    Q_OBJECT
public:
    explicit FlashPlayer(QWidget *parent = nullptr);

    QString Movie() const { return movie_; }
    void setMovie(const QString &fileName);
    void Stop() {}

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QString movie_;
    QLabel *caption_;
};
