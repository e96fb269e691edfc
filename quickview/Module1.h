#pragma once

class QWheelEvent;

namespace tarvo {

class Form1;

// The quick viewer's wheel: turned away from the user it steps to the next
// file of the folder, towards the user to the previous one. Wheel turns that
// reach the window go no further.
void InstallWheelHook(Form1 &form);
void RemoveWheelHook(Form1 &form);
// Handles one wheel turn on the window and consumes it; an event that turns
// nothing vertically is left alone.
bool WheelWindowProc(Form1 &form, QWheelEvent *e);

} // namespace tarvo
