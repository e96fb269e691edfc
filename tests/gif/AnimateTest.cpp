#include "gif/Animate.h"

#include "tests/support/TestSupport.h"
#include "platform/forms/Error.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/Twips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// A 40 x 30 GIF of three frames in red, green and blue.
QByteArray threeFrameGif()
{
    // Tests rely on exactly this picture: frameCount() of 3 and a size of 40 x 30 pixels.
    return testsupport::animatedGif({40, 30}, {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)}, 2);
}

// Owns the temporary directory, and every path it hands out lives there. Those paths exist only
// while the Files object does, so it must outlive the controls that read them.
struct Files {
    QTemporaryDir dir;
    // This is initialised after dir because members are set up in declaration order. Swapping the
    // two members would call filePath on a directory not yet made.
    QString gif = dir.filePath("anim.gif");
    Files()
    {
        QFile f(gif);
        f.open(QIODevice::WriteOnly);
        f.write(threeFrameGif());
    }
    // Writes the bytes under the given name in the directory and returns the full path. With
    // executable set, it adds owner execute permission, which the Program case of
    // LinkAddressesAreClassified needs.
    QString write(const QString &name, const QByteArray &bytes, bool executable = false) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return f.fileName();
    }
};

// Finds the inner label by the object name "Web". Tests send events to it and read its tooltip and
// pixmap. findChild gives null if there is no such child, and the tests dereference the result.
QLabel *pane(Animate &a)
{
    return a.findChild<QLabel *>(QStringLiteral("Web"));
}

// Builds the event each type needs. Enter takes a QEnterEvent with positions, Leave a plain
// QEvent. Any other type is sent as a left-button mouse event at (5, 5), whose held buttons are
// LeftButton only on a press.
void send(QWidget *w, QEvent::Type type)
{
    if (type == QEvent::Enter) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(w, &e);
    } else if (type == QEvent::Leave) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    } else {
        QMouseEvent e(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// Records what a click opened, and in which order with MouseDown.
struct OpenerLog {
    // Every request the opener received, in arrival order.
    std::vector<Animate::LinkRequest> opened;
    // Holds "open" from the opener and "MouseDown" pushed by a test's own connection, so a test
    // can check which came first.
    QStringList order;
    OpenerLog()
    {
        // Replaces the static opener, so a click launches nothing real. The lambda captures this,
        // so the log must outlive every click sent while it is installed.
        Animate::setLinkOpener([this](const Animate::LinkRequest &r) {
            opened.push_back(r);
            order << "open";
        });
    }
    // Clears the opener, so later controls never call into a destroyed log.
    ~OpenerLog() { Animate::setLinkOpener(nullptr); }
};

// Counts a signal's emissions.
struct Count {
    int n = 0;
    // A template parameter lets one type count any of Animate's signals. The lambda takes no
    // arguments, which Qt accepts even for signals that carry some.
    template <class Signal>
    Count(Animate &a, Signal s)
    {
        // Captures this, so the Count must stay where it is while the control can emit; the tests
        // never copy or move one.
        QObject::connect(&a, s, [this] { ++n; });
    }
};

// The names that PropertyChanged carried.
struct Changes {
    QStringList names;
    explicit Changes(Animate &a)
    {
        // Keeps the names in order, so a test can check both which properties changed and that
        // none did.
        QObject::connect(&a, &Animate::PropertyChanged, [this](const QString &n) { names << n; });
    }
};

// An HTTP server on 127.0.0.1 answering each path with its canned reply; a
// path without one is never answered. Connections close after a reply.
class LocalWebServer {
public:
    explicit LocalWebServer(std::map<QString, QByteArray> replies) : replies_(std::move(replies))
    {
        // With no port given, listen() takes any free port; address() reads it back through
        // serverPort().
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // Takes every pending connection on each signal.
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                // Parenting each socket to the server ties the socket's lifetime to the server's.
                s->setParent(&server_);
                // The socket is the context object, so the connection is dropped when the socket
                // is deleted.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
            }
        });
    }
    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    // Builds a whole HTTP/1.1 response. Without a length, the body ends only when the connection
    // closes; the streamed case uses this to send past the cap with no size declared.
    static QByteArray reply(const QByteArray &status, const QByteArray &body, bool withLength = true)
    {
        QByteArray r = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
        if (withLength)
            r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return r + "\r\n" + body;
    }

private:
    void answer(QTcpSocket *s)
    {
        // Peeks rather than reads, so a request that arrives in pieces gathers in the socket until
        // the blank line ending its head is there.
        const QByteArray request = s->peek(s->bytesAvailable());
        if (!request.contains("\r\n\r\n"))
            return;
        // Only now is the request taken off the socket, so a later readyRead does not see it
        // again.
        s->readAll();
        // The path is the second space-separated field, e.g. "GET /anim.gif HTTP/1.1" gives
        // "/anim.gif"; later lines of the request do not reach index 1.
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        const auto it = replies_.find(path);
        // An unknown path gets no answer and the connection stays open; this is how /silent.gif
        // drives the client to its timeout.
        if (it == replies_.end())
            return;
        s->write(it->second);
        // Closing after the write is what ends a body sent without a length.
        s->disconnectFromHost();
    }
    QTcpServer server_;
    std::map<QString, QByteArray> replies_;
};

// True when the event loop runs a queued call at once.
bool answers()
{
    bool ran = false;
    // A zero-delay timer runs only once control is back in the event loop. If it runs within 500
    // ms, the call just made did not block the loop.
    QTimer::singleShot(0, [&] { ran = true; });
    return testsupport::waitFor([&] { return ran; }, 500);
}


// A 2 x 2 GIF followed by zeros, sent over HTTP on 127.0.0.1 in pieces as
// the client takes them: with its length declared, or without one. It
// sends at most `limit` bytes and serves at most two requests.
class ZeroStreamServer {
public:
    explicit ZeroStreamServer(qint64 limit) : limit_(limit)
    {
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        // At most two accepted connections wait in the queue.
        server_.setMaxPendingConnections(2);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                s->setParent(&server_);
                // Connections past the second are aborted at once, so at most two ever get a
                // stream.
                if (++served_ > 2) {
                    s->abort();
                    continue;
                }
                // start sends the head and the GIF once the request head is complete. Each
                // bytesWritten then calls more, so zeros go out only as fast as the socket drains.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { start(s); });
                QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s] { more(s); });
            }
        });
    }
    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    // Counts only the zeros, not the head or the GIF, summed over both connections.
    qint64 sent() const { return sent_; }

private:
    void start(QTcpSocket *s)
    {
        const QByteArray request = s->readAll();
        // The started property keeps a second readyRead on the same socket from sending the head
        // again.
        if (!request.contains("\r\n\r\n") || s->property("started").toBool())
            return;
        s->setProperty("started", true);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nConnection: close\r\n";
        // Only /declared.gif gets a Content-Length, set to the limit, so the client learns of the
        // oversized body from the head. Other paths stream with no length.
        if (request.contains("/declared.gif"))
            head += "Content-Length: " + QByteArray::number(limit_) + "\r\n";
        s->write(head + "\r\n" + QByteArray::fromHex("474946383961020002008000000000ffffff2c00000000020002000002028451003b"));
    }
    void more(QTcpSocket *s)
    {
        // One MiB of zeros, built once and shared by every socket.
        static const QByteArray zeros(1 << 20, '\0');
        // Skips while more than four blocks (4 MiB) wait unsent, which bounds the server's own
        // buffer when the client reads slowly. Also skips once the socket has left the connected
        // state.
        if (s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > 4 * zeros.size())
            return;
        // With the limit at 8 x cap, zeros go out in 1 MiB steps until sent_ reaches the limit,
        // and the next bytesWritten closes the connection. sent_ can pass the limit by less than
        // one block.
        if (sent_ >= limit_) {
            s->disconnectFromHost();
            return;
        }
        s->write(zeros);
        sent_ += zeros.size();
    }
    QTcpServer server_;
    qint64 limit_;
    qint64 sent_ = 0;
    int served_ = 0;
};

// A picture of one colour as an RGB PSD with run-length rows: a few
// megabytes that the system's picture library takes seconds to decode when
// the picture is large.
QByteArray solidPsd(int width, int height)
{
    // Appends v big-endian in the given number of bytes, e.g. be(x, 3, 2) adds 0x00 0x03.
    auto be = [](QByteArray &to, quint32 v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            to += char(v >> (8 * i) & 0xff);
    };
    QByteArray row;
    // Example: width 300 gives runs of 128, 128 and 44. Each is a count byte 1 - n (-127, -127,
    // -43) followed by the byte 0x60.
    for (int left = width; left > 0;) {
        const int n = std::min(left, 128);
        row += char(n == 1 ? 0 : 1 - n); // a run of n, or one literal byte
        row += char(0x60);
        left -= n;
    }
    // Signature, version 1 and six reserved zero bytes, then the channel count, height, width,
    // depth and colour mode.
    QByteArray psd("8BPS");
    be(psd, 1, 2);
    psd += QByteArray(6, '\0');
    be(psd, 3, 2); // channels
    be(psd, quint32(height), 4);
    be(psd, quint32(width), 4);
    be(psd, 8, 2); // bits a channel
    be(psd, 3, 2); // RGB
    // Three empty sections, each only a four-byte length of zero.
    for (int section = 0; section < 3; ++section)
        be(psd, 0, 4); // no colour table, resources or layers
    be(psd, 1, 2);     // run-length rows
    // Each channel has its own rows, so an RGB picture has 3 x height of them, all holding the
    // same run bytes.
    const int rows = 3 * height;
    // For 8000 x 8000, a row is 63 runs (62 of 128 and one of 64), which is 126 bytes. The 24000
    // rows then take 24000 x 128 = 3,072,000 bytes after the header.
    psd.reserve(psd.size() + rows * (2 + row.size()));
    // All two-byte row lengths come first, then all the row data.
    for (int i = 0; i < rows; ++i)
        be(psd, quint32(row.size()), 2);
    for (int i = 0; i < rows; ++i)
        psd += row;
    return psd;
}

// This process's resident memory, from /proc.
qint64 residentBytes(const char *field = "VmRSS:")
{
    // On systems without /proc the open fails and -1 is returned.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace

TEST(Animate, PlaysAThreeFrameGifAndSizesItselfToIt)
{
    Files files;
    Animate a;
    Changes changed(a);
    a.setsAnimationPath(files.gif);
    ASSERT_NE(a.movie(), nullptr);
    EXPECT_EQ(a.movie()->frameCount(), 3);
    EXPECT_EQ(a.sAnimationPath(), files.gif);
    // The size is the picture's size in twips, plus 50 across and 120 down, turned back to pixels.
    // The web and layout tests check the same rule.
    EXPECT_EQ(a.width(), forms::twipsToPixelsX(forms::pixelsToTwipsX(40) + 50));
    EXPECT_EQ(a.height(), forms::twipsToPixelsY(forms::pixelsToTwipsY(30) + 120));
    // Exactly one notification, under the property's own name.
    EXPECT_EQ(changed.names, QStringList{"sAnimationPath"});

    a.show();
    const int first = a.movie()->currentFrameNumber();
    // Playback is checked by waiting up to three seconds for some frame other than the first to
    // become current.
    EXPECT_TRUE(testsupport::waitFor([&] { return a.movie()->currentFrameNumber() != first; }, 3000));
}

TEST(Animate, UnreadablePathRaisesAndStoresNothing)
{
    Files files;
    const QString garbage = files.write("broken.gif", "GIF89a not really");
    struct Case { QString path; int number; };
    // A missing file must raise 53, and a file that starts like a GIF but is not one must raise
    // 481.
    for (const Case &c : {Case{files.dir.filePath("missing.gif"), 53}, Case{garbage, 481}}) {
        Animate a;
        a.setsAnimationPath(files.gif);
        const QSize size = a.size();
        // Attached after the good load, so only notifications from the failing call would be
        // recorded.
        Changes changed(a);
        try {
            a.setsAnimationPath(c.path);
            // Reached only if the setter returned without throwing.
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const forms::Error &e) {
            EXPECT_EQ(e.number(), c.number);
        }
        // A failed load keeps the earlier path and size and sends no notification.
        EXPECT_EQ(a.sAnimationPath(), files.gif);
        EXPECT_EQ(a.size(), size);
        EXPECT_TRUE(changed.names.isEmpty());
    }
}

TEST(Animate, LinkShowsItsToolTipAndOpensAfterMouseDown)
{
    Files files;
    OpenerLog log;
    Animate a;
    a.setsAnimationPath(files.gif);
    a.setsLinkAddress(QStringLiteral("https://example.org/page"));
    a.setbLink(true);
    Count entered(a, &Animate::MouseEnteredAnimation);
    Count exited(a, &Animate::MouseExitedAnimation);
    Count up(a, &Animate::MouseUp);
    // Connected before any event is sent, so log.order places MouseDown beside the opener's
    // "open".
    QObject::connect(&a, &Animate::MouseDown, [&] { log.order << "MouseDown"; });

    send(pane(a), QEvent::Enter);
    EXPECT_EQ(entered.n, 1);
    // The tooltip is a fixed prompt, two spaces, then the address.
    EXPECT_EQ(pane(a)->toolTip(), "click to activate  https://example.org/page");
    send(pane(a), QEvent::MouseButtonPress);
    send(pane(a), QEvent::MouseButtonRelease);
    send(pane(a), QEvent::Leave);
    // MouseDown comes before the link opens. Press, release and leave together open it only once.
    EXPECT_EQ(log.order, (QStringList{"MouseDown", "open"}));
    ASSERT_EQ(log.opened.size(), 1u);
    EXPECT_EQ(log.opened[0].kind, Animate::LinkRequest::WebAddress);
    EXPECT_EQ(log.opened[0].target, "https://example.org/page");
    EXPECT_EQ(up.n, 1);
    EXPECT_EQ(exited.n, 1);

    // Link off, or a blank address: events still come, nothing opens, no tip.
    for (const auto &[on, address] : {std::pair{false, QStringLiteral("https://example.org/page")},
                                      std::pair{true, QStringLiteral("   ")}}) {
        // Each case either turns the link off or sets an address of spaces only. A press still
        // raises MouseDown, but nothing opens and the tooltip is empty.
        a.setbLink(on);
        a.setsLinkAddress(address);
        log.order.clear();
        send(pane(a), QEvent::Enter);
        send(pane(a), QEvent::MouseButtonPress);
        EXPECT_EQ(log.order, QStringList{"MouseDown"});
        EXPECT_TRUE(pane(a)->toolTip().isEmpty());
    }
}

TEST(Animate, LinkAddressesAreClassified)
{
    Files files;
    // Made executable so it is classed as a program; Program requests carry the single argument
    // "1".
    const QString program = files.write("tool.sh", "#!/bin/sh\n", true);
    const QString document = files.write("notes.txt", "text");
    struct Case { QString address; Animate::LinkRequest::Kind kind; QString target; QStringList args; };
    // Web and mailto addresses pass through unchanged, space included. A file URL becomes its
    // local path. A path to a file that does not exist still counts as a document.
    const std::vector<Case> cases = {
        {"https://example.org/a b", Animate::LinkRequest::WebAddress, "https://example.org/a b", {}},
        {"mailto:someone@example.org", Animate::LinkRequest::WebAddress, "mailto:someone@example.org", {}},
        {program, Animate::LinkRequest::Program, program, {"1"}},
        {document, Animate::LinkRequest::Document, document, {}},
        {QUrl::fromLocalFile(document).toString(), Animate::LinkRequest::Document, document, {}},
        {files.dir.filePath("absent.doc"), Animate::LinkRequest::Document, files.dir.filePath("absent.doc"), {}},
    };
    for (const Case &c : cases) {
        const Animate::LinkRequest r = Animate::linkRequest(c.address);
        EXPECT_EQ(r.kind, c.kind) << c.address.toStdString();
        EXPECT_EQ(r.target, c.target) << c.address.toStdString();
        EXPECT_EQ(r.arguments, c.args) << c.address.toStdString();
    }
}

TEST(Animate, PropertyStoreRoundTripWithoutResizing)
{
    Files files;
    forms::PropertyBag bag;
    Animate fresh;
    fresh.InitProperties();
    fresh.WriteProperties(bag);
    // A freshly initialised control writes only one key.
    EXPECT_EQ(bag.contents().keys(), QStringList{"ClickToShowCommonDialog"});

    Animate a;
    a.setsAnimationPath(files.gif);
    a.setsLinkAddress(QStringLiteral("https://example.org"));
    a.setbLink(true);
    // Written into the same bag, which now also holds a's values.
    a.WriteProperties(bag);

    Animate b;
    // b's size before reading, to show that reading properties neither resizes nor loads: the
    // movie appears only on show().
    const QSize size = b.size();
    b.ReadProperties(bag);
    EXPECT_EQ(b.sAnimationPath(), files.gif);
    EXPECT_EQ(b.sLinkAddress(), "https://example.org");
    EXPECT_TRUE(b.bLink());
    EXPECT_EQ(b.movie(), nullptr);
    b.show();
    ASSERT_NE(b.movie(), nullptr);
    EXPECT_EQ(b.movie()->frameCount(), 3);
    EXPECT_EQ(b.size(), size);
}

TEST(Animate, ChooserFillsThePathAndCancelChangesNothingElse)
{
    Files files;
    testsupport::ScopedResponder responder;
    // The first chooser call returns the GIF. The second returns no file, as Cancel does.
    responder->openAnswers = {QStringList{files.gif}, QStringList{}};
    Animate a;
    Changes changed(a);
    // Setting ShowCD opens the chooser at once and loads the chosen file.
    a.setsClickToShowCommonDialog(Animate::ShowCD);
    EXPECT_EQ(a.sAnimationPath(), files.gif);
    ASSERT_NE(a.movie(), nullptr);

    changed.names.clear();
    a.setsClickToShowCommonDialog(Animate::ShowCD);
    EXPECT_EQ(a.sAnimationPath(), files.gif);
    // After Cancel the path stays, and the only change notified is the dialog property itself.
    EXPECT_EQ(changed.names, QStringList{"sClickToShowCommonDialog"});
}

TEST(Animate, PaneTakesTheContainersBackground)
{
    Files files;
    QWidget container;
    QPalette p = container.palette();
    p.setColor(QPalette::Window, QColor(10, 120, 200));
    container.setPalette(p);
    Animate *a = new Animate(&container);
    a->setsAnimationPath(files.gif);
    container.show();
    // Once shown, the pane takes the container's Window colour.
    EXPECT_EQ(a->paneBackColor(), QColor(10, 120, 200));

    p.setColor(QPalette::Window, QColor(250, 240, 5));
    container.setPalette(p);
    // Processing events lets the palette change reach the control before the check.
    QApplication::processEvents();
    EXPECT_EQ(a->paneBackColor(), QColor(250, 240, 5));
}

// Web addresses are fetched in the background: a still picture and an
// animated GIF are shown and size the control; a missing page, a server that
// never answers and bodies past the size cap show nothing, and the event loop
// keeps running meanwhile.
TEST(Animate, PicturesAtWebAddresses)
{
    QImage still(30, 20, QImage::Format_RGB32);
    still.fill(Qt::blue);
    const QByteArray png = testsupport::encoded(still, "PNG");
    ASSERT_FALSE(png.isEmpty());
    // A 64 KiB cap for this test; big is one byte past it, served once with its length and once
    // without.
    constexpr qint64 cap = 64 * 1024;
    const QByteArray big(cap + 1, 'x');
    LocalWebServer server({
        {"/still.png", LocalWebServer::reply("200 OK", png)},
        {"/anim.gif", LocalWebServer::reply("200 OK", threeFrameGif())},
        {"/missing.gif", LocalWebServer::reply("404 Not Found", "not here")},
        {"/declared.gif", LocalWebServer::reply("200 OK", big)},
        {"/streamed.gif", LocalWebServer::reply("200 OK", big, false)},
    });
    constexpr int timeoutMs = 1500;
    // The limits are static and shared by every Animate, so the test sets them back with
    // setWebLimits(0, 0) at its end.
    Animate::setWebLimits(cap, timeoutMs);
    const struct {
        const char *path;
        QSize shown; // invalid: nothing shown
        int frames;
    } cases[] = {
        {"/still.png", {30, 20}, 1},
        {"/anim.gif", {40, 30}, 3},
        {"/missing.gif", {}, 0},
        {"/silent.gif", {}, 0},
        {"/declared.gif", {}, 0},
        {"/streamed.gif", {}, 0},
    };
    // /silent.gif has no canned reply, so only the 1500 ms timeout ends its fetch.
    for (const auto &c : cases) {
        Animate a;
        a.show();
        const QSize before = a.size();
        a.setsAnimationPath(server.address(QLatin1String(c.path)));
        EXPECT_EQ(a.sAnimationPath(), server.address(QLatin1String(c.path))) << c.path;
        // The setter must hand control back at once; the queued call has to run right after it.
        EXPECT_TRUE(answers()) << c.path;
        // Allows the timeout plus three seconds for the fetch to finish.
        EXPECT_TRUE(testsupport::waitFor([&] { return !a.isFetching(); }, timeoutMs + 3000)) << c.path;
        if (!c.shown.isValid()) {
            EXPECT_EQ(a.movie(), nullptr) << c.path;
            EXPECT_TRUE(pane(a)->pixmap().isNull()) << c.path;
            // A failed fetch leaves the size the control had before.
            EXPECT_EQ(a.size(), before) << c.path;
            continue;
        }
        // Decoded on another thread once it has come.
        EXPECT_TRUE(testsupport::waitFor([&] { return a.movie() || !pane(a)->pixmap().isNull(); }, 10000)) << c.path;
        EXPECT_EQ(a.width(), forms::twipsToPixelsX(forms::pixelsToTwipsX(c.shown.width()) + 50)) << c.path;
        EXPECT_EQ(a.height(), forms::twipsToPixelsY(forms::pixelsToTwipsY(c.shown.height()) + 120)) << c.path;
        EXPECT_TRUE(a.movie() || !pane(a)->pixmap().isNull()) << c.path;
        if (c.frames > 1) {
            ASSERT_NE(a.movie(), nullptr) << c.path;
            EXPECT_EQ(a.movie()->frameCount(), c.frames) << c.path;
            const int first = a.movie()->currentFrameNumber();
            EXPECT_TRUE(testsupport::waitFor([&] { return a.movie()->currentFrameNumber() != first; }, 3000));
        }
    }

    // A stored address is fetched when the control shows, without resizing it.
    forms::PropertyBag bag;
    // Only the address is stored, so the fetch waits for show() and the earlier size stays.
    bag.WriteProperty(QStringLiteral("sAnimationPath"), server.address("/anim.gif"));
    Animate stored;
    const QSize size = stored.size();
    stored.ReadProperties(bag);
    stored.show();
    EXPECT_TRUE(testsupport::waitFor([&] { return stored.movie() != nullptr; }, 5000));
    EXPECT_EQ(stored.size(), size);
    Animate::setWebLimits(0, 0);
}

// Whether freed memory leaves the process's resident set: the sanitizers'
// allocators keep it (in a quarantine, or in shadow memory).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFreedMemoryLeaves = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// When the GCC macros are absent, Clang's __has_feature checks for the same sanitizers.
constexpr bool kFreedMemoryLeaves = false;
#else
constexpr bool kFreedMemoryLeaves = true;
#endif
#else
// Without __has_feature, only the GCC macros above decide.
constexpr bool kFreedMemoryLeaves = true;
#endif

// A web animation past the cap (a 2 x 2 GIF followed by zeros), with its
// length declared or sent without end, is dropped while the window keeps
// answering; what it took of memory is let go.
TEST(Animate, WebPicturesPastTheCapAreDroppedWhileTheWindowAnswers)
{
    // Clears any limits set by earlier tests; the cap checked here is kMaxWebBytes.
    Animate::setWebLimits(0, 0);
    const qint64 cap = Animate::kMaxWebBytes;
    // The peak counts from here (the process's earlier work is no part of it).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Needs Linux /proc; the test stops here elsewhere.
    ASSERT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush());
    const qint64 start = residentBytes();
    for (const char *path : {"/declared.gif", "/endless.gif"}) {
        // The server would send eight caps, so the checks below show the client stopped long
        // before that.
        ZeroStreamServer server(8 * cap);
        Animate a;
        a.show();
        // Lets the shown control settle before the baseline reading.
        QApplication::processEvents();
        const qint64 before = residentBytes();
        // The window answers: a timer keeps firing.
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 longestGap = 0;
        QTimer ping;
        // Records the longest gap between 20 ms ticks; a blocked loop shows as a long gap.
        QObject::connect(&ping, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        ping.start(20);
        a.setsAnimationPath(server.address(QLatin1String(path)));
        EXPECT_TRUE(testsupport::waitFor([&] { return !a.isFetching(); }, 30000)) << path;
        ping.stop();
        // Deferred deletes are flushed several times because deleting one object can post further
        // deletes. Everything dropped with deleteLater is gone before the checks.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(a.movie(), nullptr) << path;
        EXPECT_TRUE(pane(a)->pixmap().isNull()) << path;
        // Fewer than four caps sent: the client stopped taking data soon after passing the cap.
        EXPECT_LT(server.sent(), 4 * cap) << path;
        EXPECT_LT(longestGap, 5000) << path << ": the timer stood still for " << longestGap << " ms";
        // Under sanitizers freed memory stays resident, so the memory checks are skipped.
        if (!kFreedMemoryLeaves)
            continue;
        qint64 after = 0;
        const bool fell = testsupport::waitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                after = residentBytes();
                // Resident memory must come back to within half a cap of the reading taken before
                // the fetch.
                return after - before < cap / 2;
            },
            10000);
        EXPECT_TRUE(fell) << path << ": resident " << before / 1024 << " KiB before, " << after / 1024 << " KiB after";
    }
    // Never more than about the cap was held.
    if (kFreedMemoryLeaves) {
        // VmHWM is the peak since the clear above, and it must stay under three caps past the
        // start.
        EXPECT_LT(residentBytes("VmHWM:") - start, 3 * cap);
    }
}

// A web picture whose decode takes seconds is dropped, not waited for, when
// another picture is asked for and when the control is deleted: the event
// loop keeps answering (a join would stand it still for the rest of the
// decode), the other picture shows, and the dropped decode is let go, with
// what it holds, once it has ended.
TEST(Animate, ADecodeUnderWayHoldsNeitherTheNextPictureNorTheControlsEnd)
{
    QImage still(70, 50, QImage::Format_RGB32);
    still.fill(Qt::green);
    // The 8000 x 8000 PSD is a few megabytes to fetch but takes seconds to decode, long enough to
    // be dropped mid-decode.
    LocalWebServer server({{"/big.psd", LocalWebServer::reply("200 OK", solidPsd(8000, 8000))},
                           {"/still.png", LocalWebServer::reply("200 OK", testsupport::encoded(still, "PNG"))}});
    const struct {
        const char *name;
        // What each case does while the decode runs: ask for another picture, or delete the
        // control.
        std::function<void(std::unique_ptr<Animate> &)> then;
    } cases[] = {
        {"another picture asked for", [&](auto &a) { a->setsAnimationPath(server.address("/still.png")); }},
        {"the control deleted", [](auto &a) { a.reset(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto a = std::make_unique<Animate>();
        a->show();
        a->setsAnimationPath(server.address("/big.psd"));
        // Fetched, it is being decoded.
        ASSERT_TRUE(testsupport::waitFor([&] { return !a->isFetching(); }, 30000));
        ASSERT_EQ(a->movie(), nullptr);
        ASSERT_TRUE(pane(*a)->pixmap().isNull());
        // No decode is left over from an earlier case or test.
        ASSERT_EQ(Animate::droppedDecodes(), 0);

        QElapsedTimer sinceTick, sinceDrop;
        qint64 longestGap = 0;
        QTimer ping;
        QObject::connect(&ping, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        ping.start(10);
        sinceTick.start();
        sinceDrop.start();
        c.then(a);
        // The dropped decode is counted at once, while it is still running.
        EXPECT_EQ(Animate::droppedDecodes(), 1);
        if (a) {
            // The still shows while the big one is still decoding, and the size hint follows its
            // 70 x 50.
            EXPECT_TRUE(testsupport::waitFor([&] { return !pane(*a)->pixmap().isNull(); }, 10000));
            EXPECT_EQ(a->sizeHint(), QSize(forms::twipsToPixelsX(forms::pixelsToTwipsX(70) + 50),
                                           forms::twipsToPixelsY(forms::pixelsToTwipsY(50) + 120)));
        }
        // The count falls back to zero once the dropped decode has ended and been let go.
        EXPECT_TRUE(testsupport::waitFor([] { return Animate::droppedDecodes() == 0; }, 60000));
        const qint64 decodeLeft = sinceDrop.elapsed();
        ping.stop();
        // Waited for, the dropped decode would have stood the loop still for
        // the rest of its time (a second or more).
        EXPECT_GT(decodeLeft, 300) << "the decode was too quick to show a wait";
        // The longest tick gap must be under a third of the time the decode went on, and under one
        // second; e.g. 1800 ms left allows 600 ms.
        EXPECT_LT(longestGap, std::min<qint64>(decodeLeft / 3, 1000))
            << "the event loop stood still for " << longestGap << " ms of the " << decodeLeft
            << " ms the dropped decode went on";
        if (a) {
            // The still is a single picture, so it shows as a pixmap with no movie.
            EXPECT_EQ(a->movie(), nullptr);
            EXPECT_FALSE(pane(*a)->pixmap().isNull());
        }
    }
}

// In a layout the control takes the size of its picture, and follows a new
// one, from a file or from a web address.
TEST(Animate, InALayoutTakesItsPicturesSize)
{
    Files files;
    QImage still(70, 50, QImage::Format_RGB32);
    still.fill(Qt::green);
    LocalWebServer server({{"/still.png", LocalWebServer::reply("200 OK", testsupport::encoded(still, "PNG"))}});
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *a = new Animate;
    layout->addWidget(a);
    host.show();
    // Lays out the host again on each try until both sizeHint and the actual size equal the
    // picture plus border, since a web picture arrives later.
    auto fits = [&](QSize picture) {
        const QSize want(forms::twipsToPixelsX(forms::pixelsToTwipsX(picture.width()) + 50),
                         forms::twipsToPixelsY(forms::pixelsToTwipsY(picture.height()) + 120));
        return testsupport::waitFor(
            [&] {
                host.adjustSize();
                return a->sizeHint() == want && a->size() == want;
            },
            10000);
    };
    a->setsAnimationPath(files.gif);
    EXPECT_TRUE(fits({40, 30})) << a->width() << " x " << a->height();
    a->setsAnimationPath(server.address(QStringLiteral("/still.png")));
    EXPECT_TRUE(fits({70, 50})) << a->width() << " x " << a->height();
    // The web still is shown as the pane's pixmap.
    EXPECT_FALSE(pane(*a)->pixmap().isNull());
}
