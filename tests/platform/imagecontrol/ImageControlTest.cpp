/*
 * Tests ImageControl on a 24 x 16 fixture. The operations covered are turns and resizes, pixel
 * effects called by name or through invoke with a number and argument list, clipboard copy and
 * paste, saving to and loading from picture files, and a crop selection driven by mouse and key
 * events. SetUp resets the random source and loads the fixture, and each effect case resets both
 * again so no case sees another's output. The checks compare sizes, pixels worked out from the
 * fixture's formula, and properties such as where output pixels may come from.
 */
#include "tests/support/TestSupport.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/forms/Error.h"
#include "platform/forms/Random.h"
#include "platform/forms/SystemColors.h"
#include "platform/imagecontrol/ImageControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <QTransform>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A small picture with smooth areas, edges and a bright block.
QImage fixture()
{
    // Pixel (x, y) has r = 10x, g = 15y and b = 120. A 6 x 7 block at x 14..19, y 4..10 is 250
    // grey and column 5 is 10 grey. The expected values below are worked from these.
    QImage img(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            int r = x * 10, g = y * 15, b = 120;
            if (x >= 14 && x < 20 && y >= 4 && y < 11)
                r = g = b = 250;
            if (x == 5)
                r = g = b = 10;
            img.setPixel(x, y, qRgb(r, g, b));
        }
    return img;
}

// Reads a whole file, or gives an empty array when it cannot be opened.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void emptyClipboard()
{
    // The clipboard is opened before it is emptied and closed after.
    clipboard::OpenClipboard();
    clipboard::EmptyClipboard();
    clipboard::CloseClipboard();
}

class ImageControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::setRandomSource({});
        control.setImage(fixture());
    }
    testsupport::ProgramFolder folder;
    ImageControl control;
};

} // namespace

// Each effect checked by a property of its result: known pixels, what it
// must leave alone, where its pixels may come from, its size.
TEST_F(ImageControlTest, EffectsHaveTheirProperties)
{
    const QImage in = fixture();
    auto rgb = [](const QImage &i, int x, int y) {
        const QRgb p = i.pixel(x, y);
        return std::array<int, 3>{qRed(p), qGreen(p), qBlue(p)};
    };
    // Every pixel of out is a pixel of in at most `reach` away.
    auto fromNearby = [&](const QImage &out, int reach) {
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                bool found = false;
                for (int j = -reach; j <= reach && !found; ++j)
                    for (int i = -reach; i <= reach && !found; ++i)
                        found = in.rect().contains(x + i, y + j) && in.pixel(x + i, y + j) == out.pixel(x, y);
                if (!found)
                    return false;
            }
        return true;
    };
    const struct {
        const char *name;
        std::function<void(ImageControl &)> run;
        std::function<void(const QImage &)> check;
    } cases[] = {
        {"rotate 30", [](ImageControl &c) { c.RotateImage(30, 0x0000FF); },
         [&](const QImage &o) {
             EXPECT_EQ(o.size(), QSize(29, 26)); // 24 cos 30 + 16 sin 30 by 24 sin 30 + 16 cos 30, rounded up
             // The fill 0x0000FF has 255 in its low byte, which the conversion in
             // OddAnglesGrowThePictureAndFillTheCorners reads as red, hence pure red here.
             EXPECT_EQ(o.pixel(0, 0), qRgb(255, 0, 0)); // the uncovered corner takes the fill
             EXPECT_EQ(o.pixel(o.width() - 1, o.height() - 1), qRgb(255, 0, 0));
         }},
        {"resize nearest", [](ImageControl &c) { c.ResizeImage(17, 29, false); },
         [&](const QImage &o) {
             EXPECT_EQ(o.size(), QSize(17, 29));
             EXPECT_TRUE(fromNearby(o, 24)); // only the picture's own colours
         }},
        {"resize smooth", [](ImageControl &c) { c.ResizeImage(48, 32, true); },
         [&](const QImage &o) {
             EXPECT_EQ(o.size(), QSize(48, 32));
             // (35, 15) in the doubled picture maps back near (17.5, 7.5), deep inside the block x
             // 14..19, y 4..10, so smoothing cannot blur it.
             EXPECT_EQ(o.pixel(35, 15), qRgb(250, 250, 250)); // inside the bright block
         }},
        {"brightness +40", [](ImageControl &c) { c.invoke(63, {40}); },
         [&](const QImage &o) {
             // (0, 0) has r = g = 0 and b = 120, so each plus 102 gives 102, 102, 222; (16, 6) is
             // in the 250 block, where 352 clamps to 255.
             EXPECT_EQ(rgb(o, 0, 0), (std::array<int, 3>{102, 102, 222})); // + 102
             EXPECT_EQ(rgb(o, 16, 6), (std::array<int, 3>{255, 255, 255})); // clamped
         }},
        {"contrast -60", [](ImageControl &c) { c.invoke(2, {-60}); },
         [&](const QImage &o) {
             // (v - 127.5) x 0.4 + 127.5, halves to even: 0 -> 76, 120 -> 124, 250 -> 176.
             EXPECT_EQ(rgb(o, 0, 0), (std::array<int, 3>{76, 76, 124}));
             EXPECT_EQ(rgb(o, 16, 6), (std::array<int, 3>{176, 176, 176}));
         }},
        {"button edge", [](ImageControl &c) { c.invoke(24, {100, 60}); },
         [&](const QImage &o) {
             // A band of 4 pixels: lighter at the left, darker at the right.
             EXPECT_EQ(rgb(o, 0, 8), (std::array<int, 3>{153, 201, 201})); // v + (255 - v) x 0.6
             EXPECT_EQ(rgb(o, 23, 8), (std::array<int, 3>{92, 48, 48}));   // v x 0.4
             // (10, 8) lies outside both 4-pixel bands, so it keeps the input's pixel.
             EXPECT_EQ(o.pixel(10, 8), in.pixel(10, 8));
         }},
        {"smooth", [](ImageControl &c) { c.invoke(26, {100}); },
         [&](const QImage &o) {
             // Red: (40 + 10 + 60) x 3 / 9 = 36.7, rounded to 37. Green and blue: two columns of
             // 105 + 120 + 135 (or six 120s) plus three 10s make 750, and 750 / 9 = 83.3, rounded
             // to 83.
             EXPECT_EQ(rgb(o, 5, 8), (std::array<int, 3>{37, 83, 83})); // the 3 x 3 mean on the dark line
             EXPECT_EQ(o.pixel(10, 8), in.pixel(10, 8));                 // a linear ramp keeps its mean
         }},
        {"wind", [](ImageControl &c) { c.invoke(93, {20}); },
         [&](const QImage &o) {
             EXPECT_EQ(qRed(o.pixel(20, 5)), 244); // the block's 250 blown on, 6 less a pixel
             EXPECT_EQ(o.pixel(13, 5), in.pixel(13, 5)); // nothing blows to the left
             // Red may never fall anywhere in the picture.
             for (int y = 0; y < 16; ++y)
                 for (int x = 0; x < 24; ++x)
                     ASSERT_GE(qRed(o.pixel(x, y)), qRed(in.pixel(x, y)));
         }},
        {"topographic map", [](ImageControl &c) { c.invoke(58, {float(50.0 / 10)}); },
         [&](const QImage &o) {
             // Every pixel, alpha ignored, must be pure black or pure white, and at least one must
             // be black.
             int black = 0;
             for (int y = 0; y < 16; ++y)
                 for (int x = 0; x < 24; ++x) {
                     const QRgb p = o.pixel(x, y) & 0xFFFFFF;
                     ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << x << "," << y;
                     black += p == 0;
                 }
             EXPECT_GT(black, 0);
         }},
        {"swirl", [](ImageControl &c) { c.invoke(87, {200}); },
         [&](const QImage &o) {
             EXPECT_EQ(o.pixel(0, 0), in.pixel(0, 0)); // outside the circle
             EXPECT_EQ(o.pixel(23, 15), in.pixel(23, 15));
             EXPECT_NE(o.pixel(14, 5), in.pixel(14, 5)); // turned near the centre
         }},
        {"spray", [](ImageControl &c) { c.invoke(61); }, [&](const QImage &o) { EXPECT_TRUE(fromNearby(o, 3)); }},
        {"pixel explosion", [](ImageControl &c) { c.invoke(79, {6}); },
         [&](const QImage &o) { EXPECT_TRUE(fromNearby(o, 6)); }},
        {"solarize", [](ImageControl &c) { c.invoke(67, {3}); },
         [&](const QImage &o) {
             EXPECT_EQ(rgb(o, 16, 6), (std::array<int, 3>{5, 5, 5})); // 250 >= 160 inverted
             EXPECT_EQ(o.pixel(0, 0), in.pixel(0, 0));               // all below 160
         }},
        {"ripple rows", [](ImageControl &c) { c.invoke(72, {4}); },
         [&](const QImage &o) {
             for (int x = 0; x < 24; ++x)
                 EXPECT_EQ(o.pixel(x, 0), in.pixel(x, 0)); // sine 0: row 0 stays
             // x starts at 4 so that x - 4 stays inside the picture.
             for (int x = 4; x < 24; ++x)
                 EXPECT_EQ(o.pixel(x, 5), in.pixel(x - 4, 5)); // a quarter wave on: 4 to the right
         }},
        {"ripple columns", [](ImageControl &c) { c.invoke(73, {3}); },
         [&](const QImage &o) {
             for (int y = 0; y < 16; ++y)
                 EXPECT_EQ(o.pixel(0, y), in.pixel(0, y));
             // Column 0 stays, yet the picture as a whole must change.
             EXPECT_NE(o, in);
         }},
        {"shake horizontal", [](ImageControl &c) { c.invoke(74, {float(0.005 * 20)}); },
         [&](const QImage &o) {
             EXPECT_EQ(rgb(o, 5, 8), (std::array<int, 3>{37, 83, 83})); // the dark line spread sideways
         }},
        {"shake vertical", [](ImageControl &c) { c.invoke(75, {float(0.005 * 20)}); },
         [&](const QImage &o) {
             EXPECT_EQ(o.pixel(5, 8), in.pixel(5, 8)); // a vertical line stays itself
             EXPECT_EQ(rgb(o, 10, 8), (std::array<int, 3>{100, 120, 120})); // a linear ramp keeps its mean
         }},
        {"edge detect", [](ImageControl &c) { c.ApplyEdgeDetect(); },
         [&](const QImage &o) {
             EXPECT_EQ(o.pixel(17, 7) & 0xFFFFFF, 0u); // inside the flat block: no edge
             EXPECT_EQ(qRed(o.pixel(4, 8)), 80);      // beside the dark line: (10 - 30) x 4
         }},
    };
    // SCOPED_TRACE tags each failure with the case name, and the reset below makes each case start
    // from the fixture.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        forms::setRandomSource({});
        control.setImage(fixture());
        c.run(control);
        // Converting to RGB32 keeps the pixel comparisons independent of the format the effect
        // leaves.
        c.check(control.image().convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(ImageControlTest, QuarterTurnsAreExactAndPositiveIsCounterClockwise)
{
    const QImage src = fixture();
    // 39 turns by degrees with a fill colour, as the last test's comparison with RotateImage
    // shows; a quarter turn of 24 x 16 gives 16 x 24, checked pixel for pixel.
    control.invoke(39, {90, qint64(forms::vbWindowBackground)});
    QImage img = control.image();
    ASSERT_EQ(img.size(), QSize(16, 24));
    EXPECT_EQ(img.pixel(0, 0), src.pixel(23, 0));   // top-right corner went to the top-left
    EXPECT_EQ(img.pixel(15, 23), src.pixel(0, 15)); // bottom-left went to the bottom-right
    control.RotateImage(-90, 0);
    EXPECT_EQ(control.image(), src);
    control.RotateImage(180, 0);
    EXPECT_EQ(control.image().pixel(0, 0), src.pixel(23, 15));
    control.RotateImage(-270, 0); // -270 is a quarter turn counter-clockwise
    // After the 180 above, -270 and 450 each add a quarter turn counter-clockwise: 180 + 90 + 90
    // is a full turn, back to the source.
    control.RotateImage(450, 0);
    EXPECT_EQ(control.image(), src);
}

// A picture of many tiles and odd sides turns as Qt's own exact turns do.
TEST_F(ImageControlTest, QuarterTurnsOfALargePictureMatchQtsTurns)
{
    // A fixed linear congruential sequence gives each of the 150 x 97 pixels an opaque, varied
    // colour, so any misplaced pixel changes the comparison.
    QImage src(150, 97, QImage::Format_RGB32);
    uint32_t seed = 3;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            src.setPixel(x, y, seed | 0xFF000000u);
        }
    for (int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        control.setImage(src);
        control.RotateImage(degrees, 0);
        // Qt's rotate with a positive angle turns clockwise on screen, because y grows downwards,
        // so the angle is negated to match RotateImage's counter-clockwise positive.
        EXPECT_EQ(control.image(), src.transformed(QTransform().rotate(-degrees)));
    }
}

// An effect that changes the picture's pixels keeps its resolution and texts,
// which a saved file carries.
TEST_F(ImageControlTest, EffectsKeepThePicturesResolution)
{
    QImage src = fixture();
    src.setDotsPerMeterX(5000);
    src.setDotsPerMeterY(6000);
    src.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
    // Each effect starts from a fresh copy; EXPECT_NE first proves the pixels changed, so the kept
    // resolution and text do not come from an untouched input.
    for (const auto &effect : std::vector<std::function<void()>>{[&] { control.Brightness(20); },
                                                                 [&] { control.Wind(10); },
                                                                 [&] { control.ButtonEdge(50, 50); },
                                                                 [&] { control.FlipImage(); },
                                                                 [&] { control.MirrorImage(); }}) {
        control.setImage(src);
        effect();
        const QImage out = control.image();
        EXPECT_NE(out, src);
        EXPECT_EQ(out.dotsPerMeterX(), 5000);
        EXPECT_EQ(out.dotsPerMeterY(), 6000);
        EXPECT_EQ(out.text(QStringLiteral("Comment")), QStringLiteral("kept"));
    }
}

TEST_F(ImageControlTest, OddAnglesGrowThePictureAndFillTheCorners)
{
    control.RotateImage(45, forms::vbWindowBackground);
    const QImage img = control.image();
    EXPECT_EQ(img.width(), 28);  // 24 cos 45 + 16 sin 45 = 28.28
    EXPECT_EQ(img.height(), 28);
    const uint32_t fill = forms::translateColor(forms::vbWindowBackground);
    // translateColor holds red in the low byte, then green, then blue, so the fill is rebuilt with
    // qRgb, with alpha masked off on both sides.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, qRgb(int(fill & 0xFF), int((fill >> 8) & 0xFF), int(fill >> 16)) & 0xFFFFFF);
    EXPECT_EQ(img.pixel(27, 27) & 0xFFFFFF, img.pixel(0, 0) & 0xFFFFFF);
    // By number, the colour comes as a signed 32-bit value.
    control.setImage(fixture());
    control.invoke(39, {45, int32_t(forms::vbWindowBackground)});
    EXPECT_EQ(control.image(), img);
}

TEST_F(ImageControlTest, FlipAndMirror)
{
    const QImage src = fixture();
    // 59 flips top to bottom, as the comparison with mirrored(false, true) shows; a second 59
    // restores the picture, and 60 mirrors left to right.
    control.invoke(59);
    EXPECT_EQ(control.image().pixel(3, 0), src.pixel(3, 15));
    EXPECT_EQ(control.image(), src.mirrored(false, true));
    control.invoke(59);
    EXPECT_EQ(control.image(), src);
    control.invoke(60);
    EXPECT_EQ(control.image().pixel(0, 2), src.pixel(23, 2));
    EXPECT_EQ(control.image(), src.mirrored(true, false));
}

TEST_F(ImageControlTest, NeutralAmountsLeaveThePicture)
{
    const QImage src = fixture();
    // Amount 0 for each of these, and 0, 0 for the two-amount call, must leave every pixel alone;
    // the whole chain is checked once at the end.
    for (int id : {63, 2, 26, 93, 87})
        control.invoke(id, {0});
    control.invoke(24, {0, 0});
    control.invoke(67, {0});
    control.invoke(72, {0});
    control.invoke(73, {0});
    control.invoke(74, {0.0f});
    EXPECT_EQ(control.image(), src);
}

TEST_F(ImageControlTest, PropertiesAndErrors)
{
    // 3 and 5 read back the fixture's width of 24 and height of 16.
    EXPECT_EQ(control.invoke(3).toInt(), 24);
    EXPECT_EQ(control.invoke(5).toInt(), 16);
    control.invoke(37, {48, 8, true});
    EXPECT_EQ(control.ImageWidth(), 48);
    EXPECT_EQ(control.ImageHeight(), 8);
    // A zero width must throw and keep the earlier 48.
    EXPECT_THROW(control.invoke(37, {0, 8, true}), forms::Error);
    EXPECT_EQ(control.ImageWidth(), 48);
    try {
        control.invoke(999);
        ADD_FAILURE();
    } catch (const forms::Error &e) {
        // An unknown number must raise forms::Error numbered 438.
        EXPECT_EQ(e.number(), 438);
    }
    // After 12 the control has no picture (width 0), and each listed call must then throw, as must
    // capturing the active window.
    control.invoke(12);
    EXPECT_EQ(control.ImageWidth(), 0);
    for (int id : {15, 59, 63, 61, 16})
        EXPECT_THROW(control.invoke(id, {0}), forms::Error) << id;
    EXPECT_THROW(control.CaptureActiveWindow(), forms::Error);
}

TEST_F(ImageControlTest, ClipboardInAndOut)
{
    // resets counts SelectionReset; the control is never shown here, so paste must not ask for a
    // selection.
    int resets = 0;
    QObject::connect(&control, &ImageControl::SelectionReset, [&] { ++resets; });
    // 15 copies the fixture to the clipboard; 12 then clears the picture and 14 pastes it back.
    control.invoke(15);
    ASSERT_TRUE(clipboard::hasImage());
    EXPECT_EQ(clipboard::image()->convertToFormat(QImage::Format_RGB32), fixture());
    control.invoke(12);
    control.invoke(14);
    EXPECT_EQ(control.image(), fixture());

    // The Picture property and the copy of a set picture.
    QImage other(5, 3, QImage::Format_RGB32);
    other.fill(qRgb(1, 2, 3));
    control.setPicture(gdi::StdPicture::fromImage(other, 32));
    // 28 copies the picture set through setPicture, which Picture must also return.
    control.invoke(28);
    EXPECT_EQ(clipboard::image()->convertToFormat(QImage::Format_RGB32), other);
    EXPECT_EQ(control.Picture().toImage().convertToFormat(QImage::Format_RGB32), other);

    EXPECT_EQ(resets, 0); // hidden: no selection is asked for
    // With the clipboard emptied, paste must throw and leave the current picture in place.
    emptyClipboard();
    EXPECT_THROW(control.invoke(14), forms::Error);
    EXPECT_EQ(control.image(), other);
}

TEST_F(ImageControlTest, SavesEachFormat)
{
    QTemporaryDir dir;
    // Each case gives the invoke number, the arguments after the path, the file name and the
    // format that chooseFormat must find in the written bytes.
    const struct {
        int id;
        QVariantList extra;
        const char *name;
        codecs::PictureFormat f;
    } cases[] = {
        {16, {}, "s.bmp", codecs::PictureFormat::Bmp},   {18, {}, "s.png", codecs::PictureFormat::Png},
        {43, {}, "s.tif", codecs::PictureFormat::Tiff},  {51, {}, "s.tga", codecs::PictureFormat::Tga},
        {17, {true}, "s.gif", codecs::PictureFormat::Gif}, {7, {90, false, false}, "s.jpg", codecs::PictureFormat::Jpeg},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        control.invoke(c.id, QVariantList{path} + c.extra);
        const QImage back = codecs::readPictureFile(path);
        ASSERT_EQ(back.size(), QSize(24, 16)) << c.name;
        // chooseFormat, given the written bytes and the expected format, must return that format.
        EXPECT_EQ(codecs::chooseFormat(bytesOf(path), c.f), c.f) << c.name;
        // Lossless formats give the picture back (GIF: more than 256 colours here).
        if (c.f != codecs::PictureFormat::Jpeg && c.f != codecs::PictureFormat::Gif) {
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), fixture()) << c.name;
        }
    }
    // The icon is written directly and must read back at the picture's size.
    control.SaveAsIco(dir.filePath(QStringLiteral("s.ico")), true, 0xFFFFFF);
    EXPECT_EQ(codecs::readPictureFile(dir.filePath(QStringLiteral("s.ico"))).size(), QSize(24, 16));

    // Metafiles: EMF and WMF carrying the picture.
    for (int op : {44, 45}) {
        // 44 writes EMF and 45 WMF; readPictureFile reports through as which format it found.
        const QString path = dir.filePath(op == 44 ? QStringLiteral("s.emf") : QStringLiteral("s.wmf"));
        control.invoke(op, {path});
        codecs::PictureFormat as = codecs::PictureFormat::Unknown;
        EXPECT_EQ(codecs::readPictureFile(path, nullptr, &as).size(), QSize(24, 16)) << op;
        EXPECT_EQ(as, op == 44 ? codecs::PictureFormat::Emf : codecs::PictureFormat::Wmf);
    }
    // A path in a missing folder must raise forms::Error.
    EXPECT_THROW(control.invoke(18, {dir.filePath(QStringLiteral("no/such/folder.png"))}), forms::Error);
}

TEST_F(ImageControlTest, LoadReadsFilesAndRefusesOthers)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(fixture().save(png));
    // Clearing first means the equality after 52 proves the load filled the picture.
    control.invoke(12);
    control.invoke(52, {png});
    EXPECT_EQ(control.image(), fixture());
    // SVG text under a .png name: the load must refuse it despite the name, refuse a missing file
    // too, and keep the loaded picture both times.
    const QString svg = dir.filePath(QStringLiteral("s.png"));
    {
        QFile f(svg);
        f.open(QIODevice::WriteOnly);
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"/>");
    }
    EXPECT_THROW(control.invoke(52, {svg}), forms::Error);
    EXPECT_THROW(control.invoke(52, {dir.filePath(QStringLiteral("missing.png"))}), forms::Error);
    EXPECT_EQ(control.image(), fixture());
}

TEST_F(ImageControlTest, CropSelectionIsDraggedAndFinished)
{
    // At 24 x 16, widget pixels map one to one onto picture pixels, so the mouse positions below
    // are picture coordinates.
    control.resize(24, 16); // shown at full size
    control.show();
    int done = 0, reset = 0;
    QObject::connect(&control, &ImageControl::SelectionDone, [&] { ++done; });
    QObject::connect(&control, &ImageControl::SelectionReset, [&] { ++reset; });
    EXPECT_FALSE(control.SelectionActive());
    // A picture pasted while shown asks the host to start a selection.
    control.CopyImage();
    control.PasteImage();
    EXPECT_EQ(reset, 1);
    control.BeginSelection();
    EXPECT_TRUE(control.SelectionActive());
    // Sends a mouse event at a widget position; a release carries no held buttons, while other
    // events carry the pressed one.
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button) {
        QMouseEvent e(type, at, control.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(&control, &e);
    };
    mouse(QEvent::MouseButtonPress, {2, 3}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {7, 6}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {10, 8}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {10, 8}, Qt::LeftButton);
    // A press at (2, 3) and a release at (10, 8) give x 2..9 and y 3..7, the release point lying
    // just outside.
    EXPECT_EQ(control.selection(), QRect(2, 3, 8, 5));
    // A double click inside keeps the selection and finishes.
    mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(control.selection(), QRect(2, 3, 8, 5));
    // Copies only the selected part, compared below with fixture().copy(2, 3, 8, 5).
    control.CopyShownPicture();
    control.EndSelection();
    EXPECT_FALSE(control.SelectionActive());
    EXPECT_EQ(clipboard::image()->convertToFormat(QImage::Format_RGB32), fixture().copy(2, 3, 8, 5));

    // The right button or Esc asks for a new selection.
    control.BeginSelection();
    mouse(QEvent::MouseButtonPress, {4, 4}, Qt::RightButton);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&control, &esc);
    // reset goes from 1 to 3: one for the right-button press and one for Esc.
    EXPECT_EQ(reset, 3);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&control, &enter);
    // Enter finishes the selection as the double click did.
    EXPECT_EQ(done, 2);
    // Without a dragged rectangle the whole picture is the shown picture.
    control.CopyShownPicture();
    EXPECT_EQ(clipboard::image()->convertToFormat(QImage::Format_RGB32), fixture());
}
