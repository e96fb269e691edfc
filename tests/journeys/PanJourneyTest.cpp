// Dragging the marker of the viewer's pan window and the outline of the
// editor's pan view through a real X server: the pointer itself stays inside
// the rectangle the drag may use until the button goes up.
#include "tests/journeys/Journey.h"
#include "controls/qrxPicViewer.h"
#include "filters/editor/QuickToolbar.h"
#include "filters/editor/fMain.h"
#include "platform/forms/Twips.h"

#include <QAction>

#include <array>

namespace {

constexpr int kBand = 120; // the width of the bands along a picture's sides

bool isCyan(QColor c) { return c.green() > 200 && c.blue() > 200 && c.red() < 60; }
bool isMagenta(QColor c) { return c.red() > 200 && c.blue() > 200 && c.green() < 60; }

// A picture with a band of its own colour along each side, red inside: blue
// left, green right, cyan top, magenta bottom.
QImage bandedPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x < kBand)
                img.setPixel(x, y, qRgb(0, 0, 255));
            else if (x >= w - kBand)
                img.setPixel(x, y, qRgb(0, 255, 0));
            else if (y < kBand)
                img.setPixel(x, y, qRgb(0, 255, 255));
            else if (y >= h - kBand)
                img.setPixel(x, y, qRgb(255, 0, 255));
        }
    return img;
}

} // namespace

class PanJourney : public Journey {
protected:
    // Where the pointer is on the screen.
    QPoint pointer() const
    {
        const QString shell = tool("xdotool", {"getmouselocation", "--shell"});
        auto number = [&](const QString &name) {
            const qsizetype at = shell.indexOf(name + "=");
            return at < 0 ? -1 : shell.mid(at + name.size() + 1).section('\n', 0, 0).toInt();
        };
        return {number("X"), number("Y")};
    }
    // Moves the pointer towards p (the server may stop it short) and
    // returns where it came to rest.
    QPoint moveTowards(QPoint p) const
    {
        xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
        QPoint last(-1, -1), now;
        testsupport::waitFor(
            [&] {
                now = pointer();
                const bool still = now == last;
                last = now;
                return still;
            },
            5000);
        return now;
    }
    // Moves the pointer to p, again while it is held short of it, and
    // returns where it last was: a release or Escape lets the pointer go
    // once the program has handled it, which on a busy machine may be after
    // a move, and the user then moves it again.
    QPoint moveWhenFree(QPoint p) const
    {
        QPoint at;
        testsupport::waitFor(
            [&] {
                xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
                return (at = pointer()) == p;
            },
            kPatience);
        return at;
    }
    // A window's outer size as the window manager frames it: its frame's,
    // border included.
    QSize outerSize(const QString &id) const
    {
        const QString frame = tool("xwininfo", {"-tree", "-id", id}).section("Parent window id: ", 1).section(' ', 0, 0);
        const testsupport::WindowInfo info = testsupport::windowInfo(x->display(), frame);
        return info.rect.size() + QSize(2 * info.border, 2 * info.border);
    }
    // Presses the left button at p.
    void pressAt(QPoint p) const
    {
        xdo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
        xdo({"mousedown", "1"});
    }
    // Presses the left button at p, on the marker that markerIn finds on a
    // grab, and drags it a few pixels towards the bottom right; true once
    // the screen shows the marker moved: the program has handled the press,
    // and holds the pointer. (A pointer that left the window before then
    // would take the keyboard from it, and the editor's pan view lets a hold
    // go when it loses the keyboard.)
    bool dragFrom(QPoint p, const std::function<QRect(const QImage &)> &markerIn, const QString &shot) const
    {
        const QRect before = markerIn(grab(shot));
        pressAt(p);
        xdo({"mousemove", "--sync", QString::number(p.x() + 4), QString::number(p.y() + 4)});
        return waitForScreen(shot, [&](const QImage &s) {
            const QRect now = markerIn(s);
            return !now.isEmpty() && now != before;
        });
    }
    // The four directions far beyond any thumbnail: the screen's edges.
    struct Direction {
        const char *name;
        QPoint (*target)(QPoint from);
    };
    static constexpr Direction kRight{"right", [](QPoint p) { return QPoint(1279, p.y()); }};
    static constexpr Direction kDown{"down", [](QPoint p) { return QPoint(p.x(), 1023); }};
    static constexpr Direction kLeft{"left", [](QPoint p) { return QPoint(0, p.y()); }};
    static constexpr Direction kUp{"up", [](QPoint p) { return QPoint(p.x(), 0); }};

    // After the button is up the pointer goes anywhere; Escape to the
    // window (id) frees it too, and a press outside the marker at outside
    // holds nothing.
    void expectPointerFree(const QString &id, QPoint outside, const std::function<QRect(const QImage &)> &markerIn,
                           const QString &shots)
    {
        const QPoint onMarker = pointer();
        xdo({"mouseup", "1"});
        EXPECT_EQ(moveWhenFree({5, 5}), QPoint(5, 5)) << "the pointer is still held after the release";
        ASSERT_TRUE(dragFrom(onMarker, markerIn, shots + "-again.png")) << "a press on the marker did not drag it";
        EXPECT_NE(moveTowards({5, 5}), QPoint(5, 5)) << "a press on the marker did not hold the pointer";
        ASSERT_TRUE(waitForKeyboard(id)) << "the window under the pointer never had the keyboard";
        keys({"Escape"});
        EXPECT_EQ(moveWhenFree({5, 5}), QPoint(5, 5)) << "the pointer is still held after Escape";
        xdo({"mouseup", "1"});
        pressAt(outside);
        EXPECT_EQ(moveTowards({1270, 1010}), QPoint(1270, 1010)) << "a press outside the marker held the pointer";
        xdo({"mouseup", "1"});
    }

    // With the marker dragged (dragFrom), moves the pointer towards each
    // side of the screen in turn: it is held at that side's x or y in held
    // (right, bottom, left, top), on the thumbnail, and the picture in view
    // scrolls to that side, whose band then shows well inside view.
    void expectHeldOnEachSide(const QRect &thumb, const std::array<int, 4> &held, const QRect &view,
                              const QString &shots)
    {
        const int inset = 50;
        const struct {
            Direction direction;
            bool horizontal;
            QPoint band;
            bool (*colour)(QColor);
        } sides[] = {
            {kRight, true, {view.right() - inset, view.center().y()}, isGreen},
            {kDown, false, {view.center().x(), view.bottom() - inset}, isMagenta},
            {kLeft, true, {view.left() + inset, view.center().y()}, isBlue},
            {kUp, false, {view.center().x(), view.top() + inset}, isCyan},
        };
        for (size_t i = 0; i < std::size(sides); ++i) {
            const auto &c = sides[i];
            const QPoint at = moveTowards(c.direction.target(pointer()));
            EXPECT_EQ(c.horizontal ? at.x() : at.y(), held[i])
                << c.direction.name << ": pointer at " << at.x() << "," << at.y();
            EXPECT_TRUE(thumb.contains(at)) << c.direction.name;
            const QString shot = QStringLiteral("%1-%2.png").arg(shots, c.direction.name);
            EXPECT_TRUE(waitForScreen(shot, [&](const QImage &s) { return c.colour(s.pixelColor(c.band)); }, kPatience))
                << c.direction.name << ": the picture did not scroll to its edge";
        }
    }
};

// The viewer's pan window over a 3000 x 2400 picture shown at real size.
TEST_F(PanJourney, ViewerPanWindowHoldsThePointerWhileTheMarkerIsDragged)
{
    const QString picture = folder->root() + "/banded.png";
    ASSERT_TRUE(bandedPicture(3000, 2400).save(picture));
    const int panWidth = 3000, panHeight = 2500; // twips, the frame included
    writeKeys({{"ass", "1"}, {"winstate", "0"}, {"meleft", "30"}, {"metop", "45"}, {"mewidth", "9000"},
               {"meheight", "7500"}, {"panleft", "10500"}, {"panright", "1500"}, {"panwidth", QString::number(panWidth)},
               {"panheight", QString::number(panHeight)}, {"atob", picture}, {"BestFit", "0"}});
    ASSERT_TRUE(startViewer());
    ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    const QString pan = waitForWindow("Assistant Preview");
    ASSERT_FALSE(pan.isEmpty()) << "no pan window";
    // The window takes its stored outer size once its frame is known.
    const QSize outer(forms::twipsToPixelsX(panWidth), forms::twipsToPixelsY(panHeight));
    QSize outerNow;
    ASSERT_TRUE(testsupport::waitFor([&] { return (outerNow = outerSize(pan)) == outer; }, kPatience))
        << "the pan window is " << outerNow.width() << "x" << outerNow.height() << " with its frame";
    // The pane's picture surface less its scroll bars.
    const QRect pane = screenRect([](Form1 &f) -> QWidget * { return f.PS1; });
    // The thumbnail: the picture fitted into the window, centred.
    const auto thumbnail = [&] {
        const QRect client = clientGeometry(pan);
        const int pw = client.width(), ph = client.height(), W = 3000, H = 2400;
        const double rx = double(pw) / W, ry = double(ph) / H;
        const QSize size = rx < ry ? QSize(pw, int(std::lrint(rx * H))) : QSize(int(std::lrint(ry * W)), ph);
        return QRect(client.topLeft() + QPoint((pw - size.width()) / 2, (ph - size.height()) / 2), size);
    };
    // The marker: the black frame on the thumbnail, once two looks in a row
    // find both in one place (the window's layout at its size has been
    // drawn).
    QRect thumb, marker, last;
    const auto markerIn = [&](const QImage &s) {
        return boundsOf(s, thumb, [](QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; });
    };
    ASSERT_TRUE(waitForScreen("journey-pan-viewer.png", [&](const QImage &s) {
        const QRect before = thumb;
        thumb = thumbnail();
        marker = markerIn(s);
        const bool still = marker == last && thumb == before;
        last = marker;
        return still && isRed(s.pixelColor(pane.center())) && marker.width() > 4 && marker.height() > 4;
    })) << "no picture with a marker";

    // The pointer may go as far as takes the marker to the thumbnail's edges.
    const QPoint press = marker.center();
    ASSERT_TRUE(dragFrom(press, markerIn, "journey-pan-viewer-drag.png")) << "the marker was not dragged";
    expectHeldOnEachSide(thumb,
                         {press.x() + thumb.right() - marker.right(), press.y() + thumb.bottom() - marker.bottom(),
                          press.x() - (marker.left() - thumb.left()), press.y() - (marker.top() - thumb.top())},
                         pane, "journey-pan-viewer");
    expectPointerFree(pan, thumb.bottomRight() - QPoint(3, 3), markerIn, "journey-pan-viewer");
}

// The editor's pan view over a 3000 x 1000 picture: the thumbnail fills the
// view's width between black bars, and the pointer pressed in the outline is
// held on the thumbnail, its edges included.
TEST_F(PanJourney, EditorPanViewHoldsThePointerWhileTheOutlineIsDragged)
{
    const QByteArray bmp = testsupport::encoded(bandedPicture(3000, 1000), "BMP");
    const QRect client = startEditor(bmp);
    ASSERT_FALSE(client.isEmpty()) << "no editor window";

    // The toolbar's row and the canvas, from the same window laid out here.
    QPoint button;
    QRect canvas;
    ASSERT_NO_FATAL_FAILURE(layOutEditor(bmp, client.size(), [&](fMain &probe) {
        QWidget *w = probe.Quick->widgetForAction(probe.findChild<QAction *>("PanView"));
        ASSERT_NE(w, nullptr);
        button = onScreen(w, client.topLeft()).center();
        canvas = onScreen(&probe.canvas(), client.topLeft());
    }));
    // The button is the toolbar's last.
    ASSERT_TRUE(findLastToolbarButton("journey-pan-editor-start.png", client, button));
    click(button);
    const QString pan = waitForWindow("Pan view");
    ASSERT_FALSE(pan.isEmpty()) << "no pan view";

    // The thumbnail and the yellow outline as the view shows them, where the
    // view is at that look: the thumbnail spans the view's width between
    // black bars.
    QRect view, thumb, outline;
    const auto outlineIn = [&](const QImage &s) {
        return boundsOf(s, thumb, [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60; });
    };
    ASSERT_TRUE(waitForScreen("journey-pan-editor.png", [&](const QImage &s) {
        view = clientGeometry(pan);
        if (view.isEmpty())
            return false;
        const QPoint middle(view.center().x(), view.bottom() - view.height() / 3);
        if (s.pixelColor(middle) == QColor(Qt::black))
            return false;
        int top = middle.y(), bottom = middle.y();
        while (top > view.top() && s.pixelColor(middle.x(), top - 1) != QColor(Qt::black))
            --top;
        while (bottom < view.bottom() && s.pixelColor(middle.x(), bottom + 1) != QColor(Qt::black))
            ++bottom;
        thumb = QRect(view.left(), top, view.width(), bottom - top + 1);
        outline = outlineIn(s);
        return thumb.height() > 10 && outline.width() > 4 && outline.height() > 4;
    })) << "no thumbnail with an outline";
    ASSERT_LT(outline.width(), thumb.width() - 4) << "the outline covers the thumbnail";

    ASSERT_TRUE(dragFrom(outline.center(), outlineIn, "journey-pan-editor-drag.png")) << "the outline was not dragged";
    // Held on the thumbnail's edges.
    expectHeldOnEachSide(thumb, {thumb.right(), thumb.bottom(), thumb.left(), thumb.top()}, canvas,
                         "journey-pan-editor");
    expectPointerFree(pan, QPoint(thumb.right() - 1, thumb.bottom() - 1), outlineIn, "journey-pan-editor");
}
