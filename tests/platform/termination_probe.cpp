// A program that takes termination signals as the suite's programs do, then
// keeps its interface thread in one of these states:
//   idle        the event loop runs: a signal closes normally (status 0)
//   busy        the interface thread never comes back to its loop
//   stuck-close the loop takes the signal up, but the close never ends
// It prints "ready" once the signal can be sent, and "signalled" from the
// signal handler itself as the signal arrives, whatever the interface
// thread does.
#include "platform/forms/Termination.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
void tellSignalled()
{
    static const char said[] = "signalled\n";
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, said, sizeof said - 1);
}
} // namespace

int main(int argc, char **argv)
{
    forms::catchTermination(tellSignalled);
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QByteArray mode = argv[1];
    const auto hang = [] {
        for (;;)
            ::pause();
    };
    if (mode == "stuck-close")
        forms::installTerminationHandler(hang);
    else
        forms::installTerminationHandler();
    QTimer::singleShot(0, [&] {
        std::puts("ready");
        std::fflush(stdout);
        if (mode == "busy")
            hang();
    });
    return QCoreApplication::exec();
}
