#pragma once
#include <QString>
#include <QToolBar>
#include <vector>

class QAction;

// The main window's toolbar `Quick`: 29 positions (buttons and separators)
// with their keys, tool tips and pictures. "Scroll" and "Crop" form a group,
// "FitMode" is a check button. A click reports the button's key.
class QuickToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit QuickToolbar(QWidget *parent = nullptr);

    // The action at a position 1 ... 29 (separators too).
    QAction *button(int position) const;
    // The button of a key (compared without regard to case), or null.
    QAction *button(const QString &key) const;
    // Positions 20 ... 29 follow TrueColor; "Save", "Print", "Resize" and
    // "Orientation" follow HasPicture.
    void UpdateCommandState(bool TrueColor, bool HasPicture);
    // Presses a button of the Scroll/Crop group or the FitMode check.
    void setPressed(const QString &key, bool pressed);

signals:
    void ButtonClick(const QString &Key);

private:
    std::vector<QAction *> positions_;
};
