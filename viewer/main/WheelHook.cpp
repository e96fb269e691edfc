#include "viewer/main/WheelHook.h"
#include "viewer/main/Form1.h"

#include <QPointer>
#include <QWheelEvent>

namespace {

class WheelFilter : public QObject {
public:
    explicit WheelFilter(Form1 &form) : QObject(&form), form_(form) {}
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == &form_ && e->type() == QEvent::Wheel)
            return WheelWindowProc(form_, static_cast<QWheelEvent *>(e));
        return false;
    }

private:
    Form1 &form_;
};

// The installed hook (one main window per process).
QPointer<QObject> hook;

} // namespace

void InstallWheelHook(Form1 &form)
{
    if (hook)
        return;
    hook = new WheelFilter(form);
    form.installEventFilter(hook);
}

void RemoveWheelHook(Form1 &form)
{
    if (hook && hook->parent() == &form) {
        form.removeEventFilter(hook);
        delete hook.data();
    }
}

bool WheelWindowProc(Form1 &form, QWheelEvent *e)
{
    const int delta = e->angleDelta().y();
    if (delta == 0)
        return false; // a sideways wheel, or a touchpad opening or closing a scroll: no turn
    if (delta < 0)
        form.nextpic();
    else
        form.prevpic();
    e->accept();
    return true;
}
