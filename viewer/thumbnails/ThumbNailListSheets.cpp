// The thumbnail list's contact sheets: the folder's pictures laid out on
// white sheets shaped like the printer's printable area, shown and printed.
#include "viewer/thumbnails/ThumbNailList.h"

#include "viewer/thumbnails/ThumbLoader.h"
#include "viewer/thumbnails/ThumbPage.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/printing/Printer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

namespace {

// One picture placed on a sheet, kept for the printed document.
struct Placed {
    int sheet;
    QString path;
    QRect rect; // in sheet pixels
};

} // namespace

// Draws a horizontal progress bar on a ThumbPage; any other widget is left alone. The filled width
// is position / total of the bar width: position 5 of total 9 on a 180-pixel bar gives 100,
// filling x 0..99. A total of 0 fills nothing.
void ThumbNailList::DrawProgressBar(QWidget *box, int position, int total, uint32_t fill, uint32_t back)
{
    auto *bar = qobject_cast<ThumbPage *>(box);
    if (!bar)
        return;
    if (bar->BackColor() != back)
        bar->setBackColor(back);
    bar->Cls();
    const int w = total == 0 ? 0 : forms::roundEven(double(position) / total * bar->width());
    if (w > 0)
        bar->fillBox(0, 0, w - 1, bar->height() - 1, fill);
}

void ThumbNailList::PrintPicture()
{
    // PrintPreview reads this flag once into its printing value, so the same build both shows and
    // prints the sheets.
    PrintRequested = true;
    PrintPreview();
}

void ThumbNailList::PrintPreview()
{
    // Each run takes a new serial. A run started during DoEvents in the loop below bumps it, and
    // the older loop then breaks out. self detects the list being destroyed during those pauses.
    const int serial = ++buildSerial_;
    const QPointer<ThumbNailList> self(this);
    printing::Printer &printer = printing::Printer::instance();
    // The print quality holds for this run only.
    struct KeepResolution {
        printing::Printer &printer;
        int dpi;
        ~KeepResolution() { printer.setResolution(dpi); }
    } keep{printer, printer.resolution()};
    int handled = 0, sheet = 0, n = 0;
    QElapsedTimer clock;
    clock.start();
    try {
        ResetLoading();
        SheetShown = true;
        Gradient->show();
        Gradient->raise();
        Loading = true;
        PageGap = 20;
        const bool printing = PrintRequested;
        if (printing)
            printer.setResolution(std::max(1, int(int16_t(printResolution_))));
        const QRect printable = printer.pageRect();
        if (printable.width() <= 0 || printable.height() <= 0)
            throw forms::Error(482, QStringLiteral("ThumbNailList"), QStringLiteral("Printer error"));

        // PageHeight is derived only once, from the outer frame less a gap above and below; later
        // runs keep it.
        if (PageHeight == 0)
            PageHeight = ThumbOuterFrame->height() - 2 * PageGap;
        // The sheets take the shape of the printable area.
        PageWidth = forms::roundEven(double(PageHeight) * printable.width() / printable.height());
        UnloadInnerFrames();
        ThumbInnerframe->resize(ThumbInnerframe->width(), std::max(0, ThumbOuterFrame->height() - 1));
        V_Scroll->hide();
        ThumbPage *sheet0 = ThumbPage_[0];
        sheet0->show();
        // Sheet size in pixels at the zoom: PageWidth 400 and PageHeight 560 at 150 % give 600 x
        // 840.
        const int sw = forms::roundEven(PageWidth * printZoom_ / 100.0);
        const int sh = forms::roundEven(PageHeight * printZoom_ / 100.0);
        sheet0->setBackColor(0xFFFFFF);
        sheet0->setGeometry(forms::roundEven(ThumbOuterFrame->width() / 2.0 - sw / 2.0), PageGap, std::max(0, sw),
                            std::max(0, sh));
        if (printCols_ == 0)
            throw forms::Error(11, QStringLiteral("ThumbNailList"), QStringLiteral("Division by zero"));
        // The cell side is the sheet width split into printCols_ columns, less 11 pixels. With sw
        // 600 and 5 columns the cell is 109, giving 5 columns and 7 rows, 35 cells per sheet,
        // centred on the sheet.
        const int cell = forms::roundEven16(double(sw) / printCols_) - 11;
        if (cell <= 0)
            throw forms::Error(11, QStringLiteral("ThumbNailList"), QStringLiteral("Division by zero"));
        const int columns = sw / cell, rows = sh / cell;
        const int gridLeft = forms::roundEven16(sw / 2.0 - columns * cell / 2.0);
        const int gridTop = forms::roundEven16(sh / 2.0 - rows * cell / 2.0);
        sheet0->Cls();

        const QString folder = File1Path.endsWith(u'/') ? File1Path : File1Path + u'/';
        // In user mode every listed file is laid out; in design mode one sheet is filled with the
        // sample picture.
        n = userMode_ ? int(File1.size()) : columns * rows;
        CellsPerPage = columns * rows;
        if (CellsPerPage == 0)
            throw forms::Error(11, QStringLiteral("ThumbNailList"), QStringLiteral("Division by zero"));
        std::vector<Placed> placed;
        int c = 0, r = 0;
        const forms::LoopGuard guard{this};
        for (int i = 0; i < n; ++i) {
            // Events are processed for each picture. If the list is gone, the guard check returns
            // without finishFlags.
            forms::DoEvents();
            if (!guard.stands())
                return; // the list went, or the program ends
            // A build or run started in the pause has taken the sheets.
            if (serial != buildSerial_ || StopLoading)
                break;
            QImage picture;
            QString path;
            if (userMode_) {
                const QString name = i < File1.size() ? File1[i] : QString();
                // An empty name ends the run early. An unreadable file stops it with an error
                // naming the file, shown by the catch below.
                if (name.isEmpty())
                    break;
                path = folder + name;
                QString error;
                picture = codecs::readPictureFile(path, &error);
                if (picture.isNull())
                    throw forms::Error(481, QStringLiteral("ThumbNailList"), name + QStringLiteral(": ") + error);
            } else {
                picture = previewSample_;
            }
            ++handled;
            // The loaded size is stored before FitInBox, which gets no picture size through its
            // arguments.
            P_loadWidth = picture.width();
            P_loadHeight = picture.height();
            if (language_ == 1)
                LbInfo->setText(QStringLiteral(" Pagina %1 Afbeelding: %2 van: %3").arg(sheet + 1).arg(i + 1).arg(n));
            else if (language_ == 0)
                LbInfo->setText(QStringLiteral(" Page %1 picture: %2 from: %3").arg(sheet + 1).arg(i + 1).arg(n));

            // A new sheet starts when the index reaches the next sheet's first cell. With 35
            // cells, i = 35 opens sheet 1 at y = PageGap + (sh + PageGap), and the grid restarts
            // at its top-left cell.
            if (i >= (sheet + 1) * CellsPerPage) {
                const int previousTop = page(sheet) ? page(sheet)->y() : PageGap;
                ++sheet;
                LoadThumbPage(sheet, sheet0->x(), PageGap + sheet * (sheet0->height() + PageGap), sheet0->width(),
                              sheet0->height());
                c = 0;
                r = 0;
                ThumbPage *next = page(sheet);
                // The view slides on to the new sheet.
                if (fitFrameToPage(next) && next->y() >= previousTop) {
                    V_Scroll->setValue(std::min(next->y(), V_Scroll->maximum()));
                    ThumbInnerframe->move(ThumbInnerframe->x(), FrameMargin - next->y());
                }
            }
            int W = 0, H = 0;
            FitInBox(cell, cell, W, H, 10);
            const int X = forms::roundEven(gridLeft + c * cell + (cell - W) / 2.0);
            const int Y = forms::roundEven(gridTop + r * cell + (cell - H) / 2.0);
            // Pictures that fit to zero size are skipped. When printing, each drawn picture's
            // sheet and rectangle in sheet pixels are kept for the paper copy.
            if (W != 0 && H > 0) {
                page(sheet)->drawPicture(picture.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), X, Y);
                if (printing)
                    placed.push_back({sheet, path, QRect(X, Y, W, H)});
            }
            // With 5 columns, the sixth picture starts row 1.
            if (++c > columns - 1) {
                ++r;
                c = 0;
            }
            // Passing n - 1 as the total makes the last picture fill the whole bar; with one
            // picture the total is 0 and the bar stays empty.
            DrawProgressBar(Gradient, i, n - 1, floodColor_, infoBack_);
        }

        if (printing) {
            // Sheet pixels to paper: one scale for both axes, from the printable corner.
            const double s = std::min(double(printable.width()) / std::max(1, sw), double(printable.height()) / std::max(1, sh));
            const int sheets = sheet + 1;
            // Clears any earlier list, so the call after printing returns only the files this
            // print wrote.
            printer.takeWrittenFiles();
            const bool ok = printer.print([&](QPainter &painter) {
                auto *device = dynamic_cast<QPrinter *>(painter.device());
                for (int p = 0; p < sheets; ++p) {
                    // Each sheet after the first needs a new page. A failed newPage ends the
                    // print, which is then reported as the printer error.
                    if (p > 0 && device && !device->newPage())
                        return false;
                    for (const Placed &pl : placed) {
                        if (pl.sheet != p)
                            continue;
                        // The paper copy reads each picture again from disk rather than using the
                        // scaled screen copy.
                        const QImage picture = codecs::readPictureFile(pl.path);
                        const QRectF target(printable.left() + pl.rect.x() * s, printable.top() + pl.rect.y() * s,
                                            pl.rect.width() * s, pl.rect.height() * s);
                        painter.drawImage(target, picture);
                    }
                }
                return true;
            });
            if (!ok)
                throw forms::Error(482, QStringLiteral("ThumbNailList"), QStringLiteral("Printer error"));
            const QStringList files = printer.takeWrittenFiles();
            if (!files.isEmpty())
                forms::MsgBox(QStringLiteral("No printer: the contact sheets were written to\n") + files.join(u'\n'),
                              forms::vbInformation);
        }
        // After a complete run the view goes back to the first sheet; a stopped run stays where it
        // is.
        if (!StopLoading && V_Scroll->maximum() > 0) {
            V_Scroll->setValue(0);
            ThumbInnerframe->move(ThumbInnerframe->x(), 0);
        }
        // Seconds with two decimals, padded to five characters with zeros: 3.4567 s reads 03.46
        // sec.
        const QString elapsed = QStringLiteral("%1 sec").arg(clock.elapsed() / 1000.0, 5, 'f', 2, QChar(u'0'));
        // Only languages 1 and 0 set the label; any other value leaves it unchanged.
        if (language_ == 1)
            LbInfo->setText(QStringLiteral(" Pagina: %1 Afbeelding: %2 van: %3  Tijd:%4").arg(sheet + 1).arg(handled).arg(n).arg(elapsed));
        else if (language_ == 0)
            LbInfo->setText(QStringLiteral(" Page: %1 Picture: %2 from: %3  Tijd:%4").arg(sheet + 1).arg(handled).arg(n).arg(elapsed));
    } catch (const forms::Error &e) {
        if (!self)
            return;
        forms::MsgBox(e.description());
    }
    if (!self)
        return;
    finishFlags();
}
