#include "controls/AAPrintPicture.h"
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/frmTemp.h"
#include "platform/printing/Printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Records each document's paper size instead of printing it.
class PaperSink : public printing::PrintSink {
public:
    QList<QSizeF> papers; // millimetres
    bool printDocument(QPrinter &printer, const std::function<bool(QPainter &)> &) override
    {
        papers << printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        return true;
    }
};

class PrintDialogTest : public DialogTest {
protected:
    std::shared_ptr<PaperSink> sink = std::make_shared<PaperSink>();
    void SetUp() override
    {
        DialogTest::SetUp();
        printing::Printer::instance().setSink(sink);
        printing::Printer::instance().setLandscape(false);
    }
    void TearDown() override
    {
        printing::Printer::instance().setSink(nullptr);
        DialogTest::TearDown();
    }
    frmTemp &open()
    {
        frmTemp &d = dialog<frmTemp>();
        QImage pic(100, 80, QImage::Format_RGB32);
        pic.fill(Qt::darkGreen);
        d.AAPrintPicture1->setPicture(pic);
        d.GeneratePreview();
        return d;
    }
    void choosePrinter(frmTemp &d) { d.cmbPrinter->setCurrentIndex(0); }
};

// The bounding box of the pixels of an image that pass a test; empty when
// none does.
QRect boxOf(const QImage &image, const std::function<bool(QRgb)> &is)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (is(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The first page of a PDF file as pdftoppm draws it at 96 dpi; null when it
// cannot.
QImage renderPdf(const QString &pdf, const QString &folder)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {"-r", "96", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, folder + "/page"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(folder + QStringLiteral("/page.png"));
}

} // namespace

TEST_F(PrintDialogTest, PaperListAndItsBoxes)
{
    frmTemp &d = open();
    EXPECT_EQ(d.cmbPaperSize->currentText(), QStringLiteral("Manual ->"));
    EXPECT_EQ(d.txtWidth->text(), QStringLiteral("210"));
    EXPECT_EQ(d.txtHeight->text(), QStringLiteral("297"));
    EXPECT_TRUE(d.txtWidth->isEnabled());
    d.txtWidth->setText(QStringLiteral("150"));
    emit d.txtWidth->returnPressed();
    d.cmbPaperSize->setCurrentIndex(1);
    EXPECT_EQ(d.txtWidth->text(), QStringLiteral("148"));
    EXPECT_EQ(d.txtHeight->text(), QStringLiteral("210"));
    EXPECT_FALSE(d.txtWidth->isEnabled());
    d.cmbPaperSize->setCurrentIndex(0);
    EXPECT_EQ(d.txtWidth->text(), QStringLiteral("150")); // the last manual values
    EXPECT_EQ(d.cmbAlign->currentIndex(), 4);
    // No printer is chosen at opening, unless PDF is the only entry.
    EXPECT_EQ(d.cmbPrinter->currentIndex(), printing::Printer::instance().printerNames().isEmpty() ? 0 : -1);
}

TEST_F(PrintDialogTest, PrintWithoutAPrinterSaysSoAndStays)
{
    frmTemp &d = open();
    d.cmbPrinter->setCurrentIndex(-1);
    EXPECT_FALSE(d.cmdPrint_MouseUp());
    EXPECT_EQ(responder->prompts, QStringList({"Please select Printer"}));
    EXPECT_TRUE(d.isLoaded());
    EXPECT_TRUE(sink->papers.isEmpty());
}

TEST_F(PrintDialogTest, CopiesBelowOneAreRefused)
{
    struct Row { const char *text; int copies; };
    const Row rows[] = {{"2", 2}, {"0.4", 1}, {"0", 1}, {"-3", 1}, {"abc", 1}, {"2.5", 2}, {"99999", 1}};
    for (const Row &r : rows) {
        frmTemp &d = open();
        d.txtCopies->setText(QString::fromLatin1(r.text));
        EXPECT_EQ(d.AAPrintPicture1->Copies(), r.copies) << r.text;
        d.Unload();
        settle();
    }
}

TEST_F(PrintDialogTest, PrintsCopiesOnTheTypedPaperEvenWithoutEnter)
{
    frmTemp &d = open();
    choosePrinter(d);
    d.txtCopies->setText(QStringLiteral("2"));
    d.txtWidth->setText(QStringLiteral("100")); // no Enter
    d.txtHeight->setText(QStringLiteral("0"));  // refused: the height stays 297
    EXPECT_TRUE(d.cmdPrint_MouseUp());
    ASSERT_EQ(sink->papers.size(), 2);
    EXPECT_NEAR(sink->papers[0].width(), 100, 0.5);
    EXPECT_NEAR(sink->papers[0].height(), 297, 0.5);
    settle();
    EXPECT_EQ(dialogIfCreated<frmTemp>(), nullptr);
}

TEST_F(PrintDialogTest, StretchGreysThePositionListAndKeepsItsChoice)
{
    frmTemp &d = open();
    d.cmbAlign->setCurrentIndex(2);
    d.chkStretch->click();
    EXPECT_FALSE(d.cmbAlign->isEnabled());
    EXPECT_TRUE(d.AAPrintPicture1->Stretch());
    d.chkStretch->click();
    EXPECT_TRUE(d.cmbAlign->isEnabled());
    EXPECT_EQ(d.AAPrintPicture1->Align(), 2);
}

TEST_F(PrintDialogTest, APdfFileIsPrintedWhereNoPrinterExists)
{
    if (!printing::Printer::instance().printerNames().isEmpty())
        GTEST_SKIP() << "this machine lists printers";
    QTemporaryDir out;
    auto pdf = std::make_shared<printing::PdfSink>(out.path());
    printing::Printer::instance().setSink(pdf);
    frmTemp &d = open();
    ASSERT_EQ(d.cmbPrinter->count(), 1);
    EXPECT_EQ(d.cmbPrinter->itemText(0), QStringLiteral("PDF"));
    EXPECT_EQ(d.cmbPrinter->currentIndex(), 0); // chosen from the start
    EXPECT_TRUE(d.cmdPrint_MouseUp());
    ASSERT_EQ(pdf->documents().size(), 1);
    QFile f(pdf->documents()[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    // The user is told which file holds the page.
    EXPECT_EQ(responder->prompts, QStringList{QStringLiteral("No printer: the page was written to\n") + pdf->documents()[0]});
}

TEST_F(PrintDialogTest, PreviewKeepsThePictureProportions)
{
    frmTemp &d = open();
    QImage square(400, 400, QImage::Format_RGB32);
    square.fill(Qt::darkGreen);
    d.AAPrintPicture1->setPicture(square);
    d.GeneratePreview();
    // The square's extent in the preview: as wide as it is high.
    const QImage shown = d.picPreview->pixmap().toImage();
    QRect green;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == QColor(Qt::darkGreen).rgb())
                green |= QRect(x, y, 1, 1);
    ASSERT_FALSE(green.isEmpty());
    EXPECT_GT(green.width(), 50);
    EXPECT_NEAR(green.width(), green.height(), 2);
}

// The page's shape in the preview and the ticked orientation follow each
// other: upright at opening, on its side after Landscape, and back.
TEST_F(PrintDialogTest, TheTickAndThePreviewFollowTheOrientation)
{
    frmTemp &d = open();
    const QColor surround = d.palette().color(QPalette::Mid);
    // The page is what the preview shows other than the grey around it; the
    // picture sits in the middle of it.
    auto look = [&](bool landscape) {
        const QImage shown = d.picPreview->pixmap().toImage();
        const QRect page = boxOf(shown, [&](QRgb c) { return c != surround.rgb(); });
        const QRect picture = boxOf(shown, [](QRgb c) { return c == QColor(Qt::darkGreen).rgb(); });
        ASSERT_FALSE(page.isEmpty());
        ASSERT_FALSE(picture.isEmpty());
        // A4's sides are 1 to 1.41.
        const int longSide = landscape ? page.width() : page.height();
        const int shortSide = landscape ? page.height() : page.width();
        EXPECT_GT(longSide, shortSide * 13 / 10) << (landscape ? "landscape" : "portrait") << " page seen "
                                                 << page.width() << "x" << page.height();
        EXPECT_NEAR(picture.center().x(), page.center().x(), 2);
        EXPECT_NEAR(picture.center().y(), page.center().y(), 2);
        EXPECT_EQ(d.Command1->isChecked(), !landscape);
        EXPECT_EQ(d.Command2->isChecked(), landscape);
        EXPECT_EQ(printing::Printer::instance().landscape(), landscape);
    };
    look(false);
    d.Command2->click();
    look(true);
    d.Command1->click();
    look(false);
}

// Printed to PDF in each orientation and at each place: the page is upright
// or on its side as chosen, and the picture lies on it where the dialog
// placed it, whole.
TEST_F(PrintDialogTest, PrintedPageHoldsThePictureWhereTheDialogPlacedIt)
{
    if (!printing::Printer::instance().printerNames().isEmpty())
        GTEST_SKIP() << "this machine lists printers, whose margins change the page";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "needs pdftoppm (poppler-utils)";
    const QSize pictureSize(160, 100);
    QImage pic(pictureSize, QImage::Format_RGB32);
    pic.fill(QColor(0, 0, 255));
    // Nearer the picture's blue than the page's white: the PDF holds the page
    // as a JPEG, whose colours bleed a pixel across the picture's edges.
    auto blue = [](QRgb c) { return qBlue(c) > 128 && qRed(c) < 128 && qGreen(c) < 128; };
    const int kStretch = -1;
    for (const bool landscape : {false, true}) {
        for (int place = kStretch; place <= 8; ++place) {
            const QString what = QStringLiteral("%1, place %2").arg(landscape ? "landscape" : "portrait").arg(place);
            SCOPED_TRACE(what.toStdString());
            QTemporaryDir out;
            auto pdf = std::make_shared<printing::PdfSink>(out.path());
            printing::Printer::instance().setSink(pdf);
            frmTemp &d = open();
            d.AAPrintPicture1->setPicture(pic);
            choosePrinter(d);
            d.chkShowBorder->click();
            (landscape ? d.Command2 : d.Command1)->click();
            if (place == kStretch)
                d.chkStretch->click();
            else
                d.cmbAlign->setCurrentIndex(place);
            const QRect placed = d.AAPrintPicture1->pictureRect();
            ASSERT_TRUE(d.cmdPrint_MouseUp());
            settle();
            ASSERT_EQ(pdf->documents().size(), 1);
            const QImage page = renderPdf(pdf->documents()[0], out.path());
            ASSERT_FALSE(page.isNull()) << "pdftoppm drew nothing";
            // A4 at 96 dpi, within a pixel.
            const QSize a4 = landscape ? QSize(1123, 794) : QSize(794, 1123);
            EXPECT_NEAR(page.width(), a4.width(), 1);
            EXPECT_NEAR(page.height(), a4.height(), 1);
            const QRect found = boxOf(page, blue);
            QRect want;
            if (place == kStretch) {
                want = QRect(QPoint(0, 0), page.size());
            } else {
                // Left, centre or right; top, middle or bottom of the page.
                const int col = place % 3, row = place / 3;
                const QSize room = page.size() - pictureSize;
                const int x = col == 0 ? 0 : col == 1 ? room.width() / 2 : room.width();
                const int y = row == 0 ? 0 : row == 1 ? room.height() / 2 : room.height();
                want = QRect(QPoint(x, y), pictureSize);
                // Where the dialog placed it, which its preview shows.
                EXPECT_NEAR(found.left(), placed.left(), 1);
                EXPECT_NEAR(found.top(), placed.top(), 1);
            }
            EXPECT_NEAR(found.left(), want.left(), 1)
                << "found " << found.x() << "," << found.y() << " " << found.width() << "x" << found.height();
            EXPECT_NEAR(found.top(), want.top(), 1);
            EXPECT_NEAR(found.right(), want.right(), 1);
            EXPECT_NEAR(found.bottom(), want.bottom(), 1);
        }
    }
}
