// Printing the shown picture through the print dialog, as a person does it
// with the keyboard, where the system lists no printer: the page becomes a
// PDF file, checked as pdftoppm draws it.
#include "tests/journeys/Journey.h"
#include "controls/qrxPicViewer.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>

namespace {

struct PrintCase {
    const char *name;
    const char *orientationKey; // the option's mnemonic
    const char *placeKey;       // Home: "Top - Left", End: "Bottom - Right"
    bool landscape;
    bool right, bottom; // where on the page the picture lies
};

void PrintTo(const PrintCase &c, std::ostream *os) { *os << c.name; }

const PrintCase kPrintCases[] = {
    {"PortraitTopLeft", "alt+o", "Home", false, false, false},
    {"LandscapeBottomRight", "alt+a", "End", true, true, true},
};

} // namespace

class PrintJourney : public Journey, public ::testing::WithParamInterface<PrintCase> {
protected:
    QString picture;

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            GTEST_SKIP() << "this machine lists printers";
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            GTEST_SKIP() << "needs pdftoppm (poppler-utils)";
        picture = colourPicture(folder->root() + "/pics/blue.png", Qt::blue, {400, 300});
        writeKeys({{"ass", "1"}});
        makeDocumentsFolder();
        ASSERT_TRUE(startViewer());
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    }
};

TEST_P(PrintJourney, ThePrintedPageHoldsTheWholePictureWhereChosen)
{
    const PrintCase &c = GetParam();
    const QString shot = QStringLiteral("journey-print-%1").arg(c.name);
    click(screenPoint([](Form1 &f) -> QWidget * { return f.Xiala; }, {0.3, 0.5}));
    ASSERT_TRUE(waitForKeyboard(windowId)) << "the viewer never had the keyboard";
    keys({"ctrl+a"});
    type(picture);
    keys({"Return"});
    const QPoint middle = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; });
    ASSERT_TRUE(waitForScreen(shot + "-shown.png", [&](const QImage &s) { return isBlue(s.pixelColor(middle)); }));

    keys({"ctrl+p"});
    const QString dialog = waitForWindow("Print...");
    ASSERT_FALSE(dialog.isEmpty()) << "no print dialog";
    // The dialog takes the keyboard as it shows; the pointer stays put, as
    // moving it out of the main window would hand the keyboard to the root.
    ASSERT_TRUE(waitForKeyboard(dialog)) << "the print dialog has not the keyboard";
    // The orientation's option, then the place list after it, then Print.
    keys({c.orientationKey, "Tab", c.placeKey});
    grab(shot + "-dialog.png");
    keys({"Return"});

    QString pdf;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const QStringList pdfs = QDir(documents()).entryList({"*.pdf"}, QDir::Files);
            pdf = pdfs.isEmpty() ? QString() : documents() + "/" + pdfs[0];
            return !pdf.isEmpty() && testsupport::fileBytes(pdf).trimmed().endsWith("%%EOF");
        },
        30000))
        << "no PDF in " << documents().toStdString();
    grab(shot + "-written.png");

    QProcess draw;
    const QString drawn = testsupport::shotPath(shot + "-page");
    draw.start("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, drawn});
    ASSERT_TRUE(draw.waitForFinished(60000) && draw.exitCode() == 0) << draw.readAllStandardError().toStdString();
    const QImage page(drawn + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width() > page.height(), c.landscape) << page.width() << "x" << page.height();
    // Nearer the picture's blue than the page's white.
    const QRect box = boundsOf(page, page.rect(),
                               [](QColor p) { return p.blue() > 128 && p.red() < 128 && p.green() < 128; });
    ASSERT_FALSE(box.isEmpty()) << "no picture on the page";
    const QString seen = QStringLiteral("picture at %1,%2 %3x%4 on a %5x%6 page")
                             .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                             .arg(page.width()).arg(page.height());
    // Whole: its proportions kept, not cut by an edge.
    EXPECT_NEAR(box.width() * 3, box.height() * 4, 12) << seen.toStdString();
    EXPECT_GT(box.width(), 100) << seen.toStdString();
    // In the chosen corner.
    EXPECT_NEAR(box.left(), c.right ? page.width() - box.width() : 0, 1) << seen.toStdString();
    EXPECT_NEAR(box.top(), c.bottom ? page.height() - box.height() : 0, 1) << seen.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, PrintJourney, ::testing::ValuesIn(kPrintCases),
                         [](const ::testing::TestParamInfo<PrintCase> &info) { return std::string(info.param.name); });
