/*
 * Keeps at most one value-tip window, held in a function-local static QPointer. load makes the
 * window on demand, current reads it, and unload clears the pointer and then closes the window,
 * which WA_DeleteOnClose deletes. The window is a frameless tooltip that refuses focus, with a
 * label inside a hand-painted one-pixel frame.
 */
#include "controls/frmValueTip.h"

#include "platform/forms/SystemColors.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {
QPointer<frmValueTip> &openTip()
{
    // The QPointer becomes null when the window is deleted by any path, so load makes a new window
    // instead of handing back a deleted one.
    static QPointer<frmValueTip> tip;
    return tip;
}
} // namespace

frmValueTip::frmValueTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmValueTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);

    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setAutoFillBackground(true);
    QPalette pal = lblTip->palette();
    pal.setColor(QPalette::Window, forms::toQColor(forms::vbWindowBackground));
    pal.setColor(QPalette::WindowText, forms::toQColor(forms::vbWindowText));
    lblTip->setPalette(pal);
    // Inset by 2 and 1, so the painted frame stays visible around the label.
    lblTip->setGeometry(2, 1, 24, 13);
}

frmValueTip *frmValueTip::current()
{
    return openTip().data();
}

frmValueTip *frmValueTip::load()
{
    if (!openTip())
        openTip() = new frmValueTip;
    return openTip().data();
}

void frmValueTip::unload()
{
    if (frmValueTip *tip = openTip().data()) {
        // Cleared before close, so current() already returns null while the window is closing.
        openTip().clear();
        tip->close(); // deletes the window
    }
}

// White, with a one-pixel frame: light top and left, dark bottom and right.
void frmValueTip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(rect(), Qt::white);
    p.setPen(forms::toQColor(forms::vb3DLight));
    p.drawLine(0, 0, w, 0);
    p.drawLine(0, 0, 0, h);
    p.setPen(forms::toQColor(forms::vb3DDKShadow));
    p.drawLine(w - 1, 0, w - 1, h);
    p.drawLine(0, h - 1, w, h - 1);
}
