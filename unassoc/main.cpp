// Dexlin: gives the picture file types the viewer took over back to their
// former classes and ends. No window.
#include "unassoc/Form1.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Dexlin"));
    dexlin::Form1 form;
    form.Form_Load();
    return 0;
}
