#include "platform/codecs/EmfFile.h"

#include "platform/codecs/BmpFile.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/Numbers.h"
#include "platform/threads/Future.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QTransform>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

namespace codecs {

namespace {

// Record types.
enum : uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_EOF = 14,
    EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27, EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_LINETO = 54, EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_EXTCREATEPEN = 95,
};

constexpr uint32_t kSignature = 0x464D4520; // " EMF"
constexpr uint32_t SRCCOPY = 0x00CC0020;

void put32(QByteArray &b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// ---- reading ------------------------------------------------------------

// One record's bytes, every read checked against its size.
struct Record {
    const uint8_t *d;
    qint64 size;
    bool ok = true;
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= size; }
    uint32_t u32(qint64 at)
    {
        if (!has(at, 4)) {
            ok = false;
            return 0;
        }
        return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) |
               (uint32_t(d[at + 3]) << 24);
    }
    int32_t i32(qint64 at) { return int32_t(u32(at)); }
    int16_t i16(qint64 at)
    {
        if (!has(at, 2)) {
            ok = false;
            return 0;
        }
        return int16_t(d[at] | (d[at + 1] << 8));
    }
    float f32(qint64 at)
    {
        const uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    QByteArray bytes(qint64 at, qint64 n)
    {
        if (!has(at, n)) {
            ok = false;
            return {};
        }
        return QByteArray(reinterpret_cast<const char *>(d + at), qsizetype(n));
    }
    // RECTL, right and bottom excluded as GDI draws them; empty when a
    // coordinate lies beyond any picture (no integer sum may overflow).
    QRectF rect(qint64 at)
    {
        const qint64 l = i32(at), t = i32(at + 4), r = i32(at + 8), b = i32(at + 12);
        if (!sane(l) || !sane(t) || !sane(r) || !sane(b))
            return {};
        return QRectF(QPointF(l, t), QPointF(r - 1, b - 1)).normalized();
    }
    static bool sane(qint64 v) { return v > -kFar && v < kFar; }
    static constexpr qint64 kFar = qint64(1) << 24;
};

QColor colorOf(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

struct GdiObject {
    enum Kind { None, Pen, Brush, Font } kind = None;
    QPen pen;
    QBrush brush;
    QFont font;
};

struct State {
    QPen pen{QColor(Qt::black), 0};
    QBrush brush{Qt::white};
    QFont font;
    QColor textColor{Qt::black};
    QColor bkColor{Qt::white};
    bool opaqueBk = true;
    uint32_t textAlign = 0;
    Qt::FillRule fill = Qt::OddEvenFill;
    QPointF current;
    QTransform world;
    int mapMode = 1;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QPainterPath clip;
    bool clipped = false;
};

// The processor time of the playing thread against its budget. Reading it
// is a system call, so it is read only once the time passed since the last
// reading could have spent what was left: a thread uses no more processor
// time than passes.
class PlayClock {
public:
    explicit PlayClock(qint64 budgetNs) : budget_(budgetNs), start_(threadNs()), readAt_(wallNs()) {}
    // True once the budget is spent.
    bool over()
    {
        const qint64 now = wallNs();
        if (used_ + (now - readAt_) < budget_)
            return false;
        used_ = threadNs() - start_;
        readAt_ = now;
        return used_ >= budget_;
    }

private:
    static qint64 threadNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    static qint64 wallNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    qint64 budget_;
    qint64 start_;
    qint64 used_ = 0;
    qint64 readAt_;
};

// The layout of a packed DIB's header, as far as sampling needs it.
struct DibLayout {
    qint64 width = 0, height = 0; // height negative: rows top-down
    int bpp = 0;
    bool compressed = false; // run-length or embedded data
    qint64 stride() const { return (width * bpp + 31) / 32 * 4; }

    static DibLayout of(const QByteArray &info)
    {
        DibLayout l;
        Record r{reinterpret_cast<const uint8_t *>(info.constData()), info.size()};
        const uint32_t size = r.u32(0);
        if (size == 12) {
            l.width = uint16_t(r.i16(4));
            l.height = r.i16(6);
            l.bpp = r.i16(10);
        } else if (size >= 40) {
            l.width = r.i32(4);
            l.height = r.i32(8);
            l.bpp = r.i16(14);
            const uint32_t compression = r.u32(16);
            l.compressed = compression != 0 && compression != 3 && compression != 6; // 3, 6: bit fields
        }
        const int depths[] = {1, 4, 8, 16, 24, 32};
        if (!r.ok || l.width <= 0 || l.height == 0 || std::count(std::begin(depths), std::end(depths), l.bpp) == 0)
            return {};
        return l;
    }
};

// Every step-th column and row of the DIB's part `cut` (rows counted from
// the top), as a DIB of its own that runs top-down: a bitmap far larger than
// what its target shows is read only as far as it is shown. False for a
// compressed one, or one whose bits are short (it is then read whole).
bool sampleDib(QByteArray &info, QByteArray &bits, const DibLayout &l, const QRect &cut, int stepX, int stepY)
{
    const qint64 rows = std::abs(l.height);
    if (l.compressed || bits.size() < l.stride() * rows)
        return false;
    DibLayout out = l;
    out.width = (cut.width() + stepX - 1) / stepX;
    out.height = -((cut.height() + stepY - 1) / stepY);
    QByteArray sampled(out.stride() * -out.height, '\0');
    const auto *in = reinterpret_cast<const uint8_t *>(bits.constData());
    auto *o = reinterpret_cast<uint8_t *>(sampled.data());
    const int bytes = l.bpp / 8, mask = (1 << std::min(l.bpp, 8)) - 1;
    for (qint64 j = 0; j < -out.height; ++j) {
        const qint64 top = cut.top() + j * stepY;
        const uint8_t *row = in + (l.height > 0 ? rows - 1 - top : top) * l.stride();
        uint8_t *to = o + j * out.stride();
        for (qint64 i = 0; i < out.width; ++i) {
            const qint64 x = cut.left() + i * stepX;
            if (bytes) {
                std::memcpy(to + i * bytes, row + x * bytes, size_t(bytes));
            } else {
                const qint64 from = x * l.bpp, at = i * l.bpp;
                const int v = (row[from / 8] >> (8 - l.bpp - from % 8)) & mask;
                to[at / 8] = uint8_t(to[at / 8] | (v << (8 - l.bpp - at % 8)));
            }
        }
    }
    auto put = [&info](qint64 at, qint64 v, int size) {
        for (int k = 0; k < size; ++k)
            info[at + k] = char((v >> (8 * k)) & 0xFF);
    };
    if (Record{reinterpret_cast<const uint8_t *>(info.constData()), info.size()}.u32(0) == 12) {
        put(4, out.width, 2);
        put(6, out.height, 2);
    } else {
        put(4, out.width, 4);
        put(8, out.height, 4);
        put(20, 0, 4); // the bits' size: taken from the rows
    }
    bits = sampled;
    return true;
}

class Player {
public:
    Player(QImage &target, QPoint origin, int handles, PlayClock &clock)
        : image_(target), origin_(origin), objects_(size_t(handles)),
          areaLeft_(kOverdraw * qint64(target.width()) * target.height() + kAreaFloor), clock_(clock)
    {
        painter_.begin(&image_);
        apply();
    }

    void play(Record &r, uint32_t type);
    // False once the shapes drawn have covered more than their share of
    // the picture (a few kilobytes of records can fill it thousands of
    // times), or the processor time is spent.
    bool withinBudget() const { return areaLeft_ >= 0 && !outOfTime_; }
    // Reads the clock: false once the time is spent, or decodes are given up.
    bool inTime()
    {
        if (!outOfTime_ && (clock_.over() || decodesGivenUp()))
            outOfTime_ = true;
        return !outOfTime_;
    }

    static constexpr qint64 kOverdraw = 4;
    static constexpr qint64 kAreaFloor = qint64(1) << 24;
    // Most work one drawing call is given: a long line or text is drawn a
    // piece at a time, the clock read between pieces.
    static constexpr double kPieceWork = 1 << 22;
    // Work of a point of a shape, in pixels of area: its share of the call.
    static constexpr double kPointWork = 32;
    // Shapes of more points lose those that show nothing (see readPoints).
    static constexpr qint64 kWholePoints = 4096;
    // Characters of text measured and drawn at once.
    static constexpr qsizetype kTextPiece = 128;
    // Bitmaps of more pixels are read only as far as their target shows them.
    static constexpr qint64 kWholeDibPixels = qint64(1) << 22;

private:
    // Counts the device pixels a shape of these logical bounds may touch,
    // its pen included, `weight` times; at most `cap` of them. False (nothing
    // is drawn) once the budget is spent.
    bool spend(const QRectF &bounds, bool stroked = true, qint64 weight = 1, double cap = 1e300)
    {
        const double pen = stroked && s_.pen.style() != Qt::NoPen ? std::max(1.0, s_.pen.widthF()) : 0.0;
        const QRectF device =
            transform().mapRect(bounds.adjusted(-pen, -pen, pen, pen)).intersected(QRectF(image_.rect()));
        const double area = std::max(0.0, device.width()) * std::max(0.0, device.height());
        areaLeft_ -= 1 + weight * qint64(std::min(area, cap));
        return withinBudget();
    }
    // A line through the points: its length times its pen's width, when
    // that is less than its bounds.
    bool spendLine(const QPolygonF &pts)
    {
        if (pts.empty())
            return false;
        const QTransform t = transform();
        double length = 0;
        for (qsizetype i = 1; i < pts.size(); ++i)
            length += QLineF(t.map(pts[i - 1]), t.map(pts[i])).length();
        const double pen = std::max(1.0, s_.pen.widthF() * std::sqrt(std::abs(t.determinant())));
        return spend(pts.boundingRect(), true, 1, (length + 1) * (pen + 1));
    }
    // A fill's work beyond its area: each point's share of the call, and
    // each row an edge crosses within the picture.
    bool spendFill(const std::vector<QPolygonF> &polys)
    {
        const QTransform t = transform();
        const double rows = image_.height();
        double work = 0;
        for (const QPolygonF &poly : polys) {
            for (qsizetype i = 0; i < poly.size(); ++i) {
                // fmin and fmax take a coordinate made NaN by the transform as 0.
                const double y0 = std::fmin(std::fmax(t.map(poly[i]).y(), 0.0), rows);
                const double y1 = std::fmin(std::fmax(t.map(poly[(i + 1) % poly.size()]).y(), 0.0), rows);
                work += kPointWork + std::abs(y1 - y0);
            }
        }
        areaLeft_ -= qint64(std::min(work, 1e18));
        return withinBudget();
    }
    // The pen's width in device pixels; 0 without a pen.
    double devicePen() const
    {
        if (s_.pen.style() == Qt::NoPen)
            return 0;
        const double scale = s_.pen.isCosmetic() ? 1 : std::sqrt(std::abs(transform().determinant()));
        return std::max(1.0, s_.pen.widthF() * scale);
    }
    // Work of stroking a segment of these device ends: the call's share and
    // the pixels its pen covers within the picture.
    double strokeWork(const QPointF &a, const QPointF &b, double pen) const
    {
        const double reach = image_.width() + image_.height();
        return kPointWork + std::fmin(QLineF(a, b).length(), reach) * std::fmin(pen, reach);
    }
    // Draws elements [0, n) by ranges, draw(first, end), each within
    // kPieceWork of work(i), reading the clock between them (all in one
    // when the whole is within it). False once out of time.
    template <typename Work, typename Draw>
    bool inPieces(size_t n, Work work, Draw draw)
    {
        size_t first = 0;
        double piece = 0;
        for (size_t i = 0; i < n; ++i) {
            const double w = work(i);
            if (i > first && piece + w > kPieceWork) {
                draw(first, i);
                if (!inTime())
                    return false;
                first = i;
                piece = 0;
            }
            piece += w;
        }
        if (n > first)
            draw(first, n);
        return true;
    }
    // The polyline through the points, with the pen.
    void stroke(const QPointF *pts, size_t n)
    {
        const double pen = devicePen();
        if (pen == 0)
            return; // nothing to draw
        if (n < 2) {
            painter_.drawPolyline(pts, int(n));
            return;
        }
        const QTransform t = transform();
        inPieces(
            n - 1, [&](size_t i) { return strokeWork(t.map(pts[i]), t.map(pts[i + 1]), pen); },
            [&](size_t first, size_t end) { painter_.drawPolyline(pts + first, int(end - first + 1)); });
    }
    // Whether the outlines are too much work for one call: the shape is
    // then filled, and its outline drawn in pieces, on its own.
    bool outlineInPieces(const std::vector<QPolygonF> &polys) const
    {
        const QTransform t = transform();
        const double pen = devicePen();
        if (pen == 0)
            return false;
        double work = 0;
        for (const QPolygonF &poly : polys)
            for (qsizetype i = 0; i < poly.size(); ++i)
                if ((work += strokeWork(t.map(poly[i]), t.map(poly[(i + 1) % poly.size()]), pen)) > kPieceWork)
                    return true;
        return false;
    }
    // Filled polygons with their outlines: drawFill draws both in one call
    // when their outlines are little work, else the fill alone.
    template <typename DrawFill>
    void fill(const std::vector<QPolygonF> &polys, DrawFill drawFill)
    {
        const bool pieces = outlineInPieces(polys);
        QRectF bounds;
        for (const QPolygonF &poly : polys)
            bounds |= poly.boundingRect();
        if (!spend(bounds) || !spendFill(polys))
            return;
        if (!pieces) {
            drawFill(polys);
            return;
        }
        painter_.setPen(Qt::NoPen);
        drawFill(polys);
        painter_.setPen(s_.pen);
        for (QPolygonF poly : polys) {
            if (poly.isEmpty() || !inTime())
                return;
            poly << poly.first();
            stroke(poly.constData(), size_t(poly.size()));
        }
    }

    QTransform transform() const
    {
        QTransform page;
        if (s_.mapMode == 7 || s_.mapMode == 8) { // isotropic, anisotropic
            const double sx = s_.windowExt.width() ? s_.viewportExt.width() / s_.windowExt.width() : 1;
            const double sy = s_.windowExt.height() ? s_.viewportExt.height() / s_.windowExt.height() : 1;
            page = QTransform::fromTranslate(-s_.windowOrg.x(), -s_.windowOrg.y()) * QTransform::fromScale(sx, sy) *
                   QTransform::fromTranslate(s_.viewportOrg.x(), s_.viewportOrg.y());
        }
        return s_.world * page * QTransform::fromTranslate(-origin_.x(), -origin_.y());
    }
    // The painter set to the state; the clip is kept in device units.
    void apply()
    {
        painter_.setTransform(QTransform());
        if (s_.clipped)
            painter_.setClipPath(s_.clip);
        else
            painter_.setClipping(false);
        painter_.setTransform(transform());
        painter_.setPen(s_.pen);
        painter_.setBrush(s_.brush);
        painter_.setFont(s_.font);
    }
    // The count at countAt, and as many points from at on.
    QPolygonF points(Record &r, qint64 countAt, qint64 at, bool small, bool collapse = true)
    {
        QPolygonF pts;
        readPoints(r, at, r.u32(countAt), small, collapse, pts);
        return pts;
    }
    // Appends n points from `at` on to pts. Of a shape of more than
    // kWholePoints (with `collapse`), a point that falls on the device pixel
    // of the point kept before it is dropped (the last is kept): the shape
    // moves by less than a pixel, and has no more points than its outline
    // has pixels. False (pts emptied) when the record is short of them, a
    // point lies beyond any picture, or the time is spent.
    bool readPoints(Record &r, qint64 at, qint64 n, bool small, bool collapse, QPolygonF &pts)
    {
        const qint64 step = small ? 4 : 8;
        if (!r.has(at, n * step)) {
            r.ok = false;
            pts.clear();
            return false;
        }
        collapse = collapse && n > kWholePoints;
        const QTransform t = transform();
        QPointF kept(qQNaN(), qQNaN());
        pts.reserve(pts.size() + (collapse ? std::min<qint64>(n, kWholePoints) : n));
        for (qint64 i = 0; i < n; ++i, at += step) {
            const qint64 x = small ? r.i16(at) : r.i32(at), y = small ? r.i16(at + 2) : r.i32(at + 4);
            if (!Record::sane(x) || !Record::sane(y) || (i % 4096 == 4095 && !inTime())) {
                pts.clear(); // beyond any picture: the shape is skipped
                return false;
            }
            if (collapse) {
                const QPointF d = t.map(QPointF(x, y));
                const QPointF pixel(std::floor(d.x()), std::floor(d.y()));
                if (pixel == kept && i + 1 < n)
                    continue;
                kept = pixel;
            }
            pts.append(QPointF(x, y));
        }
        return true;
    }
    void polyPoly(Record &r, bool small, bool closed)
    {
        const uint32_t polys = r.u32(24);
        const uint32_t total = r.u32(28);
        if (!r.has(32, qint64(polys) * 4) || !r.has(32 + qint64(polys) * 4, qint64(total) * (small ? 4 : 8)))
            return;
        qint64 at = 32 + qint64(polys) * 4;
        std::vector<QPolygonF> shapes;
        qint64 used = 0;
        for (uint32_t k = 0; k < polys; ++k) {
            const uint32_t n = r.u32(32 + qint64(k) * 4);
            if (used + n > total)
                return;
            QPolygonF poly;
            if (!readPoints(r, at, n, small, total > kWholePoints, poly))
                return;
            at += qint64(n) * (small ? 4 : 8);
            used += n;
            shapes.push_back(std::move(poly));
        }
        const auto pathOf = [&](const std::vector<QPolygonF> &shapes) {
            QPainterPath path;
            path.setFillRule(s_.fill);
            for (QPolygonF poly : shapes) {
                if (closed)
                    poly << poly.value(0);
                path.addPolygon(poly);
            }
            return path;
        };
        if (closed) {
            fill(shapes, [&](const std::vector<QPolygonF> &shapes) { painter_.drawPath(pathOf(shapes)); });
            return;
        }
        QRectF bounds;
        double length = 0;
        for (const QPolygonF &poly : shapes) {
            bounds |= poly.boundingRect();
            for (qsizetype i = 1; i < poly.size(); ++i)
                length += QLineF(poly[i - 1], poly[i]).length();
        }
        const double scale = std::sqrt(std::abs(transform().determinant()));
        const double lineArea = (length * scale + 1) * (s_.pen.widthF() * scale + 2);
        if (!spend(bounds, true, 1, lineArea))
            return;
        if (!outlineInPieces(shapes)) {
            painter_.strokePath(pathOf(shapes), s_.pen);
            return;
        }
        for (const QPolygonF &poly : shapes) {
            if (!inTime())
                return;
            stroke(poly.constData(), size_t(poly.size()));
        }
    }
    void bezier(const QPolygonF &pts, bool fromCurrent)
    {
        if (!spendLine(pts))
            return;
        // Curve k runs from `from` (the end of the one before) through
        // controls[3k], controls[3k + 1] to controls[3k + 2].
        const QPointF from = fromCurrent ? s_.current : pts[0];
        const QPointF *controls = pts.data() + (fromCurrent ? 0 : 1);
        const size_t curves = (pts.size() - (fromCurrent ? 0 : 1)) / 3;
        const QTransform t = transform();
        const double pen = devicePen();
        QPointF end = from;
        inPieces(
            curves,
            [&](size_t k) {
                const QPointF *c = controls + 3 * k;
                const QPointF a = t.map(k ? c[-1] : from), b = t.map(c[0]), d = t.map(c[1]), e = t.map(c[2]);
                // Flattened into a few dozen lines at most, along its control polygon.
                return 32 * kPointWork + strokeWork(a, b, pen) + strokeWork(b, d, pen) + strokeWork(d, e, pen);
            },
            [&](size_t first, size_t last) {
                QPainterPath path(first ? controls[3 * first - 1] : from);
                for (size_t k = first; k < last; ++k)
                    path.cubicTo(controls[3 * k], controls[3 * k + 1], controls[3 * k + 2]);
                painter_.strokePath(path, s_.pen);
                end = path.currentPosition();
            });
        s_.current = end;
    }
    // A DIB of the record drawn into a target rectangle (logical units) from
    // a source rectangle of its pixels.
    void dib(Record &r, qint64 infoAt, qint64 infoSize, qint64 bitsAt, qint64 bitsSize, qint64 x, qint64 y,
             qint64 w, qint64 h, qint64 xs, qint64 ys, qint64 ws, qint64 hs)
    {
        for (qint64 v : {x, y, w, h, xs, ys, ws, hs})
            if (!Record::sane(v))
                return;
        if (infoSize <= 0 || !r.has(infoAt, infoSize) || !r.has(bitsAt, bitsSize))
            return;
        QByteArray info = r.bytes(infoAt, infoSize), bits = r.bytes(bitsAt, bitsSize);
        const DibLayout layout = DibLayout::of(info);
        const qint64 rows = std::abs(layout.height);
        const QRectF target(x, y, w, h);
        // Source rows count from the bottom in a bottom-up DIB.
        QRectF source(xs, r.i32(infoAt + 8) > 0 ? rows - ys - hs : ys, ws, hs);
        if (layout.width * rows > kWholeDibPixels && !shrinkDib(info, bits, layout, target, source))
            return;
        const gdi::StdPicture pic = readPackedDib(info, bits);
        if (pic.isNull())
            return;
        // Scaling costs a few times copying.
        if (!spend(target, false, w == ws && h == hs ? 1 : 3))
            return;
        painter_.drawImage(target, pic.toImage(), source);
    }
    // A large bitmap cut to the part of its source the picture shows, and
    // of that every pixel that falls on a device pixel of its own; `source`
    // then counts in what is left. A compressed one is charged its pixels
    // (as many as its data may stand for). False when none of it shows, or
    // the budget is spent.
    bool shrinkDib(QByteArray &info, QByteArray &bits, const DibLayout &l, const QRectF &target, QRectF &source)
    {
        if (l.compressed) {
            areaLeft_ -= std::min(l.width * std::abs(l.height), kMaxRlePixelsPerByte * bits.size());
            return withinBudget();
        }
        if (source.width() == 0 || source.height() == 0 || target.width() == 0 || target.height() == 0)
            return false;
        // From the DIB's pixels to the device's.
        const double sx = target.width() / source.width(), sy = target.height() / source.height();
        const QTransform toDevice =
            QTransform(sx, 0, 0, sy, target.x() - source.x() * sx, target.y() - source.y() * sy) * transform();
        bool invertible = false;
        const QTransform fromDevice = toDevice.inverted(&invertible);
        if (!invertible)
            return false;
        const QRectF shown = fromDevice.mapRect(QRectF(image_.rect()))
                                 .intersected(source.normalized())
                                 .intersected(QRectF(0, 0, l.width, std::abs(l.height)));
        if (!(shown.width() > 0 && shown.height() > 0)) // also when the transform made it NaN
            return false;
        const QRect cut(QPoint(int(std::floor(shown.left())), int(std::floor(shown.top()))),
                        QPoint(int(std::ceil(shown.right())) - 1, int(std::ceil(shown.bottom())) - 1));
        // Pixels of the DIB a device pixel spans, along each of its axes.
        const auto step = [](double devicePerPixel) {
            return devicePerPixel >= 1 ? 1 : devicePerPixel > 1.0 / 65536 ? int(1 / devicePerPixel) : 65536;
        };
        const int stepX = step(std::hypot(toDevice.m11(), toDevice.m12()));
        const int stepY = step(std::hypot(toDevice.m21(), toDevice.m22()));
        if (sampleDib(info, bits, l, cut, stepX, stepY))
            source = QRectF((source.x() - cut.left()) / stepX, (source.y() - cut.top()) / stepY,
                            source.width() / stepX, source.height() / stepY);
        return true;
    }
    // BITBLT and STRETCHBLT: a bitmap, or a fill with the brush.
    void blit(Record &r, bool stretch)
    {
        const qint64 x = r.i32(24), y = r.i32(28), w = r.i32(32), h = r.i32(36);
        const uint32_t rop = r.u32(40);
        const qint64 xs = r.i32(44), ys = r.i32(48);
        const qint64 offBmi = r.u32(84), cbBmi = r.u32(88), offBits = r.u32(92), cbBits = r.u32(96);
        const qint64 ws = stretch ? r.i32(100) : w, hs = stretch ? r.i32(104) : h;
        if (!Record::sane(x) || !Record::sane(y) || !Record::sane(w) || !Record::sane(h))
            return;
        const QRectF target(x, y, w, h);
        if (cbBmi == 0) {
            if (!spend(target, false))
                return;
            if (rop == 0x00000042)
                painter_.fillRect(target, Qt::black);
            else if (rop == 0x00FF0062)
                painter_.fillRect(target, Qt::white);
            else if (rop == 0x00F00021)
                painter_.fillRect(target, s_.brush);
            return;
        }
        dib(r, offBmi, cbBmi, offBits, cbBits, x, y, w, h, xs, ys, ws, hs);
    }
    void text(Record &r, bool wide)
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return; // fonts need the application object
        const int x = r.i32(36), y = r.i32(40);
        const uint32_t n = r.u32(44), off = r.u32(48);
        if (n > 65536 || !r.has(off, qint64(n) * (wide ? 2 : 1)))
            return;
        QString str;
        if (wide) {
            for (uint32_t i = 0; i < n; ++i)
                str.append(QChar(uint16_t(r.i16(off + qint64(i) * 2))));
        } else {
            str = QString::fromLatin1(r.bytes(off, n));
        }
        // A long run is measured and drawn a piece at a time, the clock read
        // between pieces; a piece outside the picture is not drawn.
        const QStringList pieces = textPieces(str);
        const QFontMetricsF m(s_.font, &image_);
        std::vector<double> widths;
        double width = 0;
        for (const QString &piece : pieces) {
            if (pieces.size() > 1 && !inTime())
                return;
            widths.push_back(m.horizontalAdvance(piece));
            width += widths.back();
        }
        QPointF at(x, y);
        if (s_.textAlign & 1) // update the current position
            at = s_.current;
        if ((s_.textAlign & 6) == 6)
            at.rx() -= width / 2;
        else if (s_.textAlign & 2)
            at.rx() -= width;
        if ((s_.textAlign & 24) == 0) // top
            at.ry() += m.ascent();
        else if ((s_.textAlign & 24) == 8) // bottom
            at.ry() -= m.descent();
        if (!spend(QRectF(at.x(), at.y() - m.ascent(), width, m.height()), false))
            return;
        if (s_.opaqueBk)
            painter_.fillRect(QRectF(at.x(), at.y() - m.ascent(), width, m.height()), s_.bkColor);
        painter_.setPen(s_.textColor);
        const QTransform t = transform();
        double left = at.x();
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            if (k && !inTime())
                break;
            const QRectF box(left - m.height(), at.y() - m.ascent() - m.height(), widths[size_t(k)] + 2 * m.height(),
                             3 * m.height());
            if (pieces.size() == 1 || t.mapRect(box).intersects(QRectF(image_.rect())))
                painter_.drawText(QPointF(left, at.y()), pieces[k]);
            left += widths[size_t(k)];
        }
        painter_.setPen(s_.pen);
        if (s_.textAlign & 1)
            s_.current = QPointF(at.x() + width, s_.current.y());
    }
    // The text cut into pieces of about kTextPiece characters: where a line
    // may break (so that no word is cut) when one comes soon, else between
    // characters as the reader sees them.
    static QStringList textPieces(const QString &str)
    {
        QStringList pieces;
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, str), characters(QTextBoundaryFinder::Grapheme, str);
        for (qsizetype from = 0; from < str.size() || pieces.isEmpty();) {
            qsizetype to = std::min(str.size(), from + kTextPiece);
            if (to < str.size()) {
                lines.setPosition(to);
                const qsizetype lineBreak = lines.isAtBoundary() ? to : lines.toNextBoundary();
                if (lineBreak > 0 && lineBreak <= from + 2 * kTextPiece) {
                    to = lineBreak;
                } else {
                    characters.setPosition(to);
                    if (!characters.isAtBoundary())
                        to = characters.toNextBoundary();
                }
                if (to < 0)
                    to = str.size();
            }
            pieces << str.mid(from, to - from);
            from = to;
        }
        return pieces;
    }
    GdiObject *object(uint32_t index)
    {
        return index < objects_.size() ? &objects_[index] : nullptr;
    }
    void select(uint32_t index)
    {
        if (index & 0x80000000u) { // stock objects
            switch (index & 0x7FFFFFFFu) {
            case 0: s_.brush = QBrush(Qt::white); break;
            case 1: s_.brush = QBrush(QColor(192, 192, 192)); break;
            case 2: s_.brush = QBrush(QColor(128, 128, 128)); break;
            case 3: s_.brush = QBrush(QColor(64, 64, 64)); break;
            case 4: s_.brush = QBrush(Qt::black); break;
            case 5: s_.brush = Qt::NoBrush; break;
            case 6: s_.pen = QPen(QColor(Qt::white), 0); break;
            case 7: s_.pen = QPen(QColor(Qt::black), 0); break;
            case 8: s_.pen = Qt::NoPen; break;
            default: break;
            }
        } else if (GdiObject *o = object(index)) {
            if (o->kind == GdiObject::Pen)
                s_.pen = o->pen;
            else if (o->kind == GdiObject::Brush)
                s_.brush = o->brush;
            else if (o->kind == GdiObject::Font)
                s_.font = o->font;
        }
        painter_.setPen(s_.pen);
        painter_.setBrush(s_.brush);
        painter_.setFont(s_.font);
    }
    static QPen penOf(uint32_t style, int width, uint32_t color)
    {
        if ((style & 0xF) == 5) // PS_NULL
            return Qt::NoPen;
        QPen pen(colorOf(color), width <= 1 ? 0 : width);
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine};
        if ((style & 0xF) < 5)
            pen.setStyle(styles[style & 0xF]);
        return pen;
    }

    QImage &image_;
    QPoint origin_;
    QPainter painter_;
    State s_;
    std::vector<State> saved_;
    std::vector<GdiObject> objects_;
    qint64 areaLeft_;
    PlayClock &clock_;
    bool outOfTime_ = false;
};

void Player::play(Record &r, uint32_t type)
{
    switch (type) {
    case EMR_SETWINDOWEXTEX: s_.windowExt = QSizeF(r.i32(8), r.i32(12)); apply(); break;
    case EMR_SETWINDOWORGEX: s_.windowOrg = QPointF(r.i32(8), r.i32(12)); apply(); break;
    case EMR_SETVIEWPORTEXTEX: s_.viewportExt = QSizeF(r.i32(8), r.i32(12)); apply(); break;
    case EMR_SETVIEWPORTORGEX: s_.viewportOrg = QPointF(r.i32(8), r.i32(12)); apply(); break;
    case EMR_SETMAPMODE: s_.mapMode = int(r.u32(8)); apply(); break;
    case EMR_SETBKMODE: s_.opaqueBk = r.u32(8) == 2; break;
    case EMR_SETPOLYFILLMODE: s_.fill = r.u32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
    case EMR_SETTEXTALIGN: s_.textAlign = r.u32(8); break;
    case EMR_SETTEXTCOLOR: s_.textColor = colorOf(r.u32(8)); break;
    case EMR_SETBKCOLOR: s_.bkColor = colorOf(r.u32(8)); break;
    case EMR_MOVETOEX: s_.current = QPointF(r.i32(8), r.i32(12)); break;
    case EMR_LINETO: {
        const QPointF to(r.i32(8), r.i32(12));
        if (spendLine({s_.current, to}))
            painter_.drawLine(s_.current, to);
        s_.current = to;
        break;
    }
    case EMR_INTERSECTCLIPRECT: {
        QPainterPath p;
        p.addRect(r.rect(8).adjusted(0, 0, 1, 1));
        const QPainterPath dev = transform().map(p);
        s_.clip = s_.clipped ? s_.clip.intersected(dev) : dev;
        s_.clipped = true;
        apply();
        break;
    }
    case EMR_EXTSELECTCLIPRGN:
        if (r.u32(12) == 5 && r.u32(8) == 0) { // RGN_COPY of nothing: no clip
            s_.clipped = false;
            painter_.setClipping(false);
        }
        break;
    case EMR_SAVEDC:
        if (saved_.size() < 4096)
            saved_.push_back(s_);
        break;
    case EMR_RESTOREDC: {
        // Negated in 64 bits: the 32-bit negation of the lowest value overflows.
        const qint64 back = -qint64(r.i32(8));
        if (back > 0 && back <= qint64(saved_.size())) {
            s_ = saved_[saved_.size() - size_t(back)];
            saved_.resize(saved_.size() - size_t(back));
            apply();
        }
        break;
    }
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
        const uint32_t mode = type == EMR_SETWORLDTRANSFORM ? 4 : r.u32(32);
        if (mode == 1)
            s_.world = QTransform();
        else if (mode == 2)
            s_.world = x * s_.world;
        else if (mode == 3)
            s_.world = s_.world * x;
        else if (mode == 4)
            s_.world = x;
        apply();
        break;
    }
    case EMR_SELECTOBJECT: select(r.u32(8)); break;
    case EMR_DELETEOBJECT:
        if (GdiObject *o = object(r.u32(8)))
            *o = GdiObject();
        break;
    case EMR_CREATEPEN:
        if (GdiObject *o = object(r.u32(8))) {
            o->kind = GdiObject::Pen;
            o->pen = penOf(r.u32(12), r.i32(16), r.u32(24));
        }
        break;
    case EMR_EXTCREATEPEN:
        if (GdiObject *o = object(r.u32(8))) {
            o->kind = GdiObject::Pen;
            o->pen = penOf(r.u32(28), r.i32(32), r.u32(40));
        }
        break;
    case EMR_CREATEBRUSHINDIRECT:
        if (GdiObject *o = object(r.u32(8))) {
            o->kind = GdiObject::Brush;
            const uint32_t style = r.u32(12);
            o->brush = style == 1 ? QBrush(Qt::NoBrush) : QBrush(colorOf(r.u32(16)));
        }
        break;
    case EMR_EXTCREATEFONTINDIRECTW:
        if (GdiObject *o = object(r.u32(8))) {
            o->kind = GdiObject::Font;
            QString face;
            for (int i = 0; i < 32; ++i) {
                const uint16_t c = uint16_t(r.i16(40 + i * 2));
                if (!c)
                    break;
                face.append(QChar(c));
            }
            QFont f(face.isEmpty() ? QStringLiteral("Sans Serif") : face);
            const qint64 height = std::abs(qint64(r.i32(12)));
            f.setPixelSize(int(std::clamp<qint64>(height ? height : 12, 1, 4096)));
            const qint64 weight = r.i32(28);
            f.setWeight(QFont::Weight(std::clamp<qint64>(weight ? weight : 400, 1, 1000)));
            f.setItalic(r.has(32, 1) && r.d[32]);
            f.setUnderline(r.has(33, 1) && r.d[33]);
            f.setStrikeOut(r.has(34, 1) && r.d[34]);
            o->font = f;
        }
        break;
    case EMR_RECTANGLE:
        if (spend(r.rect(8)))
            painter_.drawRect(r.rect(8));
        break;
    case EMR_ELLIPSE:
        if (spend(r.rect(8)))
            painter_.drawEllipse(r.rect(8));
        break;
    case EMR_ROUNDRECT:
        if (spend(r.rect(8)))
            painter_.drawRoundedRect(r.rect(8), r.i32(24) / 2.0, r.i32(28) / 2.0, Qt::AbsoluteSize);
        break;
    case EMR_POLYGON:
    case EMR_POLYGON16: {
        const QPolygonF pts = points(r, 24, 28, type == EMR_POLYGON16);
        if (!pts.empty())
            fill({pts}, [&](const std::vector<QPolygonF> &shapes) { painter_.drawPolygon(shapes[0], s_.fill); });
        break;
    }
    case EMR_POLYLINE:
    case EMR_POLYLINE16: {
        const QPolygonF pts = points(r, 24, 28, type == EMR_POLYLINE16);
        if (spendLine(pts))
            stroke(pts.data(), pts.size());
        break;
    }
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
        QPolygonF pts = points(r, 24, 28, type == EMR_POLYLINETO16);
        if (pts.empty())
            break;
        pts.insert(pts.begin(), s_.current);
        if (spendLine(pts))
            stroke(pts.data(), pts.size());
        s_.current = pts.back();
        break;
    }
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: bezier(points(r, 24, 28, type == EMR_POLYBEZIER16, false), false); break;
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: bezier(points(r, 24, 28, type == EMR_POLYBEZIERTO16, false), true); break;
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: polyPoly(r, type == EMR_POLYPOLYLINE16, false); break;
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16: polyPoly(r, type == EMR_POLYPOLYGON16, true); break;
    case EMR_BITBLT: blit(r, false); break;
    case EMR_STRETCHBLT: blit(r, true); break;
    case EMR_STRETCHDIBITS:
        dib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.i32(24), r.i32(28), r.i32(72), r.i32(76), r.i32(32),
            r.i32(36), r.i32(40), r.i32(44));
        break;
    case EMR_SETDIBITSTODEVICE:
        dib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.i32(24), r.i32(28), r.i32(40), r.i32(44), r.i32(32),
            r.i32(36), r.i32(40), r.i32(44));
        break;
    case EMR_EXTTEXTOUTA: text(r, false); break;
    case EMR_EXTTEXTOUTW: text(r, true); break;
    default: break; // not drawn here
    }
}

QImage fail(QString *error, const char *why)
{
    if (error)
        *error = QString::fromLatin1(why);
    return {};
}

} // namespace

QByteArray encodeEmf(const QImage &image)
{
    const int w = image.width(), h = image.height();
    const QByteArray dib = packedDib24(image);
    // Frame in hundredths of a millimetre at 96 pixels an inch.
    const int frameW = forms::roundEven(w * 2540.0 / 96.0), frameH = forms::roundEven(h * 2540.0 / 96.0);

    QByteArray body;
    // STRETCHDIBITS: bounds, target, source, the DIB's header and bits.
    put32(body, EMR_STRETCHDIBITS);
    put32(body, 80 + dib.size());
    for (int v : {0, 0, w - 1, h - 1})
        put32(body, v);
    for (int v : {0, 0, 0, 0, w, h}) // target x, y; source x, y, width, height
        put32(body, v);
    put32(body, 80);
    put32(body, 40);
    put32(body, 120);
    put32(body, dib.size() - 40);
    put32(body, 0); // DIB_RGB_COLORS
    put32(body, SRCCOPY);
    put32(body, w);
    put32(body, h);
    body += dib;
    while (body.size() % 4)
        body.append('\0');
    // EOF: no palette.
    put32(body, EMR_EOF);
    put32(body, 20);
    put32(body, 0);
    put32(body, 16);
    put32(body, 20);

    constexpr int kHeaderSize = 108;
    QByteArray out;
    put32(out, EMR_HEADER);
    put32(out, kHeaderSize);
    for (int v : {0, 0, w - 1, h - 1}) // bounds, device pixels
        put32(out, v);
    for (int v : {0, 0, frameW - 1, frameH - 1}) // frame, 0.01 mm
        put32(out, v);
    put32(out, kSignature);
    put32(out, 0x10000); // version
    put32(out, kHeaderSize + body.size());
    put32(out, 3); // records
    out.append(char(1)).append('\0'); // handles: the reserved one
    out.append('\0').append('\0');
    put32(out, 0); // description: none
    put32(out, 0);
    put32(out, 0); // palette entries
    put32(out, 960); // reference device: 960 pixels are 254 mm
    put32(out, 960);
    put32(out, 254);
    put32(out, 254);
    put32(out, 0); // no pixel format
    put32(out, 0);
    put32(out, 0); // no OpenGL
    put32(out, 254000); // micrometres
    put32(out, 254000);
    return out + body;
}

namespace {

// The records played onto a picture of the header's bounds, within the
// budgets.
QImage play(const QByteArray &bytes, QString *error)
{
    // Past its budgets, or given up at the program's end.
    static constexpr char kTooLong[] = "Picture took too long to decode";
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qint64 size = bytes.size();
    Record head{d, size};
    if (size < 88 || head.u32(0) != EMR_HEADER || head.u32(40) != kSignature)
        return fail(error, "not an EMF file");
    const qint64 headSize = head.u32(4);
    if (headSize < 88 || headSize > size || headSize % 4)
        return fail(error, "damaged EMF header");
    const qint64 left = head.i32(8), top = head.i32(12), right = head.i32(16), bottom = head.i32(20);
    const qint64 w = right - left + 1, h = bottom - top + 1;
    if (w <= 0 || h <= 0)
        return fail(error, "EMF without a picture area");
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxEmfPixels)
        return fail(error, "EMF picture too large");
    // Object slots: the header's handle count (a 16-bit field); a record
    // naming a slot beyond it is skipped.
    const int handles = head.i16(56) & 0xFFFF;
    QImage image(int(w), int(h), QImage::Format_RGB32);
    if (image.isNull())
        return fail(error, "out of memory");
    // White, a band of rows at a time: a large canvas's first touch takes
    // seconds, and the program's end gives it up between bands.
    const qint64 band = std::max<qint64>(1, (qint64(1) << 22) / w);
    for (qint64 y = 0; y < h; y += band) {
        if (decodesGivenUp())
            return fail(error, kTooLong);
        std::memset(image.scanLine(int(y)), 0xFF, size_t(image.bytesPerLine()) * size_t(std::min(band, h - y)));
    }
    {
        // Processor time of this thread, read before each record and
        // between the pieces of a long one.
        PlayClock clock(decodeMilliseconds(w * h) * 1'000'000);
        Player player(image, QPoint(int(left), int(top)), std::max(handles, 1), clock);
        qint64 at = 0;
        bool ended = false;
        for (qint64 count = 0; at + 8 <= size; ++count) {
            if (count >= kMaxEmfRecords || !player.withinBudget() || !player.inTime())
                return fail(error, kTooLong);
            Record r{d + at, 0};
            const uint32_t type = Record{d + at, 8}.u32(0);
            const qint64 n = Record{d + at, 8}.u32(4);
            if (n < 8 || n % 4 || at + n > size)
                return fail(error, "damaged EMF record");
            r.size = n;
            if (type == EMR_EOF) {
                ended = true;
                break;
            }
            if (type != EMR_HEADER)
                player.play(r, type);
            at += n;
        }
        if (!ended)
            return fail(error, "truncated EMF file");
    }
    return image;
}

bool onInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

QImage decodeEmf(const QByteArray &bytes, QString *error)
{
    if (!onInterfaceThread())
        return play(bytes, error);
    // On the interface thread the records play on a thread of their own,
    // while the windows keep painting and the timers run; input waits for
    // the picture, as the code that asked for it goes on afterwards.
    QString playError;
    qCDebug(lcPlatform) << "metafile: drawing" << bytes.size() << "bytes";
    QElapsedTimer drawing;
    drawing.start();
    threads::Future<QImage> played([&] { return play(bytes, &playError); });
    {
        const forms::NestedLoop loop;
        while (!played.ready()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            played.waitFor(std::chrono::milliseconds(5));
        }
    }
    qCDebug(lcPlatform) << "metafile: drawn in" << drawing.elapsed() << "ms";
    QImage image = played.get();
    if (error && image.isNull())
        *error = playError;
    return image;
}

} // namespace codecs
