#pragma once
// A journey: the real viewer under Xvfb with twm, driven only through X input
// to its top-level window (xdotool), checked through its files, its settings
// and grabs of the screen.
#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"
#include "tests/filters/editor/EditorFixtures.h"
#include "filters/editor/fMain.h"
#include "viewer/main/Form1.h"
#include "platform/dde/Dde.h"
#include "platform/forms/Twips.h"
#include "platform/profile/ConfigFile.h"
#include "platform/profile/ProfileFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

class Journey : public ::testing::Test {
protected:
    // How long a journey waits for what it should see: waits end as soon as
    // it shows, so the limit is set for a loaded two-core machine.
    static constexpr int kPatience = 60000;

    std::unique_ptr<testsupport::XServer> x;
    std::unique_ptr<testsupport::ProgramFolder> folder;
    QProcess viewer;
    QString windowId;

    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "twm", "xdotool", "import"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << "needs " << tool;
        x = std::make_unique<testsupport::XServer>();
        // With the tools installed, a server that does not come is a fault.
        ASSERT_TRUE(x->ready()) << "no X server: " << x->why().toStdString();
        // Among the journeys' own folders: they run one at a time, so no
        // other test's folder comes or goes above theirs in the tree.
        folder = std::make_unique<testsupport::ProgramFolder>(testsupport::testFolders(QStringLiteral("journey")));
    }
    void TearDown() override
    {
        for (QProcess *p : {&viewer, &other}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
            if (!p->waitForFinished(20000))
                p->kill();
            p->waitForFinished(5000);
        }
        // A viewer another program started is ended by the id its window
        // gives.
        if (startedViewerPid > 0) {
            ::kill(startedViewerPid, SIGTERM);
            testsupport::waitFor([&] { return ::kill(startedViewerPid, 0) != 0; }, kPatience);
        }
    }
    QProcess other;          // another program of the suite
    pid_t startedViewerPid = 0; // a viewer that program started

    // Runs an X tool on the journey's display; its output.
    QString tool(const QString &program, const QStringList &args, int ms = 10000) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x->display());
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(ms);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    void xdo(const QStringList &args) const { tool("xdotool", args); }

    void writeKeys(const QMap<QString, QString> &keys) const
    {
        for (auto it = keys.begin(); it != keys.end(); ++it)
            EXPECT_TRUE(
                profile::WritePrivateProfileString(config::kSection, it.key(), it.value(), folder->file("config.ini")));
    }
    QString key(const QString &k) const
    {
        return profile::GetPrivateProfileString(config::kSection, k, "ERROR", 255, folder->file("config.ini"));
    }

    // Starts a program of the suite on the display; true once its window
    // named title is mapped.
    bool startProgram(QProcess &p, const QString &name, const QStringList &args, const QString &title)
    {
        QProcessEnvironment env = folder->environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", x->display());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(testsupport::programPath(name), args);
        if (!p.waitForStarted(10000))
            return false;
        const QString id = waitForWindow(title);
        if (!id.isEmpty() && &p == &viewer)
            windowId = id;
        return !id.isEmpty();
    }
    // The id of the shown window named title, once there is one; empty when
    // none comes.
    QString waitForWindow(const QString &title) const
    {
        QString id;
        testsupport::waitFor(
            [&] {
                id = tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).section('\n', 0, 0);
                return !id.isEmpty();
            },
            kPatience);
        if (id.isEmpty())
            std::fprintf(stderr, "no window \"%s\" came; shown: %s\n", qPrintable(title), qPrintable(shownWindows()));
        return id;
    }
    // The names of the shown windows, for a wait that failed.
    QString shownWindows() const
    {
        QStringList names;
        const QStringList ids = tool("xdotool", {"search", "--onlyvisible", "--name", "."}).split('\n', Qt::SkipEmptyParts);
        for (const QString &id : ids)
            names << "\"" + tool("xdotool", {"getwindowname", id}).trimmed() + "\"";
        return names.join(", ");
    }
    // Rests the pointer in the middle of a window: twm gives the keyboard to
    // the window under the pointer, as it does for a person. A dialog twm
    // leaves unframed gets only the keys then, not the focus (the pointer
    // leaving a framed window hands the keyboard to the root), so the
    // dialog's Alt shortcuts go nowhere: see waitForKeyboard. True once the
    // pointer is over it.
    bool pointInto(const QString &id) const
    {
        moveTo(clientGeometry(id).center());
        return testsupport::waitFor(
            [&] { return tool("xdotool", {"getmouselocation", "--shell"}).contains("WINDOW=" + id + "\n"); }, kPatience);
    }
    // True once the window holds the keyboard focus, as a modal dialog takes
    // it when it shows: then its Alt shortcuts work too.
    bool waitForKeyboard(const QString &id) const
    {
        return testsupport::waitFor([&] { return tool("xdotool", {"getwindowfocus", "-f"}).trimmed() == id; },
                                    kPatience);
    }
    // Takes the viewer another program started as the journey's viewer.
    bool attachViewer()
    {
        windowId = waitForWindow("Vistrel 1.0");
        if (windowId.isEmpty())
            return false;
        startedViewerPid = tool("xdotool", {"getwindowpid", windowId}).trimmed().toInt();
        recordStartKeys();
        return testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience) && waitForPlacement();
    }
    // True once the viewer's window is shown where its start keys put it.
    bool startViewer()
    {
        recordStartKeys();
        return startProgram(viewer, "Vistrel", {}, "Vistrel 1.0") && waitForPlacement();
    }
    // The window is shown at its design place first and then placed from
    // the keys, again once its frame is known: a place read before that is
    // not where the window ends up. True once the frame stands where and as
    // large as the keys ask (at the least size), unless it starts maximized.
    bool waitForPlacement() const
    {
        const auto twips = [&](const char *k, int least) {
            bool ok = false;
            const int v = startKeys.value(k).toInt(&ok);
            return ok ? std::optional<int>(std::max(v, least)) : std::nullopt;
        };
        const auto left = twips("meleft", INT_MIN), top = twips("metop", INT_MIN);
        const auto width = twips("mewidth", Form1::kMinWidth), height = twips("meheight", Form1::kMinHeight);
        if (startKeys.value("winstate") == "2" || !left || !top || !width || !height)
            return true;
        const QRect asked(forms::twipsToPixelsX(*left), forms::twipsToPixelsY(*top), forms::twipsToPixelsX(*width),
                          forms::twipsToPixelsY(*height));
        QRect seen;
        if (testsupport::waitFor([&] { return (seen = outerGeometry(windowId)) == asked; }, kPatience))
            return true;
        std::fprintf(stderr, "the viewer's frame stands at %d,%d %dx%d, not where its keys put it\n", seen.x(),
                     seen.y(), seen.width(), seen.height());
        return false;
    }
    // A window's place and size on the screen with its window manager's
    // frame and borders; empty while it has no frame.
    QRect outerGeometry(const QString &id) const
    {
        const QString tree = tool("xwininfo", {"-tree", "-id", id});
        const QString parent = tree.section(QStringLiteral("Parent window id: "), 1).section('\n', 0, 0);
        if (parent.isEmpty() || parent.contains(QStringLiteral("(the root window)")))
            return {};
        const testsupport::WindowInfo frame = testsupport::windowInfo(x->display(), parent.section(' ', 0, 0));
        return frame.rect.adjusted(0, 0, 2 * frame.border, 2 * frame.border);
    }
    // The keys that place the main window's panes, as the viewer reads them
    // at its start: it writes them back only when it ends, but for the
    // browse toggle, which it writes at its start as it was read.
    void recordStartKeys()
    {
        for (const char *k : {"ass", "winstate", "meleft", "metop", "mewidth", "meheight", "bottom", "folderleft",
                              "mediabox", "ObcBrowse", "folderbrowser", "bottombrowser"})
            startKeys.insert(k, key(k));
    }
    QMap<QString, QString> startKeys;

    // The client area's top-left on the screen and its size.
    QRect clientGeometry() const { return clientGeometry(windowId); }
    QRect clientGeometry(const QString &id) const { return testsupport::windowInfo(x->display(), id).rect; }

    // Where a control of the main window lies on the screen: the same window
    // laid out in this process at the real window's size, offset by the
    // real window's place. pick() names the control.
    QRect screenRect(const std::function<QWidget *(Form1 &)> &pick)
    {
        const QRect client = clientGeometry();
        testsupport::ProgramFolder probeFolder; // its own single-instance name
        QRect at;
        {
            // The keys the viewer started with; the browse toggle as it was
            // pressed since its start.
            for (auto it = startKeys.cbegin(); it != startKeys.cend(); ++it) {
                if (it.value() != "ERROR") {
                    EXPECT_TRUE(config::WriteConfigValue(it.value(), it.key()));
                }
            }
            Form1 probe;
            probe.Show();
            probe.SetLoad();
            if (config::ReadConfigValue(config::kSection, config::keys::ObcBrowse) != key("ObcBrowse"))
                probe.OCbrowse();
            probe.resize(client.size());
            settle();
            at = onScreen(pick(probe), client.topLeft());
        }
        return at;
    }
    // Lets a window laid out in this process take its shape.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Where a control of a window laid out in this process lies on the
    // screen, with the real window's client area at windowAt.
    static QRect onScreen(const QWidget *w, QPoint windowAt)
    {
        return QRect(windowAt + w->mapTo(w->window(), QPoint(0, 0)), w->size());
    }
    // Starts the filter editor on its own, over tempBmp. The client area of
    // its window once it is shown; empty when none comes.
    QRect startEditor(const QByteArray &tempBmp)
    {
        folder->write("temp.bmp", tempBmp);
        folder->write("config.ini", "[QX-FLOWPOST]\nWinState=0\n");
        if (!startProgram(other, "Filters", {}, "Filters"))
            return {};
        const QString editor = waitForWindow("Filters");
        QRect client;
        testsupport::waitFor([&] { return (client = clientGeometry(editor)).width() > 0; }, kPatience);
        return client;
    }
    // The filter editor's main window laid out in this process over
    // tempBmp at size, for look() to read places off it or to open one of
    // its dialogs.
    static void layOutEditor(const QByteArray &tempBmp, QSize size, const std::function<void(fMain &)> &look)
    {
        editortest::Editor probeFolder(tempBmp, "");
        fMain probe;
        probe.Load();
        probe.show();
        probe.resize(size);
        settle();
        look(probe);
    }
    // A point in a control: within gives its place, 0 to 1 across and down.
    QPoint screenPoint(const std::function<QWidget *(Form1 &)> &pick, QPointF within = {0.5, 0.5})
    {
        const QRect r = screenRect(pick);
        return r.topLeft() + QPoint(int(r.width() * within.x()), int(r.height() * within.y()));
    }

    void moveTo(QPoint p) const
    {
        // A move to where the pointer is already would wait for a motion
        // that never comes.
        if (!tool("xdotool", {"getmouselocation"}).startsWith(QStringLiteral("x:%1 y:%2 ").arg(p.x()).arg(p.y())))
            xdo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    }
    void click(QPoint p, int times = 1) const
    {
        moveTo(p);
        xdo({"click", "--repeat", QString::number(times), "--delay", "80", "1"});
    }
    // The pointer resting at p over the viewer: twm gives it the keyboard,
    // and keys sent next reach it.
    void restAt(QPoint p) const
    {
        moveTo(p);
        EXPECT_TRUE(waitForKeyboard(windowId)) << "the viewer never had the keyboard";
    }
    void keys(const QStringList &names) const
    {
        for (const QString &k : names)
            xdo({"key", "--delay", "50", k});
    }
    void type(const QString &text) const { xdo({"type", "--delay", "15", text}); }
    // Edit > Delete with the keys, and Yes to the question that follows.
    void deleteWithEditMenu() const
    {
        keys({"alt+e", "d"});
        const QString confirm = waitForWindow("Confirm File Delete");
        ASSERT_FALSE(confirm.isEmpty()) << "no question before the delete";
        ASSERT_TRUE(pointInto(confirm));
        keys({"Return"});
    }

    // A grab of the whole screen, kept as the journey's screenshot.
    QImage grab(const QString &shot) const
    {
        const QString path = testsupport::shotPath(shot);
        tool("import", {"-window", "root", path}, 20000);
        return QImage(path);
    }
    // Waits until pred holds on a grab of the screen; when it never does,
    // says where the last grab is.
    bool waitForScreen(const QString &shot, const std::function<bool(const QImage &)> &pred, int ms = kPatience) const
    {
        if (testsupport::waitFor([&] { return pred(grab(shot)); }, ms))
            return true;
        std::fprintf(stderr, "not seen within %d s; the screen was %s (windows shown: %s)\n", ms / 1000,
                     qPrintable(testsupport::shotPath(shot)), qPrintable(shownWindows()));
        return false;
    }
    // The last button of a toolbar in the window at client whose row runs
    // through button.y(): its icon is the last thing drawn on that row.
    // Sets button.x() to it; false when no icon is seen.
    bool findLastToolbarButton(const QString &shot, const QRect &client, QPoint &button) const
    {
        return waitForScreen(shot, [&](const QImage &s) {
            const QColor bar = s.pixelColor(client.right() - 2, button.y());
            int x = client.right() - 2;
            while (x > client.left() && s.pixelColor(x, button.y()) == bar)
                --x;
            button.setX(x - 7);
            return x > client.left();
        });
    }
    // A picture of one colour at path, its folders made; the path.
    static QString colourPicture(const QString &path, QColor colour, QSize size = {640, 480})
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(path)) << path.toStdString();
        return path;
    }
    // The documents folder, where pages printed without a printer go: made,
    // and named in the program folder's desktop settings.
    QString documents() const { return folder->root() + "/documents"; }
    void makeDocumentsFolder() const
    {
        QDir().mkpath(documents());
        EXPECT_TRUE(testsupport::writeFile(folder->root() + "/config/user-dirs.dirs",
                                           "XDG_DOCUMENTS_DIR=\"" + documents().toUtf8() + "\"\n"));
    }
    // An enabled button's caption is drawn in dark pixels, a disabled one's
    // in grey.
    static bool buttonEnabled(const QImage &shot, const QRect &button)
    {
        return !find(shot, button, [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }, {1, 1})
                    .isNull();
    }
    // How far apart two colours are: the sum of their channels' differences.
    static int colourDistance(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }
    static bool isRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
    static bool isGreen(QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
    static bool isBlue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }
    // The middle of the first block of pixels in area, of the given size,
    // that all match; a null point when there is none.
    static QPoint find(const QImage &shot, const QRect &area, const std::function<bool(QColor)> &match,
                       QSize block = {5, 5})
    {
        const QRect r = area.intersected(shot.rect());
        for (int y = r.top(); y + block.height() <= r.bottom() + 1; y += 2)
            for (int x = r.left(); x + block.width() <= r.right() + 1; x += 2) {
                bool all = true;
                for (int dy = 0; dy < block.height() && all; ++dy)
                    for (int dx = 0; dx < block.width() && all; ++dx)
                        all = match(shot.pixelColor(x + dx, y + dy));
                if (all)
                    return {x + block.width() / 2, y + block.height() / 2};
            }
        return {};
    }
    // The smallest rectangle holding every pixel of area that matches.
    static QRect boundsOf(const QImage &shot, const QRect &area, const std::function<bool(QColor)> &match)
    {
        QRect bounds;
        const QRect r = area.intersected(shot.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (match(shot.pixelColor(x, y)))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }
};
