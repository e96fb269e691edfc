// The main window's layout in twips: panes, splitter bars, grips and the
// browse toggle.
#include "viewer/main/Form1.h"
#include "viewer/main/MainToolbar.h"
#include "controls/chameleonButton.h"
#include "viewer/main/Startup.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Log.h"
#include "platform/forms/Twips.h"
#include "platform/profile/ConfigFile.h"

#include <QAction>
#include <QComboBox>

namespace {
constexpr int kThumbHandleMargin = 380;
constexpr int kFolderHandleMargin = 1300;
constexpr int kBottomBoxMargin = 630;
constexpr int kFlashMargin = 700;
constexpr int kSplitterTopMin = 2000;
} // namespace

// The cool bar along the top and the status box along the bottom follow the
// inner area, as aligned boxes do.
void Form1::alignBars()
{
    CoolBar.Move(0, 0, ScaleWidth(), CoolBar.Height());
    BottomState.Move(0, ScaleHeight() - BottomState.Height(), ScaleWidth(), BottomState.Height());
}

int Form1::maxFolderSplitter() const
{
    return Width() + FolderBrowserHandle.Width() - kThumbHandleMargin;
}

void Form1::Form_Resize()
{
    if (!client)
        return;
    laidOutFrame_ = frameGeometry().size();
    if (!isMinimized() && (Width() < kMinWidth || Height() < kMinHeight)) {
        // Whole pixels at or above the least size, or the snap would repeat.
        const int fw = frameGeometry().width() - width();
        const int fh = frameGeometry().height() - height();
        const int w = (kMinWidth + forms::twipsPerPixelX() - 1) / forms::twipsPerPixelX();
        const int h = (kMinHeight + forms::twipsPerPixelY() - 1) / forms::twipsPerPixelY();
        resize(w - fw, h - fh);
        return;
    }
    alignBars();
    // The logo first: the cool bar's bands end left of it.
    Avi.setLeft(ScaleWidth() - Avi.Width() - 80);
    if (Toolbar)
        Toolbar->layoutBands();

    const int coolH = CoolBar.Height();
    // The folder splitter is kept where the right-hand panes keep a width.
    if (FolderBrowserHandle.Left() > maxFolderSplitter())
        FolderBrowserHandle.setLeft(qMax(0, maxFolderSplitter()));
    // The strip splitter stays between the cool bar and the status box; a bar
    // put on the status box stays there, as does a collapsed strip's bar on
    // it. A shown strip's bar the status box pushed up (a smaller window, a
    // start before the window has its maximized size) goes back to its place
    // as the window grows again.
    const int stripTopMax = BottomState.Top() - ThumBottomHandle.Height();
    const bool stripBarOnBox = ThumBottomHandle.Top() == stripBarBottom_;
    if (ThumBottomHandle.Top() != stripBarLaid_) // placed since: a drag, a grip, the browse toggle
        stripBarPlace_ = stripBarOnBox ? -1 : ThumBottomHandle.Top();
    const bool keptOnBox = stripBarPlace_ < 0 || (ThumbStripCollapsed && stripBarOnBox);
    ThumBottomHandle.setTop(qMax(coolH, keptOnBox ? stripTopMax : qMin(stripBarPlace_, stripTopMax)));
    stripBarLaid_ = ThumBottomHandle.Top();
    stripBarBottom_ = stripTopMax;

    ThumBottomHandle.setWidth(qMax(0, Width() - FolderBrowserHandle.Left() + FolderBrowserHandle.Width() - kThumbHandleMargin));
    FolderBrowserHandle.setHeight(
        qMax(0, qMin(Height() - coolH + BottomState.Height() - kFolderHandleMargin, BottomState.Top() - coolH)));
    FolderBrowserHandle.setTop(coolH);

    FolderBrowser.setTop(coolH);
    FolderBrowser.setLeft(1);
    FolderBrowser.setWidth(FolderBrowserHandle.Left());
    FolderBrowser.setHeight(FolderBrowserHandle.Height());
    FolderBrowserHandle.setLeft(FolderBrowser.Width());
    folderMediaHandle.setWidth(FolderBrowser.Width());
    // The media splitter stays inside the folder pane.
    if (folderMediaHandle.Top() > FolderBrowser.Height() - folderMediaHandle.Height())
        folderMediaHandle.setTop(qMax(1, FolderBrowser.Height() - folderMediaHandle.Height()));

    folder.setTop(1);
    folder.setWidth(FolderBrowser.Width());
    folder.setHeight(folderMediaHandle.Top());

    mediaBox.setTop(folderMediaHandle.Top() + folderMediaHandle.Height());
    mediaBox.setWidth(FolderBrowser.Width());
    mediaBox.setHeight(qMax(0, FolderBrowser.Height() - folderMediaHandle.Top() + folderMediaHandle.Height()));

    ShockwaveFlash1.setTop(5);
    ShockwaveFlash1.setHeight(qMax(0, mediaBox.Height() - kFlashMargin));
    ShockwaveFlash1.setLeft(5);
    ShockwaveFlash1.setWidth(FolderBrowser.Width());
    MediaPlayer1.Move(5, ShockwaveFlash1.Top() + 5, ShockwaveFlash1.Width(), ShockwaveFlash1.Height());
    mediaBox.widget()->update();
    FolderBrowser.widget()->update();

    const int right = FolderBrowserHandle.Left() + FolderBrowserHandle.Width();
    ThumBottomHandle.setLeft(right);
    BottomBox.setLeft(right);
    BottomBox.setTop(ThumBottomHandle.Top() + ThumBottomHandle.Height());
    BottomBox.setWidth(ThumBottomHandle.Width());
    ThumBottom.setLeft(0);
    ThumBottom.setTop(0);
    ThumBottom.setWidth(BottomBox.Width());

    qrxPicScroll1.setLeft(right);
    qrxPicScroll1.setTop(CoolBar.Top() + coolH);
    qrxPicScroll1.setHeight(ThumBottomHandle.Top() - coolH);
    qrxPicScroll1.setWidth(ThumBottom.Width());
    paneRefresh();

    BottomBox.setHeight(qMax(0, qMin(FolderBrowserHandle.Height() - qrxPicScroll1.Height() + ThumBottomHandle.Height() - kBottomBoxMargin,
                                     BottomState.Top() - BottomBox.Top())));
    ThumBottom.setHeight(BottomBox.Height());
    ThumBasket.Move(0, 0, BottomBox.Width() - Thumbasket_Menu.Width() - 10, BottomBox.Height());
    Thumbasket_Menu.setLeft(ThumBottom.Width() - Thumbasket_Menu.Width() - 10);
    Thumbasket_Menu.setTop(0);
    Thumbasket_Menu.setHeight(ThumBasket.Height());

    // Halving is integer division after rounding.
    HandleMiddle_L.setTop(FolderBrowserHandle.Height() / 2 - HandleMiddle_L.Height());
    HandleMiddle_B.setLeft(ThumBottomHandle.Width() - HandleMiddle_B.Width());
    MediaForebg.setLeft(folderMediaHandle.Width() / 2 - MediaForebg.Width());
    ThumOptions.setLeft(HandleMiddle_B.Left() - 300);
}

void Form1::Splitter_MouseDown(double x, double y)
{
    SplitterDragging = true;
    SplitterDragX = x;
    SplitterDragY = y;
}

void Form1::Splitter_MouseUp()
{
    SplitterDragging = false;
}

void Form1::FolderBrowserHandle_MouseMove(double x, double y)
{
    // Only a drag moves the bar; hovering runs no layout.
    if (!SplitterDragging)
        return;
    FolderBrowserHandle.setTop(CoolBar.Height());
    FolderBrowserHandle.setLeft(forms::roundEven(FolderBrowserHandle.Left() + (x - SplitterDragX)));
    if (FolderBrowserHandle.Left() < 0)
        FolderBrowserHandle.setLeft(0);
    if (FolderBrowserHandle.Left() > maxFolderSplitter())
        FolderBrowserHandle.setLeft(qMax(0, maxFolderSplitter()));
    Form_Resize();
}

void Form1::folderMediaHandle_MouseMove(double x, double y)
{
    // Only a drag moves the bar; hovering runs no layout.
    if (!SplitterDragging)
        return;
    folderMediaHandle.setLeft(1);
    folderMediaHandle.setTop(forms::roundEven(folderMediaHandle.Top() + (y - SplitterDragY)));
    if (folderMediaHandle.Top() > FolderBrowser.Height())
        folderMediaHandle.setTop(FolderBrowser.Height() - folderMediaHandle.Height());
    if (folderMediaHandle.Top() < kSplitterTopMin)
        folderMediaHandle.setTop(kSplitterTopMin);
    Form_Resize();
}

void Form1::ThumBottomHandle_MouseMove(double x, double y)
{
    // Only a drag moves the bar; hovering runs no layout.
    if (!SplitterDragging)
        return;
    ThumBottomHandle.setLeft(FolderBrowserHandle.Left() + FolderBrowserHandle.Width());
    ThumBottomHandle.setTop(forms::roundEven(ThumBottomHandle.Top() + (y - SplitterDragY)));
    if (ThumBottomHandle.Top() > BottomState.Top() - ThumBottomHandle.Height())
        ThumBottomHandle.setTop(BottomState.Top() - ThumBottomHandle.Height());
    if (ThumBottomHandle.Top() < kSplitterTopMin)
        ThumBottomHandle.setTop(kSplitterTopMin);
    Form_Resize();
}

void Form1::HandleMiddle_L_Click()
{
    if (FolderPaneCollapsed) {
        FolderBrowserHandle.setLeft(SavedFolderSplitter);
        FolderPaneCollapsed = false;
        BrowseToggleHides = false;
    } else {
        SavedFolderSplitter = forms::roundEven16(FolderBrowserHandle.Left());
        FolderBrowserHandle.setLeft(0);
        FolderPaneCollapsed = true;
        BrowseToggleHides = true;
    }
    Form_Resize();
}

void Form1::HandleMiddle_B_Click()
{
    if (ThumbStripCollapsed) {
        ThumBottomHandle.setTop(SavedStripSplitter);
        ThumbStripCollapsed = false;
        BrowseToggleHides = false;
    } else {
        SavedStripSplitter = forms::roundEven16(ThumBottomHandle.Top());
        ThumBottomHandle.setTop(BottomState.Top() - ThumBottomHandle.Height());
        ThumbStripCollapsed = true;
        BrowseToggleHides = true;
    }
    Form_Resize();
}

void Form1::OCbrowse()
{
    QString value;
    if (BrowseToggleHides) {
        // A pane already collapsed keeps the position it returns to.
        if (!ThumbStripCollapsed)
            SavedStripSplitter = forms::roundEven16(ThumBottomHandle.Top());
        if (!FolderPaneCollapsed)
            SavedFolderSplitter = forms::roundEven16(FolderBrowserHandle.Left());
        FolderPaneCollapsed = true;
        ThumbStripCollapsed = true;
        FolderBrowserHandle.setLeft(0);
        ThumBottomHandle.setTop(BottomState.Top() - ThumBottomHandle.Height());
        qrxPicScroll1.setLeft(1);
        qrxPicScroll1.setWidth(ScaleWidth());
        BrowseToggleHides = false;
        Tbmenu_ButtonType(13, 8);
        optTools[3]->setChecked(false);
        value = QStringLiteral("0");
    } else {
        FolderPaneCollapsed = false;
        ThumbStripCollapsed = false;
        FolderBrowserHandle.setLeft(SavedFolderSplitter);
        ThumBottomHandle.setTop(SavedStripSplitter);
        BrowseToggleHides = true;
        Tbmenu_ButtonType(13, 5);
        optTools[3]->setChecked(true);
        Form_Resize();
        value = QStringLiteral("1");
    }
    config::WriteConfigValueOrLog(value, config::keys::ObcBrowse, lcViewer());
    Form_Resize();
}
