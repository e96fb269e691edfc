// Draws the pictures the viewer's dialogs carry: the shared header banner
// and the small decorations. Deterministic: the same files on every build.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// A lens-shaped mark: a ring with a highlight, used as the logo.
void drawMark(QPainter &p, QPointF centre, double r)
{
    QRadialGradient g(centre - QPointF(r / 3, r / 3), r * 1.4);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(0.4, QColor(120, 190, 255));
    g.setColorAt(1, QColor(10, 60, 150));
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.setBrush(g);
    p.drawEllipse(centre, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 180), 1.5));
    p.drawEllipse(centre, r * 0.55, r * 0.55);
}

QImage banner()
{
    QImage img(445, 79, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 445, 0);
    g.setColorAt(0, QColor(16, 52, 128));
    g.setColorAt(0.7, QColor(40, 100, 190));
    g.setColorAt(1, QColor(70, 140, 220));
    p.fillRect(img.rect(), g);
    // Soft waves across the banner.
    for (int i = 0; i < 4; ++i) {
        QPainterPath wave;
        const double y0 = 20 + i * 14;
        wave.moveTo(0, y0);
        for (int x = 0; x <= 445; x += 40)
            wave.quadTo(x + 20, y0 + ((x / 40 + i) % 2 ? 10 : -10), x + 40, y0);
        p.setPen(QPen(QColor(255, 255, 255, 28 + i * 8), 2));
        p.drawPath(wave);
    }
    drawMark(p, QPointF(410, 39.5), 24);
    return img;
}

// An 83 x 28 strip with three dots (scan dialog decoration).
QImage dots()
{
    QImage img(83, 28, QImage::Format_RGB32);
    img.fill(QColor(224, 224, 224));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c[3] = {QColor(40, 100, 190), QColor(80, 150, 220), QColor(140, 190, 240)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(c[i]);
        p.drawEllipse(QPointF(18 + i * 24, 14), 8, 8);
    }
    return img;
}

// A globe-like mark (web search dialog decoration), size w x h.
QImage globe(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(224, 224, 224));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(w, h) / 2.0 - 4;
    const QPointF c(w / 2.0, h / 2.0);
    drawMark(p, c, r);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawEllipse(c, r * 0.35, r);
    return img;
}

// A 24 x 24 folder (the browse picture of the move dialog).
QImage folder()
{
    QImage img(24, 24, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 190, 60));
    p.drawRoundedRect(QRectF(2.5, 5.5, 9, 4), 1, 1);
    p.setBrush(QColor(250, 210, 90));
    p.drawRoundedRect(QRectF(2.5, 7.5, 19, 13), 1.5, 1.5);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_dialog_art OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = banner().save(out + "/banner.png") && dots().save(out + "/acquire-dots.png") &&
              globe(120, 120).save(out + "/find-globe.png") && globe(198, 75).save(out + "/find-strip.png") &&
              folder().save(out + "/folder.png");
    return ok ? 0 : 1;
}
