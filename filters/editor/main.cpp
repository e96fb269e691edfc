// Filters: the filter editor. Started by the viewer with temp.bmp and the
// key "Filter" in the program folder.
#include "filters/editor/fMain.h"

#include "platform/codecs/PictureLimits.h"
#include "platform/forms/DisplayCheck.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Termination.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A logout may ask the editor to end while it is still starting. The
    // decodes under way give up as the signal arrives, and none starts after
    // it.
    forms::catchTermination(codecs::giveUpDecodes);
    forms::requireDisplay("Filters");
    QApplication app(argc, argv);
    forms::displayReached();
    app.setApplicationName(QStringLiteral("Filters"));
    forms::setAppTitle(QStringLiteral("Filters"));

    fMain w;
    // As the close box: inside a nested event loop the work under way stops
    // at its guard, and the window closes from the outermost loop.
    forms::installTerminationHandler([&w] { w.close(); });
    w.Load();
    // A start-up operation whose picture did not get back ends with status 1.
    if (w.isUnloaded())
        return w.handBackFailed() ? 1 : 0;
    w.show();
    return app.exec();
}
