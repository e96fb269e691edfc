#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// The editor's status strip: 20 pixels high with three sunken panes (file,
// picture information, zoom) and a size grip that resizes the host window.
// Where the desktop's font needs more room, the strip grows to show the
// picture information and the zoom whole.
class ucInfo : public QWidget {
    Q_OBJECT
public:
    explicit ucInfo(QWidget *parent = nullptr);
    ~ucInfo() override;

    QString TextFile() const { return textFile_; }
    void setTextFile(const QString &New_TextFile);
    // Width of the file text rectangle in pixels.
    int TextFileWidth() const { return textRect_[0].width(); }
    QString TextInfo() const { return textInfo_; }
    void setTextInfo(const QString &New_TextInfo);
    void setTextZoom(const QString &New_TextZoom);

signals:
    void Resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPanel();
    void refit();
    int stripHeight() const;
    int paneWidth(const QString &text, int standard, const QString &widest) const;
    bool overGrip(int x) const { return x > width_ - grip_; }
    void endGripDrag();

    QString textFile_, textInfo_, textZoom_;
    int width_ = 0;
    int grip_ = 20;
    int infoWidth_ = 100, zoomWidth_ = 64;
    // Rectangles as left, top, right, bottom with right and bottom exclusive.
    QRect whole_, gripRect_, pane_[3], textRect_[3];
    QWidget *watchedWindow_ = nullptr;
    // Resizing the host by hand where the windowing system does not.
    bool gripDrag_ = false;
    QPoint gripStart_;
    QSize gripStartSize_;
};
