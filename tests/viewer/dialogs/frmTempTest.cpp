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
#include <QRegularExpression>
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
