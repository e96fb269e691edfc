#pragma once
#include <QString>

// Work done for another program (an execute from a second start) must end
// its exchange before anything waits on the user. While a LaterBoxes lives,
// a message box that only informs (an OK button alone) is not shown: MsgBox
// answers OK at once, and the box comes up from the event loop once the
// outermost LaterBoxes has gone. A box that asks something is shown at once.
namespace forms {

class LaterBoxes {
public:
    LaterBoxes();
    ~LaterBoxes();
    LaterBoxes(const LaterBoxes &) = delete;
    LaterBoxes &operator=(const LaterBoxes &) = delete;

    // True when the box was kept for later (a LaterBoxes lives and it only
    // informs).
    static bool keep(const QString &prompt, int style, const QString &title);
};

} // namespace forms
