/*
 * Tests the AAPrintPicture control against the printer singleton with a PDF sink in a temporary
 * folder. The tests cover paper sizes, placing a 100 × 80 picture on an A4 page at 96 dpi upright
 * or on its side, stretch and border, cutting a picture larger than the page, copies, turning the
 * page and saving properties.
 */
#include "controls/AAPrintPicture.h"
#include "platform/forms/PropertyBag.h"
#include "platform/printing/Printer.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own sink and a control holding a plain green picture; the sink is taken off
// the printer in TearDown, before the temporary folder goes away.
struct PrintFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<printing::PdfSink> sink = std::make_shared<printing::PdfSink>(dir.path());
    AAPrintPicture control;
    void SetUp() override
    {
        printing::Printer::instance().setSink(sink);
        printing::Printer::instance().setLandscape(false);
        // Every pixel number below rests on 96 dpi.
        ASSERT_EQ(control.logicalDpiX(), 96);
        QImage pic(100, 80, QImage::Format_RGB32);
        pic.fill(QColor(0, 128, 0));
        control.setPicture(pic);
    }
    void TearDown() override { printing::Printer::instance().setSink(nullptr); }
};

} // namespace

TEST(AAPrintPicture, PaperSizes)
{
    AAPrintPicture c;
    c.setPaperWidth(100);
    c.setPaperHeight(50);
    struct Row { int32_t size; int16_t w, h; };
    // Only the custom size uses PaperWidth and PaperHeight; an unknown size leaves the outputs.
    const Row rows[] = {{0, 100, 50}, {1, 148, 210}, {2, 210, 297}, {3, 297, 420}, {7, -1, -1}};
    for (const Row &r : rows) {
        c.setPaperSize(r.size);
        // The outputs start at -1, so a size that writes nothing shows as -1.
        int16_t w = -1, h = -1;
        c.GetPaperWH(w, h);
        EXPECT_EQ(w, r.w) << r.size;
        EXPECT_EQ(h, r.h) << r.size;
    }
}

TEST_F(PrintFixture, AlignPlacesThePictureOnTheA4PageUprightOrOnItsSide)
{
    // A4 at 96 dpi: 794 x 1123 pixels upright, 1123 x 794 on its side; the
    // PDF printer has no margins. The picture is 100 x 80.
    struct Row { bool landscape; int32_t align; int x, y; };
    // Columns go left, centre and right, rows top, middle and bottom. Upright: (794 − 100) / 2 =
    // 347, 794 − 100 = 694, (1123 − 80) / 2 = 521 and 1123 − 80 = 1043. On its side: 1123 − 100 =
    // 1023, (1123 − 100) / 2 = 511, (794 − 80) / 2 = 357 and 794 − 80 = 714. Align 9 lands at the
    // top left, like 0.
    const Row rows[] = {{false, 0, 0, 0},      {false, 1, 347, 0},     {false, 2, 694, 0},    {false, 3, 0, 521},
                        {false, 4, 347, 521},  {false, 5, 694, 521},   {false, 6, 0, 1043},   {false, 7, 347, 1043},
                        {false, 8, 694, 1043}, {false, 9, 0, 0},       {true, 0, 0, 0},       {true, 2, 1023, 0},
                        {true, 4, 511, 357},   {true, 6, 0, 714},      {true, 8, 1023, 714}};
    for (const Row &r : rows) {
        control.Hvprinter(r.landscape);
        control.setAlign(r.align);
        const QImage page = control.GetPreview();
        ASSERT_EQ(page.size(), r.landscape ? QSize(1123, 794) : QSize(794, 1123));
        EXPECT_EQ(printing::Printer::instance().landscape(), r.landscape);
        EXPECT_EQ(control.pictureRect().topLeft(), QPoint(r.x, r.y)) << r.landscape << " Align " << r.align;
        // Half of 100 × 80 from the top left is the picture's centre, which must be green.
        EXPECT_EQ(page.pixelColor(r.x + 50, r.y + 40), QColor(0, 128, 0)) << r.landscape << " Align " << r.align;
    }
}

TEST_F(PrintFixture, StretchKeepsTheFrameWhereThePictureWouldLie)
{
    control.setStretch(true);
    control.setBorderColor(0x0000FF); // red
    const QImage page = control.GetPreview();
    // Stretched, the picture fills the page, so a corner is green.
    EXPECT_EQ(page.pixelColor(5, 5), QColor(0, 128, 0));
    // 347, 521 is the top left of the picture centred by the default Align 4, where the frame is
    // drawn.
    EXPECT_EQ(page.pixelColor(347, 521), QColor(255, 0, 0));
    control.setStretch(false);
    control.setShowBorder(false);
    control.setBackColor(0x00FFFF); // yellow
    const QImage plain = control.GetPreview();
    // Without stretch or border, the page outside the picture shows the back colour.
    EXPECT_EQ(plain.pixelColor(5, 5), QColor(255, 255, 0));
    EXPECT_EQ(plain.pixelColor(347, 521), QColor(0, 128, 0));
}

TEST_F(PrintFixture, PictureLargerThanThePageIsCut)
{
    QImage big(1000, 1200, QImage::Format_RGB32);
    big.fill(Qt::black);
    control.setPicture(big);
    control.setAlign(8);
    control.GetPreview();
    // Align 8 puts the bottom right corners together: 794 − 1000 = −206 and 1123 − 1200 = −77, so
    // the picture is cut at its top and left.
    EXPECT_EQ(control.pictureRect().topLeft(), QPoint(794 - 1000, 1123 - 1200));
}

TEST_F(PrintFixture, CopiesAreDocumentsOfTheirOwn)
{
    int margins = 0;
    // Counts MarginReaded signals while printing.
    QObject::connect(&control, &AAPrintPicture::MarginReaded, [&](int32_t, int32_t, int32_t, int32_t) { ++margins; });
    control.setCopies(2);
    EXPECT_TRUE(control.PrintPicture());
    // Two copies give two documents in the sink; with 0 copies no document is added.
    EXPECT_EQ(sink->documents().size(), 2);
    EXPECT_GE(margins, 1);
    control.setCopies(0);
    EXPECT_TRUE(control.PrintPicture());
    EXPECT_EQ(sink->documents().size(), 2);
}

TEST_F(PrintFixture, HvprinterTurnsThePage)
{
    control.Hvprinter(true);
    EXPECT_TRUE(control.LandscapeFlag());
    EXPECT_TRUE(printing::Printer::instance().landscape());
    control.Hvprinter(false);
    EXPECT_FALSE(printing::Printer::instance().landscape());
}

TEST(AAPrintPicture, PropertiesPersistUnderTheirKeys)
{
    AAPrintPicture a;
    QStringList changed;
    QObject::connect(&a, &AAPrintPicture::PropertyChanged, [&](const QString &n) { changed << n; });
    a.setDefultPrinter(QStringLiteral("Office"));
    a.setPaperSize(0);
    a.setCopies(3);
    // Each setter raises PropertyChanged with its property's name, in call order.
    EXPECT_EQ(changed, QStringList({"DefultPrinter", "PaperSize", "Copies"}));
    forms::PropertyBag bag;
    a.WriteProperties(bag);
    // DefultPrinter is stored under the key "Printer".
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Printer")).toString(), QStringLiteral("Office"));
    EXPECT_FALSE(bag.contains(QStringLiteral("Align"))); // default left out
    AAPrintPicture b;
    b.ReadProperties(bag);
    EXPECT_EQ(b.DefultPrinter(), QStringLiteral("Office"));
    EXPECT_EQ(b.PaperSize(), 0);
    EXPECT_EQ(b.Copies(), 3);
    // Align was not written, so b keeps its default of 4.
    EXPECT_EQ(b.Align(), 4);
}
