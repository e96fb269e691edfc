#include "filters/controls/ucInfo.h"

#include "platform/forms/SystemColors.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A host window with a 400-pixel status panel at its bottom.
struct Host {
    QWidget window;
    ucInfo *info;
    explicit Host(bool maximised = false)
    {
        window.resize(500, 300);
        info = new ucInfo(&window);
        if (maximised)
            window.showMaximized();
        else
            window.show();
        QApplication::processEvents();
        info->setGeometry(0, 280, 400, 20);
    }
};

QColor at(const QImage &img, int x, int y)
{
    return QColor(img.pixel(x, y));
}

void press(QWidget *w, QPointF pos, QEvent::Type type = QEvent::MouseButtonPress,
           Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(ucInfo, PanesOfAFourHundredPixelStrip)
{
    struct Case { bool maximised; int fileRight, infoRight, zoomRight, textWidth; bool grip; } cases[] = {
        {false, 216, 316, 380, 208, true},
        {true, 236, 336, 400, 228, false},
    };
    for (const Case &c : cases) {
        Host h(c.maximised);
        h.info->resize(400, 20);
        ASSERT_EQ(h.info->height(), 20);
        EXPECT_EQ(h.info->TextFileWidth(), c.textWidth) << c.maximised;
        const QImage img = h.info->grab().toImage();
        const QColor shadow = forms::toQColor(forms::vbButtonShadow);
        const QColor light = forms::toQColor(forms::vb3DHighlight);
        // Each pane's left edge is shadow, its right edge highlight; top row 2.
        EXPECT_EQ(at(img, 0, 10), shadow);
        EXPECT_EQ(at(img, c.fileRight - 1, 10), light);
        EXPECT_EQ(at(img, c.fileRight, 10), shadow);
        EXPECT_EQ(at(img, c.infoRight - 1, 10), light);
        EXPECT_EQ(at(img, c.infoRight, 10), shadow);
        EXPECT_EQ(at(img, c.zoomRight - 1, 10), light);
        EXPECT_EQ(at(img, 100, 2), shadow);
        EXPECT_EQ(at(img, 100, 1), forms::toQColor(forms::vbButtonFace));
        // The file pane is window background, the others button face.
        EXPECT_EQ(at(img, 100, 10), forms::toQColor(forms::vbWindowBackground));
        EXPECT_EQ(at(img, c.fileRight + 50, 10), forms::toQColor(forms::vbButtonFace));
    }
}

TEST(ucInfo, ResizedAfterEveryLayout)
{
    Host h;
    int resized = 0;
    QObject::connect(h.info, &ucInfo::Resized, [&] { ++resized; });
    h.info->resize(300, 20);
    ASSERT_EQ(resized, 1);
    EXPECT_EQ(h.info->TextFileWidth(), 300 - 164 - 20 - 8);
    // The height stays 20 whatever the host asks.
    h.info->resize(300, 45);
    EXPECT_EQ(h.info->height(), 20);
}

TEST(ucInfo, TextIsClippedToItsPane)
{
    Host h;
    h.info->setTextInfo(QString(200, QChar(0x2588)));
    h.info->setTextFile(QString(400, QChar(0x2588)));
    const QImage img = h.info->grab().toImage();
    const QColor face = forms::toQColor(forms::vbButtonFace);
    // Beyond the info text rectangle (right edge 312) nothing is drawn.
    for (int x = 312; x < 315; ++x)
        for (int y = 3; y < 19; ++y)
            ASSERT_EQ(at(img, x, y), face) << x << "," << y;
    // The file text does not reach into the info pane.
    const QColor background = forms::toQColor(forms::vbWindowBackground);
    const int fileTextRight = 4 + h.info->TextFileWidth();
    for (int y = 4; y < 19; ++y)
        ASSERT_EQ(at(img, fileTextRight + 1, y), background) << y;
    EXPECT_NE(at(img, 10, 8), background);
}

TEST(ucInfo, GripResizesTheHostWindow)
{
    Host h;
    const QSize start = h.window.size();
    // Exactly on the grip's left edge: nothing.
    press(h.info, QPointF(380, 10));
    press(h.info, QPointF(395, 15), QEvent::MouseMove, Qt::LeftButton);
    press(h.info, QPointF(395, 15), QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(h.window.size(), start);

    EXPECT_EQ(h.info->cursor().shape(), Qt::SizeFDiagCursor);
    press(h.info, QPointF(390, 10), QEvent::MouseMove, Qt::NoButton);
    press(h.info, QPointF(100, 10), QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(h.info->cursor().shape(), Qt::ArrowCursor);

    press(h.info, QPointF(390, 10));
    const QPoint g0 = h.info->mapToGlobal(QPoint(390, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(g0 + QPoint(30, 20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(h.info, &move);
    EXPECT_EQ(h.window.size(), start + QSize(30, 20));
    press(h.info, QPointF(0, 0), QEvent::MouseButtonRelease, Qt::NoButton);

    // A move without the button after a lost release drags nothing.
    QMouseEvent later(QEvent::MouseMove, QPointF(10, 10), QPointF(g0 + QPoint(90, 90)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    press(h.info, QPointF(390, 10));
    QApplication::sendEvent(h.info, &later);
    QMouseEvent again(QEvent::MouseMove, QPointF(10, 10), QPointF(g0 + QPoint(120, 120)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.info, &again);
    EXPECT_EQ(h.window.size(), start + QSize(30, 20));
}

TEST(ucInfo, MaximisedHostHasNoGrip)
{
    Host h(true);
    const QSize start = h.window.size();
    press(h.info, QPointF(398, 10));
    const QPoint g0 = h.info->mapToGlobal(QPoint(398, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(g0 + QPoint(30, 20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(h.info, &move);
    EXPECT_EQ(h.window.size(), start);
}

// A picture's size and depth show whole in the desktop's font: the info pane
// and the strip grow where the font needs it, and keep their size elsewhere.
TEST(ucInfo, InfoTextFitsTheFont)
{
    for (const int pixels : {8, 14, 24}) {
        Host h;
        QFont f = h.info->font();
        f.setPixelSize(pixels);
        h.info->setFont(f);
        h.info->resize(400, 20);
        const QString text = QStringLiteral("6000x4000x24bpp");
        h.info->setTextInfo(text);
        h.info->setTextZoom(QStringLiteral("1600%"));
        const QFontMetrics fm(f);
        // File text, then 4 + 4 around it, the info pane, the zoom pane, the grip.
        const int infoAndZoom = 400 - 20 - (h.info->TextFileWidth() + 8);
        const int infoWidth = std::max(100, fm.horizontalAdvance(text) + 8);
        const int zoomWidth = std::max(64, fm.horizontalAdvance(QStringLiteral("1600%")) + 8);
        EXPECT_EQ(infoAndZoom, infoWidth + zoomWidth) << pixels;
        EXPECT_EQ(h.info->height(), std::max(20, fm.height() + 4)) << pixels;
    }
    // Text of no sensible picture stops growing the pane.
    Host h;
    h.info->resize(400, 20);
    h.info->setTextInfo(QString(300, QChar('W')));
    EXPECT_GT(h.info->TextFileWidth(), 100);
}
