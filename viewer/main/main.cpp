#include "viewer/main/Startup.h"
#include "platform/forms/DisplayCheck.h"
#include "platform/forms/Termination.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A logout may ask the viewer to end while it is still starting.
    forms::catchTermination();
    forms::requireDisplay("Vistrel");
    QApplication app(argc, argv);
    forms::displayReached();
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    return Main();
}
