#pragma once
#include <QPointer>
#include <QString>

class QWidget;
class QMediaPlayer;

// A silent animation clip, looping, in a window made inside a given parent.
// A clip that is missing or cannot be read leaves the window empty.
class Avi {
public:
    Avi() = default;
    ~Avi();
    Avi(const Avi &) = delete;
    Avi &operator=(const Avi &) = delete;

    void Create(QWidget *parent, const QString &fileName, int left, int top, int width, int height);
    void AnimatePlay();
    void AnimateStop();
    void Destroy();
    // Starts the clip as opening it does.
    void AutoPlay();

    // The window showing the clip (null before Create and after Destroy).
    QWidget *window() const { return outer_; }
    QMediaPlayer *player() const { return player_; }

private:
    QPointer<QWidget> outer_;
    QPointer<QWidget> inner_;
    QPointer<QMediaPlayer> player_;
};
