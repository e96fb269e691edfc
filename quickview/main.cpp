#include "quickview/Form1.h"
#include "platform/forms/DisplayCheck.h"
#include "platform/forms/Termination.h"

#include <QApplication>

int main(int argc, char **argv)
{
    forms::catchTermination();
    forms::requireDisplay("Tarvo");
    QApplication app(argc, argv);
    forms::displayReached();
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setQuitOnLastWindowClosed(false);

    tarvo::Form1 form;
    QObject::connect(&form, &tarvo::Form1::Unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    forms::installTerminationHandler([&form] { form.close(); });
    if (!form.Form_Load(tarvo::Form1::CommandLine(app.arguments().mid(1))))
        return 0;
    return QApplication::exec();
}
