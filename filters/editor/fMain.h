#pragma once
#include "filters/editor/EditorHost.h"
#include "filters/editor/MenuTable.h"
#include "filters/editor/UndoFiles.h"
#include "filters/editor/fDialogEx.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "engine/cDIBSave.h"
#include "filters/controls/ucCanvas.h"

#include "platform/gdi/StdPicture.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/cDIBFilter.h"

class Cmd_Menu;
class ImageList;
class QAction;
class QuickToolbar;
class fFilter;
class fPanView;
class ucCoolList;
class QLabel;
class QToolBar;
class qrxSlider;
class ucInfo;
class fTexturize;
class ucProgress;

// The filter editor's main window. It loads temp.bmp from the program folder
// hidden, runs the operation the viewer asked for under "Filter" and hands
// the picture back through temp.bmp, "WinState" and the clipboard.
class fMain : public QMainWindow, public EditorHost {
    Q_OBJECT
public:
    explicit fMain(QWidget *parent = nullptr);
    ~fMain() override;

    // The window's load: opens temp.bmp, takes the first snapshot and runs
    // the start-up operation. Afterwards the window is either unloaded (the
    // program ends) or waits to be shown.
    void Load();
    // True once the window has unloaded (any way back to the viewer).
    bool isUnloaded() const { return unloaded_; }
    // Unloaded, or asked to close while a nested event loop ran: what was
    // under way stops.
    bool closing() const;
    // The unload: clipboard copy, settings, undo files; a shown window
    // closes. Runs once.
    void Unload() override;

    // What the dialogs reach (EditorHost).
    ucCanvas &canvas() override { return *Canvas; }
    int pictureDepth() const override { return DIBbpp; }
    bool greyPalette() const override { return DIBPal.IsGreyScale(); }
    // Entries of the picture's palette (0 for a true-colour picture).
    int paletteCount() const { return DIBPal.Count(); }
    int32_t colorsUsed() override;
    cDIBFilter *filterEngine() override { return DIBFilter.get(); }
    void pictureResized() override;
    void setTexturize(fTexturize *dialog) override { Texturize = dialog; }
    fTexturize *texturize() const override { return Texturize; }

    // Controls.
    qrxSlider *sbSize = nullptr;
    qrxSlider *sbPressure = nullptr;
    QuickToolbar *Quick = nullptr;
    QAction *QuickUndo = nullptr; // button "Undo"
    QAction *QuickRedo = nullptr; // button "Redo"
    QLabel *trun_Main = nullptr;  // the return button
    QAction *menu = nullptr;      // " Import to Vistrel..."
    QWidget *Picture1 = nullptr;  // top strip: menu titles and image buttons
    QWidget *Picture3 = nullptr;  // strip of the progress bar and the labels
    ucCoolList *Right_Filter = nullptr;
    QWidget *Tool = nullptr; // brush panel
    std::array<QLabel *, 5> optBrush{}; // 1 ... 4
    std::array<QLabel *, 7> Menu_top{};       // the menu titles
    std::array<QLabel *, 11> Cmd_copyPaste{}; // image buttons 0 ... 10 (no 9)
    QLabel *Cmd_undo = nullptr, *Cmd_redo = nullptr;

    // Progress handlers; the end handlers take the undo snapshots.
    void Canvas_DIBProgress(int32_t &p);
    void Canvas_DIBProgressEnd() override;
    void Canvas_Cropped();
    void DIBFilter_Progress(int32_t &p) override;
    void DIBFilter_ProgressEnd() override;
    void DIBDither_Progress(int32_t &p);
    void DIBDither_ProgressEnd();

    // Group commands.
    void mnuFiles(int16_t &Index);
    void mnuEdits(int16_t &Index);
    void mnuZooms(int16_t &Index);
    void mnuColorsz(int16_t &Index);
    void mnuAdjusts(int16_t &Index);
    void mnuColorFilters(int16_t &Index);
    void mnuDefinitions(int16_t &Index);
    void mnuEdgesz(int16_t &Index);
    void mnuSpecials(int16_t &Index);

    // Undo files.
    void Undo() override;
    void Redo() override;
    void CheckUndoRedoState() override;
    void rxSaveUndoDIB();
    const UndoFiles &undoFiles() const { return undo_; }

    void setLastFilterID(int16_t FilterID) override { LastFilterID_ = FilterID; }
    int16_t lastFilterID() const { return LastFilterID_; }
    QString LastFilename() const { return LastFilename_; }
    void setLastFilename(const QString &v) { LastFilename_ = v; }
    QString LastPath() const { return LastPath_; }
    void setLastPath(const QString &v) { LastPath_ = v; }
    QString FileExt() const { return FileExt_; }
    void setFileExt(const QString &v) { FileExt_ = v; }
    bool DialogPreview() const override { return DialogPreview_; }
    void setDialogPreview(bool bShow) override { DialogPreview_ = bShow; }
    bool DialogFitMode() const override { return DialogFitMode_; }
    void setDialogFitMode(bool bEnable) override { DialogFitMode_ = bEnable; }
    int16_t DialogJPEGquality() const override { return DialogJPEGquality_; }
    void setDialogJPEGquality(int16_t iValue) override { DialogJPEGquality_ = iValue; }
    bool pictureSaved() const { return pictureSaved_; }
    // A start-up operation ran whose picture did not get back to the viewer.
    bool handBackFailed() const { return directRun_ && !handedBack_; }

    // Save (mnuFiles 1); true when the picture was written.
    bool Save();
    // Writes temp.bmp (when asked), whatever file the user named, then sets
    // "WinState"; tells the user when either fails. True when the picture
    // is back.
    bool handBack(bool save) override;

    // The filter browser, loaded on first use.
    fFilter &FilterBrowser();
    bool filterBrowserLoaded() const;
    // Opens the browser modal on a filter and repaints the canvas after it.
    // As the start-up operation (main window hidden) closing it ends the
    // editor; opened from the window its Close returns there. Its Apply,
    // unless the browser stays open, hands the picture back and ends the
    // editor.
    void ShowFilterBrowser(int FilterID, bool startup = false);
    // True while a dialog previews on the main picture: no undo snapshot.
    bool dialogPreviewing() const;

    // The menus: a title opens the popup menu with its rows; a row's
    // caption runs its group command.
    void Menu_top_Click(int Index);
    void Cmd_copyPaste_Click(int Index);
    void RunMenuCaption(const QString &caption);
    // Runs a command of the menus, the image buttons, the toolbar and keys.
    void runCommand(MenuTable::Command c) override;
    Cmd_Menu &CmdMenu();
    // The Save As panel while a Save as runs, else null.
    fDialogEx *dialogEx() const { return fDialogEx_.data(); }

    // The window's view: the quick list, toolbar, brush controls, keys.
    void set_Sv();
    void Right_Filter_Click();
    void Quick_ButtonClick(const QString &Key);
    void Canvas_KeyDown(int &KeyCode, int &Shift);
    void optBrush_Click(int Index);
    void lblColorV_Click();

    // The pan view, loaded on first use; repainted when loaded.
    fPanView &PanView();
    bool panViewLoaded() const { return fPanView_ != nullptr; }
    void PanViewRepaint();

    // Fills the picture information (the labels of the window's view).
    void Proper();

    // The file the editor opens and saves: temp.bmp in the program folder.
    static QString startupFile();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The picture, its palette and depth, and the engine's workers.
    cDIBPal DIBPal;
    std::unique_ptr<cDIBSave> DIBSave;
    uint8_t DIBbpp = 24;
    std::unique_ptr<cDIBFilter> DIBFilter;
    std::unique_ptr<cDIBDither> DIBDither;
    ucCanvas *Canvas = nullptr;
    ucProgress *Progress = nullptr;
    ucInfo *Info = nullptr;
    // The picture's information and the brush panel's values.
    QLabel *lblWidthV = nullptr, *lblHeightV = nullptr, *lblColorDepthV = nullptr, *lblPaletteV = nullptr,
           *lblBitmapSizeV = nullptr, *lblColorsUsedV = nullptr;
    QLabel *lblColorV = nullptr, *lblSizeV = nullptr, *lblPressureV = nullptr;
    // The texturize dialog while it is open.
    fTexturize *Texturize = nullptr;

    // Runs what the key "Filter" (read at start) asks for.
    void RunStartupAction(const QString &value);
    void ClosingSteps();
    void ReturnToViewer(bool save);
    std::optional<gdi::StdPicture> LoadPictureFile(const QString &fileName);
    // Shows a picture; nothing for none. Returns false when it could not be
    // taken over (the canvas keeps what it had). A bottom-up surface moves
    // into the canvas, leaving the picture empty.
    bool ShowPicture(gdi::StdPicture *picture);
    // Shows a plain 24- or 32-bit BMP file read straight into the canvas:
    // 1 shown, 0 not readable (the canvas keeps what it had), -1 a file of
    // another kind.
    int ShowBmpFile(const QString &fileName);
    // Shows an undo snapshot; false when it could not be loaded.
    bool ShowSnapshot(const QString &fileName);
    // What follows a new picture in the canvas, at its source depth.
    void PictureTaken(int bpp);
    void UpdateCommandState();
    void buildView();
    void layoutView();
    // The quick list's width: its longest caption fits.
    int quickListWidth() const;
    void setMinimumView();
    // The swatch shows the brush colour.
    void showBrushColor();
    void runBrowser(int FilterID);
    void SaveAs();
    void Paste();
    void buildMenus(QWidget *strip);
    void setInfoText();
    // The file pane names file.
    void setFileText(const QString &file);
    // The picture became true colour (a filter or a canvas edit).
    void becameTrueColor();
    bool writeWinState();
    // Writes the picture to file as a BMP at its depth; throws what the
    // writer throws.
    void saveBmp(const QString &file, SafeFile::Durability durability = SafeFile::Durability::Synced);
    // Writes the picture to file as a BMP at its depth, after pending events
    // ran; tells the user when it cannot.
    bool writeBmp(const QString &file);
    bool hasPicture() const;

    std::unique_ptr<fFilter> fFilter_;
    std::unique_ptr<fPanView> fPanView_;
    std::unique_ptr<Cmd_Menu> Cmd_Menu_;
    // The Save As panel: it lives inside the dialog while that shows, and a
    // dialog ended by the program's close takes it along.
    QPointer<fDialogEx> fDialogEx_;
    std::unique_ptr<ImageList> ImageList1;
    UndoFiles undo_;
    int16_t LastFilterID_ = 0;
    QString LastFilename_;
    // The file the file pane names: the file last opened or written.
    QString paneFile_;
    QString LastPath_;
    bool pictureSaved_ = false;
    bool directRun_ = false;
    // Off while a start-up operation runs without the window: nobody can
    // step back through its pictures, so no snapshot is written.
    bool keepHistory_ = true;
    bool handedBack_ = false;
    // "WinState" says a picture waits; temp.bmp holds it as it is now.
    bool pictureWaits_ = false;
    bool tempBmpCurrent_ = false;
    // The last snapshot could not be written (and the user was told).
    bool undoFailing_ = false;
    QString FileExt_;
    bool DialogPreview_ = false;
    bool DialogFitMode_ = false;
    int16_t DialogJPEGquality_ = 90;
    int prevWidth_ = 0, prevHeight_ = 0;
    bool unloaded_ = false;
    bool unloading_ = false;
};
