#pragma once
#include <QString>

class QWidget;
class qrxPicViewer;
class ThumbNailList;

// What the viewer's dialogs reach in the main window. The main window
// derives from this and installs itself with setDialogHost; without a host
// those calls do nothing and read as empty.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual QWidget *mainWindow() = 0;
    // The main picture pane (qrxPicScroll1).
    virtual qrxPicViewer *mainPane() = 0;
    // The address box's text: the path of the file shown.
    virtual QString addressText() const = 0;
    virtual void fileOpen(int Index, const QString &FileName) = 0;
    virtual void Pasteebox() {}
    virtual void StopSlideAll() {}
    virtual void SaveUndoPicture() {}
    virtual void SaveRedoPicture() {}
    virtual void W_menu(int kind) {}
    virtual void W_switchMenu(int kind) {}
    // The list over the basket folder (ThumBasket), or null.
    virtual ThumbNailList *basketList() { return nullptr; }
    // The thumbnail strip below the picture (ThumBottom), or null.
    virtual ThumbNailList *stripList() { return nullptr; }
};

void setDialogHost(DialogHost *host);
DialogHost *dialogHost();
