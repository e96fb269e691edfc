/*
 * A colour swatch made of a child widget that fills the control and shows color_ as its
 * background. Releasing the left button inside the control opens the responder's colour dialog,
 * starting on the current colour. A valid choice replaces the colour, and Changed is emitted
 * afterwards in either case. The colour is persisted under "Color" with white as its default.
 */
#include "controls/AASelectColor.h"

#include "platform/forms/PropertyBag.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"

#include <QMouseEvent>

AASelectColor::AASelectColor(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, forms::toQColor(0xE0E0E0));
    setPalette(pal);
    picColor = new QWidget(this);
    picColor->setObjectName(QStringLiteral("picColor"));
    picColor->setAutoFillBackground(true);
    // The swatch child lets mouse events through, so clicks reach this widget's own
    // mouseReleaseEvent.
    picColor->setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(49, 21);
    InitProperties();
}

void AASelectColor::setColor(uint32_t value)
{
    // The colour is stored and painted only; no signal is raised from here.
    color_ = value;
    QPalette pal = picColor->palette();
    pal.setColor(QPalette::Window, forms::toQColor(value));
    picColor->setPalette(pal);
}

void AASelectColor::InitProperties()
{
    setColor(0xFFFFFF);
}

void AASelectColor::ReadProperties(const forms::PropertyBag &bag)
{
    setColor(bag.ReadProperty(QStringLiteral("Color"), 0xFFFFFFu).toUInt());
}

void AASelectColor::WriteProperties(forms::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("Color"), color_, 0xFFFFFFu);
}

void AASelectColor::resizeEvent(QResizeEvent *)
{
    // The swatch is refitted on every resize to cover the whole control.
    picColor->setGeometry(rect());
}

// The dialog opens on the current colour; a cancel keeps it.
void AASelectColor::mouseReleaseEvent(QMouseEvent *e)
{
    // A release outside the control, after dragging away, opens nothing.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    forms::ColorDialogRequest req;
    req.owner = window();
    req.title = QStringLiteral("Select Color");
    req.initial = forms::toQColor(color_);
    const QColor chosen = forms::responder().colorDialog(req);
    if (chosen.isValid())
        setColor(forms::fromQColor(chosen));
    emit Changed();
}
