#pragma once
#include <functional>

// SIGTERM (and SIGINT) run the program's normal close path on the event loop,
// as a desktop session's logout expects. A watchdog thread makes sure the
// signal ends the process even when the interface thread is stuck: when the
// loop has not taken the signal up within 5 s, or the close it started has
// not ended the process 10 s later, the process ends as the signal's default
// action would (settings are written atomically, so nothing stored is lost).
namespace forms {

// Catches SIGTERM and SIGINT from the first moment of start-up, before any
// application object exists; a signal caught now is handled once the handler
// below is installed and the events run. Needs no Qt. `atSignal`, when
// given, runs in the signal handler itself as each signal arrives, for what
// is to stop before the interface thread gets to the close: it must be
// async-signal-safe (a store to a lock-free atomic).
void catchTermination(void (*atSignal)() = nullptr);

// Call once the event loop's application object exists. The handler runs on
// the interface thread; without one the application quits.
void installTerminationHandler(std::function<void()> handler = {});

} // namespace forms
