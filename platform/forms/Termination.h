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
// below is installed and the events run. Needs no Qt.
void catchTermination();

// Call once the event loop's application object exists. The handler runs on
// the interface thread; without one the application quits.
void installTerminationHandler(std::function<void()> handler = {});

} // namespace forms
