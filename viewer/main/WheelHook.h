#pragma once

class Form1;
class QObject;
class QWheelEvent;

// The main window's wheel: turned towards the user it steps to the next
// picture, away from the user to the previous one. Wheel turns that reach
// the window go no further.
void InstallWheelHook(Form1 &form);
void RemoveWheelHook(Form1 &form);
// Handles one wheel turn on the window and consumes it; an event that turns
// nothing vertically is left alone.
bool WheelWindowProc(Form1 &form, QWheelEvent *e);
