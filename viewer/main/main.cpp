#include "Main.h"
#include "forms/Termination.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A logout may ask the viewer to end while it is still starting.
    forms::catchTermination();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    return Main();
}
