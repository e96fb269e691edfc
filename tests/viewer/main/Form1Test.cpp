#include "tests/viewer/main/ViewerMainFixture.h"
#include "viewer/main/WheelHook.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/shell/ShellOpen.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTreeView>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include "controls/chameleonButton.h"
#include "controls/frmPanView.h"
#include "platform/gdi/StdPicture.h"
#include "controls/qrxPicViewer.h"
#include "platform/dde/Dde.h"
#include <atomic>
#include <thread>

namespace {
const QMap<QString, QString> kNormal{{"winstate", "0"}, {"meleft", "30"}, {"metop", "45"},
                                     {"mewidth", "9000"}, {"meheight", "7500"}, {"ass", "1"}};

QString makeDir(const testsupport::ProgramFolder &folder, const QString &name)
{
    const QString d = folder.root() + u'/' + name;
    QDir().mkpath(d);
    return d;
}
} // namespace

TEST_F(ViewerMainTest, LoadOpensAtobOnceAndRunsTheAssociationStepUntilDone)
{
    const QString pic = makeDir(folder, "pics") + "/a.jpg";
    ProbeForm &f = start({{"atob", pic}});
    EXPECT_EQ(f.openedTexts, QStringList{pic});
    EXPECT_EQ(f.Xiala->currentText(), pic);
    EXPECT_EQ(f.assoc, 1); // "ass" is not "1"
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.HelpFile, shell::helpFile());
    EXPECT_TRUE(f.CmdRightView[7]->isChecked());
    // The load leaves the first activation to come; activating consumes it.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &activate);
    EXPECT_FALSE(FirstActivation);
}

TEST_F(ViewerMainTest, UnsetAtobOpensNothing)
{
    ProbeForm &f = start({{"ass", "1"}});
    EXPECT_EQ(f.opens, 0);
    EXPECT_EQ(f.assoc, 0);
    EXPECT_EQ(f.Xiala->currentText(), QString());
}

TEST_F(ViewerMainTest, SetLoadAppliesTheStoredSettings)
{
    struct Case {
        QMap<QString, QString> keys;
        std::function<void(ProbeForm &)> check;
    } cases[] = {
        {kNormal, [](ProbeForm &f) {
             EXPECT_FALSE(f.isMaximized());
             EXPECT_EQ(f.Left(), 30);
             EXPECT_EQ(f.Top(), 45);
             EXPECT_EQ(f.Width(), 9000);
             EXPECT_EQ(f.Height(), 7500);
             EXPECT_TRUE(f.CmdLanguages[0]->isChecked());
             EXPECT_FALSE(f.SlideShowBox.widget()->isVisible());
         }},
        // "1" is the hand-over flag: the design state stays, the position applies.
        {{{"winstate", "1"}, {"mewidth", "7500"}, {"ass", "1"}}, [](ProbeForm &f) {
             EXPECT_FALSE(f.isMaximized());
             EXPECT_FALSE(f.isMinimized());
             EXPECT_EQ(f.Width(), 7500);
         }},
        {{{"winstate", "2"}, {"mewidth", "7500"}, {"ass", "1"}}, [](ProbeForm &f) {
             EXPECT_TRUE(f.isMaximized());
             EXPECT_NE(f.Width(), 7500);
         }},
        // A key that is no number leaves that one setting; the next still applies.
        {{{"winstate", "0"}, {"mewidth", "wide"}, {"meheight", "6000"}, {"ass", "1"}}, [](ProbeForm &f) {
             EXPECT_EQ(f.Width(), Form1::kDesignWidth + (f.frameGeometry().width() - f.width()) * 15);
             EXPECT_EQ(f.Height(), 6000);
         }},
        // "nan" and "inf" are no numbers either.
        {{{"winstate", "0"}, {"mewidth", "nan"}, {"meheight", "inf"}, {"meleft", "-nan"}, {"ass", "1"}},
         [](ProbeForm &f) {
             EXPECT_EQ(f.Width(), Form1::kDesignWidth + (f.frameGeometry().width() - f.width()) * 15);
             EXPECT_NE(f.Height(), 0);
             EXPECT_GT(f.Height(), 1000);
         }},
        {{{"lang", "1"}, {"slideshow", "1"}, {"hottrack", "True"}, {"ass", "1"}}, [](ProbeForm &f) {
             EXPECT_TRUE(f.CmdLanguages[1]->isChecked());
             EXPECT_FALSE(f.CmdLanguages[0]->isChecked());
             EXPECT_TRUE(f.Cmdslide[1]->isChecked());
             EXPECT_TRUE(f.optTools[1]->isChecked());
             EXPECT_TRUE(f.SlideShowBox.widget()->isVisible());
             EXPECT_TRUE(f.optView[16]->isChecked());
         }},
        {{{"thumcolor0", "255"}, {"thumcolor4", "16777215"}, {"thumtw", "5"}, {"thumcolor1", "x"}, {"ass", "1"}},
         [](ProbeForm &f) {
             QWidget *strip = f.ThumBottom.widget();
             EXPECT_EQ(strip->property("ThumbPage_FrameColor").toInt(), 255);
             EXPECT_EQ(strip->property("ThumbPageColor").toInt(), 16777215);
             EXPECT_EQ(strip->property("ThumbnailExtraWidth").toInt(), 5);
             EXPECT_EQ(strip->property("ThumbNailColor").toUInt(), 0u); // left as the new control has it
         }},
    };
    for (const Case &c : cases) {
        QFile::remove(config::configFilePath());
        start(c.keys);
        SCOPED_TRACE(c.keys.keys().join(',').toStdString());
        c.check(*form);
        DestroyFolderTree();
        form.reset();
    }
}

TEST_F(ViewerMainTest, QueryUnloadWritesTheWindowKeys)
{
    ProbeForm &f = start(kNormal);
    f.Cmdslide[1]->setChecked(true);
    f.optView[16]->setChecked(true);
    writeKeys({{"Filter", "7"}, {"htmloutfolder", "/x/y"}});
    f.close();
    const QMap<QString, QString> expected{
        {"winstate", "0"}, {"meleft", "30"}, {"metop", "45"}, {"mewidth", "9000"}, {"meheight", "7500"},
        {"slideshow", "1"}, {"hottrack", "True"}, {"lang", "0"}, {"folderbrowser", "1"}, {"bottombrowser", "1"},
        // Collapsed panes keep the positions they return to.
        {"folderleft", "3600"}, {"bottom", "5700"}, {"mediabox", "4200"}, {"thumW", "0"},
        {"ObcBrowse", "0"}, {"Filter", "7"}, {"htmloutfolder", "/x/y"}, {"ass", "1"}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(key(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(folderTreeView(), nullptr);
    EXPECT_TRUE(f.AutoPanStop);
    EXPECT_EQ(f.ThumBottom.widget()->property("path").toString(), paths::programFolder() + "/temp");
}

TEST_F(ViewerMainTest, ClosingWhileMinimizedLeavesTheWindowKeys)
{
    ProbeForm &f = start(kNormal);
    writeKeys({{"winstate", "1"}});
    f.showMinimized();
    settle();
    ASSERT_TRUE(f.isMinimized());
    f.close();
    EXPECT_EQ(key("winstate"), "1");
    EXPECT_EQ(key("meleft"), "30");
    EXPECT_EQ(key("mewidth"), "9000");
    EXPECT_EQ(key("slideshow"), "0");
}

TEST_F(ViewerMainTest, ClosingMaximizedWritesStateButNoPosition)
{
    ProbeForm &f = start(kNormal);
    f.showMaximized();
    settle();
    f.close();
    EXPECT_EQ(key("winstate"), "2");
    EXPECT_EQ(key("mewidth"), "9000");
}

TEST_F(ViewerMainTest, LinkExecuteOpensMaximizesAndSelectsTheFolder)
{
    const QString dir = makeDir(folder, "holiday");
    const QString pic = dir + "/b.png";
    ProbeForm &f = start(kNormal);
    EXPECT_FALSE(f.LinkExecute(pic)); // accepted
    EXPECT_EQ(f.openedTexts, QStringList{pic});
    EXPECT_EQ(f.Xiala->currentText(), pic);
    EXPECT_TRUE(f.isMaximized());
    EXPECT_EQ(CurrentFolderPath, dir);
    EXPECT_EQ(f.File1->Path(), dir);
    QTreeView *tree = folderTreeView();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(static_cast<QFileSystemModel *>(tree->model())->filePath(tree->currentIndex()), dir);
    EXPECT_TRUE(f.ThumBottom.widget()->property("AutoUpdateOnPathchange").toBool());
}

TEST_F(ViewerMainTest, LinkExecuteOfAMissingFolderIsRefused)
{
    const QString dir = makeDir(folder, "known");
    ProbeForm &f = start(kNormal);
    f.setFile1Path(dir);
    // A start without a path (no "atob") leaves the list and the strip on
    // their folder.
    struct Case {
        QString cmd, listed;
    } cases[] = {{QString(), dir}, {folder.root() + "/gone/c.jpg", paths::programFolder() + "/temp"}};
    for (const Case &c : cases) {
        EXPECT_TRUE(f.LinkExecute(c.cmd)) << c.cmd.toStdString();
        EXPECT_EQ(f.File1->Path(), c.listed) << c.cmd.toStdString();
        EXPECT_EQ(f.ThumBottom.widget()->property("path").toString(), c.listed) << c.cmd.toStdString();
    }
}

TEST_F(ViewerMainTest, SelectingAFolderInTheTreeSetsTheFileList)
{
    const QString a = makeDir(folder, "tree/a");
    const QString b = makeDir(folder, "tree/b");
    writeKeys({{"atob", a}, {"ass", "1"}});
    ProbeForm &f = start();
    // The start path is the address box's text.
    EXPECT_EQ(CurrentFolderPath, a);
    EXPECT_EQ(f.File1->Path(), a);
    QTreeView *tree = folderTreeView();
    auto *model = static_cast<QFileSystemModel *>(tree->model());
    tree->setCurrentIndex(model->index(b));
    EXPECT_EQ(CurrentFolderPath, b);
    EXPECT_EQ(f.File1->Path(), b);
    // A path the tree cannot show changes only the current folder.
    SelectFolderTreePath(folder.root() + "/nope");
    EXPECT_EQ(CurrentFolderPath, folder.root() + "/nope");
    EXPECT_EQ(f.File1->Path(), b);
}

TEST_F(ViewerMainTest, WheelStepsThroughPictures)
{
    ProbeForm &f = start(kNormal);
    // What the panes leave unhandled reaches the window itself.
    QWidget *pane = &f;
    auto wheel = [&](QPoint delta) {
        QWheelEvent e(QPointF(5, 5), pane->mapToGlobal(QPointF(5, 5)), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pane, &e);
        return e.isAccepted();
    };
    wheel({0, -120}); // towards the user
    EXPECT_EQ(f.next, 1);
    EXPECT_EQ(f.prev, 0);
    wheel({0, 240});
    EXPECT_EQ(f.prev, 1);
    wheel({120, 0}); // sideways: no step
    EXPECT_EQ(f.next + f.prev, 2);
    RemoveWheelHook(f);
    wheel({0, -120});
    EXPECT_EQ(f.next, 1);
}

// Touchpads open and close a scroll with events that turn nothing: they step
// no picture.
TEST_F(ViewerMainTest, WheelEventsWithoutATurnStepNothing)
{
    ProbeForm &f = start(kNormal);
    struct Case {
        QPoint delta;
        Qt::ScrollPhase phase;
        int next, prev;
    } cases[] = {
        {{0, 0}, Qt::ScrollBegin, 0, 0},
        {{0, -15}, Qt::ScrollUpdate, 1, 0},
        {{0, 0}, Qt::ScrollEnd, 1, 0},
        {{0, 0}, Qt::NoScrollPhase, 1, 0},
        {{0, 15}, Qt::ScrollUpdate, 1, 1},
    };
    for (const Case &c : cases) {
        QWheelEvent e(QPointF(5, 5), f.mapToGlobal(QPointF(5, 5)), QPoint(), c.delta, Qt::NoButton, Qt::NoModifier,
                      c.phase, false);
        QCoreApplication::sendEvent(&f, &e);
        EXPECT_EQ(f.next, c.next) << c.delta.y() << " phase " << c.phase;
        EXPECT_EQ(f.prev, c.prev) << c.delta.y() << " phase " << c.phase;
    }
}

// The running window answers a second start's execute through its source.
TEST_F(ViewerMainTest, ExecuteFromASecondStartReachesTheWindow)
{
    const QString dir = makeDir(folder, "dde");
    ProbeForm &f = start(kNormal);
    ASSERT_TRUE(f.DdeSource->isListening());
    struct Case {
        QString path;
        dde::ExecResult expected;
    } cases[] = {{dir + "/one.gif", dde::ExecResult::Accepted}, {folder.root() + "/none/two.gif", dde::ExecResult::Refused}};
    for (const Case &c : cases) {
        std::atomic<bool> done{false};
        dde::ExecResult result = dde::ExecResult::NoSource;
        std::thread t([&] {
            result = dde::execute("Zq1", "FormDDE", c.path, 3000);
            done = true;
        });
        testsupport::waitFor([&] { return done.load(); }, 6000);
        t.join();
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(f.openedTexts.last(), c.path);
    }
    // A second window in the same folder is a second start: it hands over and ends.
    writeKeys({{"atob", dir + "/three.gif"}});
    ProbeForm second;
    // The hand-over waits for the acknowledgement on this thread, so the first
    // window cannot answer in time: the second start ends all the same, and
    // the first window carries out the execute once it gets its events.
    EXPECT_FALSE(second.Show());
    EXPECT_TRUE(second.endRequested());
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(testsupport::waitFor([&] { return f.openedTexts.last() == dir + "/three.gif"; }, 20000));
    settle();
    EXPECT_EQ(f.openedTexts.count(dir + "/three.gif"), 1);
}

// Enter in the address box opens the typed path once, whichever part of the
// box holds the focus. The key goes where the window system sends it: to the
// focus widget, through the application.
TEST_F(ViewerMainTest, EnterInTheAddressBoxOpensTheTypedPath)
{
    ProbeForm &f = start(kNormal);
    QApplication::setActiveWindow(&f);
    const struct {
        const char *holder;
        QWidget *widget;
    } cases[] = {{"box", f.Xiala}, {"line edit", f.Xiala->lineEdit()}};
    for (const auto &c : cases) {
        f.opens = 0;
        f.openedTexts.clear();
        const QString typed = folder.root() + "/typed " + c.holder + ".jpg";
        f.Xiala->setEditText(typed);
        c.widget->setFocus();
        settle();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == f.Xiala || focus == f.Xiala->lineEdit()) << c.holder;
        for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, "\r");
            QApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, "\r");
            QApplication::sendEvent(focus, &release);
        }
        settle();
        EXPECT_EQ(f.opens, 2) << c.holder;
        EXPECT_EQ(f.openedTexts, QStringList(2, typed)) << c.holder;
    }
}

// The logo at the right of the cool bar covers no control: a click on the go
// arrow reaches the arrow, at the default window and at a wide one.
TEST_F(ViewerMainTest, TheLogoCoversNoControl)
{
    ProbeForm &f = start(kNormal);
    for (const QSize size : {QSize(800, 600), QSize(1200, 900)}) {
        f.resize(size);
        settle();
        QWidget *logo = f.Avi.widget();
        // Where the toolbar leaves it no room the logo is not shown.
        EXPECT_EQ(logo->isVisibleTo(&f), size.width() > 800) << size.width();
        const QRect logoRect(logo->mapTo(&f, QPoint(0, 0)), logo->size());
        for (QWidget *w : f.CoolBar.widget()->findChildren<QWidget *>()) {
            if (!logo->isVisibleTo(&f))
                break;
            if (!w->isVisibleTo(&f) || !w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
                continue; // the bands and the box hold the controls
            const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
            EXPECT_FALSE(r.intersects(logoRect)) << w->objectName().toStdString() << " at " << size.width();
        }
        QWidget *go = f.goEnter;
        const QPoint arrow = go->mapTo(&f, go->rect().center());
        EXPECT_EQ(f.childAt(arrow), go) << size.width();
    }
}

// A double click on the picture runs the browse toggle.
TEST_F(ViewerMainTest, DoubleClickOnThePictureTogglesTheBrowsePanes)
{
    ProbeForm &f = start(kNormal);
    QImage red(800, 600, QImage::Format_RGB32);
    red.fill(Qt::red);
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(red)));
    settle();
    const bool collapsed = f.FolderPaneCollapsed;
    const QString stored = key("ObcBrowse");
    const QPoint middle = f.PS1->mapTo(&f, f.PS1->rect().center());
    QWidget *target = f.childAt(middle);
    ASSERT_NE(target, nullptr);
    const QPoint local = target->mapFrom(&f, middle);
    auto send = [&](QEvent::Type type) {
        QMouseEvent e(type, local, target->mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease})
        send(type);
    EXPECT_EQ(f.FolderPaneCollapsed, !collapsed);
    EXPECT_NE(key("ObcBrowse"), stored);
}

// The pan window opens at start only at a stored place: a first start shows
// none.
TEST_F(ViewerMainTest, PanWindowAtStartNeedsAStoredPlace)
{
    const struct {
        const char *name;
        QMap<QString, QString> keys;
        bool shown;
    } cases[] = {
        {"first start", {}, false},
        {"stored place", {{"panleft", "6000"}, {"panright", "4500"}, {"panwidth", "3000"}, {"panheight", "2250"}}, true},
    };
    for (const auto &c : cases) {
        QMap<QString, QString> keys = kNormal;
        keys.insert(c.keys);
        ProbeForm &f = start(keys);
        EXPECT_EQ(f.PS1->panView() != nullptr && f.PS1->panView()->isVisible(), c.shown) << c.name;
        DestroyFolderTree();
        form.reset();
    }
}
