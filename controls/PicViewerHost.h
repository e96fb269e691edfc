#pragma once
#include <QString>

class QWidget;
class frmPanView;

// What the picture pane and its pan window reach in the viewer's main
// window. The main window derives from this and installs itself with
// setPicViewerHost; without a host those calls do nothing.
class PicViewerHost {
public:
    virtual ~PicViewerHost() = default;
    // Opens a file as the main window's open command does (Index 1 for a drop).
    virtual void fileOpen(int Index, const QString &FileName) = 0;
    // The main window's "Assistant Preview" command, which shows or hides the pan window.
    virtual void Smallfrm() = 0;
    // The main window itself: it gets the focus after a drop or a pan.
    virtual QWidget *mainWindow() = 0;
    // For item 1 (0 English, 1 Chinese) puts the Chinese captions on the pan
    // window; the language menu's tick stays as the user chose it.
    virtual void applyPanViewLanguage(frmPanView &form, int item) {}

    // Set by the pane's Scroll when an auto-pan direction reaches the end of
    // its axis; the main window's auto-pan loop reads and clears it.
    bool AutoPanStop = false;
};

void setPicViewerHost(PicViewerHost *host);
PicViewerHost *picViewerHost();
