/*
 * Builds the hidden notification-area window: its title, its icon and one button that closes it.
 * The icon is drawn by programIcon at 16, 32 and 48 pixels from one drawing on a 16-unit grid, so
 * every size shows the same picture.
 */
#include "quickview/Form2.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace tarvo {

Form2::Form2(QWidget *parent) : QWidget(parent), Command1(new QPushButton(QStringLiteral("Command1"), this))
{
    setWindowTitle(QStringLiteral("Vell Vistrel"));
    setWindowIcon(programIcon());
    Command1->setObjectName(QStringLiteral("Command1"));
    // The button's click closes the window.
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
}

QIcon Form2::programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        // Scales the 16-unit drawing to the pixmap: at size 32 the factor is 2, at 48 it is 3.
        p.scale(size / 16.0, size / 16.0);
        p.setPen(QColor(0x30, 0x30, 0x50));
        p.setBrush(QColor(0x9C, 0xC8, 0xF0));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xC0, 0x30));
        p.drawEllipse(QRectF(9.5, 4.5, 3, 3));
        p.setBrush(QColor(0x30, 0x90, 0x40));
        const QPointF hills[] = {{2, 13}, {6, 7}, {9, 11}, {11, 9}, {14, 13}};
        p.drawPolygon(hills, 5);
        // The painter is ended before the pixmap goes into the icon, so the drawing is finished
        // when it is added.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace tarvo
