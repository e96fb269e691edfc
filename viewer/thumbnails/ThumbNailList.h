#pragma once
#include "viewer/thumbnails/HtmlGalleryPages.h"
#include "platform/forms/PropertyBag.h"
#include "platform/shell/FolderListing.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
struct PersistedProperty;
class QScrollBar;
class ThumbPage;
namespace thumbs {
class ThumbLoader;
struct Thumb;
}

// The thumbnail list: the picture and media files of one folder as pages of
// thumbnails stacked in a frame that scrolls up and down, with an info bar
// across the top. Hosts set its folder (`path`) and answer its events.
class ThumbNailList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(quint32 ThumbPage_FrameColor READ ThumbPage_FrameColor WRITE setThumbPage_FrameColor)
    Q_PROPERTY(quint32 ThumbNailColor READ ThumbNailColor WRITE setThumbNailColor)
    Q_PROPERTY(quint32 ThumbPageColor READ ThumbPageColor WRITE setThumbPageColor)
    Q_PROPERTY(quint32 ThumbNailSelectColor READ ThumbNailSelectColor WRITE setThumbNailSelectColor)
    Q_PROPERTY(quint32 ThumbNailBorderColor READ ThumbNailBorderColor WRITE setThumbNailBorderColor)
    Q_PROPERTY(quint32 InfoBackColor READ InfoBackColor WRITE setInfoBackColor)
    Q_PROPERTY(quint32 InfoForeColor READ InfoForeColor WRITE setInfoForeColor)
    Q_PROPERTY(bool CompressToJPG READ CompressToJPG WRITE setCompressToJPG)
    Q_PROPERTY(bool Compress_NO_GIF READ Compress_NO_GIF WRITE setCompress_NO_GIF)
    Q_PROPERTY(bool InfobarVisible READ InfobarVisible WRITE setInfobarVisible)
    Q_PROPERTY(int PrintResolution READ PrintResolution WRITE setPrintResolution)
    Q_PROPERTY(int ThumbNailSize READ ThumbNailSize WRITE setThumbNailSize)
    Q_PROPERTY(int Print_NrThumbCols READ Print_NrThumbCols WRITE setPrint_NrThumbCols)
    Q_PROPERTY(int Print_Zoomfactor READ Print_Zoomfactor WRITE setPrint_Zoomfactor)
    Q_PROPERTY(int Html_ThumbnailBorderThicknes READ Html_ThumbnailBorderThicknes WRITE setHtml_ThumbnailBorderThicknes)
    Q_PROPERTY(int Html_ThumbnailSize READ Html_ThumbnailSize WRITE setHtml_ThumbnailSize)
    Q_PROPERTY(quint32 Html_ThumbnailBorderColor READ Html_ThumbnailBorderColor WRITE setHtml_ThumbnailBorderColor)
    Q_PROPERTY(quint32 Html_PageBackcolor READ Html_PageBackcolor WRITE setHtml_PageBackcolor)
    Q_PROPERTY(quint32 Html_PageForecolor READ Html_PageForecolor WRITE setHtml_PageForecolor)
    Q_PROPERTY(quint32 Html_PageLineColor READ Html_PageLineColor WRITE setHtml_PageLineColor)
    Q_PROPERTY(quint32 Html_PageLinkColor READ Html_PageLinkColor WRITE setHtml_PageLinkColor)
    Q_PROPERTY(quint32 Html_PageLinkHoverForeColor READ Html_PageLinkHoverForeColor WRITE setHtml_PageLinkHoverForeColor)
    Q_PROPERTY(quint32 Html_PageLinkHoverBackColor READ Html_PageLinkHoverBackColor WRITE setHtml_PageLinkHoverBackColor)
    Q_PROPERTY(quint32 Html_PageFotoframeBackColor READ Html_PageFotoframeBackColor WRITE setHtml_PageFotoframeBackColor)
    Q_PROPERTY(quint32 Html_PageFotoframeBorderColor READ Html_PageFotoframeBorderColor WRITE setHtml_PageFotoframeBorderColor)
    Q_PROPERTY(int Html_PageFotoLinkstyle READ Html_PageFotoLinkstyle WRITE setHtml_PageFotoLinkstyle)
    Q_PROPERTY(int Html_PageColorPresets READ Html_PageColorPresets WRITE setHtml_PageColorPresets)
    Q_PROPERTY(QString path READ path WRITE setpath)
    Q_PROPERTY(int Language READ Language WRITE setLanguage)
    Q_PROPERTY(int ThumbPageColorPresets READ ThumbPageColorPresets WRITE setThumbPageColorPresets)
    Q_PROPERTY(bool AutoUpdateOnPathchange READ AutoUpdateOnPathchange WRITE setAutoUpdateOnPathchange)
    Q_PROPERTY(quint32 FloodFillColor READ FloodFillColor WRITE setFloodFillColor)
    Q_PROPERTY(int MaxThumbnailpages READ MaxThumbnailpages WRITE setMaxThumbnailpages)
    Q_PROPERTY(int ThumbnailExtraWidth READ ThumbnailExtraWidth WRITE setThumbnailExtraWidth)
    Q_PROPERTY(int ThumbnailExtraHeight READ ThumbnailExtraHeight WRITE setThumbnailExtraHeight)

public:
    explicit ThumbNailList(QWidget *parent = nullptr);
    ~ThumbNailList() override;

    // The file pattern of the control's file list (40 entries).
    static const QStringList &FilePattern();
    // Size of the frame's scroll bar and height of the info bar, in pixels.
    static constexpr int kScrollWidth = 17;
    static constexpr int kInfoHeight = 17;

    // ---- Host -------------------------------------------------------------
    // The host's user mode; false is a form designer (design mode).
    bool UserMode() const { return userMode_; }
    void setUserMode(bool on) { userMode_ = on; }
    // The host's property store for this control.
    forms::PropertyBag &propertyStore() { return store_; }
    void InitProperties();
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;
    // What every instance does with the main window's two basket buttons at
    // the end of a build (enabled when the folder holds two files or more).
    static void setBasketMenuHook(std::function<void(bool)> hook);
    // A child's back colour (0x00BBGGRR).
    static void paintBack(QWidget *w, uint32_t color);

    // ---- Properties -------------------------------------------------------
    uint32_t ThumbPage_FrameColor() const { return frameColor_; }
    void setThumbPage_FrameColor(uint32_t v);
    uint32_t ThumbNailColor() const { return thumbColor_; }
    void setThumbNailColor(uint32_t v);
    uint32_t ThumbPageColor() const { return pageColor_; }
    void setThumbPageColor(uint32_t v);
    uint32_t ThumbNailSelectColor() const { return selectColor_; }
    void setThumbNailSelectColor(uint32_t v);
    uint32_t ThumbNailBorderColor() const { return borderColor_; }
    void setThumbNailBorderColor(uint32_t v);
    uint32_t InfoBackColor() const { return infoBack_; }
    void setInfoBackColor(uint32_t v);
    uint32_t InfoForeColor() const { return infoFore_; }
    void setInfoForeColor(uint32_t v);
    bool CompressToJPG() const { return compressToJpg_; }
    void setCompressToJPG(bool v);
    bool Compress_NO_GIF() const { return compressNoGif_; }
    void setCompress_NO_GIF(bool v);
    bool InfobarVisible() const;
    void setInfobarVisible(bool v);
    int PrintResolution() const { return printResolution_; }
    void setPrintResolution(int v);
    int ThumbNailSize() const { return thumbSize_; }
    void setThumbNailSize(int v);
    int Print_NrThumbCols() const { return printCols_; }
    void setPrint_NrThumbCols(int v); // overflow error outside 16 bits
    int Print_Zoomfactor() const { return printZoom_; }
    void setPrint_Zoomfactor(int v); // 10..200, else ignored
    int Html_ThumbnailBorderThicknes() const { return htmlBorder_; }
    void setHtml_ThumbnailBorderThicknes(int v);
    int Html_ThumbnailSize() const { return htmlSize_; }
    void setHtml_ThumbnailSize(int v);
    uint32_t Html_ThumbnailBorderColor() const { return htmlBorderColor_; }
    void setHtml_ThumbnailBorderColor(uint32_t v);
    uint32_t Html_PageBackcolor() const { return htmlBack_; }
    void setHtml_PageBackcolor(uint32_t v);
    uint32_t Html_PageForecolor() const { return htmlFore_; }
    void setHtml_PageForecolor(uint32_t v);
    uint32_t Html_PageLineColor() const { return htmlLine_; }
    void setHtml_PageLineColor(uint32_t v);
    uint32_t Html_PageLinkColor() const { return htmlLink_; }
    void setHtml_PageLinkColor(uint32_t v);
    uint32_t Html_PageLinkHoverForeColor() const { return htmlHoverFore_; }
    void setHtml_PageLinkHoverForeColor(uint32_t v);
    uint32_t Html_PageLinkHoverBackColor() const { return htmlHoverBack_; }
    void setHtml_PageLinkHoverBackColor(uint32_t v);
    uint32_t Html_PageFotoframeBackColor() const { return htmlFrameBack_; }
    void setHtml_PageFotoframeBackColor(uint32_t v);
    uint32_t Html_PageFotoframeBorderColor() const { return htmlFrameBorder_; }
    void setHtml_PageFotoframeBorderColor(uint32_t v);
    int Html_PageFotoLinkstyle() const { return htmlLinkStyle_; }
    void setHtml_PageFotoLinkstyle(int v);
    int Html_PageColorPresets() const { return htmlPresets_; }
    void setHtml_PageColorPresets(int v);
    // The file list's folder. Setting a folder that does not exist raises
    // error 76; nothing changes then.
    QString path() const { return File1Path; }
    void setpath(const QString &folder);
    // The next listing of the listing's folder, for a host that listed it
    // already: taken in place of the list's own when it is of the list's
    // pattern; any listing after the next is the list's own.
    void takeListing(shell::FolderListing listing) { offered_ = std::move(listing); }
    int Language() const { return language_; }
    void setLanguage(int v);
    int ThumbPageColorPresets() const { return pagePresets_; }
    void setThumbPageColorPresets(int v);
    bool AutoUpdateOnPathchange() const { return autoUpdate_; }
    void setAutoUpdateOnPathchange(bool v);
    uint32_t FloodFillColor() const { return floodColor_; }
    void setFloodFillColor(uint32_t v);
    int MaxThumbnailpages() const { return maxPages_; }
    void setMaxThumbnailpages(int v);
    int ThumbnailExtraWidth() const { return extraWidth_; }
    void setThumbnailExtraWidth(int v);
    int ThumbnailExtraHeight() const { return extraHeight_; }
    void setThumbnailExtraHeight(int v);

    // ---- Methods ----------------------------------------------------------
    static QString Convert_Decimal_To_Hex(int32_t Number, bool IsHtmlHex);
    static int16_t SystemResources();
    void ResetLoading();
    // Starts the build of the cells for the file list and returns: the
    // cells are drawn from the event loop as the files are read, in list
    // order (Loading is set until the last one is drawn).
    void Makegallery();
    // The files of the folder the cells show changed on disk: a file that
    // joins is read, one that leaves loses its cell, one renamed keeps its
    // picture, one written again is read again; the page in view and the
    // mark stay, and no box comes. A build still running takes the change in.
    void FolderChanged();
    int ThumbnailPagesNeeded() const;
    int ThumbnailsPerPage() const;

    // ---- HTML album -------------------------------------------------------
    // Writes the album of the listed files into defPath (index.htm, a JPEG
    // copy of each picture, OriginalPics/ with bordered copies and detail
    // pages, bg-tile.jpg and masthead.jpg), then opens the index page.
    // GalleryRoot: empty means the program folder (and is set to it).
    void MakeHtmlGallery(QString &GalleryRoot, const QString &BodyText, const QString &CustomHeaderlinks,
                         const QString &defPath, const QVariant &JpgAdjust, const QString &Titles);
    // Opens a document with the desktop's program for it.
    void RunFile(const QString &File, const QString &Filepath, int RunStyle);
    // The album's look laid out on the pages (design mode).
    void Html_Thumbnail_Preview();
    static bool MakeFolderPath(const QString &path);
    static QString SafeFileName(const QString &name);

    // ---- Contact sheets ------------------------------------------------------
    void PrintPicture();
    void PrintPreview();

    // ---- Routines shared by the control's runs ------------------------------
    // W, H: the work surface's size shrunk into the box (see thumbs::fitInBox).
    void FitInBox(int MaxWidth, int MaxHeight, int &W, int &H, int Margin) const;
    void LoadThumbPage(int Index, int Left, int Top, int Width, int Height);
    void UnloadThumbPages() { trimPages(0); }
    // Pages after page `last` go.
    void trimPages(int last);
    void UnloadInnerFrames() {} // only element 0 of the inner frame exists
    // The file the host shows: its thumbnail carries the box, now or once a
    // build draws it, with its page scrolled into view. Empty marks none.
    void MarkFile(const QString &file);
    QString MarkedFile() const { return markedFile_; }
    // The resize handler's layout.
    void Layout();

    // ---- Constituent controls (objectName as named) -------------------------
    QLabel *LbInfo = nullptr;
    ThumbPage *Gradient = nullptr; // the progress strip, a picture box
    QWidget *ThumbOuterFrame = nullptr;
    QWidget *ThumbInnerframe = nullptr; // element 0
    QVector<ThumbPage *> ThumbPage_;    // element 0 always exists
    QScrollBar *V_Scroll = nullptr;
    QScrollBar *VScroll1 = nullptr;
    // The file list: its folder and the names its pattern shows, in order.
    QString File1Path;
    QStringList File1;
    // The work surface's size (the picture loaded last).
    int P_loadWidth = 0, P_loadHeight = 0;

    // ---- Working members ----------------------------------------------------
    int FrameMargin = 5;
    int FrameReserve = 0;
    int PageGap = 0;
    int PageWidth = 0, PageHeight = 0;
    int CellWidth = 0, CellHeight = 0;
    int CellColumns = 0, CellsPerPage = 0;
    struct Cell {
        bool drawn = false;
        int left = 0, top = 0, right = 0, bottom = 0;
        QString path;
        int page = 0;
        bool waiting = false; // its file is still to be read (not drawn)
    };
    QVector<Cell> CellTable; // rows 0 to file count
    int PagesLoaded = 0;
    int BoxIndex = 0, BoxPage = 0;
    int CurrentIndex = 0;
    QString CurrentThumbFile;
    bool Loading = false;
    bool StopLoading = false;
    bool SheetShown = false;
    bool GalleryBusy = false;
    bool PrintRequested = false;
    // Files of the last build that could not be read (shown as placeholders).
    int UnreadableFiles = 0;
    // The album's page writer, output folder and rows of the last export.
    HtmlGalleryPages Pages;
    QString OutputFolder;
    struct GalleryRow {
        bool filled = false;
        QString pagePath, pageName, jpg, info;
        int width = 0, height = 0;
    };
    QVector<GalleryRow> GalleryTable;
    // The work page that shows each picture while an album is written.
    QPointer<ThumbPage> PreviewPage;

signals:
    void ThumbMove(float x, float y, int Index, const QString &FileName);
    void ThumbClick(int Index, short Button, const QString &FileName);
    void ThumbDblClick(int Index, const QString &FileName);
    void PathChange(const QString &path);
    void HtmLGaleryCreated(const QVariant &Sucses, const QVariant &PicsGenerated, const QVariant &TimeUsed);
    void ThumbPageStatus(const QVariant &ThumbNailSize, const QVariant &ThumbsPerPage, const QVariant &PagesNeeded,
                         const QVariant &nmfiles);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static std::function<void(bool)> &basketHook();
    static const std::vector<PersistedProperty> &persistedProperties();
    void markChanged(const QString &key) { store_.PropertyChanged(key); }
    void rebuildInDesign();
    void previewInDesign();
    void applyThumbPageColorPreset(int preset);
    void setFolder(const QString &folder); // the file list's path
    void listFiles();
    void pageMouseMove(int index, double x, double y);
    void pageMouseDown(int index, int button, double x, double y);
    void pageDblClick(int index);
    int hitTest(int page, double x, double y) const;
    int selectCell(int page, double x, double y);
    void drawBox(int row, int page, uint32_t color);
    void clearBox();
    void showMark(int row, int page, bool scroll = true);
    void V_Scroll_Change();
    void CheckPageCount(int pagesNeeded, int maxPages, int cellsPerPage, int size, const QString &pageSizeText);
    // The inner frame grows to hold a new last page (and the scroll bar
    // shows) or keeps the viewport's height; true when it scrolls.
    bool fitFrameToPage(ThumbPage *last);
    void endBuild(); // steps 10 and 11 of a build

    // ---- The cells and the files they wait for (ThumbNailListBuild.cpp) ----
    using FileStamp = shell::FileStamp;
    QVector<FileStamp> File1Stamps_; // of File1, as listed
    QString readKey(int cell) const;
    // What a cell is drawn from when the cells are arranged anew.
    struct Source {
        enum Kind { Read, Image, Empty } kind = Read;
        // Image: the cell's inside as it was drawn, in its page's drawing
        // (shared with the page until the page is drawn on).
        QImage page;
        QRect inside;
    };
    Source carry(int cell) const;
    enum class Arrange { Build, Change, Resize };
    // Steps 2 to 6 of a build: the frames, page 0 and the grid; the cell
    // size is taken anew only for a build.
    void layOutPageZero(bool newCellSize);
    // Places every cell of cellNames_ from its source, but the first kept
    // (a change: they stay as drawn); the files to read go to the loader,
    // in list order.
    void arrange(std::vector<Source> sources, Arrange how, int kept = 0);
    void ensurePage(int page);
    QRect cellRect(int cell) const;
    void recordCell(int cell, const QRect &r, const QString &path);
    void drawCell(int cell, const thumbs::Thumb &t, const QString &path);
    void placeCell(int cell, const Source &from, const QString &path);
    // Draws the cells whose thumbnails came in, in list order. Invoked by
    // name from the reader threads, so that Qt makes the queued call.
    Q_INVOKABLE void pumpCells();
    void dropCells();
    void relayout(); // the list's size changed
    // Room for a page at the list's size now (one cell, cut by it at the least).
    bool hasRoom() const;
    void finishFlags();
    ThumbPage *page(int index) const;
    void connectPage(ThumbPage *page);
    HtmlGalleryPages::Look look() const;
    void DrawProgressBar(QWidget *box, int position, int total, uint32_t fill, uint32_t back);
    void unloadWorkPage();

    bool userMode_ = true;
    forms::PropertyBag store_;
    int buildSerial_ = 0;
    bool lackedRoom_ = false; // the last build found no room for a page
    // What the cells show: the folder, its files and their stamps.
    QString cellFolder_;
    QStringList cellNames_;
    QVector<FileStamp> cellStamps_;
    bool cellsLive_ = false;   // the cells follow cellFolder_ (a build ran, no sheets since)
    bool warnPending_ = false; // the build's page check waits for room
    bool scrollToMark_ = false; // the mark's page comes into view once drawn
    std::vector<int> waiting_; // cells to draw, in list order, from waitingHead_
    size_t waitingHead_ = 0;
    std::unique_ptr<thumbs::ThumbLoader> loader_;
    bool relayoutQueued_ = false;
    int pagesReady_ = 1; // pages laid out for the cells (the rest waits to be reused or goes)
    bool changePending_ = false; // a change came while the list had no room
    QSize arrangedFor_; // the viewport the cells were last arranged for
    int rows_ = 0, leftOffset_ = 0, topOffset_ = 0, pitchX_ = 0, pitchY_ = 0;
    int statusFiles_ = -1, statusPerPage_ = -1; // the last ThumbPageStatus
    bool exporting_ = false; // an album export runs (a second one is refused)
    QImage previewSample_;
    QString markedFile_;
    shell::FolderListing offered_; // see takeListing

    uint32_t frameColor_ = 0, thumbColor_ = 0, pageColor_ = 0, selectColor_ = 0x00FF00, borderColor_ = 0;
    uint32_t infoBack_ = 0, infoFore_ = 0x008080;
    bool compressToJpg_ = false, compressNoGif_ = false;
    int printResolution_ = 200, thumbSize_ = 60, printCols_ = 5, printZoom_ = 100;
    int htmlBorder_ = 0, htmlSize_ = 200;
    uint32_t htmlBorderColor_ = 0x808080, htmlBack_ = 0x353535, htmlFore_ = 0x808080, htmlLine_ = 0x330099,
             htmlLink_ = 0xC0C0C0, htmlHoverFore_ = 0xFFFFFF, htmlHoverBack_ = 0x330099,
             htmlFrameBack_ = 0x575757, htmlFrameBorder_ = 0x808080;
    int htmlLinkStyle_ = 0, htmlPresets_ = 0;
    int language_ = 0, pagePresets_ = 0;
    bool autoUpdate_ = false;
    uint32_t floodColor_ = 0x0000FF;
    int maxPages_ = 100, extraWidth_ = 0, extraHeight_ = 0;
};
