#include "tests/viewer/main/ViewerMainFixture.h"
#include "tests/support/LayoutCheck.h"
#include "viewer/main/MainToolbar.h"
#include "controls/chameleonButton.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeView>

namespace {

struct Rect {
    int left, top, width, height;
    bool operator==(const Rect &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Rect &r)
{
    return os << '(' << r.left << ',' << r.top << ',' << r.width << ',' << r.height << ')';
}
Rect rect(const TwipBox &b)
{
    return {b.Left(), b.Top(), b.Width(), b.Height()};
}

// Sends a mouse event in the bar's own pixels.
void mouse(QWidget *w, QEvent::Type type, QPointF pos)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Drags a bar by (dx, dy) pixels.
void drag(QWidget *bar, int dx, int dy)
{
    const QPointF at(2, 2);
    mouse(bar, QEvent::MouseButtonPress, at);
    mouse(bar, QEvent::MouseMove, at + QPointF(dx, dy));
    mouse(bar, QEvent::MouseButtonRelease, at + QPointF(dx, dy));
}

// A main window that counts its layouts.
class LayoutCountingForm : public Form1 {
public:
    static inline int layouts = 0;
    void Form_Resize() override
    {
        ++layouts;
        Form1::Form_Resize();
    }
};

void click(QWidget *w)
{
    mouse(w, QEvent::MouseButtonPress, QPointF(1, 1));
    mouse(w, QEvent::MouseButtonRelease, QPointF(1, 1));
}

// A normal window of 9000 x 7500 twips (600 x 500 pixels).
const QMap<QString, QString> kWindow{{"winstate", "0"}, {"meleft", "0"}, {"metop", "0"},
                                     {"mewidth", "9000"}, {"meheight", "7500"}, {"ass", "1"}};

QMap<QString, QString> with(QMap<QString, QString> m, const QMap<QString, QString> &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        m[it.key()] = it.value();
    return m;
}

} // namespace

// Panes shown at the stored splitter positions.
TEST_F(ViewerMainTest, StoredSplittersGiveThePaneGeometry)
{
    Form1 &f = start(with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}, {"mediabox", "3000"}}));
    ASSERT_EQ(f.Width(), 9000);
    ASSERT_EQ(f.Height(), 7500);
    // Height 7500 - cool bar 810 + status box 315 - 1300.
    EXPECT_EQ(rect(f.FolderBrowserHandle), (Rect{3000, 810, 120, 5705}));
    EXPECT_EQ(rect(f.FolderBrowser), (Rect{1, 810, 3000, 5705}));
    EXPECT_EQ(rect(f.folder), (Rect{0, 1, 3000, 3000}));
    EXPECT_EQ(rect(f.folderMediaHandle), (Rect{1, 3000, 3000, 120}));
    EXPECT_EQ(rect(f.mediaBox), (Rect{0, 3120, 3000, 5705 - 3000 + 120}));
    EXPECT_EQ(rect(f.ShockwaveFlash1), (Rect{5, 5, 3000, 2825 - 700}));
    // Width 9000 - 3000 + 120 - 380.
    EXPECT_EQ(rect(f.ThumBottomHandle), (Rect{3120, 6000, 5740, 120}));
    EXPECT_EQ(rect(f.qrxPicScroll1), (Rect{3120, 810, 5740, 6000 - 810}));
    EXPECT_EQ(rect(f.BottomBox), (Rect{3120, 6120, 5740, 5705 - 5190 + 120 - 630}));
    EXPECT_EQ(rect(f.ThumBottom), (Rect{0, 0, 5740, 5}));
    EXPECT_EQ(rect(f.ThumBasket), (Rect{0, 0, 5740 - 1800 - 10, 5}));
    EXPECT_EQ(f.Thumbasket_Menu.Left(), 5740 - 1800 - 10);
    EXPECT_EQ(f.HandleMiddle_L.Top(), 5705 / 2 - 900);
    EXPECT_EQ(f.HandleMiddle_B.Left(), 5740 - 900);
    EXPECT_EQ(f.ThumOptions.Left(), 5740 - 900 - 300);
    EXPECT_EQ(f.MediaForebg.Left(), 3000 / 2 - 900);
    EXPECT_EQ(f.Avi.Left(), f.ScaleWidth() - 480 - 80);
    EXPECT_TRUE(BrowseToggleHides);
    EXPECT_FALSE(f.FolderPaneCollapsed);
    EXPECT_FALSE(f.ThumbStripCollapsed);
    EXPECT_TRUE(f.optTools[3]->isChecked());
    // Widgets follow in pixels.
    EXPECT_EQ(f.qrxPicScroll1.widget()->geometry(), QRect(208, 54, 383, 346));
}

// No "ObcBrowse" (first start): both panes collapsed, restore positions from
// the design, "ObcBrowse" written back as it was.
TEST_F(ViewerMainTest, FirstStartCollapsesTheBrowsePanes)
{
    Form1 &f = start(kWindow);
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 0);
    EXPECT_EQ(f.FolderBrowser.Width(), 0);
    EXPECT_EQ(f.ThumBottomHandle.Top(), f.BottomState.Top() - 120);
    EXPECT_EQ(f.BottomState.Top(), f.ScaleHeight() - 315);
    EXPECT_EQ(rect(f.qrxPicScroll1), (Rect{120, 810, 9000 + 120 - 380, f.BottomState.Top() - 120 - 810}));
    EXPECT_TRUE(f.FolderPaneCollapsed);
    EXPECT_TRUE(f.ThumbStripCollapsed);
    EXPECT_EQ(f.SavedFolderSplitter, 3600);
    EXPECT_EQ(f.SavedStripSplitter, 5700);
    EXPECT_FALSE(BrowseToggleHides);
    EXPECT_EQ(key("ObcBrowse"), "0");
    // The toggle brings them back at the design positions.
    f.OCbrowse();
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 3600);
    EXPECT_EQ(f.ThumBottomHandle.Top(), 5700);
    EXPECT_EQ(key("ObcBrowse"), "1");
}

namespace {
// What the window shows of its panes: where the tree, the picture pane and
// the strip lie in the inner area, and whether the toolbar's first button
// and the address box are seen, not covered.
struct Panes {
    QRect tree, pane, strip;
    bool toolbar, address;
    bool operator==(const Panes &) const = default;
};
std::ostream &operator<<(std::ostream &os, const QRect &r)
{
    return os << '(' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}
std::ostream &operator<<(std::ostream &os, const Panes &p)
{
    return os << "tree " << p.tree << ", pane " << p.pane << ", strip " << p.strip << ", toolbar "
              << (p.toolbar ? "seen" : "covered") << ", address box " << (p.address ? "seen" : "covered");
}
Panes panes(Form1 &f)
{
    const auto at = [&](const QWidget *w) { return QRect(w->mapTo(f.client, QPoint(0, 0)), w->size()); };
    const auto seen = [&](QWidget *w) {
        const QWidget *top = f.client->childAt(w->mapTo(f.client, w->rect().center()));
        return top && (top == w || w->isAncestorOf(top));
    };
    return {at(folderTreeView()), at(f.qrxPicScroll1.widget()), at(f.BottomBox.widget()), seen(f.Toolbar->Tbmenu[0]), seen(f.Xiala)};
}
} // namespace

// A viewer ended before its close wrote the splitter positions (a crash, a
// kill) starts with "ObcBrowse" 1 and none stored, or with stored zeros: the
// panes come where a first start's Browse brings them, again after Browse
// twice, and the close stores those places.
TEST_F(ViewerMainTest, PanesWithoutUsableStoredPlacesComeWhereAFirstStartPutsThem)
{
    const auto browse = [](Form1 &f) { f.optTools[3]->trigger(); };
    Form1 &first = start(kWindow);
    browse(first);
    settle();
    const Panes design = panes(first);
    ASSERT_GT(design.tree.width(), 0);
    ASSERT_TRUE(design.toolbar && design.address) << design;
    const QString folderLeft = QString::number(first.FolderBrowserHandle.Left());
    const QString bottom = QString::number(first.ThumBottomHandle.Top());
    const QString mediabox = QString::number(first.folderMediaHandle.Top());
    DestroyFolderTree();
    form.reset();

    struct Case {
        const char *what;
        QMap<QString, QString> stored;
    } cases[] = {
        {"none stored", {}},
        {"zeros", {{"folderleft", "0"}, {"bottom", "0"}, {"mediabox", "0"}}},
        {"no numbers", {{"folderleft", "x"}, {"bottom", ""}, {"mediabox", "ERROR"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("config.ini", "[QX-FLOWPOST]\n");
        Form1 &f = start(with(with(kWindow, {{"ObcBrowse", "1"}}), c.stored));
        EXPECT_EQ(panes(f), design) << "at the start";
        browse(f);
        browse(f);
        settle();
        EXPECT_EQ(panes(f), design) << "after Browse twice";
        f.close();
        EXPECT_EQ(key("folderleft").toStdString(), folderLeft.toStdString());
        EXPECT_EQ(key("bottom").toStdString(), bottom.toStdString());
        EXPECT_EQ(key("mediabox").toStdString(), mediabox.toStdString());
        DestroyFolderTree();
        form.reset();
    }
}

TEST_F(ViewerMainTest, FolderSplitterKeepsTheRightPanesWidth)
{
    // Stored beyond the window: held where the picture pane's width is 0.
    Form1 &f = start(with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "20000"}, {"bottom", "6000"}}));
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 9000 + 120 - 380);
    EXPECT_EQ(f.qrxPicScroll1.Width(), 0);
    EXPECT_EQ(f.ThumBottomHandle.Width(), 0);
}

TEST_F(ViewerMainTest, DraggingTheSplittersStopsAtTheirLimits)
{
    Form1 &f = start(with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}, {"mediabox", "3000"}}));
    QWidget *vbar = f.FolderBrowserHandle.widget();
    drag(vbar, 20, 0); // 300 twips right
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 3300);
    EXPECT_EQ(f.FolderBrowser.Width(), 3300);
    EXPECT_EQ(f.qrxPicScroll1.Left(), 3420);
    drag(vbar, -1000, 0);
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 0);
    drag(vbar, 2000, 0);
    EXPECT_EQ(f.FolderBrowserHandle.Left(), f.maxFolderSplitter());
    EXPECT_EQ(f.qrxPicScroll1.Width(), 0);
    drag(vbar, -(2000 - 200), 0); // back inside
    EXPECT_GT(f.qrxPicScroll1.Width(), 0);

    QWidget *strip = f.ThumBottomHandle.widget();
    drag(strip, 0, -10);
    EXPECT_EQ(f.ThumBottomHandle.Top(), 6000 - 150);
    EXPECT_EQ(f.qrxPicScroll1.Height(), 6000 - 150 - 810);
    drag(strip, 0, -1000);
    EXPECT_EQ(f.ThumBottomHandle.Top(), 2000);
    drag(strip, 0, 1000);
    EXPECT_EQ(f.ThumBottomHandle.Top(), f.BottomState.Top() - 120);

    QWidget *media = f.folderMediaHandle.widget();
    drag(media, 0, -1000);
    EXPECT_EQ(f.folderMediaHandle.Top(), 2000);
    EXPECT_EQ(f.folder.Height(), 2000);
    drag(media, 0, 1000); // past the left pane's height: put back inside it
    EXPECT_EQ(f.folderMediaHandle.Top(), f.FolderBrowser.Height() - 120);

    // Moving over a bar without a button moves nothing.
    const int left = f.FolderBrowserHandle.Left();
    mouse(vbar, QEvent::MouseMove, QPointF(5, 5));
    EXPECT_EQ(f.FolderBrowserHandle.Left(), left);
}

TEST_F(ViewerMainTest, GripsCollapseAndRestoreTheirPane)
{
    Form1 &f = start(with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}}));
    click(f.HandleMiddle_L.widget());
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 0);
    EXPECT_TRUE(f.FolderPaneCollapsed);
    EXPECT_TRUE(BrowseToggleHides);
    EXPECT_FALSE(f.SplitterDragging); // a grip click is no drag of its bar
    click(f.HandleMiddle_L.widget());
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 3000);
    EXPECT_FALSE(f.FolderPaneCollapsed);
    EXPECT_FALSE(BrowseToggleHides);

    click(f.HandleMiddle_B.widget());
    EXPECT_EQ(f.ThumBottomHandle.Top(), f.BottomState.Top() - 120);
    EXPECT_TRUE(f.ThumbStripCollapsed);
    click(f.HandleMiddle_B.widget());
    EXPECT_EQ(f.ThumBottomHandle.Top(), 6000);
}

// A pane collapsed by its grip keeps its restore position through a browse
// toggle that collapses both.
TEST_F(ViewerMainTest, BrowseToggleKeepsTheRestorePositionOfACollapsedPane)
{
    Form1 &f = start(with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}}));
    click(f.HandleMiddle_L.widget()); // folder pane collapsed, next toggle collapses
    f.OCbrowse();
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 0);
    EXPECT_EQ(f.SavedFolderSplitter, 3000);
    EXPECT_EQ(f.SavedStripSplitter, 6000);
    f.OCbrowse();
    EXPECT_EQ(f.FolderBrowserHandle.Left(), 3000);
    EXPECT_EQ(f.ThumBottomHandle.Top(), 6000);
}

TEST_F(ViewerMainTest, SmallWindowSnapsToTheLeastSize)
{
    struct Case {
        QSize pixels;
    } cases[] = {{{200, 700}}, {{700, 200}}, {{100, 100}}};
    Form1 &f = start(kWindow);
    for (const Case &c : cases) {
        f.resize(c.pixels);
        testsupport::waitFor([&] { return f.Width() >= 6000 && f.Height() >= 5000; }, 20000);
        settle();
        EXPECT_GE(f.Width(), 6000);
        EXPECT_LT(f.Width(), 6000 + 15);
        EXPECT_GE(f.Height(), 5000);
        EXPECT_LT(f.Height(), 5000 + 15);
    }
}

TEST_F(ViewerMainTest, FolderTreeFitsItsBox)
{
    Form1 &f = start(with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "3000"}, {"mediabox", "2505"}}));
    QTreeView *tree = folderTreeView();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->parentWidget(), f.folder.widget());
    // 3000 / 15 and 2505 / 15 = 167.
    EXPECT_EQ(tree->geometry(), QRect(0, 0, 200, 167));
    drag(f.FolderBrowserHandle.widget(), 10, 0);
    EXPECT_EQ(tree->width(), 210);
}

namespace {
// Every shown control of the window, with its visible rectangle in the inner
// area's pixels, that reaches outside the inner area.
QStringList outside(Form1 &f)
{
    QStringList out;
    const QRect inner = f.client->rect();
    for (QWidget *w : f.client->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(f.client) || w->width() <= 0 || w->height() <= 0)
            continue;
        // What a parent clips away is not seen (a scrolled frame's content).
        QRect r(w->mapTo(f.client, QPoint(0, 0)), w->size());
        for (QWidget *p = w->parentWidget(); p && p != f.client; p = p->parentWidget())
            r &= QRect(p->mapTo(f.client, QPoint(0, 0)), p->size());
        if (!r.isEmpty() && !inner.contains(r))
            out << QStringLiteral("%1 (%2,%3 %4x%5)")
                       .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                       .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}
} // namespace

// Large, then the least size, then large again: every pane, bar and grip
// stays inside the window; a collapsed strip's bar stays at the bottom, a
// shown strip's bar goes back to its place once the window is large again.
TEST_F(ViewerMainTest, ResizingKeepsEveryControlInsideTheWindow)
{
    struct Case {
        const char *name;
        QMap<QString, QString> keys;
        int stripBar; // its place; 0: on the status box
    } cases[] = {
        {"panes shown", with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}, {"mediabox", "3000"}}), 6000},
        {"panes collapsed", kWindow, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Not the settings the case before wrote at its close.
        folder.write("config.ini", "[QX-FLOWPOST]\n");
        Form1 &f = start(c.keys);
        f.show();
        for (const QSize px : {QSize(1400, 1000), QSize(100, 100), QSize(1400, 1000), QSize(700, 380)}) {
            f.resize(px);
            testsupport::waitFor([&] { return f.width() >= qMin(px.width(), 400); }, 10000);
            settle();
            EXPECT_EQ(outside(f).join("; ").toStdString(), "") << px.width() << "x" << px.height();
            const int onBox = f.BottomState.Top() - f.ThumBottomHandle.Height();
            EXPECT_EQ(f.ThumBottomHandle.Top(), c.stripBar ? qMin(c.stripBar, onBox) : onBox)
                << px.width() << "x" << px.height();
        }
        DestroyFolderTree();
        form.reset();
    }
}

// A strip collapsed in a window so small the status box pushed its bar up
// stays collapsed as the window grows; its grip brings it back where the
// collapse left it.
TEST_F(ViewerMainTest, AStripCollapsedOnThePushedUpBarStaysCollapsedAsTheWindowGrows)
{
    struct Case {
        const char *name;
        void (*collapse)(Form1 &);
    } cases[] = {
        {"grip", [](Form1 &f) { click(f.HandleMiddle_B.widget()); }},
        {"browse toggle", [](Form1 &f) { f.OCbrowse(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Not the settings the case before wrote at its close.
        folder.write("config.ini", "[QX-FLOWPOST]\n");
        Form1 &f = start(with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}}));
        f.show();
        auto onBox = [&] { return f.BottomState.Top() - f.ThumBottomHandle.Height(); };
        // Snapped to the least size.
        f.resize(100, 100);
        ASSERT_TRUE(testsupport::waitFor([&] { return f.Height() >= 5000 && f.Height() < 7500; }, 10000));
        settle();
        const int smallOnBox = onBox();
        ASSERT_LT(smallOnBox, 6000);
        ASSERT_EQ(f.ThumBottomHandle.Top(), smallOnBox);
        c.collapse(f);
        ASSERT_TRUE(f.ThumbStripCollapsed);

        f.resize(1400, 1000);
        ASSERT_TRUE(testsupport::waitFor([&] { return onBox() > 6000; }, 10000));
        settle();
        EXPECT_EQ(f.ThumBottomHandle.Top(), onBox());
        EXPECT_EQ(f.BottomBox.Height(), 0);
        EXPECT_TRUE(f.ThumbStripCollapsed);

        click(f.HandleMiddle_B.widget());
        EXPECT_FALSE(f.ThumbStripCollapsed);
        EXPECT_EQ(f.ThumBottomHandle.Top(), smallOnBox);
        EXPECT_GT(f.BottomBox.Height(), 0);
        DestroyFolderTree();
        form.reset();
    }
}

// A viewer closed maximized with its strip pulled low starts maximized with
// the strip where it was: the start lays the panes out at the window's
// normal size before the maximized size comes.
TEST_F(ViewerMainTest, AMaximizedStartShowsTheStripWhereItWasLeft)
{
    Form1 &first = start(with(kWindow, {{"ObcBrowse", "1"}}));
    const int normalBox = first.BottomState.Top();
    first.showMaximized();
    ASSERT_TRUE(testsupport::waitFor([&] { return first.BottomState.Top() > normalBox + 3000; }, 10000));
    settle();
    const int maximizedBox = first.BottomState.Top();
    // Pulled down to 100 pixels above the status box: below the bottom of a
    // window of the first start's size.
    const int target = maximizedBox - 1500;
    ASSERT_GT(target, Form1::kDesignHeight);
    drag(first.ThumBottomHandle.widget(), 0, (target - first.ThumBottomHandle.Top()) / 15);
    const int bar = first.ThumBottomHandle.Top();
    ASSERT_EQ(bar, target);
    const int strip = first.BottomBox.Height();
    ASSERT_GT(strip, 0);
    first.close();
    ASSERT_EQ(key("winstate"), "2");
    DestroyFolderTree();
    form.reset();

    Form1 &f = start();
    ASSERT_TRUE(testsupport::waitFor([&] { return f.BottomState.Top() == maximizedBox; }, 10000));
    settle();
    EXPECT_EQ(f.ThumBottomHandle.Top(), bar);
    EXPECT_EQ(f.BottomBox.Height(), strip);
}

// Moving the pointer over a bar without a button runs no layout.
TEST_F(ViewerMainTest, HoveringOverASplitterRunsNoLayout)
{
    LayoutCountingForm::layouts = 0;
    writeKeys(with(kWindow, {{"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}}));
    LayoutCountingForm f;
    ASSERT_TRUE(f.Show());
    f.SetLoad();
    settle();
    for (QWidget *bar : {f.FolderBrowserHandle.widget(), f.ThumBottomHandle.widget(), f.folderMediaHandle.widget()}) {
        LayoutCountingForm::layouts = 0;
        for (int i = 0; i < 40; ++i) {
            QMouseEvent e(QEvent::MouseMove, QPointF(1 + i % 3, 1), bar->mapToGlobal(QPointF(1 + i % 3, 1)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        }
        EXPECT_EQ(LayoutCountingForm::layouts, 0) << bar->objectName().toStdString();
    }
    // A drag still lays out.
    drag(f.ThumBottomHandle.widget(), 0, -10);
    EXPECT_GT(LayoutCountingForm::layouts, 0);
}

// At the default 800 x 600 window every toolbar button and every status
// text of a large picture is whole.
TEST_F(ViewerMainTest, ToolbarAndStatusTextsFitAnEightHundredPixelWindow)
{
    Form1 &f = start({{"winstate", "0"}, {"meleft", "0"}, {"metop", "0"}, {"mewidth", "12000"}, {"meheight", "9000"},
                      {"ass", "1"}});
    f.show();
    // 12000 twips: 800 pixels with the window's border.
    testsupport::waitFor([&] { return f.width() > 790; }, 10000);
    settle();
    ASSERT_LE(f.width(), 800);
    ASSERT_GT(f.width(), 790);
    const char *texts[] = {" Help, Please Presed F1", "/home/someone/pictures/holiday.jpg", "", "      100%", "", "",
                           " Width: 4000 Pixel", " Height: 3000 Pixel", " Size: 3.42 MB"};
    for (int i = 0; i < 9; ++i)
        f.StateBar[i]->setText(QString::fromLatin1(texts[i]));
    settle();
    // The path may be cut: it takes what the others leave.
    const auto path = [](const QWidget &w) { return w.objectName() == u"StateBar_1"; };
    EXPECT_EQ(testsupport::layoutFaults(*f.BottomState.widget(), path).join(u"\n").toStdString(), "");
    ASSERT_EQ(f.Toolbar->Tbmenu.size(), 18);
    const QWidget *band = f.Toolbar->Tbmenu[17]->parentWidget();
    for (chameleonButton *b : f.Toolbar->Tbmenu) {
        EXPECT_LE(b->geometry().right(), band->width() - 1) << b->objectName().toStdString();
        const int text = b->fontMetrics().horizontalAdvance(b->Caption());
        EXPECT_GE(b->width(), text + 24) << b->objectName().toStdString();
    }
}
