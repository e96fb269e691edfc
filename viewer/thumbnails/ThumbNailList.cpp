/*
 * Builds the thumbnail list widget: an info label over a one-pixel gradient strip, an outer frame
 * that clips an inner frame holding ThumbPage surfaces, and a vertical scroll bar that slides the
 * inner frame. The constructor makes these children, lists the current folder through listFiles,
 * then sizes them with Layout. Layout builds the gallery at once in design mode; in user mode it
 * queues one relayout once cells exist. Hover and clicks on a page are matched against CellTable
 * by hitTest. The selection box's place (BoxIndex, BoxPage) and CurrentThumbFile are shared by the
 * selection, marking and signal methods.
 */
#include "viewer/thumbnails/ThumbNailList.h"

#include "viewer/thumbnails/ThumbLoader.h"
#include "viewer/thumbnails/ThumbPage.h"
#include "platform/forms/Error.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "platform/shell/PathText.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/SystemColors.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Runs one step of a routine whose failing steps are skipped.
constexpr forms::ResumeNext<std::exception> step{lcViewer};

// The designed sample picture (200 x 150) that stands in for every picture
// while the host is in design mode.
QImage makeSample()
{
    // RGB32 has no alpha, so the two fills must cover all 150 rows: sky on rows 0 to 99, ground on
    // rows 100 to 149, then a 30-pixel disc drawn in the sky.
    QImage img(200, 150, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 100);
    sky.setColorAt(0, QColor(0x40, 0x70, 0xC0));
    sky.setColorAt(1, QColor(0xB0, 0xD0, 0xF0));
    p.fillRect(0, 0, 200, 100, sky);
    p.fillRect(0, 100, 200, 50, QColor(0x50, 0x90, 0x40));
    p.setBrush(QColor(0xF0, 0xD0, 0x40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(140, 20, 30, 30);
    return img;
}

} // namespace

const QStringList &ThumbNailList::FilePattern()
{
    // Built once, on the first call, by splitting at each semicolon; listFiles turns these globs
    // into the extension set it lists the folder with.
    static const QStringList pattern = QStringLiteral(
        "*.bmp;*.dib;*.emf;*.gif;*.icb;*.ico;*.jpg;*.jpeg;*.pbm;*.pcd;*.pcx;*.pgm;*.png;*.ppm;*.psd;*.psp;*.rle;"
        "*.tga;*.sgi;*.tif;*.tiff;*.vda;*.vst;*.wbmp;*.wmf;*.asf;*.dat;*.vod;*.swf;*.mp3;*.mpeg;*.htm;*.html;"
        "*.avi;*.mid;*.mpg;*.wma;*.wmv;*.asf;*.wav").split(u';');
    return pattern;
}

// A plain QWidget paints its Window palette colour only with autoFillBackground on, so both are
// set together.
void ThumbNailList::paintBack(QWidget *w, uint32_t color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, forms::toQColor(color));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A function-local static, made on first use, so every list shares one hook.
std::function<void(bool)> &ThumbNailList::basketHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

void ThumbNailList::setBasketMenuHook(std::function<void(bool)> hook)
{
    basketHook() = std::move(hook);
}

// Page 0 is made here and always kept: trimPages never drops below one page, and LoadThumbPage
// copies its back colour to every page it adds.
ThumbNailList::ThumbNailList(QWidget *parent) : QWidget(parent)
{
    LbInfo = new QLabel(QStringLiteral(" Info:"), this);
    LbInfo->setObjectName(QStringLiteral("LbInfo"));
    QFont f(QStringLiteral("Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    LbInfo->setFont(f);
    LbInfo->setFixedHeight(kInfoHeight);
    setInfoBackColor(0x000000);
    setInfoForeColor(0x008080);

    Gradient = new ThumbPage(-1, this);
    Gradient->setObjectName(QStringLiteral("Gradient"));
    Gradient->setFixedHeight(1);
    Gradient->setBackColor(0xFFFFFF);
    Gradient->Cls();
    Gradient->hide();

    ThumbOuterFrame = new QWidget(this);
    ThumbOuterFrame->setObjectName(QStringLiteral("ThumbOuterFrame"));
    ThumbInnerframe = new QWidget(ThumbOuterFrame);
    ThumbInnerframe->setObjectName(QStringLiteral("ThumbInnerframe"));
    paintBack(ThumbOuterFrame, frameColor_);
    paintBack(ThumbInnerframe, frameColor_);
    auto *page0 = new ThumbPage(0, ThumbInnerframe);
    page0->setObjectName(QStringLiteral("ThumbPage"));
    ThumbPage_.append(page0);
    connectPage(page0);

    V_Scroll = new QScrollBar(Qt::Vertical, this);
    V_Scroll->setObjectName(QStringLiteral("V_Scroll"));
    V_Scroll->setFixedWidth(kScrollWidth);
    V_Scroll->setRange(0, 0);
    V_Scroll->hide();
    connect(V_Scroll, &QScrollBar::valueChanged, this, [this] { V_Scroll_Change(); });

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    // VScroll1 stays pinned at 1: any change sets it back, and setting it while it is already 1
    // emits no further valueChanged, so the handler does not recurse.
    VScroll1->setRange(0, 10);
    VScroll1->setValue(1);
    VScroll1->hide();
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1->setValue(1); });

    previewSample_ = makeSample();
    // Starts at the process's working folder; setFolder later replaces it with a cleaned absolute
    // path.
    File1Path = QDir::currentPath();
    listFiles();
    resize(400, 150);
    Layout();
}

ThumbNailList::~ThumbNailList()
{
    // Raised before the loader goes, so a load still under way sees it stop.
    StopLoading = true;
    // No reader reports to the list from now on.
    loader_.reset();
}

ThumbPage *ThumbNailList::page(int index) const
{
    // Out-of-range indexes give nullptr, which every caller checks.
    return index >= 0 && index < ThumbPage_.size() ? ThumbPage_[index] : nullptr;
}

void ThumbNailList::connectPage(ThumbPage *p)
{
    // The page's second and third integer arguments are dropped; only the page index, the button
    // and the coordinates are passed on.
    connect(p, &ThumbPage::MouseMove, this, [this](int index, int, int, double x, double y) {
        pageMouseMove(index, x, y);
    });
    connect(p, &ThumbPage::MouseDown, this, [this](int index, int button, int, double x, double y) {
        pageMouseDown(index, button, x, y);
    });
    connect(p, &ThumbPage::DblClick, this, [this](int index) { pageDblClick(index); });
}

// ---- Layout -------------------------------------------------------------------

void ThumbNailList::resizeEvent(QResizeEvent *)
{
    Layout();
}

void ThumbNailList::Layout()
{
    // Both are set anew on every layout, so values changed elsewhere do not survive a resize.
    FrameMargin = 5;
    FrameReserve = 0;
    const int scrollW = V_Scroll->width();
    // Each step runs alone: one that throws is skipped, and the layout goes on with the next.
    step([&] { LbInfo->move(0, 0); });
    step([&] { Gradient->move(0, LbInfo->height() - Gradient->height()); });
    step([&] {
        QRect r = ThumbOuterFrame->geometry();
        // With the label hidden the frame takes the whole height; the width always leaves room for
        // the scroll bar at its right.
        if (LbInfo->isHidden()) {
            r.moveTo(0, 0);
            r.setHeight(std::max(0, height() - FrameReserve));
        } else {
            r.moveTo(0, LbInfo->height());
            r.setHeight(std::max(0, height() - LbInfo->height() - FrameReserve));
        }
        r.setWidth(std::max(0, width() - scrollW - FrameReserve));
        ThumbOuterFrame->setGeometry(r);
    });
    step([&] {
        LbInfo->resize(ThumbOuterFrame->width() + scrollW, LbInfo->height());
        Gradient->resize(LbInfo->width(), Gradient->height());
    });
    step([&] {
        // With FrameMargin 5 the margin is 12.5: an outer frame of 383 x 150 gives an inner width
        // of roundEven(370.5) = 370 and a least height of roundEven(137.5) = 138. A taller inner
        // frame keeps its height, and the scroll bar reaches the rest.
        const double margin = 2.5 * FrameMargin;
        int h = ThumbInnerframe->height();
        const int least = forms::roundEven(ThumbOuterFrame->height() - margin);
        if (h < least)
            h = least;
        ThumbInnerframe->setGeometry(FrameMargin, FrameMargin,
                                     std::max(0, forms::roundEven(ThumbOuterFrame->width() - margin)), std::max(0, h));
    });
    // The scroll bar sits just right of the outer frame, with its top and height.
    step([&] { V_Scroll->setGeometry(ThumbOuterFrame->width(), ThumbOuterFrame->y(), scrollW, ThumbOuterFrame->height()); });
    // relayoutQueued_ folds the many resizes of one event-loop turn into a single queued relayout.
    if (!userMode_) {
        Makegallery();
    } else if (cellsLive_ && !relayoutQueued_) {
        // The cells follow the new size from the event loop, once the
        // resizes of this turn are over.
        relayoutQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                relayoutQueued_ = false;
                relayout();
            },
            Qt::QueuedConnection);
    }
}

void ThumbNailList::V_Scroll_Change()
{
    // The outer frame clips, so moving the inner frame up by the scroll value is the whole scroll.
    ThumbInnerframe->move(ThumbInnerframe->x(), -V_Scroll->value());
}

// ---- Pages --------------------------------------------------------------------

void ThumbNailList::LoadThumbPage(int Index, int Left, int Top, int Width, int Height)
{
    // A page is added only when Index equals the page count. Any other missing index leaves
    // nothing shown, yet PagesLoaded still grows below.
    step([&] {
        ThumbPage *p = page(Index);
        if (!p && Index == ThumbPage_.size()) {
            p = new ThumbPage(Index, ThumbInnerframe);
            p->setObjectName(QStringLiteral("ThumbPage"));
            p->setBackColor(ThumbPage_[0]->BackColor());
            connectPage(p);
            ThumbPage_.append(p);
        }
        if (!p)
            return;
        p->setGeometry(Left, Top, std::max(0, Width), std::max(0, Height));
        p->fitSurface();
        p->Cls();
        p->show();
    });
    ++PagesLoaded;
}

void ThumbNailList::trimPages(int last)
{
    // last + 1 pages are kept, never fewer than one: last = 2 keeps three, last = -1 keeps page 0.
    // pagesReady_ is held to the same count.
    pagesReady_ = std::min(pagesReady_, std::max(1, last + 1));
    // A page may be the sender of the event being handled: it goes later.
    while (ThumbPage_.size() > std::max(1, last + 1)) {
        ThumbPage *p = ThumbPage_.takeLast();
        p->hide();
        p->deleteLater();
    }
}

// StopLoading is raised, if a load runs, before the pages and cells are dropped, and lowered only
// afterwards, when the new load starts.
void ThumbNailList::ResetLoading()
{
    BoxPage = 0;
    CurrentIndex = 0;
    BoxIndex = 0;
    if (Loading)
        StopLoading = true;
    UnloadThumbPages();
    UnloadInnerFrames();
    dropCells();
    Loading = true;
    StopLoading = false;
}

void ThumbNailList::FitInBox(int MaxWidth, int MaxHeight, int &W, int &H, int Margin) const
{
    // The picture size is P_loadWidth x P_loadHeight; W and H are outputs only.
    const QSize s = thumbs::fitInBox(MaxWidth, MaxHeight, P_loadWidth, P_loadHeight, Margin);
    W = s.width();
    H = s.height();
}

int ThumbNailList::ThumbnailsPerPage() const
{
    // A cell pitch of thumbSize_ + 15: a thumbSize_ of 100 in a 383 x 138 frame fits 383/115 = 3
    // across and 138/115 = 1 down, so 3 cells.
    const int pitch = thumbSize_ + 15;
    if (pitch <= 0)
        throw forms::Error(11, QStringLiteral("ThumbNailList"), QStringLiteral("Division by zero"));
    return (ThumbOuterFrame->width() / pitch) * (ThumbOuterFrame->height() / pitch);
}

int ThumbNailList::ThumbnailPagesNeeded() const
{
    const int perPage = ThumbnailsPerPage();
    if (perPage == 0)
        throw forms::Error(11, QStringLiteral("ThumbNailList"), QStringLiteral("Division by zero"));
    // Integer division: 10 files at 3 a page give 3, with the remainder not counted.
    return int(File1.size()) / perPage;
}

// ---- Folder -------------------------------------------------------------------

void ThumbNailList::listFiles()
{
    // An offered listing is used only when its extensions and cleaned folder match; offered_ is
    // emptied either way, so it serves at most once.
    static const QSet<QString> extensions = shell::PatternExtensions(FilePattern());
    shell::FolderListing listing = std::move(offered_);
    offered_ = {};
    if (listing.extensions != extensions || QDir::cleanPath(listing.folder) != File1Path)
        listing = shell::ListFolder(File1Path, extensions);
    File1 = std::move(listing.names);
    File1Stamps_ = std::move(listing.stamps);
}

void ThumbNailList::setFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // File1Path and the listing stay as they were when the folder is refused.
    if (folder.isEmpty() || !info.isDir()) {
        offered_ = {};
        throw forms::Error(76, QStringLiteral("ThumbNailList"), QStringLiteral("Path not found"));
    }
    const QString next = QDir::cleanPath(info.absoluteFilePath());
    const bool changed = next != File1Path;
    File1Path = next;
    listFiles();
    // Emitted only after the new listing, and only when the cleaned absolute path differs.
    if (changed)
        emit PathChange(File1Path);
}

void ThumbNailList::setpath(const QString &folder)
{
    setFolder(folder);
    markChanged(QStringLiteral("Path"));
    if (autoUpdate_)
        Makegallery();
}

// ---- Hover and selection ------------------------------------------------------

int ThumbNailList::hitTest(int pageIndex, double x, double y) const
{
    // The first drawn cell on that page whose bounds contain the point, edges included; -1 when
    // none does.
    const int n = int(CellTable.size());
    for (int j = 0; j < n; ++j) {
        const Cell &c = CellTable[j];
        if (c.drawn && c.page == pageIndex && c.left <= x && x <= c.right && c.top <= y && y <= c.bottom)
            return j;
    }
    return -1;
}

void ThumbNailList::drawBox(int row, int pageIndex, uint32_t color)
{
    // Rows out of range, undrawn cells and missing pages are ignored; the outline lies one pixel
    // outside the cell.
    if (row < 0 || row >= CellTable.size() || !CellTable[row].drawn)
        return;
    ThumbPage *p = page(pageIndex);
    if (!p)
        return;
    const Cell &c = CellTable[row];
    p->outlineBox(c.left - 1, c.top - 1, c.right + 1, c.bottom + 1, color);
}

void ThumbNailList::clearBox()
{
    // Redrawing the old box in the border colour is what erases the selection.
    drawBox(BoxIndex, BoxPage, borderColor_);
}

void ThumbNailList::showMark(int row, int pageIndex, bool scroll)
{
    clearBox();
    BoxIndex = row;
    BoxPage = pageIndex;
    drawBox(row, pageIndex, selectColor_);
    // Its page in view: the frame shows one page at a time.
    const ThumbPage *p = page(pageIndex);
    // Scrolls only when asked, the page exists and the bar shows. A page not wholly in view is
    // scrolled to PageGap above its top, clamped to the bar's range.
    if (!scroll || !p || V_Scroll->isHidden())
        return;
    const int top = V_Scroll->value(), bottom = top + ThumbOuterFrame->height();
    if (p->y() < top || p->y() + p->height() > bottom)
        V_Scroll->setValue(std::clamp(p->y() - PageGap, 0, V_Scroll->maximum()));
}

void ThumbNailList::MarkFile(const QString &file)
{
    // Compared as an absolute, cleaned path with each drawn cell's path; an empty name clears the
    // mark.
    markedFile_ = file.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const int n = int(CellTable.size());
    for (int j = 0; j < n && !markedFile_.isEmpty(); ++j) {
        if (CellTable[j].drawn && CellTable[j].path == markedFile_) {
            showMark(j, CellTable[j].page);
            scrollToMark_ = false;
            return;
        }
    }
    // Not drawn yet: the box is cleared, and scrollToMark_ asks a later build to bring the mark
    // into view.
    clearBox();
    // Its page comes into view once a build draws it.
    scrollToMark_ = !markedFile_.isEmpty();
}

// The cell under the pointer becomes the current one and carries the box;
// -1 when there is none (the box is then gone).
int ThumbNailList::selectCell(int index, double x, double y)
{
    clearBox();
    const int j = hitTest(index, x, y);
    if (j < 0)
        return -1;
    CurrentThumbFile = CellTable[j].path;
    CurrentIndex = j;
    BoxIndex = j;
    BoxPage = index;
    drawBox(j, index, selectColor_);
    return j;
}

void ThumbNailList::pageMouseMove(int index, double x, double y)
{
    // Hover is ignored while a sheet is shown or a gallery is being made.
    if (SheetShown || GalleryBusy)
        return;
    const int j = selectCell(index, x, y);
    if (j >= 0)
        emit ThumbMove(float(forms::roundEven(x)), float(forms::roundEven(y)), j, QString(CurrentThumbFile));
}

void ThumbNailList::pageMouseDown(int index, int button, double x, double y)
{
    if (SheetShown || GalleryBusy)
        return;
    VScroll1->setValue(1);
    const int j = selectCell(index, x, y);
    if (j >= 0)
        emit ThumbClick(j, short(button), QString(CurrentThumbFile));
}

void ThumbNailList::pageDblClick(int)
{
    if (SheetShown || CurrentThumbFile.isEmpty())
        return;
    // Copies are taken before the signal, and the file is cleared after it, so a second
    // double-click does nothing until a hover or click selects again.
    const int index = CurrentIndex;
    const QString file = CurrentThumbFile;
    emit ThumbDblClick(index, file);
    CurrentThumbFile.clear();
}

// ---- Small methods -------------------------------------------------------------

QString ThumbNailList::Convert_Decimal_To_Hex(int32_t Number, bool IsHtmlHex)
{
    // power grows to the first power of 16 above Number, then steps back one. For 0 or a negative
    // Number the loop never runs, leaving no digits. A Number of 16^7 or more raises an overflow,
    // as 16^8 exceeds INT32_MAX.
    QString digits;
    int64_t power = 1;
    while (power <= Number) {
        power *= 16;
        if (power > INT32_MAX)
            forms::raiseOverflow(QStringLiteral("ThumbNailList"));
    }
    power /= 16;
    int64_t rest = Number;
    while (power != 0) {
        const int digit = int(rest / power);
        rest %= power;
        digits += QChar(digit < 10 ? u'0' + digit : u'A' + digit - 10);
        power /= 16;
    }
    // The HTML form reverses the byte pairs: 0x1A2B3C gives "1A2B3C" and then "3C2B1A". An odd
    // count of digits, such as 0xABC, gives "000000".
    if (IsHtmlHex) {
        switch (digits.size()) {
        case 2: return digits + QStringLiteral("0000");
        case 4: return digits.mid(2, 2) + digits.left(2) + QStringLiteral("00");
        case 6: return digits.mid(4, 2) + digits.mid(2, 2) + digits.left(2);
        default: return QStringLiteral("000000");
        }
    }
    // The plain form pads even counts to six digits; an odd count, such as "ABC", comes back as it
    // is.
    switch (digits.size()) {
    case 0: return QStringLiteral("000000");
    case 2: return QStringLiteral("0000") + digits;
    case 4: return QStringLiteral("00") + digits;
    default: return digits;
    }
}

// No such measure exists here: all resources count as free.
int16_t ThumbNailList::SystemResources()
{
    // Always 100, whatever the machine's state.
    return 100;
}
