/*
 * Tests chameleonButton, an owner-drawn button: its static colour, access-key and region helpers,
 * the pixels each style draws in each look, picture handling, mouse, key and focus input, the
 * signals it raises, redraw control and property storage. Colours passed to the button are
 * 0x00BBGGRR values, while pixels read back are QRgb. ButtonTest builds a shown 60 x 25 button in
 * colour scheme 3 inside a host with one other focusable widget and logs every signal to events;
 * tests drive it with synthetic events and grab its rendering to compare single pixels. The last
 * test lays out all fourteen styles and saves a screenshot.
 */
#include "tests/support/TestSupport.h"
#include "controls/chameleonButton.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/SystemColors.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Same as the pane fixture's sender but without modifiers: screen point from mapToGlobal,
// delivered at once with sendEvent.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// sendEvent hands the key straight to the widget, whether or not it has focus.
void sendKey(QWidget *w, QEvent::Type type, int key, const QString &text = {})
{
    QKeyEvent e(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

QRgb at(chameleonButton &b, int x, int y)
{
    // Renders the whole button on each call and forces alpha to 255, so comparisons with qRgb
    // values ignore transparency.
    return b.grab().toImage().pixel(x, y) | 0xFF000000u;
}

// A picture of w x h in one colour with a one-pixel border in another.
gdi::StdPicture framedPicture(int w, int h, QRgb inner, QRgb border)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The image is filled with the border colour first and the loop repaints all but the outer
    // ring; with w or h below 3 the picture is all border.
    img.fill(border);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            img.setPixel(x, y, inner);
    return gdi::StdPicture::fromImage(img, 32);
}

// A shown 60 x 25 button in the fixed grey scheme, with its events logged.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host owns btn and other as children, so resetting host deletes both.
        host = std::make_unique<QWidget>();
        host->resize(200, 100);
        btn = new chameleonButton(host.get());
        // Scheme 3 is the fixed grey scheme whose colours the pixel tests rely on.
        btn->setColorScheme(3);
        btn->setGeometry(20, 20, 60, 25);
        other = new QWidget(host.get());
        // A second focusable control so arrow keys have somewhere to move focus.
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(100, 60, 20, 20);
        host->show();
        // Signal arguments are logged in a fixed text form; MouseUp and the key signals log only
        // part of theirs.
        auto log = [this](const QString &s) { events << s; };
        QObject::connect(btn, &chameleonButton::Click, [log] { log("Click"); });
        QObject::connect(btn, &chameleonButton::MouseOver, [log] { log("MouseOver"); });
        QObject::connect(btn, &chameleonButton::MouseOut, [log] { log("MouseOut"); });
        QObject::connect(btn, &chameleonButton::MouseDown, [log](short &b, short &s, float &x, float &y) {
            log(QStringLiteral("MouseDown %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y));
        });
        QObject::connect(btn, &chameleonButton::MouseUp, [log](short &b, short &s, float &, float &) {
            log(QStringLiteral("MouseUp %1 %2").arg(b).arg(s));
        });
        QObject::connect(btn, &chameleonButton::KeyDown,
                         [log](short &k, short &) { log(QStringLiteral("KeyDown %1").arg(k)); });
        QObject::connect(btn, &chameleonButton::KeyUp,
                         [log](short &k, short &) { log(QStringLiteral("KeyUp %1").arg(k)); });
    }

    // The cursor over the button's middle and a move without buttons.
    void hover()
    {
        const QPoint mid(30, 12);
        // The real cursor is placed there too: as HoverThenOut shows, the button's hover state
        // follows the cursor even when no event arrives.
        QCursor::setPos(btn->mapToGlobal(mid));
        sendMouse(btn, QEvent::MouseMove, mid, Qt::NoButton, Qt::NoButton);
    }
    void press(QPoint p = {30, 12}, Qt::MouseButton b = Qt::LeftButton)
    {
        // The pressed button is also in buttons, as in a real press.
        sendMouse(btn, QEvent::MouseButtonPress, p, b, b);
    }
    void release(QPoint p = {30, 12}, Qt::MouseButton b = Qt::LeftButton)
    {
        // After the release no button is held.
        sendMouse(btn, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }

    std::unique_ptr<QWidget> host;
    chameleonButton *btn = nullptr;
    QWidget *other = nullptr;
    QStringList events;
};

} // namespace

// ---- colour arithmetic and access keys -------------------------------------

TEST(ChameleonColors, ShiftAndBlend)
{
    // Colours are 0x00BBGGRR, so the low byte is red. A plain shift adds v to each channel and
    // clamps to 0..255: F0 + 47 = 287 gives FF. Soft halves v first: 31 becomes 15, so 80 turns
    // 8F.
    struct Case { uint32_t c; int v; bool prop, soft; uint32_t want; };
    const Case cases[] = {
        {0xF0F0F0, 47, false, false, 0xFFFFFF},
        {0x000000, -64, false, false, 0x000000},
        {0xC81010, 48, true, false, 0xFA4040}, // blue 200 gains 200*48\192 = 50
        {0x808080, 31, false, true, 0x8F8F8F},   // soft bevel halves 31 to 15
        {0x808080, -64, false, true, 0x606060},
        {0xF0F0F0, -13, true, false, 0xE0E3E3}, // blue 240 - 3120\192 = 224
    };
    for (const Case &c : cases)
        EXPECT_EQ(chameleonButton::ShiftColor(c.c, c.v, c.prop, c.soft), c.want)
            << std::hex << c.c << " " << std::dec << c.v;
    // LightenBlend moves each channel toward 255 by the amount: zero channels with 176 give 176
    // (B0); blue 0x80 with 128 gives 128 + 127 * 128 / 255 = 191.75, kept as 191 (0xBF); white
    // stays white.
    EXPECT_EQ(chameleonButton::LightenBlend(0x000000, 176), 0xB0B0B0u);
    EXPECT_EQ(chameleonButton::LightenBlend(0xFFFFFF, 176), 0xFFFFFFu);
    EXPECT_EQ(chameleonButton::LightenBlend(0x800000, 128), 0xBF8080u);
}

TEST(ChameleonAccessKey, TakenFromCaption)
{
    // The key is the character after the first & that is not part of &&, lower-cased: "&&Open
    // &File" gives f. A trailing &, a lone & or only && pairs give a null QChar.
    const struct { const char *caption; QChar key; } cases[] = {
        {"Save &As", u'a'}, {"Fish && Chips", QChar()}, {"&&Open &File", u'f'},
        {"Menu&", QChar()}, {"&", QChar()}, {"&OK", u'o'}, {"A && B &&", QChar()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chameleonButton::accessKeyOf(QString::fromLatin1(c.caption)), c.key) << c.caption;
}

TEST(ChameleonRegion, CornersByStyle)
{
    const int W = 60, H = 25;
    struct Case { int style; QPoint p; bool inside; };
    // Style 3 removes (0,0), (1,0) and (0,1) at the top-left and the matching pixels at the
    // bottom-right; style 4 removes (W-2,0) near the top-right; style 1 only (0,0); style 5 the
    // bottom-left and top-right corners; 14 the bottom-right; 13 cuts deeper, so (3,3) is outside
    // while mid-edge points are inside; 2 and 9 keep the full rectangle.
    const Case cases[] = {
        {3, {0, 0}, false}, {3, {1, 0}, false}, {3, {0, 1}, false}, {3, {2, 0}, true}, {3, {1, 1}, true},
        {3, {W - 2, H - 1}, false}, {3, {W - 1, H - 2}, false}, {4, {W - 2, 0}, false},
        {1, {0, 0}, false}, {1, {1, 0}, true}, {14, {W - 1, H - 1}, false},
        {5, {0, H - 1}, false}, {5, {W - 1, 0}, false}, {5, {0, 0}, true},
        {13, {0, 0}, false}, {13, {W - 1, H - 1}, false}, {13, {3, 3}, false}, {13, {30, 12}, true},
        {13, {1, 12}, true}, {13, {30, 1}, true}, {2, {0, 0}, true}, {9, {W - 1, H - 1}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chameleonButton::MakeButtonRegion(c.style, W, H).contains(c.p), c.inside)
            << "style " << c.style << " at " << c.p.x() << "," << c.p.y();
    // A zero width gives an empty region.
    EXPECT_TRUE(chameleonButton::MakeButtonRegion(3, 0, 25).isEmpty());
}

// ---- the looks --------------------------------------------------------------

// Scheme 3: face C0C0C0, shadow 808080, light DFDFDF, highlight FFFFFF,
// dark shadow 0, accent 800000, accent fill D1ADAD.
TEST_F(ButtonTest, PixelsByStyleAndLook)
{
    // Each look is produced below on a freshly built button.
    enum Look { Normal, Pressed, Disabled, Hover, Focus, Default };
    struct Case { int style; Look look; QPoint p; QRgb want; };
    const Case cases[] = {
        {3, Normal, {30, 12}, qRgb(228, 228, 225)}, // row 12 of the shading
        {3, Normal, {30, 0}, qRgb(0, 60, 115)},
        {3, Normal, {1, 1}, qRgb(16, 77, 123)},
        {3, Normal, {30, 1}, qRgb(255, 255, 255)},
        {3, Normal, {30, 24}, qRgb(0, 60, 115)},
        {3, Pressed, {30, 12}, qRgb(195, 195, 187)}, // from the bottom: row 12 is i = 13
        {3, Pressed, {30, 23}, qRgb(224, 224, 216)}, // the bottom line, pshift(base, 16)
        {3, Disabled, {30, 12}, qRgb(216, 216, 210)},
        {3, Disabled, {30, 0}, qRgb(156, 156, 135)},
        {3, Hover, {30, 1}, qRgb(255, 243, 206)},
        {1, Normal, {1, 5}, qRgb(255, 255, 255)},
        {1, Normal, {58, 5}, qRgb(128, 128, 128)},
        {1, Normal, {30, 0}, qRgb(0, 0, 0)},
        {1, Normal, {30, 12}, qRgb(192, 192, 192)},
        {1, Pressed, {1, 5}, qRgb(128, 128, 128)},
        {1, Pressed, {58, 5}, qRgb(255, 255, 255)},
        {1, Disabled, {1, 5}, qRgb(255, 255, 255)},
        {1, Focus, {4, 4}, qRgb(0, 0, 0)}, // the dotted focus mark, inside by 4
        {1, Focus, {5, 4}, qRgb(192, 192, 192)},
        {1, Normal, {4, 4}, qRgb(192, 192, 192)},
        {2, Normal, {0, 5}, qRgb(255, 255, 255)},
        {2, Normal, {59, 5}, qRgb(0, 0, 0)},
        {2, Normal, {1, 5}, qRgb(223, 223, 223)},
        {2, Normal, {58, 5}, qRgb(128, 128, 128)},
        {2, Pressed, {0, 5}, qRgb(0, 0, 0)},
        {2, Pressed, {59, 5}, qRgb(255, 255, 255)},
        {2, Pressed, {1, 5}, qRgb(128, 128, 128)},
        {2, Default, {0, 5}, qRgb(0, 0, 0)}, // the default button's dark outline
        {2, Default, {1, 5}, qRgb(255, 255, 255)},
        {3, Focus, {1, 5}, qRgb(140, 174, 231)},
        {3, Default, {1, 5}, qRgb(140, 174, 231)},
        {4, Normal, {30, 12}, qRgb(223, 223, 223)},
        {4, Normal, {58, 5}, qRgb(128, 128, 128)},
        {4, Pressed, {30, 12}, qRgb(112, 112, 112)},
        {5, Normal, {30, 12}, qRgb(204, 204, 204)},
        {5, Normal, {0, 5}, qRgb(102, 102, 102)},
        {5, Pressed, {30, 12}, qRgb(144, 144, 144)},
        {5, Focus, {28, 12}, qRgb(153, 153, 204)}, // around the (empty) caption, not at the edge
        {5, Focus, {4, 4}, qRgb(204, 204, 204)},
        {6, Normal, {0, 5}, qRgb(231, 231, 231)},
        {6, Normal, {59, 5}, qRgb(128, 128, 128)},
        {7, Normal, {0, 5}, qRgb(255, 255, 255)},
        {7, Normal, {59, 5}, qRgb(128, 128, 128)},
        {7, Normal, {1, 5}, qRgb(192, 192, 192)},
        {8, Normal, {0, 5}, qRgb(192, 192, 192)},
        {8, Hover, {0, 5}, qRgb(255, 255, 255)},
        {8, Pressed, {0, 5}, qRgb(128, 128, 128)},
        {9, Normal, {0, 5}, qRgb(192, 192, 192)},
        {9, Hover, {0, 5}, qRgb(0, 0, 128)},
        {9, Hover, {30, 12}, qRgb(173, 173, 209)},
        {9, Pressed, {30, 12}, qRgb(128, 128, 191)}, // hovering: LightenBlend(accent, 128)
        {10, Pressed, {0, 0}, qRgb(192, 192, 192)},
        {12, Normal, {0, 5}, qRgb(192, 192, 192)},
        {12, Hover, {0, 5}, qRgb(255, 255, 255)},
        {12, Pressed, {0, 5}, qRgb(0, 0, 0)},
        {13, Pressed, {30, 12}, qRgb(160, 160, 160)},
        {13, Disabled, {30, 12}, qRgb(192, 192, 192)},
        {14, Normal, {30, 12}, qRgb(227, 227, 227)}, // 58/25 * 12 = 27.84 -> 28
        {14, Normal, {30, 0}, qRgb(78, 78, 78)},
        {14, Normal, {30, 1}, qRgb(183, 183, 183)},
        {14, Normal, {30, 2}, qRgb(255, 255, 255)},
        {14, Hover, {30, 12}, qRgb(223, 223, 223)},
        {14, Pressed, {30, 12}, qRgb(183, 183, 183)},
        {14, Pressed, {30, 0}, qRgb(80, 80, 80)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " look " << c.look << " at " << c.p.x() << ","
                                        << c.p.y());
        // Resetting host deletes the previous button and SetUp builds a new one, so hover, press
        // or focus from an earlier case cannot leak into this one.
        host.reset();
        SetUp();
        // The style is set after SetUp, which leaves the scheme at 3.
        btn->setButtonType(c.style);
        switch (c.look) {
        case Normal: break;
        // The cursor is over the button before the press, so the pressed look is the one drawn
        // while hovering, as the style 9 case expects.
        case Pressed: hover(); press(); break;
        case Disabled: btn->setEnabled(false); break;
        case Hover: hover(); break;
        case Focus: {
            // A FocusIn event is sent directly rather than calling setFocus, whose focus event
            // depends on the window being active.
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(btn, &in);
            break;
        }
        case Default: btn->setDisplayAsDefault(true); break;
        }
        // Both sides are forced opaque: at() sets alpha on the grab, and the case value gets it
        // here.
        EXPECT_EQ(at(*btn, c.p.x(), c.p.y()), c.want | 0xFF000000u);
    }
}

TEST_F(ButtonTest, Style10AndOutOfRangeDrawOnlyTheFace)
{
    // Even with a caption, styles 10, 0 and 15 leave every pixel in scheme 3's face colour C0C0C0
    // (192 grey).
    btn->setCaption(QStringLiteral("Hello"));
    for (int style : {10, 0, 15}) {
        btn->setButtonType(style);
        const QImage img = btn->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y) | 0xFF000000u, qRgb(192, 192, 192)) << style << " " << x << "," << y;
    }
}

TEST_F(ButtonTest, CaptionIsDrawnAndMovesWhenPressed)
{
    btn->setButtonType(1);
    btn->setCaption(QStringLiteral("W"));
    // Bounding box of dark pixels (grey below 96) inside a two-pixel margin, where the caption's
    // glyph lands on the 192 face.
    auto darkBox = [this] {
        const QImage img = btn->grab().toImage();
        QRect box;
        for (int y = 2; y < 23; ++y)
            for (int x = 2; x < 58; ++x)
                if (qGray(img.pixel(x, y)) < 96)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect normal = darkBox();
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_NEAR(normal.center().x(), 30, 3);
    press();
    // Pressing moves the caption down and right by one pixel.
    EXPECT_EQ(darkBox().topLeft(), normal.topLeft() + QPoint(1, 1));
}

// Style 11 shows the parent's own painting under it (here a left half red
// and a right half blue, split under the button) and its caption.
TEST(ChameleonBackdrop, Style11ShowsTheParentUnderIt)
{
    class Halves : public QWidget {
    protected:
        // Red under x 0 to 49, blue from 50; the button at x 20 spans host x 20 to 79, so its
        // pixel 2 lies over red (host 22) and pixel 57 over blue (host 77).
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.fillRect(0, 0, 50, height(), Qt::red);
            p.fillRect(50, 0, width() - 50, height(), Qt::blue);
        }
    } host;
    host.resize(120, 60);
    auto *b = new chameleonButton(&host);
    b->setGeometry(20, 10, 60, 25);
    b->setButtonType(11);
    host.show();
    const QImage img = b->grab().toImage();
    EXPECT_EQ(img.pixel(2, 12) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(57, 12) | 0xFF000000u, qRgb(0, 0, 255));
}

TEST_F(ButtonTest, ZeroSizeDrawsNothing)
{
    btn->setButtonType(3);
    // Height 0, then width 0: the button must survive resizes, redraws and input at zero size and
    // keep no surface.
    btn->resize(60, 0);
    btn->resize(0, 25);
    btn->setButtonType(14);
    hover();
    press();
    release();
    EXPECT_TRUE(btn->surface().isNull());
}

// ---- pictures ---------------------------------------------------------------

TEST_F(ButtonTest, PictureMaskGreyscaleAndDisabled)
{
    btn->setButtonType(1);
    // Red inside a border of the mask colour, 15 pixels wide (rows padded).
    btn->setPictureNormal(framedPicture(15, 9, qRgb(255, 0, 0), qRgb(0xC0, 0xC0, 0xC0)));
    // The border equals the mask colour, so it is drawn as transparent.
    btn->setMaskColor(0xC0C0C0);
    // No caption: the picture is centred at ((60-15)\2, (25-9)\2) = (22, 8).
    EXPECT_EQ(at(*btn, 22 + 7, 8 + 4), qRgb(255, 0, 0));
    EXPECT_EQ(at(*btn, 22 + 14, 8 + 4), qRgb(192, 192, 192)); // transparent border keeps the face

    btn->setUseGreyscale(true); // 255 * 0.3 = 76.5 -> 76 (halves to even)
    EXPECT_EQ(at(*btn, 22 + 7, 8 + 4), qRgb(76, 76, 76));

    btn->setEnabled(false); // highlight silhouette at (1,1), shadow at (0,0)
    // Disabled draws a highlight silhouette offset by (1,1) and a shadow silhouette at (0,0) over
    // it: the inside spans 1..13 x 1..7, so (7,4) is covered by the shadow (128) while (14,8) is
    // reached only by the offset highlight.
    EXPECT_EQ(at(*btn, 22 + 7, 8 + 4), qRgb(128, 128, 128));
    EXPECT_EQ(at(*btn, 22 + 14, 8 + 8), qRgb(255, 255, 255));

    btn->setButtonType(9); // one silhouette in shift(shadow, 13)
    // 128 + 13 = 141 in each channel.
    EXPECT_EQ(at(*btn, 22 + 7, 8 + 4), qRgb(141, 141, 141));
}

TEST_F(ButtonTest, PicturePlacesAndOverPicture)
{
    btn->setButtonType(7);
    // All red, border included, so the first red column is the picture's left edge.
    btn->setPictureNormal(framedPicture(8, 8, qRgb(255, 0, 0), qRgb(255, 0, 0)));
    btn->setCaption(QStringLiteral("Go"));
    // Left of the caption; the caption is centred with the picture.
    const QImage img = btn->grab().toImage();
    int firstRed = -1;
    for (int x = 0; x < 60 && firstRed < 0; ++x)
        if ((img.pixel(x, 12) | 0xFF000000u) == qRgb(255, 0, 0))
            firstRed = x;
    // The picture starts past the border and left of centre, before the caption.
    ASSERT_GT(firstRed, 1);
    EXPECT_LT(firstRed, 30);

    // A hover picture shows only under the cursor; a lone PictureOver never.
    btn->setPictureOver(framedPicture(8, 8, qRgb(0, 0, 255), qRgb(0, 0, 255)));
    // Not hovered yet, so the normal picture shows despite the over picture.
    EXPECT_EQ(at(*btn, firstRed + 3, 12), qRgb(255, 0, 0));
    hover();
    EXPECT_EQ(at(*btn, firstRed + 3, 12), qRgb(0, 0, 255));
    // With no normal picture, the over picture is not drawn even while hovered.
    btn->setPictureNormal(gdi::StdPicture());
    const QImage bare = btn->grab().toImage();
    for (int x = 0; x < 60; ++x)
        EXPECT_NE(bare.pixel(x, 12) | 0xFF000000u, qRgb(0, 0, 255));
}

TEST_F(ButtonTest, IconWithoutMaskShowsTheMaskColour)
{
    btn->setButtonType(7);
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(4, 4, qRgb(0, 255, 0));
    btn->setMaskColor(0x0000FF); // red
    // Only (4,4) of the icon is opaque green; it is centred at ((60-8)\2, (25-8)\2) = (26, 8).
    btn->setPictureNormal(gdi::StdPicture::icon(icon));
    // With the mask colour in use, transparent icon pixels show the face.
    EXPECT_EQ(at(*btn, 26 + 1, 8 + 1), qRgb(192, 192, 192));
    btn->setUseMaskColor(false);
    // Turning UseMaskColor off fills the icon's transparent pixels with the mask colour instead.
    EXPECT_EQ(at(*btn, 26 + 1, 8 + 1), qRgb(255, 0, 0));
    EXPECT_EQ(at(*btn, 26 + 4, 8 + 4), qRgb(0, 255, 0));
}

// ---- input and events -------------------------------------------------------

TEST_F(ButtonTest, RightPressRaisesMouseEventsButNoClick)
{
    press({30, 12}, Qt::RightButton);
    // A right press raises MouseDown with button 2 but keeps the released look (state 0).
    EXPECT_EQ(btn->LastState(), 0);
    release({30, 12}, Qt::RightButton);
    EXPECT_EQ(events, (QStringList{"MouseDown 2 0 30 12", "MouseUp 2 0"}));
}

TEST_F(ButtonTest, LeftClickAndReleaseOutside)
{
    press();
    // State 2 is the pressed look.
    EXPECT_EQ(btn->LastState(), 2);
    release();
    EXPECT_TRUE(events.contains("Click"));
    events.clear();

    press();
    // With the left button held, moving outside shows the released look and moving back restores
    // the pressed one; releasing outside raises no Click.
    QCursor::setPos(host->mapToGlobal(QPoint(150, 90)));
    sendMouse(btn, QEvent::MouseMove, {130, 70}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(btn->LastState(), 0); // released look outside
    QCursor::setPos(btn->mapToGlobal(QPoint(30, 12)));
    sendMouse(btn, QEvent::MouseMove, {30, 12}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(btn->LastState(), 2); // pressed again inside
    release({130, 70});
    EXPECT_FALSE(events.contains("Click"));
}

TEST_F(ButtonTest, DoubleClickIsASecondPressWithoutClick)
{
    press();
    release();
    events.clear();
    sendMouse(btn, QEvent::MouseButtonDblClick, {30, 12}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(btn->LastState(), 2);
    release();
    // The double-click counts as a press: MouseDown is logged with x and y as 0, and no Click
    // follows the release.
    EXPECT_EQ(events, (QStringList{"MouseDown 1 0 0 0", "MouseUp 1 0"}));
}

TEST_F(ButtonTest, ToggleBehaviour)
{
    btn->setButtonType(9);
    btn->setValue(true); // stored, no redraw without the toggle behaviour
    EXPECT_EQ(btn->LastState(), 0);
    btn->setValue(false);
    btn->setCheckBoxBehaviour(true);
    press();
    release();
    // With the toggle behaviour each click flips Value and raises Click.
    EXPECT_TRUE(btn->Value());
    hover();
    EXPECT_EQ(btn->LastState(), 2); // pressed look even when hovered
    press();
    release();
    EXPECT_FALSE(btn->Value());
    EXPECT_EQ(events.count("Click"), 2);
}

TEST_F(ButtonTest, HoverThenOut)
{
    hover();
    EXPECT_TRUE(btn->IsOver());
    hover(); // a second move raises nothing
    QCursor::setPos(host->mapToGlobal(QPoint(190, 95)));
    // No event reaches the button here, only the real cursor moves, so IsOver can turn false only
    // through the button's own checking; the test waits for that.
    ASSERT_TRUE(testsupport::waitFor([this] { return !btn->IsOver(); }, 20000));
    EXPECT_EQ(events, (QStringList{"MouseOver", "MouseOut"}));
    // Once out, the OverTimer child is no longer running.
    EXPECT_FALSE(btn->findChild<QTimer *>("OverTimer")->isActive());
}

TEST_F(ButtonTest, SpaceKeyClicksAndArrowsMoveFocus)
{
    btn->setFocus();
    // Space shows the pressed look on key press; the release raises KeyUp and then Click.
    sendKey(btn, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_EQ(btn->LastState(), 2);
    sendKey(btn, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(btn->LastState(), 0);
    EXPECT_EQ(events, (QStringList{"KeyDown 32", "KeyUp 32", "Click"}));

    // Focus moves between controls only in an active window, so the host is activated and awaited
    // first.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    btn->setFocus();
    sendKey(btn, QEvent::KeyPress, Qt::Key_Right);
    // Right moves focus forward and Up backward; with one other control both land on it.
    EXPECT_TRUE(other->hasFocus());
    btn->setFocus();
    sendKey(btn, QEvent::KeyPress, Qt::Key_Up);
    EXPECT_TRUE(other->hasFocus()); // the only other control, backwards
}

TEST_F(ButtonTest, AccessKeyClicks)
{
    btn->setCaption(QStringLiteral("Save &As"));
    EXPECT_EQ(btn->AccessKey(), QChar(u'a'));
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    // Alt plus the caption's key clicks the button once.
    QTest::keyClick(host.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(events, QStringList{"Click"});
    btn->setCaption(QStringLiteral("Fish && Chips"));
    // A caption with only && has no access key, so Alt+A raises nothing more.
    QTest::keyClick(host.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(events, QStringList{"Click"});
}

TEST_F(ButtonTest, RedrawsOnlyWhenAskedOrChanged)
{
    btn->setButtonType(3);
    const QImage first = btn->surface().copy();
    // While refresh is disabled, scheme, colour and caption changes leave the surface untouched
    // until Refresh redraws it.
    btn->DisableRefresh();
    btn->setColorScheme(2);
    btn->setBackColor(0x00FF00);
    btn->setCaption(QStringLiteral("X"));
    EXPECT_EQ(btn->surface(), first);
    btn->Refresh();
    EXPECT_NE(btn->surface(), first);
}

// ---- stored properties ------------------------------------------------------

TEST_F(ButtonTest, StoredPropertiesRoundTrip)
{
    btn->setButtonType(9);
    btn->setCaption(QStringLiteral("&Open"));
    btn->setBackColor(0xE0E0E0);
    btn->setBackOver(0xD0D0D0);
    btn->setMaskColor(0xFFC0C0);
    btn->setPictureNormal(framedPicture(4, 4, qRgb(1, 2, 3), qRgb(4, 5, 6)));
    btn->setSpecialEffect(3);
    btn->setCheckBoxBehaviour(true);
    forms::PropertyBag bag;
    btn->WriteProperties(bag);
    // Writing stores 23 entries in the bag.
    EXPECT_EQ(bag.contents().size(), 23);

    chameleonButton copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.ButtonType(), 9);
    EXPECT_EQ(copy.Caption(), QStringLiteral("&Open"));
    // The access key follows from the caption read back.
    EXPECT_EQ(copy.AccessKey(), QChar(u'o'));
    // Scheme 3 comes from SetUp and survives the round trip.
    EXPECT_EQ(copy.ColorScheme(), 3);
    EXPECT_EQ(copy.BackColor(), 0xE0E0E0u);
    EXPECT_EQ(copy.BackOver(), 0xD0D0D0u);
    EXPECT_EQ(copy.MaskColor(), 0xFFC0C0u);
    EXPECT_EQ(copy.PictureNormal().width(), 4);
    EXPECT_EQ(copy.SpecialEffect(), 3);
    EXPECT_TRUE(copy.CheckBoxBehaviour());
}

TEST(ChameleonStore, MissingKeysTakeTheirDefaults)
{
    forms::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("bcol"), 0x123456u); // stored forms hold lower-case keys
    bag.WriteProperty(QStringLiteral("tx"), QStringLiteral("Hi"));
    bag.WriteProperty(QStringLiteral("fx"), QStringLiteral("not a number"));
    chameleonButton b;
    b.ReadProperties(bag);
    EXPECT_EQ(b.BackColor(), 0x123456u);
    // BackOver has no key here and takes the BackColor that was read.
    EXPECT_EQ(b.BackOver(), 0x123456u);
    EXPECT_EQ(b.Caption(), QStringLiteral("Hi"));
    // Values the bag lacks take their defaults: type 2, scheme 1, mask C0C0C0, effect 0.
    EXPECT_EQ(b.ButtonType(), 2);
    EXPECT_EQ(b.ColorScheme(), 1);
    EXPECT_EQ(b.MaskColor(), 0xC0C0C0u);
    EXPECT_EQ(b.SpecialEffect(), 0);

    chameleonButton fresh;
    fresh.ReadProperties(forms::PropertyBag());
    // An empty bag gives the button-face system colour already translated to a plain colour, and a
    // ForeColor that is likewise not a system colour.
    EXPECT_EQ(fresh.BackColor(), forms::translateColor(forms::vbButtonFace));
    EXPECT_FALSE(forms::isSystemColor(fresh.ForeColor()));
    EXPECT_EQ(fresh.MousePointer(), 1); // "HAND" False is applied as its setter does

    forms::PropertyBag hand;
    hand.WriteProperty(QStringLiteral("MPTR"), 2);
    hand.WriteProperty(QStringLiteral("HAND"), true);
    fresh.ReadProperties(hand);
    // HAND true overrides MPTR 2: the pointer becomes 99 and the cursor a pointing hand.
    EXPECT_EQ(fresh.MousePointer(), 99);
    EXPECT_EQ(fresh.cursor().shape(), Qt::PointingHandCursor);
}

// ---- the fourteen styles side by side, for the documentation -------------

TEST(ChameleonGallery, WritesTheStylesPicture)
{
    QWidget sheet;
    sheet.setObjectName(QStringLiteral("sheet"));
    auto *grid = new QGridLayout(&sheet);
    const char *looks[] = {"normal", "hover", "pressed", "disabled"};
    for (int l = 0; l < 4; ++l)
        grid->addWidget(new QLabel(QString::fromLatin1(looks[l]), &sheet), 0, l + 1);
    std::vector<chameleonButton *> hovered, pressed;
    for (int s = 1; s <= 14; ++s) {
        grid->addWidget(new QLabel(QStringLiteral("style %1").arg(s), &sheet), s, 0);
        for (int l = 0; l < 4; ++l) {
            auto *b = new chameleonButton(&sheet);
            b->setFixedSize(96, 26);
            // Odd styles use scheme 3 and even ones scheme 2.
            b->setColorScheme(s % 2 ? 3 : 2);
            b->setBackColor(0xE0E0E0);
            b->setBackOver(0xF0E0D0);
            b->setButtonType(s);
            b->setCaption(QStringLiteral("&Button"));
            if (l == 3)
                b->setEnabled(false);
            if (l == 1)
                hovered.push_back(b);
            if (l == 2)
                pressed.push_back(b);
            grid->addWidget(b, s, l + 1);
        }
    }
    // Shown before the events so mapToGlobal gives real screen points.
    sheet.show();
    for (auto *b : hovered) {
        // Each hover moves the real cursor, so it ends over the last hovered button.
        QCursor::setPos(b->mapToGlobal(QPoint(40, 12)));
        sendMouse(b, QEvent::MouseMove, {40, 12}, Qt::NoButton, Qt::NoButton);
    }
    for (auto *b : pressed)
        sendMouse(b, QEvent::MouseButtonPress, {40, 12}, Qt::LeftButton, Qt::LeftButton);
    const QImage shot = sheet.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString path = testsupport::shotPath(QStringLiteral("chameleonButton-styles.png"));
    // The shot must save; the path comes from testsupport::shotPath for this name.
    ASSERT_TRUE(shot.save(path));
}
