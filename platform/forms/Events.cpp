#include "platform/forms/Events.h"

#include <QApplication>
#include <QCoreApplication>

namespace forms {

void DoEvents()
{
    QCoreApplication::processEvents();
}

namespace {
bool guiApp()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}
int depth = 0;
} // namespace

void setHourglass(bool on)
{
    if (!guiApp())
        return;
    if (on) {
        if (depth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (depth > 0) {
        if (--depth == 0)
            QApplication::restoreOverrideCursor();
    }
}

Hourglass::Hourglass() { setHourglass(true); }
Hourglass::~Hourglass() { setHourglass(false); }

int timerInterval(int ms)
{
    return ms <= 0 ? 0 : (ms < 16 ? 16 : ms);
}

} // namespace forms
