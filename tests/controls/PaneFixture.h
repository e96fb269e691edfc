/*
 * Shared helpers and a gtest fixture for qrxPicViewer tests: printers for Qt text in failure
 * messages, pictures whose pixels reveal their coordinates, and a mouse sender that keeps local
 * and screen positions consistent. PaneTest builds a fresh, shown 600 x 400 pane per test, finds
 * its named child widgets and connects each signal to a lambda that appends a formatted entry to
 * events, so a test can assert on the exact order and arguments of what the pane raised. The pane
 * is destroyed in TearDown, ahead of the fixture's other members.
 */
#pragma once
#include "tests/support/TestSupport.h"
#include "controls/qrxPicViewer.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// Joins the items with " | " inside braces so a whole list reads on one line.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}';
}

// A picture whose pixel (x, y) has red x, green y and blue 7, so every
// pixel of pictures up to 256 x 256 is told apart.
inline QRgb gradientPixel(int x, int y)
{
    // Masking with 0xFF wraps coordinates past 255, so pixel (256, 0) has the same colour as (0,
    // 0); colours are unique only up to 256 x 256.
    return qRgb(x & 0xFF, y & 0xFF, 7);
}

inline StdPicturePtr gradientPicture(int w, int h)
{
    // RGB32 holds no alpha, so every pixel compared later is opaque.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, gradientPixel(x, y));
    return std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img, 32));
}

inline StdPicturePtr solidPicture(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img, 32));
}

// Sends a mouse event with a screen point that follows the widget's place.
inline void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The screen point comes from the widget's own mapToGlobal, so handlers reading the global
    // position agree with the local one wherever the pane sits; sendEvent delivers at once,
    // outside the event loop.
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// A 600 x 400 pane, shown offscreen, with every event it raises logged.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new pane per test, so no state from an earlier test carries over.
        pane = std::make_unique<qrxPicViewer>();
        pane->setBackColor(0x00C0C0C0);
        pane->resize(600, 400);
        // Shown so the pane and its children have their real geometry before tests read it.
        pane->show();
        // Children are looked up by object name; findChild returns null when no child has that
        // name.
        iDst = pane->findChild<QWidget *>("iDst");
        hSB = pane->findChild<QScrollBar *>("hSB");
        vSB = pane->findChild<QScrollBar *>("vSB");
        shp = pane->findChild<QWidget *>("shp");
        // Every handler appends through this lambda, which captures the fixture, so events records
        // signals in emission order with their arguments.
        auto log = [this](const QString &s) { events << s; };
        auto *p = pane.get();
        QObject::connect(p, &qrxPicViewer::Click, [log] { log("Click"); });
        QObject::connect(p, &qrxPicViewer::ClickBack, [log] { log("ClickBack"); });
        QObject::connect(p, &qrxPicViewer::DblClick, [log] { log("DblClick"); });
        QObject::connect(p, &qrxPicViewer::KeyDown,
                         [log](short k, short s) { log(QStringLiteral("KeyDown %1 %2").arg(k).arg(s)); });
        QObject::connect(p, &qrxPicViewer::KeyPress, [log](short a) { log(QStringLiteral("KeyPress %1").arg(a)); });
        QObject::connect(p, &qrxPicViewer::KeyUp,
                         [log](short k, short s) { log(QStringLiteral("KeyUp %1 %2").arg(k).arg(s)); });
        QObject::connect(p, &qrxPicViewer::MouseDown, [log](short b, short s, short x, short y) {
            log(QStringLiteral("MouseDown %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y));
        });
        QObject::connect(p, &qrxPicViewer::MouseMove, [log](short b, short s, short x, short y) {
            log(QStringLiteral("MouseMove %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y));
        });
        QObject::connect(p, &qrxPicViewer::MouseUp, [log](short b, short s, short x, short y) {
            log(QStringLiteral("MouseUp %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y));
        });
        QObject::connect(p, &qrxPicViewer::ScrollChanged, [log] { log("ScrollChanged"); });
        QObject::connect(p, &qrxPicViewer::Zoom, [log] { log("Zoom"); });
        QObject::connect(p, &qrxPicViewer::PanViewClick, [log] { log("PanViewClick"); });
        QObject::connect(p, &qrxPicViewer::PanViewDblClick, [log] { log("PanViewDblClick"); });
        QObject::connect(p, &qrxPicViewer::PanViewMouseDown,
                         [log](short b, short s) { log(QStringLiteral("PanViewMouseDown %1 %2").arg(b).arg(s)); });
        QObject::connect(p, &qrxPicViewer::PanViewMouseUp,
                         [log](short b, short s) { log(QStringLiteral("PanViewMouseUp %1 %2").arg(b).arg(s)); });
        QObject::connect(p, &qrxPicViewer::PanViewKeyDown,
                         [log](short k, short s) { log(QStringLiteral("PanViewKeyDown %1 %2").arg(k).arg(s)); });
        QObject::connect(p, &qrxPicViewer::PanViewKeyUp,
                         [log](short k, short s) { log(QStringLiteral("PanViewKeyUp %1 %2").arg(k).arg(s)); });
        QObject::connect(p, &qrxPicViewer::PanViewClosed, [log] { log("PanViewClosed"); });
    }
    // Members are destroyed in reverse order, so events would go before pane; resetting pane here
    // first keeps any signal raised during its destruction from reaching a destroyed log.
    void TearDown() override { pane.reset(); }

    // The drawing surface's rectangle in the pane's coordinates.
    QRect surface() const { return iDst->geometry(); }

    // Declared before pane, so both exist for the pane's whole life and are destroyed after it.
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    std::unique_ptr<qrxPicViewer> pane;
    QWidget *iDst = nullptr;
    QScrollBar *hSB = nullptr;
    QScrollBar *vSB = nullptr;
    QWidget *shp = nullptr;
    QStringList events;
};
