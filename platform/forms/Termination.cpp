#include "platform/forms/Termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace forms {
namespace {
int fds[2] = {-1, -1};
std::function<void()> onTerm;

// Plain objects with nothing to destroy: the watchdog may still wait on them
// while the process runs its exit.
sem_t signalled; // posted by the signal handler
sem_t answered;  // posted once the event loop ran the handler
volatile std::sig_atomic_t caughtSignal = 0;
std::atomic<void (*)()> atSignalHook{nullptr};

void signalHandler(int sig)
{
    caughtSignal = sig;
    if (void (*const hook)() = atSignalHook.load())
        hook();
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(fds[0], &c, 1);
    sem_post(&signalled);
}

// How long the event loop has to take up a signal, and then the close it
// starts to end the process.
constexpr int kAnswerSeconds = 5;
constexpr int kCloseSeconds = 10;

timespec secondsFromNow(int seconds)
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += seconds;
    return t;
}

// Ends the process as the signal's default action would. Nothing here touches
// the interface: settings writes are atomic, so a close cut short loses
// nothing that was stored.
[[noreturn]] void endNow(const char *why)
{
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, why, __builtin_strlen(why));
    const int sig = caughtSignal ? int(caughtSignal) : SIGTERM;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

// Woken by the first signal, ends the process when the event loop does not
// take it up in time, or the close it starts does not finish.
void watchdog()
{
    while (sem_wait(&signalled) != 0) {
    }
    const timespec answerBy = secondsFromNow(kAnswerSeconds);
    while (sem_clockwait(&answered, CLOCK_MONOTONIC, &answerBy) != 0)
        if (errno != EINTR)
            endNow("ended on a termination signal: the interface did not answer\n");
    const timespec closedBy = secondsFromNow(kCloseSeconds);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &closedBy, nullptr) != 0) {
    }
    endNow("ended on a termination signal: the close did not finish\n");
}
} // namespace

void catchTermination(void (*atSignal)())
{
    if (atSignal)
        atSignalHook = atSignal;
    if (fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    sem_init(&signalled, 0, 0);
    sem_init(&answered, 0, 0);
    std::thread(watchdog).detach();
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
        sem_post(&answered);
        if (onTerm)
            onTerm();
        else
            QCoreApplication::quit();
    });
}

} // namespace forms
