// Filters: the filter editor. Started by the viewer with temp.bmp and the
// key "Filter" in the program folder.
#include "fMain.h"

#include "forms/Responder.h"
#include "forms/Termination.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Filters"));
    forms::setAppTitle(QStringLiteral("Filters"));

    fMain w;
    bool terminated = false;
    forms::installTerminationHandler([&w, &terminated] {
        terminated = true;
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
