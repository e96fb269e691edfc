/*
 * Draws a one-line bevel from four child strips along the edges. The constructor creates them and
 * starts sunken. setBevelSytle recolours the left and top pair against the right and bottom pair,
 * and resizeEvent lays the strips out from a fixed thickness in twips.
 */
#include "controls/Bevel.h"

#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"

#include <QPalette>

namespace {

// The 20 twips are converted separately for each axis, so vertical and horizontal strips can
// differ in pixels.
constexpr int kStripTwips = 20;
constexpr uint32_t kGrey = 0x808080, kWhite = 0xFFFFFF;

QWidget *strip(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAutoFillBackground(true);
    return w;
}

void paint(QWidget *w, uint32_t colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, forms::toQColor(colour));
    w->setPalette(p);
}

} // namespace

Bevel::Bevel(QWidget *parent)
    : QWidget(parent), Picture1(strip(this, "Picture1")), Picture2(strip(this, "Picture2")),
      Picture3(strip(this, "Picture3")), Picture4(strip(this, "Picture4"))
{
    colour(kGrey, kWhite);
}

void Bevel::colour(uint32_t leftTop, uint32_t rightBottom)
{
    paint(Picture1, leftTop);
    paint(Picture2, leftTop);
    paint(Picture3, rightBottom);
    paint(Picture4, rightBottom);
}

void Bevel::setBevelSytle(int32_t value)
{
    // Only 0 and 2 recolour; every other value leaves the current colours.
    if (value == 0)
        colour(kGrey, kWhite);
    else if (value == 2)
        colour(kWhite, kGrey);
}

// The strips are 20 twips thick along the four edges.
void Bevel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int tx = forms::twipsToPixelsX(kStripTwips), ty = forms::twipsToPixelsY(kStripTwips);
    const int w = width(), h = height();
    // Side strips span the full height and top and bottom strips the full width, so they overlap
    // at the corners. Picture3 and Picture4 are created later and so lie above, covering the
    // top-right and bottom-left corners.
    Picture1->setGeometry(0, 0, tx, h);
    Picture2->setGeometry(0, 0, w, ty);
    Picture3->setGeometry(w - tx, 0, tx, h);
    Picture4->setGeometry(0, h - ty, w, ty);
}
