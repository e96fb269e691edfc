/*
 * Uses SANE to list devices and to scan one picture into a QImage. Each entry point makes a
 * Session, so sane_init and sane_exit bracket that single call. scan opens the device and loops
 * over frames. For each frame it starts, reads the parameters, reads chunks until EOF, and turns
 * the bytes into pixels with putFrame, stopping after the frame marked last. Three-pass scanners
 * send red, green and blue frames separately, each filling one channel of the same image. So the
 * image is made on the first frame, and later frames must match its size. The chosen source is one
 * program-wide string held by current.
 */
#include "platform/scanning/Scanner.h"

#include <QByteArray>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <algorithm>
#include <cstring>

namespace scanning {
namespace {

QString statusText(SANE_Status s)
{
    return QString::fromUtf8(sane_strstatus(s));
}

// sane_init and sane_exit around one piece of work.
class Session {
public:
    // The status of sane_init is kept, so that sane_exit runs only when the init succeeded.
    Session() { status_ = sane_init(nullptr, nullptr); }
    ~Session()
    {
        if (status_ == SANE_STATUS_GOOD)
            sane_exit();
    }
    bool ok() const { return status_ == SANE_STATUS_GOOD; }
    SANE_Status status() const { return status_; }

private:
    SANE_Status status_;
};

// A function-local static made on first use. It holds the name behind currentSource and
// setCurrentSource.
QString &current()
{
    static QString name;
    return name;
}

// One sample of a frame as 0..255.
inline int sample(const uchar *row, int i, int depth)
{
    // At 8 bits the byte itself is the sample.
    if (depth == 8)
        return row[i];
    if (depth == 16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * i, 2); // native byte order
        // Keeps the high byte, so 0xABCD gives 0xAB, which is 171.
        return v >> 8;
    }
    // 1 bit: set bits are black.
    return (row[i / 8] & (0x80 >> (i % 8))) ? 0 : 255;
}

// Puts one frame's bytes into the picture: all channels for grey and RGB
// frames, one channel for the frames of a three-pass scan.
void putFrame(QImage &img, const SANE_Parameters &p, const QByteArray &data, int lines)
{
    // lines comes from the bytes actually received, not from p.lines, which may be -1 until the
    // end.
    const int w = p.pixels_per_line;
    for (int y = 0; y < lines; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * p.bytes_per_line;
        auto *out = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The existing pixel is read first, so a single-channel frame keeps the other two
            // channels from earlier frames.
            QRgb px = out[x];
            switch (p.format) {
            case SANE_FRAME_GRAY: {
                const int g = sample(row, x, p.depth);
                px = qRgb(g, g, g);
                break;
            }
            case SANE_FRAME_RGB:
                // RGB samples are interleaved, so pixel x starts at sample 3x.
                px = qRgb(sample(row, 3 * x, p.depth), sample(row, 3 * x + 1, p.depth), sample(row, 3 * x + 2, p.depth));
                break;
            case SANE_FRAME_RED: px = qRgb(sample(row, x, p.depth), qGreen(px), qBlue(px)); break;
            case SANE_FRAME_GREEN: px = qRgb(qRed(px), sample(row, x, p.depth), qBlue(px)); break;
            case SANE_FRAME_BLUE: px = qRgb(qRed(px), qGreen(px), sample(row, x, p.depth)); break;
            default: break;
            }
            out[x] = px;
        }
    }
}

// The largest picture a scan may make (bytes of the decoded picture).
constexpr qint64 kMaxPictureBytes = qint64(1) << 30;

} // namespace

QList<Device> devices(QString *error)
{
    QList<Device> list;
    Session session;
    if (!session.ok()) {
        if (error)
            *error = statusText(session.status());
        return list;
    }
    const SANE_Device **found = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. The list belongs to SANE and is
    // copied here while the session is still open.
    const SANE_Status s = sane_get_devices(&found, SANE_FALSE);
    if (s != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(s);
        return list;
    }
    for (int i = 0; found && found[i]; ++i) {
        const SANE_Device *d = found[i];
        // The label joins vendor, model and type as "vendor model (type)".
        list.append({QString::fromUtf8(d->name), QStringLiteral("%1 %2 (%3)")
                                                      .arg(QString::fromUtf8(d->vendor), QString::fromUtf8(d->model),
                                                           QString::fromUtf8(d->type))});
    }
    return list;
}

QString currentSource()
{
    return current();
}

void setCurrentSource(const QString &name)
{
    current() = name;
}

ScanResult scan(const QString &deviceName, const std::function<bool()> &keepGoing)
{
    ScanResult result;
    Session session;
    if (!session.ok()) {
        result.error = statusText(session.status());
        return result;
    }
    QString name = deviceName;
    // An empty name takes the first device SANE reports.
    if (name.isEmpty()) {
        const SANE_Device **found = nullptr;
        if (sane_get_devices(&found, SANE_FALSE) == SANE_STATUS_GOOD && found && found[0])
            name = QString::fromUtf8(found[0]->name);
        if (name.isEmpty()) {
            result.error = QStringLiteral("No scanner was found.");
            return result;
        }
    }
    SANE_Handle h = nullptr;
    SANE_Status s = sane_open(name.toUtf8().constData(), &h);
    if (s != SANE_STATUS_GOOD) {
        result.error = statusText(s);
        return result;
    }
    QImage img;
    bool done = false;
    while (!done) {
        s = sane_start(h);
        if (s != SANE_STATUS_GOOD)
            break;
        SANE_Parameters p;
        s = sane_get_parameters(h, &p);
        if (s != SANE_STATUS_GOOD)
            break;
        // Refuses depths other than 1, 8 and 16, non-positive line sizes, 1-bit RGB, and any
        // format that putFrame does not handle.
        if ((p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0 || p.bytes_per_line <= 0 ||
            (p.format == SANE_FRAME_RGB && p.depth == 1) || p.format > SANE_FRAME_BLUE) {
            result.error = QStringLiteral("The scanner delivers a picture form that is not supported.");
            sane_cancel(h);
            sane_close(h);
            return result;
        }
        // Read the frame in chunks; lines may be unknown (-1) until the end.
        QByteArray data;
        // With known lines, the limit is lines × bytes_per_line, capped at 1 GiB. For example, 100
        // lines of 3000 bytes allow 300000 bytes. With unknown lines, the cap alone applies.
        const qint64 limit = std::min<qint64>(kMaxPictureBytes, p.lines > 0 ? qint64(p.lines) * p.bytes_per_line
                                                                             : kMaxPictureBytes);
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        for (;;) {
            // keepGoing runs before each read, so a cancel takes effect between chunks.
            if (keepGoing && !keepGoing()) {
                sane_cancel(h);
                sane_close(h);
                result.cancelled = true;
                return result;
            }
            SANE_Int len = 0;
            s = sane_read(h, reinterpret_cast<SANE_Byte *>(chunk.data()), SANE_Int(chunk.size()), &len);
            // EOF ends the frame normally. Any other status also ends reading, and is judged after
            // the loop.
            if (s != SANE_STATUS_GOOD)
                break;
            data.append(chunk.constData(), len);
            if (data.size() > limit) {
                s = SANE_STATUS_NO_MEM;
                break;
            }
        }
        // The device reported the cancel itself, so the handle is only closed.
        if (s == SANE_STATUS_CANCELLED) {
            sane_close(h);
            result.cancelled = true;
            return result;
        }
        if (s != SANE_STATUS_EOF)
            break;
        // A partial last line is dropped. For example, 300100 bytes at 3000 bytes a line give 100
        // lines.
        const int lines = int(data.size() / p.bytes_per_line);
        if (lines <= 0) {
            s = SANE_STATUS_IO_ERROR;
            break;
        }
        if (img.isNull()) {
            // The four bytes per RGB32 pixel are checked against the cap before the image is
            // allocated.
            if (qint64(p.pixels_per_line) * lines * 4 > kMaxPictureBytes) {
                s = SANE_STATUS_NO_MEM;
                break;
            }
            img = QImage(p.pixels_per_line, lines, QImage::Format_RGB32);
            img.fill(Qt::black);
        }
        // A later frame of a three-pass scan must have the first frame's width and height.
        if (img.width() != p.pixels_per_line || img.height() != lines) {
            s = SANE_STATUS_IO_ERROR;
            break;
        }
        putFrame(img, p, data, lines);
        done = p.last_frame;
    }
    // Any break leaves done false. The error then comes from the last status, and a partial
    // picture is discarded.
    if (!done) {
        sane_cancel(h);
        result.error = statusText(s);
        img = QImage();
    }
    sane_close(h);
    result.image = img;
    return result;
}

} // namespace scanning
