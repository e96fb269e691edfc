#include "viewer/main/SlideShowPlayer.h"
#include "viewer/main/Form1.h"
#include "viewer/main/FileOpener.h"
#include "viewer/main/FolderFileList.h"
#include "viewer/main/Startup.h"
#include "viewer/main/MainToolbar.h"
#include "controls/chameleonButton.h"
#include "controls/ControlArt.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/forms/Events.h"
#include "platform/forms/FileListBox.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "platform/paths/ProgramFolder.h"
#include "controls/qrxPicViewer.h"
#include "controls/qrxSlider.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace {

// What one tick of a mode does to the pane.
struct PanMode {
    bool loop; // ScrollLoop, else Scroll
    int direction;
    int next; // the mode after the pane stopped at an edge
    const char *tip;
};

constexpr int kModes = 18;
constexpr PanMode kNoPan{false, -1, -1, ""};
const PanMode kPanModes[kModes] = {
    {false, 0, 0, "From bottom to top"},
    {false, 1, 1, "From top to bottom"},
    {false, 2, 2, "From left to right"},
    {false, 3, 3, "From right to left"},
    {true, 2, 4, ""},
    {true, 3, 5, ""},
    {true, 0, 6, ""},
    {true, 1, 7, ""},
    kNoPan,
    {false, -1, -1, "Stop play"},
    {false, 4, 12, "Repeating(from top to bottom)"},
    {false, 7, 13, "Repeating(from right to left)"},
    {false, 6, 10, "Repeating(from bottom to top)"},
    {false, 5, 11, "Repeating(from left to right)"},
    {false, 5, 15, "Repeating(from bottom to top)"},
    {false, 6, 16, ""},
    {false, 7, 17, ""},
    {false, 4, 14, ""},
};

bool hasButton(int mode) { return (mode >= 0 && mode <= 7) || (mode >= 9 && mode <= 14); }

constexpr int kIcon = 16, kButton = 22, kGap = 1, kSliderWidth = 100;

// A filled arrow from the middle of the icon in one of four directions
// (0 up, 1 down, 2 left, 3 right).
void arrow(QPainter &p, int dir)
{
    const double s = kIcon, c = s / 2;
    QPolygonF a{QPointF(c, 2), QPointF(s - 3, c), QPointF(c + 2.5, c), QPointF(c + 2.5, s - 2),
                QPointF(c - 2.5, s - 2), QPointF(c - 2.5, c), QPointF(3, c)};
    QTransform t;
    t.translate(c, c);
    const double turn[] = {0, 180, 270, 90};
    t.rotate(turn[dir]);
    t.translate(-c, -c);
    p.drawPolygon(t.map(a));
}

// The picture of an auto-pan button: which way the picture moves.
QImage panIcon(int mode)
{
    QImage img(kIcon, kIcon, QImage::Format_RGB32);
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x50, 0x90));
    // Arrow directions by tooltip: "from bottom to top" points up.
    static const int onceDir[] = {0, 1, 3, 2};
    if (mode <= 3) {
        arrow(p, onceDir[mode]);
    } else if (mode <= 7) {
        // Round and round: an arrow behind a ring.
        static const int loopDir[] = {2, 3, 0, 1};
        p.setBrush(QColor(0x20, 0x80, 0x40));
        arrow(p, loopDir[mode - 4]);
        p.setPen(QPen(QColor(0x20, 0x80, 0x40), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    } else if (mode == 9) {
        p.setBrush(QColor(0xB0, 0x20, 0x20));
        p.drawRect(QRectF(4, 4, 8, 8));
    } else if (mode <= 13) {
        // Back and forth: a double arrow along the axis.
        const bool vertical = mode == 10 || mode == 12;
        QPolygonF a{QPointF(8, 1), QPointF(13, 6), QPointF(10, 6), QPointF(10, 10), QPointF(13, 10),
                    QPointF(8, 15), QPointF(3, 10), QPointF(6, 10), QPointF(6, 6), QPointF(3, 6)};
        if (!vertical)
            a = QTransform(0, 1, 1, 0, 0, 0).map(a); // mirrored on the diagonal
        p.setBrush(QColor(0x80, 0x30, 0x90));
        p.drawPolygon(a);
    } else {
        // Round the edges of the picture.
        p.setPen(QPen(QColor(0x80, 0x30, 0x90), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 3, 10, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x80, 0x30, 0x90));
        p.drawPolygon(QPolygonF{QPointF(0, 9), QPointF(6, 9), QPointF(3, 14)});
    }
    p.end();
    return img;
}

} // namespace

SlideShowPlayer::SlideShowPlayer(Form1 &form) : QObject(&form), form_(form) {}

int SlideShowPlayer::nextMode(int Mode)
{
    return Mode >= 0 && Mode < kModes ? kPanModes[Mode].next : -1;
}

QString SlideShowPlayer::designToolTip(int Mode)
{
    return Mode >= 0 && Mode < kModes ? QString::fromLatin1(kPanModes[Mode].tip) : QString();
}

void SlideShowPlayer::build()
{
    QWidget *box = form_.SlideShowBox.widget();
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    box->setPalette(pal);
    // The panel keeps its clicks from the pane underneath.
    box->setAttribute(Qt::WA_NoMousePropagation);

    Toolbar_Slide.fill(nullptr, 15);
    int x = 2;
    for (int i = 0; i < 15; ++i) {
        if (!hasButton(i))
            continue;
        auto *b = new chameleonButton(box);
        b->setObjectName(QStringLiteral("Toolbar_Slide_%1").arg(i));
        b->setButtonType(9);
        MainToolbar::styleButton(b, panIcon(i));
        b->setSpecialEffect(3);
        b->setToolTip(designToolTip(i));
        b->setGeometry(x, 2, kButton, kButton);
        x += kButton + kGap;
        connect(b, &chameleonButton::Click, this, [this, i] { Toolbar_Slide_Click(i); });
        Toolbar_Slide[i] = b;
    }
    Toolbar_Slide[9]->setEnabled(false);

    SlideShowTimer = new qrxSlider(box);
    SlideShowTimer->setObjectName(QStringLiteral("SlideShowTimer"));
    SlideShowTimer->setOrientation(0);
    SlideShowTimer->setRailStyle(2);
    SlideShowTimer->setBackColor(0xE0E0E0);
    SlideShowTimer->setSliderIcon(ControlArt::sliderThumb());
    SlideShowTimer->setMax(100);
    SlideShowTimer->setMin(1);
    SlideShowTimer->setValue(1);
    SlideShowTimer->setToolTip(QStringLiteral("Speed"));
    x += 4;
    SlideShowTimer->setGeometry(x, 2 + (kButton - SlideShowTimer->height()) / 2, kSliderWidth,
                                SlideShowTimer->height());
    connect(SlideShowTimer, &qrxSlider::ValueChanged, this, [this] { SlideShowTimer_Change(); });
    panelSize_ = QSize(x + kSliderWidth + 4, kButton + 4);

    // The panel rides on the top left corner of the picture pane.
    form_.PS1->installEventFilter(this);
    placePanel();

    connect(form_.tim_nextpic, &QTimer::timeout, this, [this] { tim_nextpic_Timer(); });
    connect(form_.Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void SlideShowPlayer::placePanel()
{
    QWidget *box = form_.SlideShowBox.widget();
    box->setGeometry(QRect(form_.PS1->pos() + QPoint(2, 2), panelSize_));
    box->raise();
}

bool SlideShowPlayer::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == form_.PS1 && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        placePanel();
    return QObject::eventFilter(watched, e);
}

// ---- Slide show -------------------------------------------------------------------

void SlideShowPlayer::Cmdslide_Click(int Index)
{
    if (Index == 0) {
        QAction *faster = form_.optView.value(9);
        if (SlideShowOn) {
            stop_slideshow();
            if (faster)
                faster->setEnabled(false);
        } else {
            start_slideshow(false);
            if (faster)
                faster->setEnabled(true);
        }
    } else if (Index == 1) {
        QWidget *box = form_.SlideShowBox.widget();
        const bool show = box->isHidden();
        box->setVisible(show);
        if (show)
            placePanel();
        for (QAction *a : {form_.optTools.value(1), form_.Cmdslide.value(1)})
            if (a)
                a->setChecked(show);
    }
}

void SlideShowPlayer::setSlideButtonPicture(const QString &file)
{
    if (form_.Toolbar->Tbmenu.size() <= 7)
        return;
    // A missing icon leaves the button as it is.
    const gdi::StdPicture pic = codecs::loadBitmapPicture(paths::assetPath(file));
    if (!pic.isNull())
        form_.Toolbar->Tbmenu[7]->setPictureNormal(pic);
}

void SlideShowPlayer::start_slideshow(bool)
{
    display_pic(false);
    form_.tim_nextpic->start();
    followShow();
}

void SlideShowPlayer::stop_slideshow()
{
    form_.tim_nextpic->stop();
    followShow();
    SlideIndex = 0;
    nextSlide_.clear();
}

// Every start and stop comes through here, whoever asked for it. A stop
// with no show running leaves the items as they are (in the design's words,
// or the language's).
void SlideShowPlayer::followShow()
{
    const bool on = form_.tim_nextpic->isActive();
    SlideShowOn = on;
    if (on == namesRunning_)
        return;
    namesRunning_ = on;
    const QString caption = on ? QStringLiteral("Stop slide show") : QStringLiteral("Start slide show");
    for (QAction *a : {form_.optTools.value(0), form_.Cmdslide.value(0)})
        if (a)
            a->setText(caption);
    setSlideButtonPicture(on ? QStringLiteral("SlideShow.ico") : QStringLiteral("SlideShow-Stop.ico"));
}

// Shows the slide the call before chose (the first call of a show opens
// what the address box holds), then chooses the next one. The address box
// names the slide shown, also while the next one loads. A slide that cannot
// be read is passed over without a box.
void SlideShowPlayer::display_pic(bool)
{
    try {
        const QString slide = nextSlide_.isEmpty() ? form_.Xiala->currentText() : nextSlide_;
        nextSlide_.clear();
        {
            const QScopedValueRollback quiet(form_.fileOpener().passOverFailures, true);
            form_.openAddress(slide);
        }
        CurrentFilePath = form_.Xiala->currentText();
        const forms::FileListBox &list = *form_.File1;
        nextSlide_ = list.Path() + u'/' + list.List(SlideIndex); // past the end: nothing more
        form_.focusPicture();
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}

// A tick while the slide loads is no step: the next one comes a whole
// interval after it has loaded. One inside another nested loop (a box) steps
// once that has returned.
void SlideShowPlayer::tim_nextpic_Timer()
{
    if (loading_ || form_.isMinimized())
        return;
    forms::whenOutermost(QStringLiteral("SlideShowPlayer.tick"), [this, guard = forms::LoopGuard{this}] {
        if (guard.stands() && form_.tim_nextpic->isActive() && !form_.isMinimized())
            showNext();
    });
}

void SlideShowPlayer::showNext()
{
    {
        const QScopedValueRollback loading(loading_, true);
        followList();
        SlideNext();
        display_pic(false);
    }
    QTimer *t = form_.tim_nextpic;
    if (t->isActive())
        t->start();
}

void SlideShowPlayer::followList()
{
    const forms::FileListBox &list = *form_.File1;
    const auto place = form_.folderFileList().placeOf(nextSlide_);
    if (!place)
        return;
    int at = place->at;
    if (!place->listed) {
        if (list.ListCount() == 0) {
            nextSlide_.clear();
            return;
        }
        if (at >= list.ListCount())
            at = 0;
        nextSlide_ = list.Path() + u'/' + list.List(at);
    }
    SlideIndex = static_cast<int16_t>(at);
}

// The show wraps after the last file of the list.
void SlideShowPlayer::SlideNext()
{
    const int16_t last = static_cast<int16_t>(form_.folderFileList().SlideCount - 1);
    SlideIndex = SlideIndex < last ? static_cast<int16_t>(SlideIndex + 1) : 0;
}

void SlideShowPlayer::SlidePrevp()
{
    const int16_t last = static_cast<int16_t>(form_.folderFileList().SlideCount - 1);
    SlideIndex = SlideIndex != 0 ? static_cast<int16_t>(SlideIndex - 1) : std::max<int16_t>(last, 0);
}

void SlideShowPlayer::Np(const QString &Folder, int16_t &Result)
{
    form_.folderFileList().SlideCount = form_.CountFolderFiles(Folder);
    Result = 0;
}

void SlideShowPlayer::StopSlideAll()
{
    SlideShowOn = true;
    Cmdslide_Click(0);
    Toolbar_Slide_Click(9);
}

// ---- Auto-pan ------------------------------------------------------------------------

void SlideShowPlayer::Toolbar_Slide_Click(int Index)
{
    if (form_.PS1->PictureWidth() == 0) {
        forms::setHourglass(false);
        return;
    }
    if (Index == 14)
        form_.PS1->Go(7);
    if (Index != 9) {
        form_.Timer1->stop();
        form_.AutoPanStop = true;
        Toolbar_Slide[9]->setEnabled(true);
        AutoPanMode = static_cast<int16_t>(Index);
        Timer1_Timer();
    } else {
        form_.Timer1->stop();
        form_.AutoPanStop = true;
        Toolbar_Slide[9]->setEnabled(false);
        AutoPanMode = 9;
    }
}

void SlideShowPlayer::SlideShowTimer_Change()
{
    panStep_ = static_cast<int16_t>(SlideShowTimer->Value());
    form_.Timer1->setInterval(forms::timerInterval(panStep_));
}

void SlideShowPlayer::Timer1_Timer()
{
    form_.AutoPanStop = false;
    if (!form_.Timer1->isActive())
        form_.Timer1->start();
    SlideShow(AutoPanMode);
}

// One step per tick: the window keeps its own event loop while it pans.
void SlideShowPlayer::SlideShow(int16_t &Mode)
{
    const int next = nextMode(Mode);
    if (next < 0) {
        StopAutoPan();
        Mode = 9;
        return;
    }
    const PanMode &m = kPanModes[Mode];
    if (m.loop)
        form_.PS1->ScrollLoop(m.direction, panStep_);
    else
        form_.PS1->Scroll(m.direction, panStep_);
    if (form_.AutoPanStop)
        Mode = static_cast<int16_t>(next);
}

void SlideShowPlayer::StopAutoPan()
{
    form_.Timer1->stop();
    form_.AutoPanStop = true;
}
