/*
 * Paints the dialogs' title banner as a horizontal blue gradient with a bold 20 px title and an 11
 * px slogan. A left-button press hands the window move to the window system. okCancelRow builds
 * the matching right-aligned OK/Cancel row.
 */
#include "filters/editor/TeskBanner.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

TeskBanner::TeskBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedHeight(48);
}

void TeskBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(32, 64, 120));
    g.setColorAt(1, QColor(120, 160, 210));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    // The title fills y 4 to 30 and the slogan y 28 to 44, both 12 px in from each side.
    p.drawText(QRect(12, 4, width() - 24, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tesk"));
    f.setBold(false);
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(12, 28, width() - 24, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Filters for your pictures"));
}

void TeskBanner::mousePressEvent(QMouseEvent *e)
{
    // windowHandle() is null until the top-level window has a native window, and the press is
    // ignored then.
    if (e->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

// The buttons get the dialog as parent but the returned layout has none, so the caller must add
// the row to a layout and connect the buttons.
QHBoxLayout *okCancelRow(QWidget *dialog, const QString &okCaption, QPushButton *&cmdOK, QPushButton *&cmdCancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    cmdOK = new QPushButton(okCaption, dialog);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    return row;
}
