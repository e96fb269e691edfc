#pragma once
#include <memory>
#include <optional>
#include "viewer/dialogs/DialogHost.h"
#include "controls/PicViewerHost.h"
#include "viewer/main/TwipBox.h"
#include "platform/profile/EditorOperation.h"

#include <QMainWindow>
#include <QVector>
#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class chameleonButton;
class QTimer;
namespace forms {
class OuterGeometry;
}
class FavouriteMenus;
class ImageBox;
class MainMenus;
class MainToolbar;
class KeyTable;
class SlideShowPlayer;
class CommandStates;
class OutputCommands;
class EditCommands;
class FilterHandOver;
class qrxPicViewer;
class FileOpener;
class UndoStore;
class FolderFileList;
class OpenDialog;
class ImageControl;
class FlashPlayer;
class MediaPlayer;
class ICDLG_FileOpenSaveHandler;
namespace dde {
class Source;
}
namespace forms {
class FileListBox;
}

// The viewer's main window: start-up, single instance, the stored window
// settings, shutdown, and the layout of its panes in twips.
class Form1 : public QMainWindow, public PicViewerHost, public DialogHost {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Design values (twips).
    static constexpr int kDesignWidth = 12000, kDesignHeight = 9000;
    static constexpr int kMinWidth = 6000, kMinHeight = 5000;
    // How long a second start waits for the running viewer's acknowledgement.
    static constexpr int kLinkTimeoutMs = 1000;

    // ---- Life of the program -------------------------------------------
    // Runs the load hidden, as showing the window does. False when another
    // viewer runs: this start has handed its path over and must end.
    bool Show();
    void Form_Load();
    bool endRequested() const { return endRequested_; }
    void SetLoad();
    // Saves the settings and takes everything down; never cancels.
    void QueryUnload();
    // The window has closed (its settings are written).
    bool isUnloaded() const { return unloaded_; }
    // A DDE execute on "FormDDE": CmdStr is one path. Returns Cancel
    // (true = refused). A running slide show ends: the picture handed over
    // stays shown. A folder removed while its picture loads takes the
    // picture with it.
    bool LinkExecute(const QString &CmdStr);
    // How an execute arrives: while a picture loads (or any nested event
    // loop runs) it is carried out after it, the latest of them only. It is
    // answered at once, as its run would answer: refused for no path or a
    // folder that does not exist.
    bool LinkExecuteWhenOutermost(const QString &CmdStr);
    // Maximized as the screen shows it, not only as asked for.
    bool isReallyMaximized() const;

    // ---- Window geometry in twips ---------------------------------------
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    int ScaleWidth() const;  // inner width
    int ScaleHeight() const; // inner height
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);

    // ---- Layout ----------------------------------------------------------
    virtual void Form_Resize();
    void form1paint() { Form_Resize(); }
    void OCbrowse();
    void HandleMiddle_L_Click();
    void HandleMiddle_B_Click();
    // Splitter bars; x and y are twips in the bar's own coordinates.
    void Splitter_MouseDown(double x, double y);
    void Splitter_MouseUp();
    void FolderBrowserHandle_MouseMove(double x, double y);
    void folderMediaHandle_MouseMove(double x, double y);
    void ThumBottomHandle_MouseMove(double x, double y);
    // The largest left of the folder splitter that leaves the right-hand
    // panes a width of at least 0.
    int maxFolderSplitter() const;

    // ---- Controls --------------------------------------------------------
    QWidget *client = nullptr; // the inner area, the layout's container
    QComboBox *Xiala = nullptr;      // address box
    chameleonButton *goEnter = nullptr; // open button
    QLabel *Lpath = nullptr;
    TwipBox CoolBar, BottomState, FolderBrowser, FolderBrowserHandle, folder, folderMediaHandle, mediaBox,
        ShockwaveFlash1, MediaPlayer1, ThumBottomHandle, BottomBox, ThumBottom, ThumBasket, Thumbasket_Menu,
        qrxPicScroll1, HandleMiddle_L, HandleMiddle_B, ThumOptions, MediaForebg, Avi, SlideShowBox;
    // The picture pane (placed as qrxPicScroll1) and the second reference
    // through which its events arrive.
    qrxPicViewer *PS1 = nullptr;
    // Menu items whose ticks this window reads and sets; the menus take
    // them over (control arrays by index).
    QVector<QAction *> optView, optTools, Cmdslide, CmdLanguages, CmdRightView;
    QTimer *Timer1 = nullptr; // auto-pan trigger
    // Status bar labels 0 to 8.
    QVector<QLabel *> StateBar;
    // The image-processing control, hidden except during an in-place crop.
    ImageControl *zendoPicopen = nullptr;
    // The hidden file list of the current folder.
    std::unique_ptr<forms::FileListBox> File1;
    // The open/save dialog handler.
    ICDLG_FileOpenSaveHandler *oFileDlg = nullptr;
    // The players placed as ShockwaveFlash1 and MediaPlayer1.
    FlashPlayer *flashPlayer() const;
    MediaPlayer *mediaPlayer() const;
    FolderFileList &folderFileList() const { return *fileList_; }
    FileOpener &fileOpener() const { return *opener_; }
    OpenDialog &openDialog() const { return *openDialog_; }
    MainMenus *Menus = nullptr; // the menu bar and the popup menus
    FavouriteMenus *FavMenus = nullptr; // the favourites and editors items
    MainToolbar *Toolbar = nullptr; // Tbmenu and its command routine
    std::unique_ptr<KeyTable> Keys; // the key-down table of the window and the pane
    QTimer *tim_nextpic = nullptr;  // the slide show's step
    SlideShowPlayer *Slides = nullptr; // the slide show, auto-pan and their panel
    std::unique_ptr<CommandStates> Commands; // the commands an open file switches on
    OutputCommands *Output = nullptr; // save as, capture, wallpaper, properties, printing
    EditCommands *Edits = nullptr;    // the commands that change the shown picture, the crop
    QVector<chameleonButton *> Toolbar_Filter; // the filter toolbar, buttons 1 to 8 (0 unused)
    // "Size: " width "x" height of the picture last taken in.
    QString PictureSizeText;

    // ---- State -----------------------------------------------------------
    bool SplitterDragging = false;
    double SplitterDragX = 0, SplitterDragY = 0;
    bool FolderPaneCollapsed = false;
    bool ThumbStripCollapsed = false;
    int16_t SavedFolderSplitter = 0;
    int16_t SavedStripSplitter = 0;
    bool Tbmenu15_BestFit = false; // best-fit state kept on toolbar button 15
    QString HelpFile;
    dde::Source *DdeSource = nullptr;

    // The hidden file list's folder; raises error 76 when it is no folder.
    void setFile1Path(const QString &path);
    // The program folder's empty "temp" folder (made when missing).
    static QString emptyTempFolder();

    // ---- Slide show and auto-pan (SlideShowPlayer) ---------------------------
    void Cmdslide_Click(int Index);
    void start_slideshow(bool unused);
    void stop_slideshow();
    void display_pic(bool unused);
    void SlideNext();
    void SlidePrevp();
    void Np(const QString &Folder, int16_t &Result);
    void StopSlideAll() override;
    void Toolbar_Slide_Click(int Index);
    void Timer1_Timer();
    void SlideShow(int16_t &Mode);

    // ---- Command states (CommandStates) ------------------------------------
    virtual void UpdateCommandStates(bool flag);

    // ---- Opening pictures and media (FileOpener) ---------------------------
    virtual void OpenAddressPath(); // goEnter: open the address box's path
    void fileOpen(int Index, const QString &FileName) override;
    void OpenMediaByExtension(const QString &FileName);
    void openPsd(const QString &FileName);
    void ShowPictureInfo(const QString &FileName);
    static QString FormatFileSize(int64_t Size);
    void PS1_Zoom();
    // The address box's click: opens its path and selects its folder.
    void Xiala_Click();
    // The same for path, which the address box names once it is shown: a
    // slide still loading leaves the box naming the picture in the pane.
    void openAddress(const QString &path);
    // The keys go to the picture: to the pane while it shows one, else to
    // the window, whose key table then runs.
    void focusPicture();

    // ---- Folder file list and stepping (FolderFileList) -------------------
    virtual void nextpic(); // step forward
    virtual void prevpic(); // step back
    void ThumBottom_ThumbClick(int Index, int Button, const QString &FileName);
    void ThumBottom_ThumbMove(int x, int y, int Index, const QString &FileName);
    void ChangePath();
    int16_t CountFolderFiles(const QString &folder);
    static QString BrowseForFolder();

    // ---- Open dialog (OpenDialog) ----------------------------------------
    void ShowOpenDialog();
    void oFileDlg_PreviewItemChanged(const QString &sFileName, const QString &sFileTitle);

    // ---- Routines of other parts of the viewer, completed there ----------
    virtual void frmWebRelease_AssMediaFile(); // file-type association step
    virtual void AddFavourite(int kind, const QString &FileName, const QString &Path);
    // ---- Hand-over to the filter editor (FilterHandOver) and edits ----------
    void goeBox(EditorOperation operation);
    void Pasteebox() override;
    void CopyPictureToClipboard();
    // The image control's SelectionDone: ends a crop under way.
    void zendoPicopen_SelectionDone();
    void Toolbar_Filter_Click(int Index);
    // PictureSizeText and the status bar's width and height from the pane.
    void setPictureSizeText();
    FilterHandOver &handOver() const { return *handOver_; }
    void Smallfrm() override;
    QWidget *mainWindow() override { return this; }
    qrxPicViewer *mainPane() override { return PS1; }
    QString addressText() const override;
    ThumbNailList *basketList() override;
    ThumbNailList *stripList() override;
    void Sendmailfrm();
    void Scrollshow();
    void W_menu(int kind) override;
    void W_switchMenu(int kind) override;
    // ---- Undo store (UndoStore) -------------------------------------------
    virtual void ResetUndo();
    void SaveUndoPicture() override;
    void SaveRedoPicture() override;
    void UndoPicture();
    void RedoPicture();
    UndoStore &undoStore() const { return *undo_; }
    void Cont_db();
    void LoadFavourites(int kind);
    void Tbmenu_ButtonClick(int index);
    void Tbmenu_ButtonType(int index, int type);
    void ApplyLanguageMain(int lang);
    void applyPanViewLanguage(frmPanView &form, int item) override;
    void File1_PathChange();
    void UnloadDialogs();

    // ---- Image Box, shell file operations and text helpers ----------------
    ImageBox &imageBox() const { return *imageBox_; }
    void RefreshBottomStrip();
    void ForwardBasketButton(int Index);
    // Moves file to the trash after asking; says why when it cannot.
    bool ShellDeleteFiles(const QString &file);
    static QString StripPath(const QString &path);
    // Pointer back to the default and the picture pane redrawn.
    void setModi();
    // The picture pane, through PS1.
    bool paneMouseScroll() const;
    void paneRefresh();
    void setPaneBackColor(uint32_t color);
    void PanViewHide();

signals:
    // QueryUnload has run: the program ends.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The stored outer place and size, asked again once the window manager
    // framed the window; the window's own child.
    forms::OuterGeometry *outer_;
    void buildControls();
    void SetMenuBackground();
    void LinkAndSendPath(const QString &path);
    // LinkExecute, told whether the folder of CmdStr stood when the execute
    // came: one that went since ends as the removal of the listed folder does.
    bool carryOutLink(const QString &CmdStr, bool folderStood);
    void alignBars();

    std::unique_ptr<ImageBox> imageBox_;
    // Where the strip splitter sat on the status box at the last layout,
    // where that layout left it, and the place it was given (-1: on the
    // status box).
    int stripBarBottom_ = -1;
    int stripBarLaid_ = -1;
    int stripBarPlace_ = -1;
    // The outer size (frame included) the last layout read.
    QSize laidOutFrame_;
    std::unique_ptr<FileOpener> opener_;
    std::unique_ptr<UndoStore> undo_;
    std::unique_ptr<FilterHandOver> handOver_;
    // Edit > Undo and Redo enabled as the store allows.
    void updateUndoItems();
    std::unique_ptr<FolderFileList> fileList_;
    std::unique_ptr<OpenDialog> openDialog_;
    bool firstLoadDone_ = false;
    bool endRequested_ = false;
    bool unloaded_ = false;
};
