// The thumbnail list's page build: one cell per file of the folder. The
// cells are drawn from the event loop as the files' thumbnails come in from
// the readers, in list order; a change of the folder or of the list's size
// moves the cells drawn and reads only the files that are new.
#include "viewer/thumbnails/ThumbNailList.h"

#include "viewer/thumbnails/ThumbLoader.h"
#include "viewer/thumbnails/ThumbPage.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"

#include <QElapsedTimer>
#include <QHash>
#include <QScrollBar>

namespace {

constexpr int kCellGap = 11;   // between cells
constexpr int kCellMargin = 3; // the picture keeps this much inside its cell
// The longest the interface thread draws cells at a time before events run.
constexpr int kDrawSliceMs = 10;

[[noreturn]] void divisionByZero()
{
    throw forms::Error(11, QStringLiteral("ThumbNailList"), QStringLiteral("Division by zero"));
}

} // namespace

// ---- The build ----------------------------------------------------------------------

// What the loader knows a cell's file by: a file renamed keeps it.
QString ThumbNailList::readKey(int i) const
{
    const FileStamp &s = cellStamps_.at(i);
    return QStringLiteral("%1:%2:%3:%4").arg(s.dev).arg(s.ino).arg(s.size).arg(s.mtime);
}

void ThumbNailList::finishFlags()
{
    Loading = false;
    StopLoading = false;
    PrintRequested = false;
    Gradient->hide();
}

bool ThumbNailList::fitFrameToPage(ThumbPage *last)
{
    const int need = last->y() + last->height() + PageGap;
    if (need > ThumbOuterFrame->height()) {
        ThumbInnerframe->resize(ThumbInnerframe->width(), need);
        V_Scroll->show();
        V_Scroll->setMaximum(ThumbInnerframe->height() - ThumbOuterFrame->height() - FrameMargin);
        return true;
    }
    ThumbInnerframe->resize(ThumbInnerframe->width(), ThumbOuterFrame->height() - 1);
    V_Scroll->hide();
    V_Scroll->setMaximum(0);
    return false;
}

void ThumbNailList::endBuild()
{
    if (basketHook())
        basketHook()(File1.size() >= 2);
    finishFlags();
}

void ThumbNailList::dropCells()
{
    waiting_.clear();
    waitingHead_ = 0;
    cellsLive_ = false;
    if (loader_)
        loader_->want({});
}

void ThumbNailList::layOutPageZero(bool newCellSize)
{
    PageGap = 2 * FrameMargin;
    PageHeight = ThumbOuterFrame->height() - 2 * PageGap;
    PageWidth = ThumbOuterFrame->width() - 2 * FrameMargin;
    paintBack(ThumbOuterFrame, frameColor_);
    paintBack(ThumbInnerframe, frameColor_);
    ThumbInnerframe->show();
    V_Scroll->hide();
    ThumbInnerframe->setGeometry(ThumbInnerframe->x(), 0, std::max(0, PageWidth),
                                 std::max(0, ThumbOuterFrame->height() - 1));

    ThumbPage *page0 = ThumbPage_[0];
    page0->show();
    page0->setBackColor(pageColor_);
    page0->setGeometry(forms::roundEven(ThumbInnerframe->width() / 2.0 - std::max(0, PageWidth) / 2.0), PageGap,
                       std::max(0, PageWidth), std::max(0, PageHeight));
    page0->fitSurface();

    if (newCellSize) {
        CellHeight = thumbSize_ + 3 + extraHeight_;
        CellWidth = thumbSize_ + 3 + extraWidth_;
    }
    pitchX_ = CellWidth + kCellGap;
    pitchY_ = CellHeight + kCellGap;
    if (pitchX_ <= 0 || pitchY_ <= 0)
        divisionByZero();
    // A page narrower or lower than a cell holds one, cut by the page, as a
    // strip pulled that small keeps showing the cells it has.
    CellColumns = page0->width() > 0 ? std::max(1, page0->width() / pitchX_) : 0;
    rows_ = page0->height() > 0 ? std::max(1, page0->height() / pitchY_) : 0;
    leftOffset_ = forms::roundEven(page0->width() / 2.0 - CellColumns * pitchX_ / 2.0);
    topOffset_ = forms::roundEven(page0->height() / 2.0 - rows_ * pitchY_ / 2.0);
    CellsPerPage = CellColumns * rows_;
    page0->Cls();
    pagesReady_ = 1;
    arrangedFor_ = ThumbOuterFrame->size();
}

void ThumbNailList::Makegallery()
{
    const int serial = ++buildSerial_;
    const forms::LoopGuard guard{this};
    lackedRoom_ = false;
    // Any failure ends the build; the flags are restored all the same.
    try {
        ResetLoading();
        SheetShown = false;
        GalleryBusy = false;
        Loading = true;
        layOutPageZero(true);

        if (!userMode_) {
            // The designed sample in every cell of page 0.
            const int n = CellsPerPage;
            CellTable = QVector<Cell>(n + 1);
            UnreadableFiles = 0;
            thumbs::Thumb t;
            t.width = previewSample_.width();
            t.height = previewSample_.height();
            const QSize fit = thumbs::fitInBox(CellWidth, CellHeight, t.width, t.height, kCellMargin);
            if (!fit.isEmpty())
                t.picture = previewSample_.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            for (int i = 0; i < n; ++i)
                drawCell(i, t, QString());
            endBuild();
            return;
        }

        cellFolder_ = File1Path;
        cellNames_ = File1;
        cellStamps_ = File1Stamps_;
        cellsLive_ = true;
        warnPending_ = true;
        scrollToMark_ = true;
        UnreadableFiles = 0;
        if (!loader_ || loader_->cellWidth() != CellWidth || loader_->cellHeight() != CellHeight) {
            loader_.reset();
            loader_ = std::make_unique<thumbs::ThumbLoader>(CellWidth, CellHeight, kCellMargin, [this] {
                // On a reader thread: the cells are drawn on the interface thread.
                QMetaObject::invokeMethod(this, "pumpCells", Qt::QueuedConnection);
            });
        }
        arrange(std::vector<Source>(size_t(cellNames_.size())), Arrange::Build);
        if (!guard.stands() || serial != buildSerial_)
            return;
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
        if (guard.stands() && serial == buildSerial_) {
            dropCells();
            finishFlags();
        }
    }
}

void ThumbNailList::arrange(std::vector<Source> sources, Arrange how, int kept)
{
    const int serial = buildSerial_;
    const forms::LoopGuard guard{this};
    const QString folder = cellFolder_.endsWith(u'/') ? cellFolder_ : cellFolder_ + u'/';
    const int n = int(cellNames_.size());

    // The page in view, by its first cell, and the offset within it.
    const int oldStride = PageGap + std::max(0, PageHeight);
    const int oldValue = V_Scroll->isHidden() ? 0 : V_Scroll->value();
    const int topPage = oldStride > 0 ? (oldValue + oldStride / 2) / oldStride : 0;
    const int anchor = topPage * std::max(0, CellsPerPage);
    const int offset = oldValue - topPage * oldStride;

    // The first `kept` cells stay as they are drawn (the grid is the same);
    // the rest is drawn anew.
    kept = how == Arrange::Change ? std::clamp(kept, 0, n) : 0;
    clearBox();
    BoxIndex = -1;
    BoxPage = 0;
    if (how != Arrange::Build && kept == 0)
        layOutPageZero(false);
    QVector<Cell> table(n + 1);
    std::copy(CellTable.cbegin(), CellTable.cbegin() + std::min<qsizetype>(kept, CellTable.size()), table.begin());
    CellTable = std::move(table);
    waiting_.clear();
    waitingHead_ = 0;

    const bool fits = CellsPerPage > 0 && n / CellsPerPage <= maxPages_;
    if (!fits) {
        // Nothing is drawn: every file waits for room (a strip pulled open,
        // a larger window) or for the folder to fit.
        lackedRoom_ = CellsPerPage == 0 && n > 0;
        UnloadThumbPages();
        ThumbPage_[0]->Cls();
        for (int i = 0; i < n; ++i)
            CellTable[i] = Cell{false, 0, 0, 0, 0, QString(), 0, true};
        if (how != Arrange::Build)
            fitFrameToPage(ThumbPage_[0]);
        if (loader_)
            loader_->want({});
        if (CellsPerPage > 0 && warnPending_) {
            // Once for a folder chosen: a change of it or a new size of the
            // list does not ask again.
            warnPending_ = false;
            CheckPageCount(n / CellsPerPage, maxPages_, CellsPerPage, thumbSize_,
                           QStringLiteral("%1x%2").arg(ThumbPage_[0]->width()).arg(ThumbPage_[0]->height()));
            if (!guard.stands() || serial != buildSerial_)
                return;
        }
        finishFlags();
        return;
    }
    lackedRoom_ = false;
    warnPending_ = false;
    if (how == Arrange::Build || n != statusFiles_ || CellsPerPage != statusPerPage_) {
        statusFiles_ = n;
        statusPerPage_ = CellsPerPage;
        emit ThumbPageStatus(thumbSize_, CellsPerPage, n / CellsPerPage, n);
        if (!guard.stands() || serial != buildSerial_)
            return;
    }

    // What is drawn from the first cell not kept on goes: the rest of its
    // page, and the pages after it, which are made again as needed.
    // The pages are laid out again as cells come onto them; what is left
    // over at the end goes.
    if (kept > 0) {
        const int p = kept / CellsPerPage;
        pagesReady_ = std::min(p + 1, pagesReady_);
        if (ThumbPage *pg = p < pagesReady_ ? page(p) : nullptr)
            for (int i = kept; i < (p + 1) * CellsPerPage; ++i) {
                const QRect r = cellRect(i).adjusted(-1, -1, 1, 1);
                pg->fillBox(r.left(), r.top(), r.right(), r.bottom(), pg->BackColor());
            }
    } else if (how != Arrange::Build) {
        pagesReady_ = 1;
    }

    std::vector<thumbs::ThumbLoader::Job> jobs;
    for (int i = 0; i < n; ++i) {
        if (i < kept) {
            if (CellTable[i].waiting) {
                waiting_.push_back(i);
                jobs.push_back({readKey(i), folder + cellNames_[i]});
            } else if (CellTable[i].drawn && CellTable[i].path == markedFile_) {
                showMark(i, CellTable[i].page, false);
            }
            continue;
        }
        Source &s = sources[size_t(i)];
        if (s.kind == Source::Image) {
            placeCell(i, s, folder + cellNames_[i]);
        } else if (s.kind == Source::Read) {
            CellTable[i].waiting = true;
            waiting_.push_back(i);
            jobs.push_back({readKey(i), folder + cellNames_[i]});
        }
        s.page = QImage();
    }
    if (how != Arrange::Build) {
        // The same page in view; after a new size, the page that now holds
        // the cell that headed it.
        const int p = n > 0 ? std::min(anchor / CellsPerPage, (n - 1) / CellsPerPage) : 0;
        ensurePage(p);
        trimPages(pagesReady_ - 1);
        fitFrameToPage(ThumbPage_.last());
        V_Scroll->setValue(std::clamp(p * (PageGap + PageHeight) + offset, 0, V_Scroll->maximum()));
        V_Scroll_Change();
    }
    if (loader_)
        loader_->want(std::move(jobs));
    if (waiting_.empty()) {
        endBuild();
        return;
    }
    Loading = true;
    pumpCells();
}

void ThumbNailList::ensurePage(int p)
{
    ThumbPage *page0 = ThumbPage_[0];
    for (; pagesReady_ <= p; ++pagesReady_) {
        const int k = pagesReady_;
        LoadThumbPage(k, page0->x(), PageGap * (k + 1) + k * page0->height(), page0->width(), page0->height());
        if (ThumbPage *made = page(k))
            fitFrameToPage(made);
        V_Scroll->setPageStep(std::max(1, ThumbOuterFrame->height()));
        V_Scroll->setSingleStep(std::max(1, pitchY_));
    }
}

QRect ThumbNailList::cellRect(int i) const
{
    const int k = i % CellsPerPage;
    const int x = leftOffset_ + (k % CellColumns) * pitchX_;
    const int y = topOffset_ + (k / CellColumns) * pitchY_;
    return QRect(QPoint(x, y), QPoint(x + CellWidth, y + CellHeight));
}

void ThumbNailList::recordCell(int i, const QRect &r, const QString &path)
{
    const int p = i / CellsPerPage;
    CellTable[i] = Cell{true, r.left(), r.top(), r.right(), r.bottom(), path, p};
    if (!markedFile_.isEmpty() && path == markedFile_) {
        showMark(i, p, scrollToMark_);
        scrollToMark_ = false;
    }
}

void ThumbNailList::drawCell(int i, const thumbs::Thumb &t, const QString &path)
{
    P_loadWidth = t.width;
    P_loadHeight = t.height;
    if (t.unreadable)
        ++UnreadableFiles;
    CellTable[i] = Cell{};
    int w = 0, h = 0;
    FitInBox(CellWidth, CellHeight, w, h, kCellMargin);
    if (w == 0 || h <= 0)
        return; // nothing to show: the place stays empty
    const int p = i / CellsPerPage;
    ensurePage(p);
    const QRect r = cellRect(i);
    page(p)->drawCell(r, borderColor_, thumbColor_, t.picture,
                      QPoint(forms::roundEven(r.left() + (CellWidth - w) / 2.0),
                             forms::roundEven(r.top() + (CellHeight - h) / 2.0)));
    recordCell(i, r, path);
}

void ThumbNailList::placeCell(int i, const Source &from, const QString &path)
{
    const int p = i / CellsPerPage;
    ensurePage(p);
    const QRect r = cellRect(i);
    page(p)->drawCell(r, borderColor_, std::nullopt, from.page, r.topLeft(), from.inside);
    recordCell(i, r, path);
}

ThumbNailList::Source ThumbNailList::carry(int i) const
{
    if (i < 0 || i >= CellTable.size() || i >= cellNames_.size())
        return {};
    const Cell &c = CellTable.at(i);
    const ThumbPage *p = page(c.page);
    if (c.drawn && p)
        return {Source::Image, p->surface(), QRect(QPoint(c.left, c.top), QPoint(c.right, c.bottom))};
    return {c.waiting || c.drawn ? Source::Read : Source::Empty, {}, {}};
}

void ThumbNailList::pumpCells()
{
    if (!cellsLive_ || !loader_ || lackedRoom_ || SheetShown || waitingHead_ >= waiting_.size())
        return;
    if (StopLoading) {
        // Ended from outside: what is drawn stays.
        dropCells();
        finishFlags();
        return;
    }
    const QString folder = cellFolder_.endsWith(u'/') ? cellFolder_ : cellFolder_ + u'/';
    QElapsedTimer slice;
    slice.start();
    while (waitingHead_ < waiting_.size()) {
        const int i = waiting_[waitingHead_];
        std::optional<thumbs::Thumb> t = loader_->take(readKey(i));
        if (!t) {
            // Without reader threads the next file is read here, one a turn
            // of the event loop.
            if (!loader_->hasReaders() && loader_->readOneHere())
                QMetaObject::invokeMethod(this, [this] { pumpCells(); }, Qt::QueuedConnection);
            return;
        }
        ++waitingHead_;
        drawCell(i, *t, folder + cellNames_[i]);
        if (waitingHead_ < waiting_.size() && slice.elapsed() >= kDrawSliceMs) {
            QMetaObject::invokeMethod(this, [this] { pumpCells(); }, Qt::QueuedConnection);
            return;
        }
    }
    endBuild();
}

// ---- Changes of the folder and of the list's size ---------------------------------

bool ThumbNailList::hasRoom() const
{
    const int pageW = ThumbOuterFrame->width() - 2 * FrameMargin, pageH = ThumbOuterFrame->height() - 4 * FrameMargin;
    return pitchX_ > 0 && pitchY_ > 0 && pageW > 0 && pageH > 0;
}

void ThumbNailList::FolderChanged()
{
    if (!userMode_)
        return;
    listFiles();
    if (!cellsLive_ || SheetShown || cellFolder_ != File1Path)
        return;
    // A strip with no room (collapsed) keeps its cells: the change is taken
    // in once it has room again.
    if (!hasRoom() && !lackedRoom_) {
        changePending_ = true;
        return;
    }
    changePending_ = false;
    const QVector<FileStamp> &stamps = File1Stamps_;
    if (File1 == cellNames_ && stamps == cellStamps_)
        return;

    QHash<QString, int> oldByName, newByName;
    oldByName.reserve(cellNames_.size());
    for (int i = 0; i < cellNames_.size(); ++i)
        oldByName.insert(cellNames_[i], i);
    newByName.reserve(File1.size());
    for (int j = 0; j < File1.size(); ++j)
        newByName.insert(File1[j], j);
    // The files gone by their name, by what file they are: a renamed one
    // keeps its picture.
    QHash<QPair<qint64, qint64>, int> gone;
    for (int i = 0; i < cellNames_.size(); ++i)
        if (!newByName.contains(cellNames_[i]))
            gone.insert({cellStamps_[i].dev, cellStamps_[i].ino}, i);

    // Where the grid stays, the cells up to the first change stay drawn.
    int kept = 0;
    if (ThumbOuterFrame->size() == arrangedFor_ && !lackedRoom_)
        while (kept < std::min(File1.size(), cellNames_.size()) && File1[kept] == cellNames_[kept] &&
               stamps[kept] == cellStamps_[kept])
            ++kept;
    std::vector<Source> sources(size_t(File1.size()));
    for (int j = kept; j < File1.size(); ++j) {
        // The file under its name, or renamed to it; one written again (or
        // another file under the name) is read again.
        int i = oldByName.value(File1[j], -1);
        if (i >= 0 && cellStamps_[i] != stamps[j])
            i = -1;
        if (i < 0) {
            i = gone.value({stamps[j].dev, stamps[j].ino}, -1);
            if (i >= 0 && cellStamps_[i] != stamps[j])
                i = -1;
        }
        if (i >= 0)
            sources[size_t(j)] = carry(i);
    }
    cellNames_ = File1;
    cellStamps_ = stamps;
    arrange(std::move(sources), Arrange::Change, kept);
}

void ThumbNailList::relayout()
{
    if (!userMode_ || !cellsLive_ || SheetShown)
        return;
    // Collapsed, the strip keeps what it drew for when it opens again.
    if (!hasRoom() && !lackedRoom_)
        return;
    try {
        if (changePending_)
            FolderChanged();
        if (ThumbOuterFrame->size() == arrangedFor_)
            return;
        std::vector<Source> sources(size_t(cellNames_.size()));
        for (int i = 0; i < cellNames_.size(); ++i)
            sources[size_t(i)] = carry(i);
        arrange(std::move(sources), Arrange::Resize);
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
        dropCells();
        finishFlags();
    }
}

void ThumbNailList::CheckPageCount(int pagesNeeded, int maxPages, int cellsPerPage, int size,
                                   const QString &pageSizeText)
{
    Q_UNUSED(pagesNeeded);
    Q_UNUSED(cellsPerPage);
    Q_UNUSED(pageSizeText);
    // The largest smaller size at which the folder would fit (not shown).
    ThumbPage *page0 = ThumbPage_[0];
    for (int s = size - 1; s >= 0; --s) {
        const int pitch = s + 15;
        const int per = (page0->width() / pitch) * (page0->height() / pitch);
        if (per > 0 && int(File1.size()) / per <= maxPages)
            break;
    }
    QString title;
    if (language_ == 1)
        title = QStringLiteral("Te veel Thumbnailpagina's");
    else if (language_ == 0)
        title = QStringLiteral("To mutch pages to generate");
    else
        return;
    forms::MsgBox(QString(), forms::vbExclamation | forms::vbOKOnly, title);
}
