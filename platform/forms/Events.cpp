/*
 * Counts the nested event loops that are running and holds back work until the outermost one has
 * returned. That work then runs from a queued call, oldest first. endNestedLoops sets the ending
 * flag that LoopGuard checks and closes open modal boxes. A counted override cursor and a
 * timer-interval floor complete the file.
 */
#include "platform/forms/Events.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

#include <deque>
#include <utility>

namespace forms {
namespace {
int nested = 0;
bool endingNow = false;

struct Waiting {
    QString kind;
    std::function<void()> work;
};
std::deque<Waiting> waiting;
bool running = false; // the waiting work runs
bool posted = false;  // a run is queued on the event loop

void runWaiting();

void postRun()
{
    QCoreApplication *app = QCoreApplication::instance();
    // At most one run is queued at a time. Without an application object, the work stays waiting
    // until a later call posts a run.
    if (posted || !app)
        return;
    posted = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            posted = false;
            runWaiting();
        },
        Qt::QueuedConnection);
}

// The waiting work, oldest first; what comes meanwhile (also inside a
// nested loop one of them runs) waits behind it.
void runWaiting()
{
    if (nested > 0 || running)
        return;
    const QScopedValueRollback busy(running, true);
    while (!waiting.empty()) {
        // The work is moved out and popped before it runs, since it may add or drop waiting
        // entries itself.
        const std::function<void()> work = std::move(waiting.front().work);
        waiting.pop_front();
        work();
    }
}
} // namespace

void DoEvents()
{
    NestedLoop loop;
    QCoreApplication::processEvents();
}

NestedLoop::NestedLoop() { ++nested; }

NestedLoop::~NestedLoop()
{
    // Only the last loop to end posts a run for the work that came in while loops ran.
    if (--nested == 0 && !waiting.empty())
        postRun();
}

bool inNestedLoop() { return nested > 0; }

void whenOutermost(std::function<void()> work) { whenOutermost(QString(), std::move(work)); }

void whenOutermost(const QString &kind, std::function<void()> work)
{
    // Work runs at once only when nothing waits, so new work never overtakes older work.
    if (nested == 0 && !running && waiting.empty()) {
        work();
        return;
    }
    if (!kind.isEmpty())
        std::erase_if(waiting, [&](const Waiting &w) { return w.kind == kind; });
    waiting.push_back({kind, std::move(work)});
    if (nested == 0)
        postRun();
}

void endNestedLoops()
{
    endingNow = true;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Each box answers as its close button would; the next one is then on top.
    for (int i = 0; i < 100; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        else
            modal->close();
        // If a box stays on top after being asked to close, the loop stops rather than asking it
        // again. At most 100 boxes are closed.
        if (modal == QApplication::activeModalWidget())
            break;
    }
}

bool ending() { return endingNow; }
void resetEnding() { endingNow = false; }

bool closeAtOutermostLoop(QWidget &window)
{
    if (nested == 0)
        return true;
    endNestedLoops();
    whenOutermost([w = QPointer<QWidget>(&window)] {
        if (w)
            w->close();
    });
    return false;
}

LoopGuard::LoopGuard(std::initializer_list<const QObject *> used) : used_(used.begin(), used.end()) {}

bool LoopGuard::stands() const
{
    if (endingNow)
        return false;
    for (const auto &p : used_)
        if (!p)
            return false;
    return true;
}

namespace {
bool guiApp()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}
int depth = 0;
} // namespace

void setHourglass(bool on)
{
    if (!guiApp())
        return;
    if (on) {
        // Calls nest: the first on sets the cursor, the matching last off restores it, and an off
        // without an on is ignored.
        if (depth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (depth > 0) {
        if (--depth == 0)
            QApplication::restoreOverrideCursor();
    }
}

Hourglass::Hourglass() { setHourglass(true); }
Hourglass::~Hourglass() { setHourglass(false); }

int timerInterval(int ms)
{
    // For example, 0 or -5 gives 0, 5 gives 16, and 100 stays 100.
    return ms <= 0 ? 0 : (ms < 16 ? 16 : ms);
}

} // namespace forms
