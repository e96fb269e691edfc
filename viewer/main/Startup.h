#pragma once
#include <QString>

class Form1;

// The viewer's start-up procedure and its module-level state.

// The next browse toggle collapses both panes (true) or expands them.
extern bool BrowseToggleHides;
// Set at load, consumed by the window's first activation.
extern bool FirstActivation;
// The file last opened.
extern QString CurrentFilePath;

// The main window while the program runs.
Form1 *mainForm();

// Entry point: shows the main window, applies its settings, creates the
// folder tree and runs the program; returns the exit code.
int Main();
