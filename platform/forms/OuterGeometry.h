#pragma once
#include <QObject>
#include <optional>

class QTimer;
class QWidget;

// The outer place and size (frame included) asked of a top-level window, in
// pixels. A window manager frames a window only after it is shown, and
// nothing tells the window when: until the frame is known, what was asked is
// kept and asked again once it is, so a stored outer size comes back
// unchanged instead of growing by the frame at every start.
namespace forms {

class OuterGeometry : public QObject {
public:
    explicit OuterGeometry(QWidget &window);
    void setLeft(int px);
    void setTop(int px);
    void setOuterWidth(int px);
    void setOuterHeight(int px);
    // The window was shown: look for its frame for a short while.
    void watch();

private:
    bool framed() const;
    bool apply();
    void clear();

    QWidget &window_;
    int width_ = 0, height_ = 0;
    std::optional<int> left_, top_;
    QTimer *poll_ = nullptr;
};

} // namespace forms
