// Draws the slide-show button's two pictures into a program folder. Each
// shows what the button's menu does next, as the design picture does before
// any show: SlideShow.ico while a show runs (a red stop square on the frame)
// and SlideShow-Stop.ico while none does (a green play mark).
#include "viewer/main/ToolbarArt.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>

namespace {

QImage slideIcon(bool play)
{
    constexpr int s = 20;
    QImage img = ToolbarArt::icon(7, false, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The frame's inside, then the mark.
    p.setBrush(QColor(0xD8, 0xA0, 0x20));
    p.drawRect(QRectF(s * 0.2, s * 0.3, s * 0.6, s * 0.4));
    if (play) {
        p.setBrush(QColor(0x18, 0x90, 0x28));
        p.drawPolygon(QPolygonF{QPointF(s * 0.4, s * 0.3), QPointF(s * 0.68, s * 0.5), QPointF(s * 0.4, s * 0.7)});
    } else {
        p.setBrush(QColor(0xC0, 0x20, 0x20));
        p.drawRect(QRectF(s * 0.38, s * 0.33, s * 0.24, s * 0.34));
    }
    p.end();
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: SlideArtwork <program folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    if (!slideIcon(false).save(root + QStringLiteral("/SlideShow.ico"), "ICO") ||
        !slideIcon(true).save(root + QStringLiteral("/SlideShow-Stop.ico"), "ICO")) {
        std::fprintf(stderr, "cannot write the slide-show icons\n");
        return 1;
    }
    return 0;
}
