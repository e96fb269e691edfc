/*
 * Exercises the forms layer that stands in for the desktop runtime: errors and ResumeNext with its
 * logging, twips, property bags, colours, reentry guards, work deferred past nested loops,
 * scripted message boxes and the file list box. Several tests change process-wide state and
 * restore it before they end: LogCapture swaps the Qt message handler and the logging filter
 * rules, endNestedLoops is undone by resetEnding, and ScopedResponder scripts the answers that
 * boxes give. The deferred-work cases each start from an empty run list and drain the event loop
 * only after their expectations for the loop's duration have been checked.
 */
#include "tests/support/TestSupport.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/FileListBox.h"
#include "platform/forms/Log.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/ResumeNext.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

using namespace forms;

TEST(Forms, ErrorCarriesNumberSourceDescription)
{
    try {
        raiseInvalidProperty("qrxSlider");
        // Reached only if the raise returned instead of throwing.
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 380);
        EXPECT_EQ(e.source(), "qrxSlider");
        EXPECT_EQ(e.description(), "Invalid property value");
    }
    EXPECT_THROW(raiseBadIndex("x"), Error);
}

namespace {

// The messages of our categories logged while it lives, as "category|text".
struct LogCapture {
    // Static so that the captureless lambda installed as the handler can reach it; a capturing
    // lambda would not convert to QtMessageHandler.
    static inline QStringList lines;
    QtMessageHandler previous;
    explicit LogCapture(const QString &rules)
    {
        lines.clear();
        QLoggingCategory::setFilterRules(rules);
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &c, const QString &m) {
            // Only the program's own categories are recorded, so Qt's messages cannot upset the
            // counts.
            if (QByteArray(c.category).startsWith("vistrel."))
                lines << QString::fromUtf8(c.category) + '|' + m;
        });
    }
    ~LogCapture()
    {
        // Restores the handler that was in place, so messages after the capture go where they went
        // before it.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
};

} // namespace

// The named errors are swallowed and the next statement runs; others go on
// up. What was swallowed is logged with its place, but only when the
// category's debug messages are turned on.
TEST(Forms, ResumeNextSwallowsTheNamedErrorsAndLogsThem)
{
    // A step returns true when the callable runs through and false when it throws one of the
    // listed types; any other exception leaves the step.
    constexpr ResumeNext<Error, std::bad_alloc> step{lcViewer};
    // With the defaults, debug and info are off, so the swallowed error in the quiet block writes
    // nothing.
    EXPECT_FALSE(lcViewer().isDebugEnabled());
    EXPECT_FALSE(lcViewer().isInfoEnabled());
    EXPECT_TRUE(lcViewer().isWarningEnabled());
    {
        LogCapture quiet{QString()};
        EXPECT_FALSE(step([] { raiseInvalidProperty("qrxSlider"); }));
        EXPECT_TRUE(LogCapture::lines.isEmpty()) << LogCapture::lines.join('\n').toStdString();
    }

    LogCapture log{QStringLiteral("vistrel.viewer.debug=true")};
    int ran = 0;
    EXPECT_TRUE(step([&] { ++ran; }));
    EXPECT_TRUE(LogCapture::lines.isEmpty());
    // The log line starts with the file and line of the step's call, which is the next line.
    const int line = __LINE__ + 1;
    // The increment after the raise never runs, so ran stays at the 1 left by the first step.
    EXPECT_FALSE(step([&] { raiseInvalidProperty("qrxSlider"); ++ran; }));
    EXPECT_FALSE(step([] { throw std::bad_alloc(); }));
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(LogCapture::lines.size(), 2);
    EXPECT_TRUE(LogCapture::lines[0].startsWith(QStringLiteral("vistrel.viewer|FormsTest.cpp:%1 ").arg(line)))
        << LogCapture::lines[0].toStdString();
    EXPECT_TRUE(LogCapture::lines[0].endsWith("error 380 in qrxSlider: Invalid property value"));
    EXPECT_TRUE(LogCapture::lines[1].endsWith("std::bad_alloc")) << LogCapture::lines[1].toStdString();

    EXPECT_THROW(step([] { throw std::out_of_range("index"); }), std::out_of_range);
    // std::out_of_range is swallowed here because it derives from std::exception, but lcFilters
    // has debug off, so nothing is logged.
    EXPECT_FALSE(ResumeNext<std::exception>{lcFilters}([] { throw std::out_of_range("index"); }));
    EXPECT_EQ(LogCapture::lines.size(), 2); // the filters' debug messages are still off
}

TEST(Forms, TwipsAt96Dpi)
{
    // At 96 dpi there are 1440 / 96 = 15 twips per pixel; 157 twips is 10.47 pixels and 337.5
    // twips is 22.5 pixels, and both come out as the lower whole pixel.
    EXPECT_EQ(twipsPerPixelX(), 1440 / 96);
    EXPECT_EQ(pixelsToTwipsX(10), 150);
    EXPECT_EQ(twipsToPixelsX(157), 10);
    EXPECT_EQ(twipsToPixelsY(22.5 * 15), 22);
}

TEST(Forms, PropertyBagSkipsDefaultsAndMarksChanges)
{
    PropertyBag bag;
    // A value equal to its default is not stored, and reading it back yields the default.
    bag.WriteProperty("Max", 10, 10);
    EXPECT_FALSE(bag.contains("Max"));
    EXPECT_EQ(bag.ReadProperty("Max", 10).toInt(), 10);
    bag.WriteProperty("Max", 20, 10);
    EXPECT_EQ(bag.ReadProperty("Max", 10).toInt(), 20);
    // Writing does not mark a property changed; only PropertyChanged does.
    EXPECT_FALSE(bag.anyChanged());
    bag.PropertyChanged("Max");
    EXPECT_TRUE(bag.isChanged("Max"));
}

TEST(Forms, SystemColours)
{
    EXPECT_FALSE(isSystemColor(0xFFFFFF));
    EXPECT_EQ(translateColor(0x123456), 0x123456u);
    EXPECT_TRUE(isSystemColor(vbButtonFace));
    const QColor c = toQColor(RGB(1, 2, 3));
    EXPECT_EQ(c, QColor(1, 2, 3));
    // Colours are packed with red in the low byte: RGB(1, 2, 3) gives 0x030201.
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x030201u);
    // A system colour such as vbButtonFace translates to the application palette's colour, while a
    // plain colour passes through unchanged.
    EXPECT_EQ(translateColor(vbButtonFace), fromQColor(QApplication::palette().color(QPalette::Button)));
}

TEST(Forms, ReentryGuard)
{
    bool busy = false;
    {
        ReentryGuard outer(busy);
        EXPECT_FALSE(outer.alreadyRunning());
        // The outer guard has already set the flag, so the inner one sees it; leaving the scope
        // clears it again.
        ReentryGuard inner(busy);
        EXPECT_TRUE(inner.alreadyRunning());
    }
    EXPECT_FALSE(busy);
    // An interval of 1 ms is raised to 16, while a long interval is kept.
    EXPECT_EQ(timerInterval(1), 16);
    EXPECT_EQ(timerInterval(5000), 5000);
}

// What arrives while a nested loop runs (a picture loading) waits for the
// outermost loop and then runs in the order it came, also behind work that
// comes once the loop has returned; of a kind, only the latest runs.
TEST(Forms, WorkFromOutsideWaitsForTheOutermostLoopInArrivalOrder)
{
    QStringList ran;
    // Each callable keeps its own copy of the name and appends it to ran.
    const auto work = [&ran](const QString &name) { return [&ran, name] { ran << name; }; };
    // Several passes, so that work queued by work running in an earlier pass also gets its turn.
    const auto drain = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    const struct {
        const char *what;
        std::function<void()> steps;
        QStringList during, after;
    } cases[] = {
        {"no loop runs", [&] { whenOutermost(work("a")); }, {"a"}, {"a"}},
        {"inside a loop",
         [&] {
             NestedLoop loading;
             // Inside the loop, queued work does not run even while events are processed, and it
             // runs once the outer loop has ended.
             whenOutermost(work("a"));
             whenOutermost(work("b"));
             QCoreApplication::processEvents();
         },
         {}, {"a", "b"}},
        {"behind work waiting when the loop has returned",
         [&] {
             {
                 NestedLoop loading;
                 whenOutermost(work("a"));
             }
             // b is queued after the loop has returned, yet it still waits behind a.
             whenOutermost(work("b"));
         },
         {}, {"a", "b"}},
        {"the latest of a kind, in its own place",
         [&] {
             NestedLoop loading;
             whenOutermost("picture", work("a"));
             whenOutermost(work("b"));
             // The keyed c replaces a but is queued where c arrived, after b.
             whenOutermost("picture", work("c"));
         },
         {}, {"b", "c"}},
        {"what comes while waiting work loads waits behind the rest",
         [&] {
             NestedLoop loading;
             // a runs after the outer loop ends and opens a loop of its own; d, queued inside that
             // loop, waits until b has run.
             whenOutermost([&] {
                 ran << "a";
                 NestedLoop again;
                 whenOutermost(work("d"));
                 QCoreApplication::processEvents();
                 ran << "a done";
             });
             whenOutermost(work("b"));
         },
         {}, {"a", "a done", "b", "d"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ran.clear();
        c.steps();
        EXPECT_EQ(ran, c.during);
        drain();
        EXPECT_EQ(ran, c.after);
    }
}

TEST(Forms, ScriptedResponderAnswersMessageBoxes)
{
    testsupport::ScopedResponder r;
    r->msgBoxAnswers.push_back(vbNo);
    // The scripted answer serves the first box; once the queue is empty, the second box gets
    // vbYes.
    EXPECT_EQ(MsgBox("Replace?", vbYesNo), vbNo);
    EXPECT_EQ(MsgBox("Again?", vbYesNo), vbYes);
    EXPECT_EQ(r->prompts, QStringList({"Replace?", "Again?"}));
}

// Once the program is ending, a box nobody will answer does not come up:
// it answers as its close button would.
TEST(Forms, BoxesAskedForWhileTheProgramEndsAnswerAsClosed)
{
    testsupport::ScopedResponder r;
    // This marks the program as ending; resetEnding must undo it, or later boxes would also answer
    // as closed.
    endNestedLoops();
    // Cancel where the box has one, otherwise No for Yes/No, Abort for Abort/Retry/Ignore and OK
    // for OK only.
    const struct { int style; int answer; } cases[] = {
        {vbOKOnly, vbOK}, {vbOKCancel, vbCancel}, {vbYesNoCancel, vbCancel},
        {vbYesNo, vbNo}, {vbRetryCancel, vbCancel}, {vbAbortRetryIgnore, vbAbort},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MsgBox("Could not load", c.style | vbExclamation), c.answer) << c.style;
    // The input box gives an empty string, not its default "x".
    EXPECT_EQ(InputBox("Name?", {}, "x"), QString());
    resetEnding();
    // No prompt reached the responder, so no box was shown.
    EXPECT_TRUE(r->prompts.isEmpty());
}

// The file list box lists a folder's files by their extensions, case
// ignored, in list order; its listing is handed over once.
TEST(Forms, FileListBoxListsByExtensionInListOrder)
{
    QTemporaryDir dir;
    for (const char *name : {"b.JPG", "a.png", "A.png", "notes.txt", "README"})
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(QString::fromLatin1(name)), "x"));
    // c.png is a folder, and it never appears in a listing.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("c.png"))));
    const struct {
        const char *pattern;
        QStringList names;
    } cases[] = {
        {"*.png; *.jpg", {"A.png", "a.png", "b.JPG"}},
        {"*.*", {"A.png", "a.png", "b.JPG", "notes.txt", "README"}},
        {"*.gif", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        forms::FileListBox list;
        list.setPattern(QString::fromLatin1(c.pattern));
        list.setPath(dir.path());
        QStringList names;
        for (int i = 0; i < list.ListCount(); ++i)
            names << list.List(i);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(list.takeListing().names, c.names);
        // The listing is handed over once, and a second take is empty, though ListCount still
        // counts the names.
        EXPECT_TRUE(list.takeListing().names.isEmpty());
        EXPECT_EQ(list.ListCount(), c.names.size());
    }
}
