/*
 * Tests FrmBasket, the wizard that works on the pictures in the program folder's basket subfolder,
 * in both its modes. In Converter mode it previews, turns, filters, resizes and saves pictures one
 * at a time, then converts them to the ticked formats in a chosen folder; in Album mode it writes
 * an HTML album and stores its settings in the config and on the host's basket list. BasketTest
 * swaps in BasketHost, writes test pictures into the basket and sends output to a temporary
 * folder. Steps advance by clicking Addok and going back with Prevp, and every question is
 * answered from the scripted responder.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/FrmBasket.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "controls/chameleonButton.h"
#include "platform/codecs/PictureCodec.h"
#include "controls/qrxSlider.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QRegularExpression>
#include <QTimer>

namespace {

// A main window whose basket list the album is written through.
class BasketHost : public FakeHost {
public:
    // The album's colours and thumbnail size are applied to this list, where the tests read them
    // back.
    ThumbNailList *list = new ThumbNailList(&window);
    ThumbNailList *basketList() override { return list; }
};

// Receives the album's index page instead of a browser.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    // Routes file URLs opened through QDesktopServices to the slot named by this string, so the
    // slot must keep that name.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Every pixel differs from its neighbours, so turns and flips show.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, (x * y) & 255));
    return img;
}

QImage rgb(const QString &path)
{
    // Both sides of an image comparison are brought to RGB32, so only pixels decide.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

QString setting(const QString &k)
{
    // Reads one key of the program's config section as the dialog stored it.
    return config::ReadConfigValue(config::kSection, k);
}

class BasketTest : public DialogTest {
protected:
    BasketHost basketHost;
    QTemporaryDir out;

    void SetUp() override
    {
        DialogTest::SetUp();
        // Replaces the plain fake host set by the base SetUp with the one that has a basket list;
        // the base TearDown clears it.
        setDialogHost(&basketHost);
        // The basket folder is made first, since QImage::save does not create folders.
        QDir().mkpath(basket());
    }
    QString basket() const { return folder.file(QStringLiteral("basket")); }
    QString inBasket(const QString &name) const { return basket() + u'/' + name; }
    QString dest(const QString &name = QString()) const { return out.path() + u'/' + name; }
    // A null format lets QImage choose the format from the file suffix.
    void put(const QString &name, const QImage &img, const char *format = nullptr)
    {
        ASSERT_TRUE(img.save(inBasket(name), format)) << name.toStdString();
    }

    // showMode picks the mode, and object() returns the dialog it loaded.
    FrmBasket &converter()
    {
        FrmBasket::showMode(FrmBasket::Converter);
        return FrmBasket::object();
    }
    static void tick(FrmBasket &d, const QStringList &formats)
    {
        // Ticks exactly the listed formats by item text and unticks every other, so ticks left
        // from an earlier run do not count.
        for (int i = 0; i < d.lstdata->count(); ++i)
            d.lstdata->item(i)->setCheckState(formats.contains(d.lstdata->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    // From any page to the run.
    static void run(FrmBasket &d)
    {
        // Steps 0 and 1 are settings pages; a click on step 2 starts the conversion, which ends on
        // step 3.
        while (d.WizardStep < 2)
            click(d.Addok);
        click(d.Addok);
    }
    // Files only, sorted by name, at the top level of the output folder.
    QStringList written() const { return QDir(dest()).entryList(QDir::Files, QDir::Name); }
};

// ---- Converter -------------------------------------------------------------------

TEST_F(BasketTest, ConverterWritesTheTickedFormatsWithTheSourcePixels)
{
    // Both the jpg and the jpeg suffix count as pictures.
    put(QStringLiteral("holiday.jpg"), pattern(64, 48), "JPEG");
    put(QStringLiteral("scan.jpeg"), pattern(30, 20), "JPEG");
    FrmBasket &d = converter();
    // The count text has two spaces before the total, as the dialog formats it.
    EXPECT_EQ(d.Count_images->text(), QStringLiteral("Count: 1 of  2"));
    EXPECT_EQ(d.Filter_color->Value(), 0);
    EXPECT_EQ(d.Filter_Contrast->Value(), 0);
    tick(d, {QStringLiteral("TIF"), QStringLiteral("PNG")});
    d.ConvertoFolder->setText(dest(QStringLiteral("made/here"))); // missing: made
    // Neither made nor made/here exists yet; the run must create both and ask nothing.
    run(d);

    EXPECT_EQ(responder->prompts, QStringList());
    EXPECT_TRUE(d.Cmd_Close->isVisible());
    EXPECT_FALSE(d.Addok->Enabled());
    // The progress page says the run is over.
    EXPECT_EQ(d.ProceBar_Cap[0]->text(), QStringLiteral("Done: 2 file(s) in 2 format(s)."));
    EXPECT_EQ(d.ProceBar_Cap[1]->text(), QStringLiteral("Done."));
    // Each source gives one file per ticked format, named by its base name and the format's
    // suffix: 2 files times 2 formats is 4.
    EXPECT_EQ(QDir(dest(QStringLiteral("made/here"))).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("holiday.png"), QStringLiteral("holiday.tif"), QStringLiteral("scan.png"),
                           QStringLiteral("scan.tif")}));
    for (const char *src : {"holiday.jpg", "scan.jpeg"}) {
        // Expected pixels come from the program's own reader, since the sources are lossy JPEGs;
        // each PNG and TIF output must equal the decoded source exactly.
        const QImage source = codecs::readPictureFile(inBasket(QLatin1String(src))).convertToFormat(QImage::Format_RGB32);
        const QString stem = FrmBasket::baseName(QLatin1String(src));
        for (const char *ext : {".png", ".tif"}) {
            SCOPED_TRACE(std::string(src) + ext);
            EXPECT_EQ(rgb(dest(QStringLiteral("made/here/")) + stem + QLatin1String(ext)), source);
        }
    }
}

TEST_F(BasketTest, ConverterTurnsEveryPictureOnceByTheLastButton)
{
    const QImage src = pattern(12, 8);
    put(QStringLiteral("a.png"), src);
    put(QStringLiteral("b.png"), src);
    FrmBasket &d = converter();
    click(d.Rotate_Cmd[0]); // 90CW
    click(d.Rotate_Cmd[0]);
    // The preview shows the picture turned twice.
    EXPECT_EQ(d.Rotate_Viewer->PictureWidth(), 12);
    tick(d, {QStringLiteral("PNG")});
    d.ConvertoFolder->setText(dest());
    run(d);
    // The expected output is the source turned once clockwise, 8x12, with cw(x, y) = src(y, 7 -
    // x); cw(0,0), for example, is src(0,7), the source's bottom-left pixel.
    QImage cw(8, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            cw.setPixel(x, y, src.pixel(y, 7 - x));
    EXPECT_EQ(rgb(dest(QStringLiteral("a.png"))), cw);
    EXPECT_EQ(rgb(dest(QStringLiteral("b.png"))), cw);
    // The preview still holds the previewed file, not the last one converted.
    EXPECT_EQ(d.Rotate_Viewer->PictureWidth(), 12);
}

TEST_F(BasketTest, ConverterDefaultRunWritesAllSevenFormats)
{
    // The default run includes EMF, so the test is skipped where the codec layer cannot write it.
    if (!codecs::canWrite(codecs::PictureFormat::Emf))
        GTEST_SKIP() << "no metafile writer in this build";
    put(QStringLiteral("one.png"), pattern(16, 16));
    // Nothing is ticked here, so the dialog's default format list applies.
    FrmBasket &d = converter();
    d.ConvertoFolder->setText(dest());
    run(d);
    EXPECT_EQ(responder->prompts, QStringList());
    // One picture written in each of the seven default formats, sorted by name.
    EXPECT_EQ(written(), (QStringList{QStringLiteral("one.bmp"), QStringLiteral("one.emf"), QStringLiteral("one.gif"),
                                      QStringLiteral("one.jpg"), QStringLiteral("one.png"), QStringLiteral("one.tga"),
                                      QStringLiteral("one.tif")}));
}

TEST_F(BasketTest, ConverterKeepsSourcesAndAsksBeforeReplacing)
{
    put(QStringLiteral("holiday.jpg"), pattern(10, 10), "JPEG");
    // Holiday.png differs from holiday.jpg only in case and suffix.
    put(QStringLiteral("Holiday.png"), pattern(6, 4));
    // Kept to check at the end that converting into the basket leaves the source JPEG's bytes
    // untouched.
    const QByteArray jpg = testsupport::fileBytes(inBasket(QStringLiteral("holiday.jpg")));
    FrmBasket &d = converter();

    // An existing file is replaced only on Yes; Cancel stops the run.
    testsupport::writeFile(dest(QStringLiteral("holiday.tif")), "old");
    // answer is the reply queued for the run, questions the number of prompts it must show, and
    // kept the bytes holiday.tif must still hold, empty when it must hold the new 10x10 picture.
    struct Case {
        int answer;
        int questions;
        QByteArray kept;
    } cases[] = {{forms::vbNo, 1, "old"}, {forms::vbCancel, 1, "old"}, {forms::vbYes, 2, QByteArray()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        responder->prompts.clear();
        responder->msgBoxAnswers = {c.answer};
        // After a run the wizard is on step 3; Prevp brings it back to step 2, so run() can start
        // again.
        if (d.WizardStep == 3)
            click(d.Prevp);
        tick(d, {QStringLiteral("TIF")});
        d.ConvertoFolder->setText(dest());
        run(d);
        ASSERT_EQ(responder->prompts.size(), c.questions) << responder->prompts.join(u'|').toStdString();
        // The first prompt is always the replace question for holiday.tif.
        EXPECT_TRUE(responder->prompts[0].endsWith(QStringLiteral("holiday.tif\nalready exists. Replace it?")));
        if (!c.kept.isEmpty())
            EXPECT_EQ(testsupport::fileBytes(dest(QStringLiteral("holiday.tif"))), c.kept);
        else
            EXPECT_EQ(rgb(dest(QStringLiteral("holiday.tif"))).size(), QSize(10, 10));
        EXPECT_TRUE(d.Cmd_Close->isVisible());
        // Cancel ends the run as Stopped.; No only skips the file, so the run still ends as Done.
        EXPECT_EQ(d.ProceBar_Cap[1]->text(), c.answer == forms::vbCancel ? QStringLiteral("Stopped.") : QStringLiteral("Done."));
    }

    // Into the basket itself: the source JPEG stays, both pictures are kept.
    responder->prompts.clear();
    click(d.Prevp);
    tick(d, {QStringLiteral("JPG")});
    // Converting into the basket itself must not replace anything: new files get _2 and _3
    // suffixes, and no question is asked.
    d.ConvertoFolder->setText(basket());
    run(d);
    EXPECT_EQ(responder->prompts, QStringList());
    EXPECT_EQ(testsupport::fileBytes(inBasket(QStringLiteral("holiday.jpg"))), jpg);
    // Sorted ignoring case: holiday.jpg, Holiday.png, Holiday_2.jpg, holiday_3.jpg; the 6x4 size
    // shows that Holiday_2.jpg came from Holiday.png.
    EXPECT_EQ(QDir(basket()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{QStringLiteral("holiday.jpg"), QStringLiteral("Holiday.png"), QStringLiteral("Holiday_2.jpg"),
                           QStringLiteral("holiday_3.jpg")}));
    EXPECT_EQ(QImage(inBasket(QStringLiteral("Holiday_2.jpg"))).size(), QSize(6, 4));
}

TEST_F(BasketTest, ConverterSaysWhatItCannotDo)
{
    FrmBasket &d = converter(); // empty basket
    EXPECT_EQ(d.Count_images->text(), QStringLiteral("Count: 0 of  0"));
    // Stepping the preview with an empty basket must not stop the wizard.
    click(d.Cmd_Next[0]);
    d.ConvertoFolder->setText(dest());
    run(d);
    // The empty basket is reported once, and the wizard stays on step 2 with Addok enabled, so the
    // run can be tried again.
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_EQ(responder->prompts[0], QStringLiteral("The Image Box holds no pictures to convert."));
    EXPECT_EQ(d.WizardStep, 2);
    EXPECT_TRUE(d.Addok->Enabled());

    // A relative destination is refused.
    put(QStringLiteral("a.png"), pattern(4, 4));
    responder->prompts.clear();
    // A name with no folder path is refused with one message, and the wizard stays on step 2.
    d.ConvertoFolder->setText(QStringLiteral("openTemp"));
    click(d.Addok);
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(responder->prompts[0].contains(QStringLiteral("cannot be used")));
    EXPECT_EQ(d.WizardStep, 2);

    // A file that cannot be written (a folder in its place) is named with
    // the reason, and the run stops where it can be closed.
    const QString blocked = dest(QStringLiteral("a.tif"));
    // A folder at the output's path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(blocked));
    responder->prompts.clear();
    // The Yes answers the replace question that the existing folder raises, so the second prompt
    // is the save error.
    responder->msgBoxAnswers = {forms::vbYes};
    tick(d, {QStringLiteral("TIF")});
    d.ConvertoFolder->setText(dest());
    run(d);
    ASSERT_EQ(responder->prompts.size(), 2) << responder->prompts.join(u'|').toStdString();
    const QString head = QStringLiteral("Unable to save ") + blocked + u'\n';
    EXPECT_TRUE(responder->prompts[1].startsWith(head)) << responder->prompts[1].toStdString();
    // More than three characters follow the path line, so a reason is given.
    EXPECT_GT(responder->prompts[1].size(), head.size() + 3) << responder->prompts[1].toStdString();
    EXPECT_TRUE(d.Cmd_Close->isVisible());
    EXPECT_EQ(d.ProceBar_Cap[1]->text(), QStringLiteral("Stopped."));
}

TEST_F(BasketTest, ClosingDuringARunStopsBeforeTheNextFile)
{
    put(QStringLiteral("a.png"), pattern(4, 4));
    put(QStringLiteral("b.png"), pattern(4, 4));
    FrmBasket &d = converter();
    tick(d, {QStringLiteral("PNG")});
    d.ConvertoFolder->setText(dest());
    while (d.WizardStep < 2)
        click(d.Addok);
    // The zero timer fires once the run lets queued events through, so the close must land after
    // the run starts and before any file is written.
    QTimer::singleShot(0, &d, [&d] { d.close(); });
    click(d.Addok);
    EXPECT_FALSE(d.isLoaded());
    // Closing unloads the dialog and puts the wizard back on step 0.
    EXPECT_EQ(d.WizardStep, 0);
    EXPECT_EQ(written(), QStringList());
}

TEST_F(BasketTest, ConverterTextsAndWizardPages)
{
    // Static helpers need no dialog: the caption for file 2 of 12, and baseName, which cuts only
    // the last suffix, so a.b.tif keeps a.b.
    EXPECT_EQ(FrmBasket::currentFileCaption(2, 12, QStringLiteral("b.jpg")),
              QStringLiteral(" 2 Of  12      Current file: b.jpg"));
    EXPECT_EQ(FrmBasket::baseName(QStringLiteral("scan.jpeg")), QStringLiteral("scan"));
    EXPECT_EQ(FrmBasket::baseName(QStringLiteral("a.b.tif")), QStringLiteral("a.b"));

    put(QStringLiteral("a.png"), pattern(4, 4));
    FrmBasket &d = converter();
    // The destination's note is whole, and its box shows all of it.
    const QLabel *note = d.findChild<QLabel *>(QStringLiteral("Label5"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), QStringLiteral("Place modified images in the following folder:"));
    EXPECT_LE(note->fontMetrics().horizontalAdvance(note->text()), note->contentsRect().width());
    EXPECT_EQ(d.ProceBar_Cap[0]->text(), QStringLiteral("Waiting..."));
    // The quality label reads " 90" at opening but "75" once the slider moves, and both texts are
    // expected as shown.
    EXPECT_EQ(d.ChangeValue[0]->text(), QStringLiteral(" 90"));
    d.V5->setValue(75);
    EXPECT_EQ(d.ChangeValue[0]->text(), QStringLiteral("75"));
    // Step 0: Prevp greyed, converter page shown, album background hidden.
    EXPECT_FALSE(d.Prevp->Enabled());
    EXPECT_TRUE(d.Frame1->isVisible());
    EXPECT_FALSE(d.Html_Bg->isVisible());
    click(d.Addok);
    // Step 1 shows Converter_Frame 1; step 2 hides Frame1, shows Converter_Frame 2, and Addok
    // reads Converts.
    EXPECT_EQ(d.Addok->Caption(), QStringLiteral("&Next"));
    EXPECT_TRUE(d.Converter_Frame[1]->isVisible());
    click(d.Addok);
    EXPECT_EQ(d.Addok->Caption(), QStringLiteral("&Converts..."));
    EXPECT_FALSE(d.Frame1->isVisible());
    EXPECT_TRUE(d.Converter_Frame[2]->isVisible());
    click(d.Prevp);
    // Going back from step 2 to step 1 keeps the Converts caption while Frame1 returns.
    EXPECT_EQ(d.WizardStep, 1);
    EXPECT_EQ(d.Addok->Caption(), QStringLiteral("&Converts..."));
    EXPECT_TRUE(d.Frame1->isVisible());
    click(d.Prevp);
    EXPECT_FALSE(d.Prevp->Enabled());
    // Esc does not close the wizard.
    key(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isLoaded());
}

// ---- Preview -----------------------------------------------------------------------

TEST_F(BasketTest, PreviewStepsThroughTheBasketAndKeepsTheRatio)
{
    put(QStringLiteral("a.png"), pattern(800, 600));
    put(QStringLiteral("B.png"), pattern(40, 30));
    put(QStringLiteral("c.png"), pattern(20, 10));
    FrmBasket &d = converter();
    // Basket_Dir lists the basket sorted without regard to case, so a.png comes before B.png.
    EXPECT_EQ(d.Basket_Dir, (QStringList{QStringLiteral("a.png"), QStringLiteral("B.png"), QStringLiteral("c.png")}));
    EXPECT_EQ(d.reWidth->text(), QStringLiteral("800"));

    // chameleonButton3 locks the ratio; at 800x600 a width of 400 gives height 400*600/800 = 300,
    // and a height of 150 gives width 150*800/600 = 200.
    click(d.chameleonButton3);
    EXPECT_TRUE(d.RatioLocked);
    EXPECT_EQ(d.chameleonButton3->Caption(), QStringLiteral("T"));
    d.reWidth->setText(QStringLiteral("400"));
    EXPECT_EQ(d.reHeight->text(), QStringLiteral("300"));
    d.reHeight->setText(QStringLiteral("150"));
    EXPECT_EQ(d.reWidth->text(), QStringLiteral("200"));
    d.reWidth->setText(QStringLiteral("abc")); // not a number: the height stays
    EXPECT_EQ(d.reHeight->text(), QStringLiteral("150"));

    // button 0 steps forward and 1 back; count is the expected label, next and previous tell
    // whether each arrow is enabled, and width is the previewed picture's width.
    struct Step {
        int button;
        const char *count;
        bool next, previous;
        int width;
    } steps[] = {{0, "Counts: 2 of  3", true, true, 40},
                 {0, "Counts: 3 of  3", false, true, 20},
                 {0, "Counts: 3 of  3", false, true, 20},
                 {1, "Counts: 2 of  3", true, true, 40},
                 {1, "Counts: 1 of  3", true, false, 800}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.count);
        d.Cmd_Next_Click(s.button);
        EXPECT_EQ(d.Count_images->text(), QString::fromLatin1(s.count));
        EXPECT_EQ(d.Cmd_Next[0]->Enabled(), s.next);
        EXPECT_EQ(d.Cmd_Next[1]->Enabled(), s.previous);
        EXPECT_EQ(d.Rotate_Viewer->PictureWidth(), s.width);
    }
    // Stepping against either end shows no message.
    EXPECT_EQ(responder->prompts, QStringList());
}

TEST_F(BasketTest, PreviewAutomaticRotationAndSliders)
{
    put(QStringLiteral("a.png"), pattern(30, 20));
    put(QStringLiteral("b.png"), pattern(30, 20));
    FrmBasket &d = converter();
    click(d.Rotate_Cmd[0]);
    // One turn of a 30x20 picture previews 20 wide.
    EXPECT_EQ(d.Rotate_Viewer->PictureWidth(), 20);
    // With Apply[1] ticked, the turn carries over to the next file and Rotate_Cmd[0] keeps a
    // marked colour, while the colour slider is still reset.
    d.Apply[1]->setChecked(true);
    d.Filter_color->setValue(40);
    d.Cmd_Next_Click(0);
    EXPECT_EQ(d.Rotate_Viewer->PictureWidth(), 20);
    EXPECT_EQ(d.Rotate_Cmd[0]->BackColor(), 0x808000u);
    EXPECT_EQ(d.Filter_color->Value(), 0); // back to neutral without the box ticked
    // Unticked, moving back shows the file unturned at 30 wide, and the button returns to its
    // plain colour.
    d.Apply[1]->setChecked(false);
    d.Cmd_Next_Click(1);
    EXPECT_EQ(d.Rotate_Viewer->PictureWidth(), 30);
    EXPECT_EQ(d.Rotate_Cmd[0]->BackColor(), 0xFFFFFFu);

    // Preview adds up; Restore reloads and sets the sliders back.
    const auto centre = [&d] { return d.Rotate_Viewer->Picture()->toImage().pixel(0, 0); };
    // Pixel (0,0) of the viewer's picture is read before any preview and after one and two
    // previews at colour 20; its red must rise each time, since previews stack.
    const QRgb before = centre();
    d.Filter_color->setValue(20);
    click(d.Cmd_apply);
    const QRgb once = centre();
    click(d.Cmd_apply);
    EXPECT_GT(qRed(centre()), qRed(once));
    EXPECT_GT(qRed(once), qRed(before));
    // Restore reloads the file, so the pixel returns to its first value and the slider goes back
    // to 0.
    click(d.Cmd_Restore);
    EXPECT_EQ(centre(), before);
    EXPECT_EQ(d.Filter_color->Value(), 0);
}

TEST_F(BasketTest, ResizeKeepsThePictureOnBadSizes)
{
    put(QStringLiteral("a.png"), pattern(80, 60));
    FrmBasket &d = converter();
    // w and h are typed into the resize boxes; width and height give the picture's size
    // afterwards, where 80x60 means the resize was refused.
    struct Case {
        const char *w, *h;
        int width, height; // afterwards
    } cases[] = {{"", "60", 80, 60},      {"0", "60", 80, 60},   {"-5", "60", 80, 60},
                 {"99999", "60", 80, 60}, {"40", "1e9", 80, 60}, {"40", "30", 40, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        responder->prompts.clear();
        // Restore before each case, so every resize starts from 80x60.
        click(d.Cmd_Restore);
        d.reWidth->setText(QString::fromLatin1(c.w));
        d.reHeight->setText(QString::fromLatin1(c.h));
        click(d.Cmd_Resize);
        EXPECT_EQ(d.Rotate_Viewer->PictureWidth(), c.width);
        EXPECT_EQ(d.Rotate_Viewer->PictureHeight(), c.height);
        // One message exactly when the size is refused.
        EXPECT_EQ(responder->prompts.size(), c.width == 80 ? 1 : 0);
    }
}

TEST_F(BasketTest, SaveInPlaceAsksAndNamesItsRefusals)
{
    struct Case {
        const char *name;
        const char *format;
        bool saved;
    } cases[] = {{"a.jpeg", "JPEG", true}, {"b.tiff", "TIFF", true}, {"c.ico", "ICO", true},
                 {"d.png", "PNG", true},   {"e.pcx", nullptr, false}};
    for (const Case &c : cases)
        if (c.format)
            put(QLatin1String(c.name), pattern(16, 16), c.format);
        else
            testsupport::writeFile(inBasket(QLatin1String(c.name)), "not read");
    FrmBasket &d = converter();
    for (int i = 0; i < 5; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        // Each later case steps forward to the next basket file, which in name order is its own
        // file.
        if (i > 0)
            d.Cmd_Next_Click(0);
        if (c.saved)
            click(d.Rotate_Cmd[4]); // Flip H
        const QByteArray before = testsupport::fileBytes(inBasket(QLatin1String(c.name)));
        responder->prompts.clear();
        // Cmd_Zoom[3] saves in place after a question; the queued No leaves the bytes as they
        // were.
        responder->msgBoxAnswers = {forms::vbNo};
        click(d.Cmd_Zoom[3]);
        EXPECT_EQ(testsupport::fileBytes(inBasket(QLatin1String(c.name))), before);
        if (!c.saved) {
            // The picture cannot be read: nothing is previewed, nothing asked.
            EXPECT_LE(responder->prompts.size(), 1);
            continue;
        }
        ASSERT_EQ(responder->prompts.size(), 1);
        EXPECT_TRUE(responder->prompts[0].endsWith(QStringLiteral("Save it?")));
        click(d.Cmd_Zoom[3]); // Yes
        // The flipped picture is written over the original in its own type and still reads as
        // 16x16.
        EXPECT_NE(testsupport::fileBytes(inBasket(QLatin1String(c.name))), before);
        EXPECT_EQ(codecs::readPictureFile(inBasket(QLatin1String(c.name))).size(), QSize(16, 16));
    }
}

TEST_F(BasketTest, SaveInPlaceRefusesTypesItCannotWrite)
{
    put(QStringLiteral("a.pcx"), pattern(8, 8), "PNG"); // read by its content
    FrmBasket &d = converter();
    ASSERT_EQ(d.Rotate_Viewer->PictureWidth(), 8);
    const QByteArray before = testsupport::fileBytes(inBasket(QStringLiteral("a.pcx")));
    // The content is readable, but the save refuses the .pcx type with one message and leaves the
    // bytes untouched.
    click(d.Cmd_Zoom[3]);
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(responder->prompts[0].contains(QStringLiteral("cannot be saved")));
    EXPECT_EQ(testsupport::fileBytes(inBasket(QStringLiteral("a.pcx"))), before);
}

TEST_F(BasketTest, ZoomButtonsSwitchBestFit)
{
    put(QStringLiteral("a.png"), pattern(400, 300));
    FrmBasket &d = converter();
    // Cmd_Zoom[0] toggles best fit; turning it off leaves zoom 1, and Cmd_Zoom[2] sets zoom 2.
    click(d.Cmd_Zoom[0]);
    EXPECT_TRUE(d.Rotate_Viewer->BestFitMode());
    click(d.Cmd_Zoom[0]);
    EXPECT_FALSE(d.Rotate_Viewer->BestFitMode());
    EXPECT_EQ(d.Rotate_Viewer->ZoomFactor(), 1);
    click(d.Cmd_Zoom[2]);
    EXPECT_EQ(d.Rotate_Viewer->ZoomFactor(), 2);
}

// ---- Sliders -----------------------------------------------------------------------

TEST_F(BasketTest, EverySliderDrawsItsThumbAtItsValue)
{
    put(QStringLiteral("a.png"), pattern(40, 30));
    // For each named slider, the rendered thumb must lie inside the widget, show the slider icon's
    // colour, and move right when the value rises to Max.
    const auto thumbsDrawn = [](FrmBasket &d, const QStringList &names) {
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            auto *s = d.findChild<qrxSlider *>(name);
            ASSERT_NE(s, nullptr);
            const QImage shot = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect thumb = s->thumbRect().toRect();
            ASSERT_TRUE(QRect(QPoint(), shot.size()).contains(thumb)) << thumb.x() << "," << thumb.y();
            // The knob's middle shows the thumb picture's colour, not the
            // slider's background.
            const QPoint middle(thumb.width() / 2, thumb.height() * 35 / 100);
            const QRgb knob = s->SliderIcon().pixel(middle);
            // The icon pixel must be opaque, so the rendered pixel can be compared with its alpha
            // set to full.
            ASSERT_EQ(qAlpha(knob), 255);
            EXPECT_EQ(shot.pixel(thumb.topLeft() + middle), knob | 0xFF000000u);
            // Pixel (1,1) stands for the slider background, which the knob must differ from.
            EXPECT_NE(shot.pixel(thumb.topLeft() + middle), shot.pixel(1, 1));
            // The thumb stands where the value is: further right for more.
            const double before = s->thumbRect().left();
            s->setValue(s->Max());
            EXPECT_GT(s->thumbRect().left(), before);
        }
    };
    // V4 is on the album page; the converter page holds V5 and the two filter sliders.
    FrmBasket::showMode(FrmBasket::Album);
    thumbsDrawn(FrmBasket::object(), {QStringLiteral("V4")});
    FrmBasket::showMode(FrmBasket::Converter);
    thumbsDrawn(FrmBasket::object(), {QStringLiteral("V5"), QStringLiteral("Filter_color"), QStringLiteral("Filter_Contrast")});
}

// ---- Mode switch -------------------------------------------------------------------

TEST_F(BasketTest, AnotherModeReloadsTheDialog)
{
    put(QStringLiteral("a.png"), pattern(4, 4));
    FrmBasket::showMode(FrmBasket::Album);
    FrmBasket &d = FrmBasket::object();
    EXPECT_TRUE(d.Html_Bg->isVisible());
    EXPECT_FALSE(d.Frame1->isVisible());
    // Switching mode reloads the same object: the album page hides and the converter count shows
    // the one picture.
    FrmBasket::showMode(FrmBasket::Converter);
    EXPECT_EQ(d.BasketMode, FrmBasket::Converter);
    EXPECT_FALSE(d.Html_Bg->isVisible());
    EXPECT_TRUE(d.Frame1->isVisible());
    EXPECT_EQ(d.Count_images->text(), QStringLiteral("Count: 1 of  1"));
    run(d);
    // No album key was written from the converter's pages.
    EXPECT_TRUE(config::isMissing(setting(config::keys::htmlthumsize)));
    // The same mode again keeps the dialog as it is.
    FrmBasket::showMode(FrmBasket::Converter);
    // The same mode again does not reload, so the finished run's step 3 remains.
    EXPECT_EQ(d.WizardStep, 3);
}

// ---- Album -------------------------------------------------------------------------

class AlbumTest : public BasketTest {
protected:
    // Catches the index page the export opens.
    OpenedFiles opened;
    void SetUp() override
    {
        BasketTest::SetUp();
        // The album's background and masthead pictures are copied from the build folder into the
        // program folder before each album test.
        for (const char *f : {"bg-tile.jpg", "masthead.jpg"})
            QFile::copy(QStringLiteral(VISTREL_BIN_DIR "/") + QLatin1String(f), folder.file(QLatin1String(f)));
    }
    FrmBasket &album()
    {
        FrmBasket::showMode(FrmBasket::Album);
        return FrmBasket::object();
    }
    // File bytes decoded as UTF-8.
    static QString read(const QString &path) { return QString::fromUtf8(testsupport::fileBytes(path)); }
};

TEST_F(AlbumTest, ExportWritesTheAlbumWithEscapedLinks)
{
    // A name with a space and an upper-case suffix; the album writes it as photo_one.jpg, with an
    // OriginalPics page of the same base name.
    put(QStringLiteral("Photo One.JPG"), pattern(60, 40), "JPEG");
    FrmBasket &d = album();
    EXPECT_EQ(responder->prompts, QStringList());
    EXPECT_EQ(d.Html_ThumSize_W->text(), QStringLiteral("200"));
    EXPECT_EQ(d.ChangeValue[3]->text(), QStringLiteral(" 90"));
    // Markup in the title and a quote in a link field must not reach the page as markup, while a
    // plain address is written as an href.
    d.Html_Data[0]->setText(QStringLiteral("Summer <b>"));
    d.Html_Data[1]->setText(QStringLiteral("x\" onmouseover=alert(1)"));
    d.Html_Data[2]->setText(QStringLiteral("https://example.com/info"));
    d.V4->setValue(70);
    EXPECT_EQ(d.ChangeValue[3]->text(), QStringLiteral(" 70"));
    d.OutFolder->setText(dest(QStringLiteral("album")));
    // The first Next moves to the second album page; the second, with Yes to the export question,
    // writes the album and unloads the dialog.
    click(d.Addok);
    EXPECT_TRUE(d.Html_Bg2->isVisible());
    responder->msgBoxAnswers = {forms::vbYes};
    click(d.Addok);

    EXPECT_FALSE(d.isLoaded());
    EXPECT_EQ(responder->prompts, QStringList{QStringLiteral("Export HTML Album?")});
    const QString index = read(dest(QStringLiteral("album/index.htm")));
    ASSERT_FALSE(index.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dest(QStringLiteral("album/photo_one.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(dest(QStringLiteral("album/OriginalPics/photo_one.htm"))));
    EXPECT_FALSE(index.contains(QStringLiteral("\" onmouseover")));
    EXPECT_FALSE(index.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(index.contains(QStringLiteral("href=\"https://example.com/info\"")));
    // Export stores the folder, the quality and the raw, unescaped field text in the config.
    EXPECT_EQ(setting(config::keys::htmloutfolder), dest(QStringLiteral("album")));
    EXPECT_EQ(setting(config::keys::htmljpgadjust), QStringLiteral("70"));
    EXPECT_EQ(setting(config::keys::htmldataini(1)), QStringLiteral("x\" onmouseover=alert(1)"));
    // The written index is opened once through the file URL handler.
    EXPECT_EQ(opened.urls.size(), 1);
}

// The header links of the written index page: link text -> href as written.
QMap<QString, QString> headerLinks(const QString &index)
{
    QMap<QString, QString> found;
    // The header runs from the first <font size=1> to the next </font>; each anchor's trimmed text
    // maps to its href as written.
    const qsizetype start = index.indexOf(QStringLiteral("<font size=1>"));
    const QString header = index.mid(start, index.indexOf(QStringLiteral("</font>"), start) - start);
    static const QRegularExpression a(QStringLiteral("<a href=\"([^\"]*)\">([^<]*)</a>"));
    for (auto it = a.globalMatch(header); it.hasNext();) {
        const auto m = it.next();
        found.insert(m.captured(2).trimmed(), m.captured(1));
    }
    return found;
}

TEST_F(AlbumTest, HeaderLinksAreWrittenOnceEscapedAndRefusedOnesAreNamed)
{
    // Each row fills Home, Info and Email; a missing expectation means the
    // link is left out of the page and named in a message before the export.
    struct Row {
        // Texts typed into Home, Info and Email, and the expected href of each; std::nullopt marks
        // a link the export refuses.
        const char *home, *info, *email;
        std::optional<const char *> homeHref, infoHref, emailHref;
    };
    const Row rows[] = {
        {"http://example.com/a?b=1&c=2", "info page.html", "me@example.com", "http://example.com/a?b=1&amp;c=2",
         "info%20page.html", "mailto:me@example.com"},
        {"www.example.com", "javascript:alert(1)", "", "http://www.example.com", std::nullopt, "mailto:"},
        {"", "data:text/html,<b>x</b>", "a&b@example.com", "", std::nullopt, "mailto:a&amp;b@example.com"},
        // Names without a scheme are pages beside the album, whatever their type.
        {"notes.doc", "photo.bmp", "", "notes.doc", "photo.bmp", "mailto:"},
    };
    put(QStringLiteral("a.png"), pattern(20, 20));
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.home) + " | " + row.info + " | " + row.email);
        // A fresh album folder holding info page.html each round, so a relative Info link can be
        // resolved to a real file.
        QDir(dest(QStringLiteral("album"))).removeRecursively();
        QDir().mkpath(dest(QStringLiteral("album")));
        testsupport::writeFile(dest(QStringLiteral("album/info page.html")), "<p>info</p>");
        responder->prompts.clear();
        FrmBasket &d = album();
        d.Html_Data[1]->setText(QLatin1String(row.home));
        d.Html_Data[2]->setText(QLatin1String(row.info));
        d.Html_Data[3]->setText(QLatin1String(row.email));
        d.OutFolder->setText(dest(QStringLiteral("album")));
        click(d.Addok);
        const bool refused = !row.homeHref || !row.infoHref || !row.emailHref;
        // A refused link first shows a warning, answered OK, and then the export question,
        // answered Yes.
        responder->msgBoxAnswers = refused ? std::deque<int>{forms::vbOK, forms::vbYes} : std::deque<int>{forms::vbYes};
        click(d.Addok);
        ASSERT_FALSE(d.isLoaded());

        const QString index = read(dest(QStringLiteral("album/index.htm")));
        ASSERT_FALSE(index.isEmpty());
        // No &amp; may be escaped a second time.
        EXPECT_FALSE(index.contains(QStringLiteral("&amp;amp;")));
        const QMap<QString, QString> links = headerLinks(index);
        QStringList expectedPrompts;
        const std::pair<QString, std::optional<const char *>> expected[] = {
            {QStringLiteral("Home Page"), row.homeHref}, {QStringLiteral("Info"), row.infoHref},
            {QStringLiteral("Email"), row.emailHref}};
        for (const auto &[name, href] : expected) {
            if (href) {
                EXPECT_EQ(links.value(name, QStringLiteral("(none)")), QLatin1String(*href)) << name.toStdString();
            } else {
                EXPECT_FALSE(links.contains(name)) << name.toStdString();
                expectedPrompts << name;
            }
        }
        // A page beside the album resolves to that file.
        if (links.value(QStringLiteral("Info")).endsWith(QStringLiteral(".html"))) {
            const QUrl page = QUrl::fromLocalFile(dest(QStringLiteral("album/index.htm")))
                                  .resolved(QUrl(links.value(QStringLiteral("Info")), QUrl::StrictMode));
            EXPECT_TRUE(QFileInfo::exists(page.toLocalFile())) << page.toString().toStdString();
        }
        // One prompt when every link passes, two when any is refused; the first then names each
        // refused link as The <name> link.
        ASSERT_EQ(responder->prompts.size(), expectedPrompts.isEmpty() ? 1 : 2);
        for (const QString &name : expectedPrompts)
            EXPECT_TRUE(responder->prompts[0].contains(QStringLiteral("The ") + name + QStringLiteral(" link")))
                << responder->prompts[0].toStdString();
        EXPECT_EQ(responder->prompts.last(), QStringLiteral("Export HTML Album?"));
    }
}

TEST_F(AlbumTest, SettingsAreSavedAndReadBack)
{
    FrmBasket &d = album();
    // The colour answer is queued for the colour dialog that Colors[4] opens.
    responder->colorAnswers = {QColor(0x12, 0x34, 0x56)};
    click(d.Colors[4]);
    click(d.Addok); // page 1: all thirteen keys
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(setting(config::keys::htmlthum(i)), i == 4 ? QString::number(0x563412) : QStringLiteral("-2147483643"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(setting(config::keys::htmldataini(i)), QString());
    EXPECT_EQ(setting(config::keys::htmlthumsize), QStringLiteral("200"));
    EXPECT_EQ(setting(config::keys::htmloutfolder), QStringLiteral("Text1"));
    EXPECT_EQ(setting(config::keys::htmljpgadjust), QStringLiteral("90"));
    // "Border color" is the album's border.
    EXPECT_EQ(basketHost.list->Html_ThumbnailBorderColor(), 0x563412u);
    EXPECT_EQ(basketHost.list->Html_PageFotoframeBorderColor(), 0x563412u);
    EXPECT_EQ(basketHost.list->Html_PageFotoframeBackColor(), 0x80000005u);

    // No at the question saves and stays on page 1; another Next asks again.
    d.Html_ThumSize_W->setText(QStringLiteral("120"));
    // Two No answers, one for each Next; No still saves the size, passes it to the host list and
    // stays on step 1.
    responder->msgBoxAnswers = {forms::vbNo, forms::vbNo};
    click(d.Addok);
    EXPECT_EQ(d.WizardStep, 1);
    EXPECT_EQ(setting(config::keys::htmlthumsize), QStringLiteral("120"));
    EXPECT_EQ(basketHost.list->Html_ThumbnailSize(), 120);
    click(d.Addok);
    // The colour dialog's title is recorded as a prompt too, ahead of the two export questions.
    EXPECT_EQ(responder->prompts, (QStringList{QStringLiteral("Select the form's background color"),
                                               QStringLiteral("Export HTML Album?"),
                                               QStringLiteral("Export HTML Album?")}));
    d.Unload();

    // Reopening reads the swatch and the size back from the config.
    FrmBasket &again = album();
    EXPECT_EQ(again.swatchColour(4), 0x563412u);
    EXPECT_EQ(again.Html_ThumSize_W->text(), QStringLiteral("120"));

    // A stored value that is no number is reported.
    again.Unload();
    responder->prompts.clear();
    // A stored swatch that is no number gives one Type mismatch message when the album opens.
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("blue"), config::keys::htmlthum(0)));
    album();
    EXPECT_EQ(responder->prompts, QStringList{QStringLiteral("Type mismatch")});
}

TEST_F(AlbumTest, FieldsCheckTheirValues)
{
    FrmBasket &d = album();
    // A typed size above 300 is cut to 300; a non-number gives Type mismatch.
    d.Html_ThumSize_W->setText(QStringLiteral("350"));
    EXPECT_EQ(d.Html_ThumSize_W->text(), QStringLiteral("300"));
    d.Html_ThumSize_W->setText(QStringLiteral("a"));
    EXPECT_EQ(responder->prompts, QStringList{QStringLiteral("Type mismatch")});
    // The size box's mismatch ends the click before the step.
    click(d.Addok);
    EXPECT_EQ(d.WizardStep, 0);
    EXPECT_EQ(responder->prompts, (QStringList{QStringLiteral("Type mismatch"), QStringLiteral("Type mismatch")}));

    // With empty fields the header still holds Home Page and Info with empty hrefs, and an Email
    // link of mailto: only.
    EXPECT_EQ(d.linkText(), QStringLiteral("<a href=\"\"> Home Page</a> <a href=\"\">Info</a> "
                                           "<a href=\"mailto:\">Email</a> "));
    // Cancelling Browse empties the folder.
    click(d.chameleonButton1);
    EXPECT_EQ(d.OutFolder->text(), QString());
    EXPECT_EQ(d.AlbumFolder, QString());
}

TEST_F(AlbumTest, ExportWithoutAFolderAsksAndNeverEndsSilently)
{
    put(QStringLiteral("a.png"), pattern(20, 20));
    FrmBasket &d = album();
    // Step 1; the folder box still holds the default text Text1.
    click(d.Addok);
    // "Text1" is no folder: the user is asked, and cancels.
    responder->msgBoxAnswers = {forms::vbYes};
    click(d.Addok);
    // Prompts in order: the export question, an empty one for the folder dialog, and the message
    // that nothing was written, with the dialog still open.
    ASSERT_EQ(responder->prompts.size(), 3);
    EXPECT_EQ(responder->prompts[1], QString()); // the folder dialog
    EXPECT_TRUE(responder->prompts[2].startsWith(QStringLiteral("No album was written")));
    EXPECT_TRUE(d.isLoaded());

    // Asked again, the user picks a folder: the album is written there.
    responder->prompts.clear();
    responder->msgBoxAnswers = {forms::vbYes};
    // On the second try the folder dialog returns chosen, the album is written there, and
    // AlbumFolder keeps it.
    responder->folderAnswers = {dest(QStringLiteral("chosen"))};
    click(d.Addok);
    EXPECT_FALSE(d.isLoaded());
    EXPECT_TRUE(QFileInfo::exists(dest(QStringLiteral("chosen/index.htm"))));
    EXPECT_EQ(d.AlbumFolder, dest(QStringLiteral("chosen")));
}

TEST_F(AlbumTest, EmptyBasketWritesNoAlbumAndSaysSo)
{
    FrmBasket &d = album();
    d.OutFolder->setText(dest(QStringLiteral("album")));
    click(d.Addok);
    responder->msgBoxAnswers = {forms::vbYes};
    click(d.Addok);
    // The export question, then the empty basket message; no index page is written.
    ASSERT_EQ(responder->prompts.size(), 2);
    EXPECT_TRUE(responder->prompts[1].contains(QStringLiteral("holds no pictures")));
    EXPECT_FALSE(QFileInfo::exists(dest(QStringLiteral("album/index.htm"))));
}

} // namespace

#include "FrmBasketTest.moc"
