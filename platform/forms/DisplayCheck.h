#pragma once

// A windowed program started where no display can be reached (an SSH
// session, a container) says so in one line and ends with status 1, instead
// of the toolkit aborting.
namespace forms {

// Call before the application object is made. Ends the process at once when
// no display is named; otherwise watches the application object's start for
// a display that cannot be reached.
void requireDisplay(const char *program);

// Call once the application object exists: messages go their usual way again.
void displayReached();

} // namespace forms
