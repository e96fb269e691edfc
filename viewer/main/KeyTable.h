#pragma once

class Form1;

// The key-down table of the main window and its picture pane. Each row is
// tried in order; a row with Ctrl consumes its key, so one key press runs
// one command. F1 opens the help page from every window of the viewer.
class KeyTable {
public:
    explicit KeyTable(Form1 &form);
    // Returns true when a row ran.
    bool KeyDown(int KeyCode, int Shift);

private:
    Form1 &form_;
};
