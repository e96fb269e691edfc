#include "tests/viewer/thumbnails/ThumbFixture.h"
#include "platform/printing/Printer.h"

#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>

namespace {

// Pages of a PDF file rendered by Ghostscript at a resolution.
QList<QImage> renderPdf(const QString &pdf, int dpi)
{
    QTemporaryDir dir;
    QProcess gs;
    gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                    QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r%1").arg(dpi),
                                    QStringLiteral("-o"), dir.filePath(QStringLiteral("p%03d.png")), pdf});
    gs.waitForFinished(60000);
    QList<QImage> pages;
    for (int i = 1;; ++i) {
        const QImage img(dir.filePath(QStringLiteral("p%1.png").arg(i, 3, 10, QChar(u'0'))));
        if (img.isNull())
            break;
        pages << img;
    }
    return pages;
}

bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 24 && std::abs(qGreen(a) - b.green()) < 24 && std::abs(qBlue(a) - b.blue()) < 24;
}

class SheetFixture : public ThumbFixture {
protected:
    void SetUp() override
    {
        ThumbFixture::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
            GTEST_SKIP() << "Ghostscript is needed to read the printed sheets";
        printing::Printer::instance().setSink(sink);
        printing::Printer::instance().setLandscape(false);
        printing::Printer::instance().setPageSize(QPageSize(QPageSize::A4));
        printing::Printer::instance().setResolution(200); // the sheets' print quality
        list->resize(900 + ThumbNailList::kScrollWidth, 700);
        for (int i = 0; i < 12; ++i) {
            colours << QColor::fromHsv(i * 30, 255, 230);
            writeSolid(QStringLiteral("p%1.png").arg(i, 2, 10, QChar(u'0')), 60, 40, colours.last());
        }
        list->setpath(folder());
    }
    void TearDown() override { printing::Printer::instance().setSink(nullptr); }

    testsupport::ScopedResponder answers;
    QTemporaryDir out;
    std::shared_ptr<printing::PdfSink> sink = std::make_shared<printing::PdfSink>(out.path());
    QList<QColor> colours;
};

} // namespace

// Sheets shaped like a portrait A4 page: 660 high (the 700-pixel viewport
// less two gaps of 20), about 467 wide. Five columns: cell 93 - 11 = 82, so
// 467 \ 82 = 5 columns and 660 \ 82 = 8 rows, the grid at (28, 2).
TEST_F(SheetFixture, TwelvePicturesOnOneSheetInFiveColumns)
{
    list->PrintPicture();
    ASSERT_EQ(sink->documents().size(), 1);
    // Without a printer the user is told which file holds the sheets.
    EXPECT_EQ(answers->prompts,
              QStringList{QStringLiteral("No printer: the contact sheets were written to\n") + sink->documents()[0]});
    const QRect printable = printing::Printer::instance().pageRect();
    EXPECT_EQ(list->ThumbPage_[0]->size(), QSize(int(std::lrint(660.0 * printable.width() / printable.height())), 660));
    EXPECT_NEAR(list->ThumbPage_[0]->width(), 467, 1);
    EXPECT_EQ(list->CellsPerPage, 40);
    EXPECT_TRUE(list->LbInfo->text().startsWith(QStringLiteral(" Page: 1 Picture: 12 from: 12  Tijd:")))
        << list->LbInfo->text().toStdString();
    EXPECT_TRUE(list->SheetShown);
    EXPECT_FALSE(list->Loading);
    EXPECT_FALSE(list->PrintRequested);

    const QList<QImage> pages = renderPdf(sink->documents()[0], 200);
    ASSERT_EQ(pages.size(), 1);
    const double s = std::min(printable.width() / double(list->ThumbPage_[0]->width()), printable.height() / 660.0);
    for (int i = 0; i < 12; ++i) {
        const int c = i % 5, r = i / 5;
        // The 60 x 40 picture centred in its cell of 82.
        const int x = 28 + c * 82 + 11 + 30, y = 2 + r * 82 + 21 + 20;
        const QRgb onScreen = list->ThumbPage_[0]->surface().pixel(x, y);
        EXPECT_TRUE(near(onScreen, colours[i])) << "sheet, picture " << i;
        const QPoint paper(printable.left() + int(x * s), printable.top() + int(y * s));
        EXPECT_TRUE(near(pages[0].pixel(paper), colours[i])) << "paper, picture " << i;
    }
    // Nothing after the twelfth cell, nor in the fourth row.
    EXPECT_EQ(pages[0].pixel(printable.left() + int((28 + 2 * 82 + 41) * s), printable.top() + int((2 + 2 * 82 + 41) * s)),
              qRgb(255, 255, 255));
    EXPECT_EQ(pages[0].pixel(printable.left() + int(69 * s), printable.top() + int((2 + 3 * 82 + 41) * s)), qRgb(255, 255, 255));
}

// Two columns: cell 234 - 11 = 223, 2 x 2 cells a sheet, so twelve pictures
// fill three sheets and three printed pages.
TEST_F(SheetFixture, EverySheetIsAPrintedPage)
{
    list->setPrint_NrThumbCols(2);
    list->PrintPicture();
    EXPECT_EQ(list->CellsPerPage, 4);
    ASSERT_EQ(list->ThumbPage_.size(), 3);
    EXPECT_EQ(list->ThumbPage_[1]->y(), 20 + 660 + 20);
    EXPECT_TRUE(list->V_Scroll->isVisible());
    ASSERT_EQ(sink->documents().size(), 1);
    EXPECT_EQ(renderPdf(sink->documents()[0], 20).size(), 3);

    // A preview alone prints nothing.
    list->PrintPreview();
    EXPECT_EQ(sink->documents().size(), 1);
}
