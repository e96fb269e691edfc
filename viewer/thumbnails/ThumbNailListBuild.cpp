// The thumbnail list's page build: one cell per file of the folder.
#include "viewer/thumbnails/ThumbNailList.h"

#include "viewer/thumbnails/ThumbLoader.h"
#include "viewer/thumbnails/ThumbPage.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"

#include <QScrollBar>
#include <memory>

namespace {

constexpr int kCellGap = 11;   // between cells
constexpr int kCellMargin = 3; // the picture keeps this much inside its cell

[[noreturn]] void divisionByZero()
{
    throw forms::Error(11, QStringLiteral("ThumbNailList"), QStringLiteral("Division by zero"));
}

} // namespace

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

void ThumbNailList::Makegallery()
{
    const int serial = ++buildSerial_;
    const QPointer<ThumbNailList> self(this);
    lackedRoom_ = false;
    // Any failure ends the build; the flags are restored all the same.
    try {
        ResetLoading();
        SheetShown = false;
        GalleryBusy = false;
        Loading = true;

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

        CellHeight = thumbSize_ + 3 + extraHeight_;
        CellWidth = thumbSize_ + 3 + extraWidth_;
        const int pitchX = CellWidth + kCellGap, pitchY = CellHeight + kCellGap;
        if (pitchX <= 0 || pitchY <= 0)
            divisionByZero();
        CellColumns = page0->width() / pitchX;
        const int rows = page0->height() / pitchY;
        const int leftOffset = forms::roundEven(page0->width() / 2.0 - CellColumns * pitchX / 2.0);
        const int topOffset = forms::roundEven(page0->height() / 2.0 - rows * pitchY / 2.0);
        page0->Cls();

        QString folder;
        int n;
        if (userMode_) {
            folder = File1Path.endsWith(u'/') ? File1Path : File1Path + u'/';
            n = int(File1.size());
            CellsPerPage = CellColumns * rows;
            if (CellsPerPage == 0) {
                // A collapsed strip: its pages are built once it has room.
                lackedRoom_ = !File1.isEmpty();
                divisionByZero();
            }
            const int pagesNeeded = n / CellsPerPage;
            if (pagesNeeded > maxPages_) {
                CheckPageCount(pagesNeeded, maxPages_, CellsPerPage, thumbSize_,
                               QStringLiteral("%1x%2").arg(page0->width()).arg(page0->height()));
                ResetLoading();
                finishFlags();
                return;
            }
            emit ThumbPageStatus(thumbSize_, CellsPerPage, pagesNeeded, n);
            if (!self || serial != buildSerial_)
                return;
        } else {
            n = CellsPerPage = CellColumns * rows;
        }

        CellTable = QVector<Cell>(n + 1);
        UnreadableFiles = 0;

        QStringList paths;
        if (userMode_) {
            for (const QString &name : File1)
                paths << folder + name;
        }
        std::unique_ptr<thumbs::ThumbLoader> loader;
        if (userMode_)
            loader = std::make_unique<thumbs::ThumbLoader>(paths, CellWidth, CellHeight, kCellMargin);

        int p = 0, c = 0, r = 0;
        const forms::LoopGuard guard{this};
        for (int i = 0; i < n; ++i) {
            forms::DoEvents();
            if (!guard.stands())
                return; // the list went, or the program ends
            // Another build ran in the pause: this one ends here.
            if (serial != buildSerial_ || StopLoading)
                break;

            thumbs::Thumb t;
            if (userMode_) {
                const QString name = i < File1.size() ? File1[i] : QString();
                if (name.isEmpty()) {
                    finishFlags();
                    return;
                }
                const QString full = folder + name;
                t = full == paths.value(i) ? loader->take(i)
                                           : thumbs::loadThumb(full, CellWidth, CellHeight, kCellMargin, thumbs::iconFolder());
            } else {
                t.width = previewSample_.width();
                t.height = previewSample_.height();
                const QSize fit = thumbs::fitInBox(CellWidth, CellHeight, t.width, t.height, kCellMargin);
                if (!fit.isEmpty())
                    t.picture = previewSample_.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            P_loadWidth = t.width;
            P_loadHeight = t.height;
            if (t.unreadable)
                ++UnreadableFiles;

            if (i >= (p + 1) * CellsPerPage) {
                ++p;
                c = 0;
                r = 0;
                LoadThumbPage(p, page0->x(), PageGap * (p + 1) + p * page0->height(), page0->width(),
                              page0->height());
                fitFrameToPage(page(p));
                V_Scroll->setPageStep(std::max(1, ThumbOuterFrame->height()));
                V_Scroll->setSingleStep(std::max(1, pitchY));
            }

            int w = 0, h = 0;
            FitInBox(CellWidth, CellHeight, w, h, kCellMargin);
            if (w != 0 && h > 0) {
                const int x = leftOffset + c * pitchX;
                const int y = topOffset + r * pitchY;
                const int right = x + CellWidth, bottom = y + CellHeight;
                ThumbPage *pg = page(p);
                pg->fillBox(x - 1, y - 1, right + 1, bottom + 1, borderColor_);
                pg->fillBox(x, y, right, bottom, thumbColor_);
                pg->drawPicture(t.picture, forms::roundEven(x + (CellWidth - w) / 2.0),
                                forms::roundEven(y + (CellHeight - h) / 2.0));
                CellTable[i] = Cell{true, x, y, right, bottom, userMode_ ? paths.value(i) : QString(), p};
                if (userMode_ && !markedFile_.isEmpty() && CellTable[i].path == markedFile_)
                    showMark(i, p);
            }
            if (++c > CellColumns - 1) {
                ++r;
                c = 0;
            }
        }
        endBuild();
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
        if (self && serial == buildSerial_)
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
