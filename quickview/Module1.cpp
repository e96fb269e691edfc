/*
 * Routes the window's wheel turns to WheelWindowProc through an event filter that is a child of
 * the window and is found again by its object name. Installing twice adds no second filter, and
 * removing deletes the filter, which takes it off the window.
 */
#include "quickview/Module1.h"
#include "quickview/Form1.h"

#include <QWheelEvent>

namespace tarvo {
namespace {

const QString kName = QStringLiteral("WheelHook");

class WheelFilter : public QObject {
public:
    // Parented to the window, so the filter is destroyed with it.
    explicit WheelFilter(Form1 &form) : QObject(&form), form_(form) { setObjectName(kName); }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == &form_ && e->type() == QEvent::Wheel)
            return WheelWindowProc(form_, static_cast<QWheelEvent *>(e));
        return false;
    }

private:
    Form1 &form_;
};

} // namespace

void InstallWheelHook(Form1 &form)
{
    // A filter already installed is kept, so one turn never steps twice.
    if (form.findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        return;
    form.installEventFilter(new WheelFilter(form));
}

void RemoveWheelHook(Form1 &form)
{
    // With no hook installed this deletes null and does nothing.
    delete form.findChild<QObject *>(kName, Qt::FindDirectChildrenOnly);
}

bool WheelWindowProc(Form1 &form, QWheelEvent *e)
{
    const int delta = e->angleDelta().y();
    // A purely horizontal turn returns false and travels on to the window.
    if (delta == 0)
        return false;
    if (delta > 0)
        form.nextPic();
    else
        form.prevPic();
    e->accept();
    return true;
}

} // namespace tarvo
