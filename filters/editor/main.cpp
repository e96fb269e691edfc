// Filters: the filter editor. Started by the viewer with temp.bmp and the
// key "Filter" in the program folder.
#include "filters/editor/fMain.h"

#include "platform/forms/Events.h"
#include "platform/forms/Responder.h"
#include "platform/forms/DisplayCheck.h"
#include "platform/forms/Termination.h"

#include <QApplication>

int main(int argc, char **argv)
{
    forms::requireDisplay("Filters");
    QApplication app(argc, argv);
    forms::displayReached();
    app.setApplicationName(QStringLiteral("Filters"));
    forms::setAppTitle(QStringLiteral("Filters"));

    fMain w;
    bool terminated = false;
    forms::installTerminationHandler([&w, &terminated] {
        terminated = true;
        // Work inside a nested event loop stops at its guard.
        forms::endNestedLoops();
        w.close();
        // Ends every running event loop, a message box's too.
        QCoreApplication::exit(0);
    });
    w.Load();
    // A start-up operation whose picture did not get back ends with status 1.
    if (w.isUnloaded() || terminated)
        return w.handBackFailed() ? 1 : 0;
    w.show();
    return app.exec();
}
