#pragma once
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

// The editor's popup menu: a frameless window of picture rows with a text
// over each command row. A clicked row hides the menu and runs the command
// of its caption through the runner; a click outside hides it.
class Cmd_Menu : public QWidget {
    Q_OBJECT
public:
    // Runs the command of a caption (lower-cased before it is matched).
    using Runner = std::function<void(const QString &caption)>;
    explicit Cmd_Menu(Runner run, QWidget *parent = nullptr);

    void CreateMenuButton(QString &Text);
    void ButtonClick(int16_t &Index);
    void helpGo() {}
    void ShowMenu();
    void ShowMenu_Right();
    void Rollover(int16_t &Index);

    // Rows as laid out (pixels); row 0 is the top edge.
    int16_t lastRow() const { return int16_t(rows_.size() - 1); }
    QRect rowRect(int k) const { return rows_.at(size_t(k)).rect; }
    bool isSeparator(int k) const { return rows_.at(size_t(k)).marker; }
    bool highlighted(int k) const { return rows_.at(size_t(k)).hover; }
    QString caption(int k) const { return rows_.at(size_t(k)).caption; }
    int rowAt(int y) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    struct Row {
        QRect rect;
        bool marker = true; // "-": does not react to the mouse
        bool hover = false;
        QString caption;
    };
    void fitWindow();

    Runner run_;
    std::vector<Row> rows_;
    QPixmap topPic_, normal_, hoverPic_, barPic_, bottomBar_;
    int pressed_ = -1;
};
