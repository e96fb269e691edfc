#include "platform/forms/Termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace forms {
namespace {
int fds[2] = {-1, -1};
std::function<void()> onTerm;

void signalHandler(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(fds[0], &c, 1);
}
} // namespace

void catchTermination()
{
    if (fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    struct sigaction sa {};
    sa.sa_handler = signalHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void installTerminationHandler(std::function<void()> handler)
{
    onTerm = std::move(handler);
    catchTermination();
    static QSocketNotifier *notifier = nullptr;
    if (fds[1] < 0 || notifier)
        return;
    notifier = new QSocketNotifier(fds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(fds[1], &c, 1);
        if (onTerm)
            onTerm();
        else
            QCoreApplication::quit();
    });
}

} // namespace forms
