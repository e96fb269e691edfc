/*
 * Tests the frame dialog and its static ComposeFrame, which draws tiles from a FrameLib folder
 * over a picture's outer band. The fixture writes eight 10×10 solid-colour PNG tiles named
 * plastic-<side>07.jpg and a 07plain.jpg sample. The composition tests frame a grey picture with
 * code "07" and check pixels in the band, the centre and the corners. They also cover a missing
 * tile, an empty code and out-of-range widths. The dialog test presets the pane picture and the
 * stored width, and a last test runs every shipped sample through ComposeFrame and the thumbnail
 * list.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/FrmBord.h"
#include "controls/chameleonButton.h"
#include "platform/gdi/StdPicture.h"
#include "controls/qrxSlider.h"
#include "viewer/thumbnails/ThumbNailList.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>

namespace {

// Solid tiles of code "07", one colour each (PNG bytes: the loader goes by
// the content, not the name).
class FrameTest : public DialogTest {
protected:
    QString frames;
    const char *stems[8] = {"left", "right", "bottom", "top", "lt", "rt", "lb", "rb"};
    // Hues step by 40, so the eight tiles get distinct colours from hue 0 to hue 280.
    static QColor colour(int i) { return QColor::fromHsv(i * 40, 255, 200).toRgb(); }
    void SetUp() override
    {
        DialogTest::SetUp();
        frames = folder.file(QStringLiteral("Frame"));
        QDir().mkpath(frames + QStringLiteral("/FrameLib"));
        for (int i = 0; i < 8; ++i) {
            QImage tile(10, 10, QImage::Format_RGB32);
            tile.fill(colour(i));
            // An ASSERT here ends SetUp, so no test runs over a half-written tile set.
            ASSERT_TRUE(tile.save(tilePath(i), "PNG"));
        }
        QImage sample(20, 20, QImage::Format_RGB32);
        sample.fill(colour(0));
        ASSERT_TRUE(sample.save(frames + QStringLiteral("/07plain.jpg"), "PNG"));
    }
    QString tilePath(int i) const
    {
        // For example, i = 4 gives Frame/FrameLib/plastic-lt07.jpg.
        return frames + QStringLiteral("/FrameLib/plastic-") + QString::fromLatin1(stems[i]) + QStringLiteral("07.jpg");
    }
    static QImage grey(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(128, 128, 128));
        return img;
    }
};

TEST_F(FrameTest, CompositionCoversTheBandAndKeepsTheSize)
{
    const QImage out = FrmBord::ComposeFrame(grey(640, 480), 35, QStringLiteral("07"), frames);
    ASSERT_EQ(out.size(), QSize(640, 480));
    // With width 35 the band spans pixels 0 to 34, so 17 is mid-band. The values 622 and 462 are
    // the same depth from the right and bottom edges (640 − 18, 480 − 18).
    EXPECT_EQ(out.pixel(17, 240), colour(0).rgb());  // left
    EXPECT_EQ(out.pixel(622, 240), colour(1).rgb()); // right
    EXPECT_EQ(out.pixel(320, 462), colour(2).rgb()); // bottom
    EXPECT_EQ(out.pixel(320, 17), colour(3).rgb());  // top
    EXPECT_EQ(out.pixel(622, 462), colour(7).rgb()); // bottom-right corner
    EXPECT_EQ(out.pixel(320, 240), qRgb(128, 128, 128));
    // (35, 35) is the first pixel past the band on both axes, so it stays grey.
    EXPECT_EQ(out.pixel(35, 35), qRgb(128, 128, 128));
}

TEST_F(FrameTest, AMissingTileEndsTheComposition)
{
    // Index 3 is the top tile.
    QFile::remove(tilePath(3)); // top
    const QImage out = FrmBord::ComposeFrame(grey(640, 480), 35, QStringLiteral("07"), frames);
    // Both columns, then one bottom tile at (0, H - w); no top row, no corners.
    EXPECT_EQ(out.pixel(17, 240), colour(0).rgb());
    EXPECT_EQ(out.pixel(622, 240), colour(1).rgb());
    EXPECT_EQ(out.pixel(17, 462), colour(2).rgb());
    // The single bottom tile covers x 0 to 34, so x = 52 is untouched.
    EXPECT_EQ(out.pixel(52, 462), qRgb(128, 128, 128));
    EXPECT_EQ(out.pixel(320, 17), qRgb(128, 128, 128));
    // No corners are drawn, so the bottom-right pixel keeps the right column's colour.
    EXPECT_EQ(out.pixel(622, 462), colour(1).rgb());
    // No code: no tiles, the picture unframed.
    EXPECT_EQ(FrmBord::ComposeFrame(grey(64, 48), 35, QString(), frames), grey(64, 48));
}

TEST_F(FrameTest, WidthsOutsideTheRangeAreKeptInIt)
{
    // Width 0 would never end; 1000 is taken as 35.
    const QImage zero = FrmBord::ComposeFrame(grey(100, 60), 0, QStringLiteral("07"), frames);
    // Pixel 2 is framed and pixel 6 is not, so the width used for 0 lies between 3 and 6.
    EXPECT_EQ(zero.pixel(2, 30), colour(0).rgb());
    EXPECT_EQ(zero.pixel(6, 30), qRgb(128, 128, 128));
    const QImage big = FrmBord::ComposeFrame(grey(100, 60), 1000, QStringLiteral("07"), frames);
    // With width 35 on a 60-pixel-high picture, the bottom band starts at y = 25. So (34, 30) is
    // overlapped by the bottom-left corner.
    EXPECT_EQ(big.pixel(34, 30), colour(6).rgb()); // the bottom-left corner, drawn last there
    EXPECT_EQ(big.size(), QSize(100, 60));
}

TEST_F(FrameTest, DialogPreviewsRestoresAndKeepsTheWidth)
{
    host.pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(grey(200, 100))));
    // The width is stored as text before the dialog opens; the dialog shows it in both the slider
    // and the label.
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("12"), config::keys::framev));
    FrmBord &d = dialog<FrmBord>();
    EXPECT_EQ(d.FrameChange->Value(), 12);
    EXPECT_EQ(d.ChangeValue->text(), QStringLiteral("12"));
    // Buttons[0] stays disabled until a frame is picked.
    EXPECT_FALSE(d.Buttons[0]->Enabled());
    d.ThumbClick(frames + QStringLiteral("/07plain.jpg"));
    // The code is the sample name's first two characters.
    EXPECT_EQ(d.FrameCode, QStringLiteral("07"));
    EXPECT_TRUE(d.Buttons[0]->Enabled());
    click(d.CmdPreview);
    click(d.CmdPreview); // frames never stack
    QImage shown = host.pane->Picture()->toImage();
    // A width-12 band: x = 6 is framed and x = 14 is not.
    EXPECT_EQ(shown.pixel(6, 50), colour(0).rgb());
    EXPECT_EQ(shown.pixel(14, 50), qRgb(128, 128, 128));
    click(d.Buttons[1]); // Cancel: the opening picture
    // The format is normalised before comparing, since the pane may hold another pixel format.
    EXPECT_EQ(host.pane->Picture()->toImage().convertToFormat(QImage::Format_RGB32), grey(200, 100));
    // Cancel leaves the stored width as it was.
    EXPECT_EQ(config::ReadConfigValue(config::kSection, config::keys::framev), QStringLiteral("12"));
    // "40", above the range, and the unreadable "abc" both open the slider at 35.
    for (const char *stored : {"40", "abc"}) {
        EXPECT_TRUE(config::WriteConfigValue(QString::fromLatin1(stored), config::keys::framev));
        settle();
        FrmBord &e = dialog<FrmBord>();
        EXPECT_EQ(e.FrameChange->Value(), 35) << stored;
        e.Unload();
    }
}

// The samples the build draws: every one is read as a picture in the
// dialog's list (no unreadable placeholder), and every one has the tiles
// its frame is composed of.
TEST(ShippedFrames, EverySampleReadsAndHasItsTiles)
{
    // Only the .jpg files directly in Frame count as samples, in name order.
    const QString shipped = QStringLiteral(VISTREL_BIN_DIR "/Frame");
    const QStringList samples = QDir(shipped).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(samples.isEmpty());
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    FakeHost host;
    setDialogHost(&host);
    QDir().mkpath(folder.file(QStringLiteral("Frame/FrameLib")));
    // The whole tree, FrameLib included, is copied so that composition and the dialog read tiles
    // from the program folder.
    for (QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString from = it.next();
        ASSERT_TRUE(QFile::copy(from, folder.file(QStringLiteral("Frame/") + QDir(shipped).relativeFilePath(from))));
    }
    QImage grey(120, 90, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    for (const QString &sample : samples) {
        SCOPED_TRACE(sample.toStdString());
        const QImage framed = FrmBord::ComposeFrame(grey, 20, sample.left(2), folder.file(QStringLiteral("Frame")));
        ASSERT_EQ(framed.size(), grey.size());
        // x = 3 lies inside the 20-wide left band, so every sample must draw its left tile.
        EXPECT_NE(framed.pixel(3, 45), qRgb(128, 128, 128));
    }
    FrmBord &d = dialog<FrmBord>();
    d.show();
    // The counts are read only after thumbnail loading ends.
    ASSERT_TRUE(testsupport::waitFor([&] { return !d.ThumbNailList1->Loading; }));
    EXPECT_EQ(d.ThumbNailList1->File1.size(), samples.size());
    EXPECT_EQ(d.ThumbNailList1->UnreadableFiles, 0);
    // This test has no fixture, so it unloads its dialogs and clears the host itself.
    ViewerDialog::UnloadAll();
    setDialogHost(nullptr);
}

} // namespace
