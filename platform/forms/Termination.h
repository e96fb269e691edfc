#pragma once
#include <functional>

// SIGTERM (and SIGINT) run the program's normal close path on the event loop,
// as a desktop session's logout expects.
namespace forms {

// Catches SIGTERM and SIGINT from the first moment of start-up, before any
// application object exists; a signal caught now is handled once the handler
// below is installed and the events run. Needs no Qt.
void catchTermination();

// Call once the event loop's application object exists. The handler runs on
// the interface thread; without one the application quits.
void installTerminationHandler(std::function<void()> handler = {});

} // namespace forms
