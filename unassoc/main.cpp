// Dexlin: gives the picture file types the viewer took over back to their
// former classes and ends. No window: what could not be given back is said
// on the error output, and the exit status is 1.
#include "unassoc/Form1.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Dexlin"));
    dexlin::Form1 form;
    form.Form_Load();
    for (const QString &line : form.failures())
        std::fprintf(stderr, "Dexlin: %s\n", line.toLocal8Bit().constData());
    return form.failures().isEmpty() ? 0 : 1;
}
