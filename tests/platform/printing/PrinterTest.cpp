/*
 * Drives the Printer singleton through swapped sinks: a PDF sink that writes one file per
 * document, and an image sink that paints pages onto paper-sized QImages so pixel positions can be
 * checked. Other tests set the paper, orientation and resolution and check the paper rectangle and
 * the millimetre conversion.
 */
#include "platform/printing/Printer.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using printing::PdfSink;
using printing::Printer;

namespace {

int pdfPageCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    // The lookahead skips "/Type /Pages", the page-tree node, so only page objects are counted; -1
    // marks a file that could not be opened.
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// Paints each document onto an image of the paper, so tests can look at
// where things land.
class ImageSink : public printing::PrintSink {
public:
    std::vector<QImage> pages;
    bool printDocument(QPrinter &printer, const std::function<bool(QPainter &)> &draw) override
    {
        // The page follows the printer's current paper rectangle, so the resolution, paper and
        // orientation set beforehand decide its size.
        QImage page(Printer::instance().paperRect().size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        const bool ok = draw(p);
        p.end();
        // A draw that returns false adds no page, and that false is the print result.
        if (ok)
            pages.push_back(page);
        return ok;
    }
};

struct SinkGuard {
    // Clears the singleton's sink on scope exit, even when an ASSERT returns early.
    ~SinkGuard() { Printer::instance().setSink(nullptr); }
};

} // namespace

TEST(Printer, PdfSinkWritesOneFilePerDocument)
{
    QTemporaryDir dir;
    auto sink = std::make_shared<PdfSink>(dir.path());
    SinkGuard guard;
    Printer::instance().setSink(sink);
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(Printer::instance().printImage(img, {100, 100}));
    ASSERT_TRUE(Printer::instance().printImage(img, {100, 100}));
    ASSERT_EQ(sink->documents().size(), 2);
    for (const QString &doc : sink->documents()) {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5) == "%PDF-");
        EXPECT_EQ(pdfPageCount(doc), 1);
    }
    EXPECT_NE(sink->documents()[0], sink->documents()[1]);
}

TEST(Printer, AbandonedDocumentLeavesNoFile)
{
    QTemporaryDir dir;
    auto sink = std::make_shared<PdfSink>(dir.path());
    SinkGuard guard;
    Printer::instance().setSink(sink);
    EXPECT_FALSE(Printer::instance().print([](QPainter &) { return false; }));
    EXPECT_TRUE(sink->documents().isEmpty());
    // The abandoned print must leave no file at all in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(Printer, ImageLandsAtItsDevicePixels)
{
    auto sink = std::make_shared<ImageSink>();
    SinkGuard guard;
    auto &printer = Printer::instance();
    printer.setSink(sink);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setLandscape(false);
    printer.setResolution(300);
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(printer.printImage(img, {50, 60}, {20, 20}));
    ASSERT_EQ(sink->pages.size(), 1u);
    const QImage &page = sink->pages[0];
    EXPECT_EQ(page.size(), QPageSize(QPageSize::A4).sizePixels(300));
    // The 10×10 image drawn at (50, 60) with size 20×20 covers x 50..69 and y 60..79; the checks
    // test both inside corners and the pixels just outside them.
    EXPECT_EQ(page.pixelColor(50, 60), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(69, 79), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(70, 80), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(49, 59), QColor(Qt::white));
    // Puts back the resolution of 1200 that the singleton would otherwise keep for later tests.
    printer.setResolution(1200);
}

TEST(Printer, PaperSizesAndOrientation)
{
    auto &printer = Printer::instance();
    EXPECT_FALSE(printer.setPaperMillimetres(0, 100));
    EXPECT_FALSE(printer.setPaperMillimetres(100, -1));
    ASSERT_TRUE(printer.setPaperMillimetres(100, 150));
    printer.setResolution(254);
    printer.setLandscape(false);
    // Page sizes pass through whole points, so a pixel or two may go.
    const QSize portrait = printer.paperRect().size();
    // 100 mm at 254 dpi is 100 / 25.4 × 254 = 1000 px, and 150 mm is 1500 px.
    EXPECT_NEAR(portrait.width(), 1000, 3);
    EXPECT_NEAR(portrait.height(), 1500, 3);
    printer.setLandscape(true);
    EXPECT_EQ(printer.paperRect().size(), portrait.transposed());
    printer.setLandscape(false);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(1200);
    EXPECT_FALSE(printer.setDeviceName(QStringLiteral("no such printer")));
}

TEST(Printer, MillimetresToPixels)
{
    struct Row { double mm, dpi; int px; };
    // Results round to the nearest pixel: 210 mm at 96 dpi is 793.7, giving 794; 297 mm is 1122.5,
    // giving 1123; 210 mm at 1200 dpi is 9921.3, giving 9921.
    const Row rows[] = {{25.4, 96, 96}, {210, 96, 794}, {297, 96, 1123}, {210, 1200, 9921}, {0, 96, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(printing::mmToPixels(r.mm, r.dpi), r.px) << r.mm << " mm at " << r.dpi;
}
