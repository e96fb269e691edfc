#pragma once
// Checks a window's laid-out widgets as a user sees them.
#include <QStringList>
#include <functional>

class QWidget;

namespace testsupport {

// The faults of the window's visible widgets, one line each: two siblings
// that overlap, a widget that reaches outside its parent or has no area,
// and a label or button narrower or lower than its text needs. Widgets for
// which `skip` is true are left out together with everything inside them.
QStringList layoutFaults(const QWidget &window, const std::function<bool(const QWidget &)> &skip = {});

} // namespace testsupport
