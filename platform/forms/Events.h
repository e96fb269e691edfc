#pragma once

// Letting pending events run inside long work, and the re-entry guards
// around it.
namespace forms {

// Runs pending events once (processEvents).
void DoEvents();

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
