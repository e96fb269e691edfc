// Prints the program folder as the programs find it.
#include "platform/paths/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%s\n", QFile::encodeName(paths::programFolder()).constData());
    return 0;
}
