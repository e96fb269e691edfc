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
    forms::installTerminationHandler([&w] {
        w.close();
        QCoreApplication::quit();
    });
    w.Load();
    if (w.isUnloaded())
        return 0;
    w.show();
    return app.exec();
}
