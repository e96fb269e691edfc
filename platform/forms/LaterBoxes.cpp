#include "platform/forms/LaterBoxes.h"
#include "platform/forms/Responder.h"

#include <QCoreApplication>
#include <QList>

#include <utility>

namespace forms {
namespace {

struct Box {
    QString prompt;
    int style;
    QString title;
};

int depth = 0;
QList<Box> kept;

} // namespace

LaterBoxes::LaterBoxes()
{
    ++depth;
}

LaterBoxes::~LaterBoxes()
{
    if (--depth > 0 || kept.isEmpty())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Through MsgBox again: a box that comes up while other such work runs
    // waits for that too.
    QMetaObject::invokeMethod(
        app,
        [boxes = std::exchange(kept, {})] {
            for (const Box &b : boxes)
                MsgBox(b.prompt, b.style, b.title);
        },
        Qt::QueuedConnection);
}

bool LaterBoxes::keep(const QString &prompt, int style, const QString &title)
{
    if (depth == 0 || (style & 0x7) != vbOKOnly)
        return false;
    kept.append({prompt, style, title});
    return true;
}

} // namespace forms
