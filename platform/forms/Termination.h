#pragma once
#include <functional>

// SIGTERM (and SIGINT) run the program's normal close path on the event loop,
// as a desktop session's logout expects.
namespace forms {

// Call once the event loop's application object exists. The handler runs on
// the interface thread; without one the application quits.
void installTerminationHandler(std::function<void()> handler = {});

} // namespace forms
