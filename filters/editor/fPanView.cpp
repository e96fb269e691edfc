/*
 * Shows the canvas picture as a thumbnail with the canvas's visible part outlined, and scrolls the
 * canvas when the outline is dragged. Repaint chains layoutThumb, which fits thumb_ below the menu
 * bar, computeOutline, which maps the canvas's visible rectangle into it, and update. A press
 * inside the outline starts a drag and confines the pointer. Each move turns the thumbnail-pixel
 * delta into new scroll positions. releasePointer runs on release, Escape, deactivation, hiding
 * and closing. The window's place is kept in twips: the constructor loads it and Unload saves it
 * once.
 */
#include "filters/editor/fPanView.h"

#include "filters/editor/EditorHost.h"
#include "filters/editor/mSettings.h"
#include "filters/controls/ucCanvas.h"

#include "platform/forms/Numbers.h"
#include "platform/forms/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

fPanView::fPanView(EditorHost &main, QWidget *parent) : QWidget(parent, Qt::Tool), main_(main)
{
    setObjectName(QStringLiteral("fPanView"));
    setWindowTitle(QStringLiteral("Pan view"));
    menuBar_ = new QMenuBar(this);
    // zoom turns a zoom command into a slot that runs it through the host, one for each of the
    // three menu actions.
    auto zoom = [this](MenuTable::ZoomCommand c) { return [this, c] { main_.runCommand(MenuTable::command(c)); }; };
    mnuZoomIn = menuBar_->addAction(QStringLiteral(" +"));
    mnuZoomIn->setObjectName(QStringLiteral("mnuZoomIn"));
    connect(mnuZoomIn, &QAction::triggered, this, zoom(MenuTable::ZoomCommand::ZoomIn));
    mnuZoomOut = menuBar_->addAction(QStringLiteral(" -"));
    mnuZoomOut->setObjectName(QStringLiteral("mnuZoomOut"));
    connect(mnuZoomOut, &QAction::triggered, this, zoom(MenuTable::ZoomCommand::ZoomOut));
    mnuRealSize = menuBar_->addAction(QStringLiteral(" 1:1"));
    mnuRealSize->setObjectName(QStringLiteral("mnuRealSize"));
    connect(mnuRealSize, &QAction::triggered, this, zoom(MenuTable::ZoomCommand::RealSize));

    // Its first place, in twips on the screen, where the settings hold none;
    // afterwards it stays where the user puts it.
    mSettings::PanViewSettings current;
    current.left = 400;
    current.top = 1650;
    current.width = 2400;
    current.height = 1500;
    const mSettings::PanViewSettings s = mSettings::LoadPanViewSettings(current);
    setGeometry(forms::twipsToPixelsX(s.left), forms::twipsToPixelsY(s.top), forms::twipsToPixelsX(s.width),
                forms::twipsToPixelsY(s.height));
}

fPanView::~fPanView()
{
    Unload();
}

void fPanView::Unload()
{
    // loaded_ makes the save happen once, so the destructor's call does nothing after an explicit
    // Unload.
    if (!loaded_)
        return;
    loaded_ = false;
    mSettings::PanViewSettings s;
    // The inner area's place, as the load sets it.
    s.left = float(forms::pixelsToTwipsX(geometry().x()));
    s.top = float(forms::pixelsToTwipsY(geometry().y()));
    s.width = float(forms::pixelsToTwipsX(width()));
    s.height = float(forms::pixelsToTwipsY(height()));
    mSettings::SavePanViewSettings(s);
}

void fPanView::closeEvent(QCloseEvent *e)
{
    releasePointer();
    e->accept();
}

void fPanView::hideEvent(QHideEvent *e)
{
    releasePointer();
    QWidget::hideEvent(e);
}

void fPanView::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        releasePointer();
    QWidget::changeEvent(e);
}

void fPanView::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        releasePointer();
    QWidget::keyPressEvent(e);
}

QRect fPanView::innerRect() const
{
    // The inner area starts below the menu bar's hinted height; its height is clamped at 0 when
    // the window is shorter than the bar.
    const int top = menuBar_->sizeHint().height();
    return QRect(0, top, width(), std::max(height() - top, 0));
}

void fPanView::layoutThumb()
{
    const QRect inner = innerRect();
    int x = 0, y = 0, w = 0, h = 0;
    // Without a picture, thumb_ is an empty rectangle at the inner area's corner.
    if (main_.canvas().DIB.hDIB())
        main_.canvas().DIB.GetBestFitInfo(inner.width(), inner.height(), x, y, w, h, false);
    thumb_ = QRect(inner.x() + x, inner.y() + y, w, h);
}

void fPanView::Repaint()
{
    layoutThumb();
    computeOutline();
    update();
}

void fPanView::resizeEvent(QResizeEvent *)
{
    // The menu bar is placed by hand across the full width, because a plain QWidget gives it no
    // slot of its own.
    menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
    Repaint();
}

void fPanView::computeOutline()
{
    const cDIB &dib = main_.canvas().DIB;
    // With no picture or an empty thumbnail, the previous outline is kept.
    if (!dib.hDIB() || thumb_.isEmpty())
        return;
    int vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;
    main_.canvas().GetVisibleRect(vx1, vy1, vx2, vy2);
    const int left = thumb_.x(), top = thumb_.y(), w = thumb_.width(), h = thumb_.height();
    // In fit mode the whole picture is visible, so the outline is the whole thumbnail.
    if (main_.canvas().FitMode()) {
        x1_ = left;
        y1_ = top;
        x2_ = left + w;
        y2_ = top + h;
        return;
    }
    // s is thumbnail pixels per picture pixel, taken along the thumbnail's longer side. For an
    // 800×600 picture in a 200×150 thumbnail, s = 0.25, and visible x from 100 to 500 gives x1 =
    // left + 25 and x2 = left + 126, capped at left + w.
    const double s = w > h ? double(w) / dib.Width() : double(h) / dib.Height();
    x1_ = forms::roundEven(s * vx1 + left);
    y1_ = forms::roundEven(s * vy1 + top);
    x2_ = std::min(forms::roundEven(s * vx2 + left + 1), left + w);
    y2_ = std::min(forms::roundEven(s * vy2 + top + 1), top + h);
}

void fPanView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect inner = innerRect();
    // Black fills only the inner area outside the thumbnail, so the area under the image is not
    // painted twice.
    QRegion background(inner);
    background -= QRegion(thumb_);
    for (const QRect &r : background)
        p.fillRect(r, Qt::black);
    const cDIB &dib = main_.canvas().DIB;
    if (!dib.hDIB())
        return;
    const QImage img = gdi::toImage(dib.hDIB());
    // The full picture is drawn scaled into thumb_, so smooth filtering is turned on.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(thumb_, img);
    p.setPen(QPen(QColor(255, 255, 0), 1));
    p.setBrush(Qt::NoBrush);
    // The rectangle from (x1 + 1, y1 + 1) to (x2, y2), right and bottom excluded.
    p.drawRect(QRect(QPoint(x1_ + 1, y1_ + 1), QPoint(x2_ - 1, y2_ - 1)));
}

void fPanView::pressAt(QPoint pt)
{
    releasePointer();
    // A drag starts only for a press inside the outline, with the right and bottom edges excluded.
    // Any earlier hold has already been freed above.
    dragging_ = pt.x() >= x1_ && pt.x() < x2_ && pt.y() >= y1_ && pt.y() < y2_;
    if (!dragging_)
        return;
    // The inner area less the thumbnail's offsets on either side.
    const QRect inner = innerRect();
    const int dx = thumb_.x() - inner.x(), dy = thumb_.y() - inner.y();
    // For an inner area at (0, 20) sized 200×150 and a thumbnail at (0, 35), dy is 15, so held_ is
    // (0, 35) sized 200×120.
    held_ = inner.adjusted(dx, dy, -dx, -dy);
    confinement_.confine(*this, held_);
    last_ = pt;
}

void fPanView::releasePointer()
{
    held_ = QRect();
    confinement_.release();
}

void fPanView::moveTo(QPoint pt, Qt::MouseButtons buttons)
{
    if (!held_.isEmpty())
        pt = QPoint(std::clamp(pt.x(), held_.left(), held_.right()), std::clamp(pt.y(), held_.top(), held_.bottom()));
    const cDIB &dib = main_.canvas().DIB;
    if (buttons == Qt::LeftButton && dragging_ && dib.hDIB() && !thumb_.isEmpty()) {
        const double zoom = main_.canvas().Zoom();
        // q is scroll units per thumbnail pixel: zoom × picture size ÷ thumbnail size along the
        // longer side. At zoom 2 with an 800-pixel picture in a 200-pixel thumbnail, q = 8, so a
        // 5-pixel drag scrolls 40.
        const double q = thumb_.width() > thumb_.height() ? zoom * dib.Width() / thumb_.width()
                                                           : zoom * dib.Height() / thumb_.height();
        int hMax = 0, vMax = 0, hPos = 0, vPos = 0;
        main_.canvas().GetScrollInfo(hMax, vMax, hPos, vPos);
        main_.canvas().SetScrollInfo(forms::roundEven(hPos + q * (pt.x() - last_.x())),
                                    forms::roundEven(vPos + q * (pt.y() - last_.y())));
        Repaint();
    }
    // last_ is updated on every move, dragging or not, so each delta is measured from the previous
    // event.
    last_ = pt;
}


void fPanView::mousePressEvent(QMouseEvent *e)
{
    pressAt(e->position().toPoint());
}

void fPanView::mouseMoveEvent(QMouseEvent *e)
{
    moveTo(e->position().toPoint(), e->buttons());
}

void fPanView::mouseReleaseEvent(QMouseEvent *)
{
    // Any button's release frees the pointer. dragging_ stays set, but the next press decides it
    // again.
    releasePointer();
}
