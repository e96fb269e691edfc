/*
 * Shows a popup menu of painted rows stacked top to bottom. Row 0 is a 3-pixel top edge, each
 * command row is a 20-pixel face with its caption, each "-" is a 2-pixel separator, and a bottom
 * edge closes the list. ShowMenu and ShowMenu_Right cut the list back to row 0 and show the
 * window, so rows are added with CreateMenuButton afterwards; each addition resizes the window
 * through fitWindow. Hover follows the mouse, and a press and release on the same command row go
 * to ButtonClick, which hides the menu and passes the lower-cased caption to the runner.
 */
#include "filters/editor/Cmd_Menu.h"

#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

// These are the row width, the command row height, the separator height and the edge height, in
// pixels.
constexpr int kWidth = 137, kRow = 20, kBar = 2, kEdge = 3;

// The row pictures, drawn here: a light face, a blue face under the mouse,
// an etched separator and the edge lines.
QPixmap face(int w, int h, QColor top, QColor bottom, QColor border)
{
    QPixmap pm(w, h);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
    p.setPen(border);
    // The left and right columns carry the border colour, so stacked rows form a continuous frame.
    p.drawLine(0, 0, 0, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    return pm;
}

QPixmap separator()
{
    QPixmap pm(kWidth, kBar);
    QPainter p(&pm);
    p.fillRect(pm.rect(), QColor(246, 246, 246));
    p.setPen(QColor(160, 160, 160));
    p.drawLine(4, 0, kWidth - 5, 0);
    p.setPen(Qt::white);
    p.drawLine(4, 1, kWidth - 5, 1);
    p.setPen(QColor(120, 130, 150));
    // The end points repeat the faces' border colour so the side lines run through the separator.
    p.drawPoint(0, 0);
    p.drawPoint(0, 1);
    p.drawPoint(kWidth - 1, 0);
    p.drawPoint(kWidth - 1, 1);
    return pm;
}

QPixmap edge(int w)
{
    QPixmap pm(w, kEdge);
    pm.fill(QColor(120, 130, 150));
    QPainter p(&pm);
    p.fillRect(1, 1, w - 2, 1, QColor(70, 100, 170));
    return pm;
}

} // namespace

Cmd_Menu::Cmd_Menu(Runner run, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), run_(std::move(run))
{
    setObjectName(QStringLiteral("Cmd_Menu"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setMouseTracking(true);
    // The top edge is 255 pixels wide, wider than the rows; fitWindow never sizes the window to
    // it, so the part past kWidth is clipped.
    topPic_ = edge(255);
    normal_ = face(kWidth, kRow, QColor(252, 252, 252), QColor(236, 238, 242), QColor(120, 130, 150));
    hoverPic_ = face(kWidth, kRow, QColor(200, 220, 250), QColor(150, 185, 240), QColor(120, 130, 150));
    barPic_ = separator();
    bottomBar_ = edge(kWidth);
    // Row 0: the top edge, from the start.
    rows_.push_back(Row{QRect(0, 0, topPic_.width(), topPic_.height()), true, false, QString()});
    fitWindow();
}

void Cmd_Menu::fitWindow()
{
    const Row &last = rows_.back();
    // With only row 0 the window takes kWidth; otherwise it takes the last row's width. The height
    // is the last row's bottom plus the bottom edge: after the top edge (0 to 2) and one command
    // row (3 to 22) it is 22 + 1 + 3 = 26.
    const int width = rows_.size() > 1 ? last.rect.width() : kWidth;
    setFixedSize(width, last.rect.bottom() + 1 + bottomBar_.height());
}

void Cmd_Menu::CreateMenuButton(QString &Text)
{
    const Row &prev = rows_.back();
    const int top = prev.rect.bottom() + 1;
    // Only the exact text "-" makes a separator. Separators carry a null caption, which
    // ButtonClick treats as no command.
    if (Text == QLatin1String("-"))
        rows_.push_back(Row{QRect(0, top, barPic_.width(), barPic_.height()), true, false, QString()});
    else
        rows_.push_back(Row{QRect(0, top, normal_.width(), normal_.height()), false, false, Text});
    fitWindow();
    update();
}

void Cmd_Menu::ShowMenu()
{
    // Drops every row but the top edge, so rows from an earlier showing never remain.
    rows_.resize(1);
    pressed_ = -1;
    fitWindow();
    show();
    update();
}

void Cmd_Menu::ShowMenu_Right()
{
    rows_.resize(1);
    pressed_ = -1;
    fitWindow();
    const QPoint c = QCursor::pos();
    move(c.x(), c.y() + 5);
    show();
    update();
}

void Cmd_Menu::Rollover(int16_t &Index)
{
    for (Row &r : rows_)
        r.hover = false;
    // Every row loses its hover first, so an index out of range or on a marker row leaves no row
    // lit.
    if (Index >= 0 && Index < int(rows_.size()) && !rows_[size_t(Index)].marker)
        rows_[size_t(Index)].hover = true;
    update();
}

void Cmd_Menu::ButtonClick(int16_t &Index)
{
    // The menu hides even when the index names no command, such as a separator or the top edge.
    hide();
    if (Index < 0 || Index >= int(rows_.size()) || rows_[size_t(Index)].caption.isNull())
        return;
    if (run_)
        run_(rows_[size_t(Index)].caption.toLower());
}

int Cmd_Menu::rowAt(int y) const
{
    for (size_t k = 0; k < rows_.size(); ++k)
        if (y >= rows_[k].rect.top() && y <= rows_[k].rect.bottom())
            return int(k);
    return -1;
}

void Cmd_Menu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.drawPixmap(0, 0, topPic_);
    p.setFont(font());
    // Row 0 is painted as topPic_ above, so the loop starts at 1.
    for (size_t k = 1; k < rows_.size(); ++k) {
        const Row &r = rows_[k];
        if (r.marker) {
            p.drawPixmap(r.rect.topLeft(), barPic_);
            continue;
        }
        p.drawPixmap(r.rect.topLeft(), r.hover ? hoverPic_ : normal_);
        // The caption: 20 pixels in, centred on the row.
        p.setPen(QColor(20, 30, 60));
        // TextShowMnemonic turns each "&" into an underline of the next character instead of
        // printing it.
        p.drawText(QRect(20, r.rect.top(), r.rect.width() - 24, r.rect.height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, r.caption);
    }
    p.drawPixmap(0, rows_.back().rect.bottom() + 1, bottomBar_);
}

void Cmd_Menu::mouseMoveEvent(QMouseEvent *e)
{
    int16_t k = int16_t(rowAt(int(e->position().y())));
    // Positions outside every row, such as over the bottom edge, keep the last hover.
    if (k >= 0)
        Rollover(k);
}

void Cmd_Menu::mousePressEvent(QMouseEvent *e)
{
    // A press outside the window closes the popup.
    if (!rect().contains(e->position().toPoint())) {
        hide();
        return;
    }
    pressed_ = rowAt(int(e->position().y()));
    // Pressing a command row drops its hover, so the row shows the normal face while it is held.
    if (pressed_ >= 0 && !rows_[size_t(pressed_)].marker) {
        rows_[size_t(pressed_)].hover = false;
        update();
    }
}

void Cmd_Menu::mouseReleaseEvent(QMouseEvent *e)
{
    const int k = rowAt(int(e->position().y()));
    // A row runs only when the release lands on the row the press chose. Releasing on a separator
    // or the top edge still hides the menu through ButtonClick.
    if (k >= 0 && k == pressed_ && rect().contains(e->position().toPoint())) {
        int16_t index = int16_t(k);
        ButtonClick(index);
    }
    pressed_ = -1;
}

void Cmd_Menu::leaveEvent(QEvent *)
{
    for (Row &r : rows_)
        r.hover = false;
    update();
}
