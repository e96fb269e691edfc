#include "platform/codecs/EmfFile.h"

#include "platform/codecs/BmpFile.h"
#include "platform/forms/Numbers.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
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

class Player {
public:
    Player(QImage &target, QPoint origin, int handles)
        : image_(target), origin_(origin), objects_(size_t(handles)),
          areaLeft_(kOverdraw * qint64(target.width()) * target.height() + kAreaFloor)
    {
        painter_.begin(&image_);
        apply();
    }

    void play(Record &r, uint32_t type);
    // False once the shapes drawn have covered more than their share of
    // the picture: a few kilobytes of records can fill it thousands of times.
    bool withinBudget() const { return areaLeft_ >= 0; }

    static constexpr qint64 kOverdraw = 4;
    static constexpr qint64 kAreaFloor = qint64(1) << 24;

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
    bool spendLine(const std::vector<QPointF> &pts)
    {
        if (pts.empty())
            return false;
        const QTransform t = transform();
        double length = 0;
        for (size_t i = 1; i < pts.size(); ++i)
            length += QLineF(t.map(pts[i - 1]), t.map(pts[i])).length();
        const double pen = std::max(1.0, s_.pen.widthF() * std::sqrt(std::abs(t.determinant())));
        return spend(boundsOf(pts), true, 1, (length + 1) * (pen + 1));
    }
    static QRectF boundsOf(const std::vector<QPointF> &pts)
    {
        auto [lx, hx] = std::minmax_element(pts.begin(), pts.end(), [](auto a, auto b) { return a.x() < b.x(); });
        auto [ly, hy] = std::minmax_element(pts.begin(), pts.end(), [](auto a, auto b) { return a.y() < b.y(); });
        return QRectF(QPointF(lx->x(), ly->y()), QPointF(hx->x(), hy->y()));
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
    std::vector<QPointF> points(Record &r, qint64 countAt, qint64 at, bool small)
    {
        const uint32_t n = r.u32(countAt);
        const qint64 step = small ? 4 : 8;
        std::vector<QPointF> pts;
        if (!r.has(at, qint64(n) * step)) {
            r.ok = false;
            return pts;
        }
        pts.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            const qint64 p = at + qint64(i) * step;
            const qint64 x = small ? r.i16(p) : r.i32(p), y = small ? r.i16(p + 2) : r.i32(p + 4);
            if (!Record::sane(x) || !Record::sane(y))
                return {}; // beyond any picture: the shape is skipped
            pts.emplace_back(x, y);
        }
        return pts;
    }
    void polyPoly(Record &r, bool small, bool closed)
    {
        const uint32_t polys = r.u32(24);
        const uint32_t total = r.u32(28);
        if (!r.has(32, qint64(polys) * 4) || !r.has(32 + qint64(polys) * 4, qint64(total) * (small ? 4 : 8)))
            return;
        qint64 at = 32 + qint64(polys) * 4;
        QPainterPath path;
        path.setFillRule(s_.fill);
        qint64 used = 0;
        for (uint32_t k = 0; k < polys; ++k) {
            const uint32_t n = r.u32(32 + qint64(k) * 4);
            if (used + n > total)
                return;
            QPolygonF poly;
            for (uint32_t i = 0; i < n; ++i, at += small ? 4 : 8) {
                const qint64 x = small ? r.i16(at) : r.i32(at), y = small ? r.i16(at + 2) : r.i32(at + 4);
                if (!Record::sane(x) || !Record::sane(y))
                    return;
                poly << QPointF(x, y);
            }
            used += n;
            if (closed)
                poly << poly.value(0);
            path.addPolygon(poly);
        }
        const double scale = std::sqrt(std::abs(transform().determinant()));
        const double lineArea = closed ? 1e300 : (path.length() * scale + 1) * (s_.pen.widthF() * scale + 2);
        if (!spend(path.boundingRect(), true, 1, lineArea))
            return;
        if (closed)
            painter_.drawPath(path);
        else
            painter_.strokePath(path, s_.pen);
    }
    void bezier(const std::vector<QPointF> &pts, bool fromCurrent)
    {
        if (!spendLine(pts))
            return;
        QPainterPath path(fromCurrent ? s_.current : pts[0]);
        for (size_t i = fromCurrent ? 0 : 1; i + 2 < pts.size(); i += 3)
            path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        painter_.strokePath(path, s_.pen);
        s_.current = path.currentPosition();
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
        const gdi::StdPicture pic = readPackedDib(r.bytes(infoAt, infoSize), r.bytes(bitsAt, bitsSize));
        if (pic.isNull())
            return;
        // Scaling costs a few times copying.
        if (!spend(QRectF(x, y, w, h), false, w == ws && h == hs ? 1 : 3))
            return;
        const QImage img = pic.toImage();
        // Source rows count from the bottom in a bottom-up DIB.
        if (r.i32(infoAt + 8) > 0)
            ys = img.height() - ys - hs;
        painter_.drawImage(QRectF(x, y, w, h), img, QRectF(xs, ys, ws, hs));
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
        const QFontMetricsF m(s_.font, &image_);
        QPointF at(x, y);
        if (s_.textAlign & 1) // update the current position
            at = s_.current;
        const double width = m.horizontalAdvance(str);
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
        painter_.drawText(at, str);
        painter_.setPen(s_.pen);
        if (s_.textAlign & 1)
            s_.current = QPointF(at.x() + width, s_.current.y());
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
        const std::vector<QPointF> pts = points(r, 24, 28, type == EMR_POLYGON16);
        if (!pts.empty() && spend(boundsOf(pts)))
            painter_.drawPolygon(pts.data(), int(pts.size()), s_.fill);
        break;
    }
    case EMR_POLYLINE:
    case EMR_POLYLINE16: {
        const std::vector<QPointF> pts = points(r, 24, 28, type == EMR_POLYLINE16);
        if (spendLine(pts))
            painter_.drawPolyline(pts.data(), int(pts.size()));
        break;
    }
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
        std::vector<QPointF> pts = points(r, 24, 28, type == EMR_POLYLINETO16);
        if (pts.empty())
            break;
        pts.insert(pts.begin(), s_.current);
        if (spendLine(pts))
            painter_.drawPolyline(pts.data(), int(pts.size()));
        s_.current = pts.back();
        break;
    }
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: bezier(points(r, 24, 28, type == EMR_POLYBEZIER16), false); break;
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: bezier(points(r, 24, 28, type == EMR_POLYBEZIERTO16), true); break;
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

qint64 threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

QImage decodeEmf(const QByteArray &bytes, QString *error)
{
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
    image.fill(Qt::white);
    {
        Player player(image, QPoint(int(left), int(top)), std::max(handles, 1));
        qint64 at = 0;
        bool ended = false;
        // Processor time of this thread, read every few records: the area
        // budget bounds what the records between two readings draw.
        const qint64 budgetNs = decodeMilliseconds(w * h) * 1'000'000;
        const qint64 startNs = threadCpuNanoseconds();
        for (qint64 count = 0; at + 8 <= size; ++count) {
            if (count >= kMaxEmfRecords || !player.withinBudget() ||
                (count % 16 == 0 && threadCpuNanoseconds() - startNs >= budgetNs))
                return fail(error, "Picture took too long to decode");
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

} // namespace codecs
