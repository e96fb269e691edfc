#pragma once
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QObject;
class QWidget;

// Letting pending events run inside long work, and the re-entry guards
// around it.
namespace forms {

// Runs pending events once (processEvents).
void DoEvents();

// A nested event loop (DoEvents, a modal box) runs while one lives.
class NestedLoop {
public:
    NestedLoop();
    ~NestedLoop();
    NestedLoop(const NestedLoop &) = delete;
    NestedLoop &operator=(const NestedLoop &) = delete;
};
bool inNestedLoop();

// Runs work now when no nested event loop runs and no work waits; else it
// waits, and runs from the event loop once the outermost nested loop has
// returned, after the work that came before it.
void whenOutermost(std::function<void()> work);
// The same for work of which only the latest asked for counts (a picture to
// show): a work of the same kind still waiting is dropped, and this one
// waits in its own place, behind everything that came before it.
void whenOutermost(const QString &kind, std::function<void()> work);

// The program is ending: every LoopGuard stops standing, so long work ends
// at its next pause, and the modal boxes open now are closed.
void endNestedLoops();
bool ending();
// Tests: the program goes on again.
void resetEnding();

// A program's main window closes only from the outermost event loop, however
// the close was asked for (its close box, a termination signal, also while
// the program still starts). Called from the window's closeEvent: true when
// no nested event loop runs and the close goes on now. Else the work inside
// the nested loops still uses the window: the program is ending
// (endNestedLoops), and the window is closed again once the outermost nested
// loop has returned; false then, and the close event is to be ignored.
bool closeAtOutermostLoop(QWidget &window);

// After a nested event loop anything may have happened: the window closed,
// the objects in use went. Made before the loop with the objects used after
// it, stands() tells afterwards whether they all still exist and the program
// is not ending.
class LoopGuard {
public:
    LoopGuard(std::initializer_list<const QObject *> used);
    bool stands() const;

private:
    std::vector<QPointer<const QObject>> used_;
};

// Sets a flag for its lifetime; active() tells whether the flag was already
// set when it was made, so the caller can return at once.
class ReentryGuard {
public:
    explicit ReentryGuard(bool &flag) : flag_(flag), wasSet_(flag) { flag_ = true; }
    ~ReentryGuard()
    {
        if (!wasSet_)
            flag_ = false;
    }
    bool alreadyRunning() const { return wasSet_; }
    ReentryGuard(const ReentryGuard &) = delete;
    ReentryGuard &operator=(const ReentryGuard &) = delete;

private:
    bool &flag_;
    bool wasSet_;
};

// The hourglass: an override cursor for its lifetime.
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};
void setHourglass(bool on);

// A timer interval as the platform runs it (at least 16 ms).
int timerInterval(int ms);

} // namespace forms
