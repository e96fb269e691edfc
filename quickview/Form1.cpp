#include "quickview/Form1.h"
#include "quickview/Form2.h"
#include "quickview/Module1.h"
#include "quickview/PicturePreload.h"
#include "platform/media/FlashPlayer.h"
#include "platform/media/MediaPlayer.h"
#include "controls/qrxPicViewer.h"

#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/dde/Dde.h"
#include "platform/forms/Events.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "platform/shell/PathText.h"
#include "platform/shell/ShellOpen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScrollBar>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <optional>

namespace tarvo {
namespace {

// How long a second start waits for the running one to take its command line.
constexpr int kLinkTimeoutMs = 1500;
// Status strip height and label sizes, in twips.
constexpr int kStripHeight = 495;
constexpr int kPageWidth = 1095, kPageHeight = 255;
constexpr int kFitWidth = 1095;
constexpr int kPageGap = 30;
// The page labels' top in the strip, and how far a press sinks them.
constexpr int kPageTop = 120, kPageSink = 10;
// The least the path box and the picture keep, in twips.
constexpr int kPathMinWidth = 1500, kPaneMinHeight = 1500;

const char *const kMediaTypes[] = {"asf", "dat", "vob", "swf", "mp3", "mpeg", "htm", "html", "avi", "hta"};

int px(int twips)
{
    return forms::twipsToPixelsX(twips);
}

int py(int twips)
{
    return forms::twipsToPixelsY(twips);
}

} // namespace

std::function<bool(const QString &)> &Form1::programStarter()
{
    static std::function<bool(const QString &)> starter = [](const QString &program) {
        return QProcess::startDetached(program, {});
    };
    return starter;
}

const QStringList &Form1::filePatterns()
{
    static const QStringList patterns = [] {
        QStringList l;
        for (const char *e : {"bmp", "dib", "emf", "gif", "icb", "ico", "jpg", "jpeg", "pbm", "pcd", "pcx",
                              "pgm", "png", "ppm", "psd", "psp", "rle", "tga", "sgi", "tif", "tiff", "vda",
                              "vst", "wbmp", "wmf", "asf", "dat", "vob", "swf", "mp3", "mpeg", "htm", "html"})
            l << QStringLiteral("*.") + QLatin1String(e);
        return l;
    }();
    return patterns;
}

Form1::Form1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvo"));
    setWindowIcon(Form2::programIcon());
    auto *client = new QWidget(this);
    setCentralWidget(client);

    qrxPicViewer1 = new qrxPicViewer(client);
    qrxPicViewer1->setObjectName(QStringLiteral("qrxPicViewer1"));
    qrxPicViewer1->setQuickViewerForm(true);
    ShockwaveFlash1 = new FlashPlayer(client);
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    ShockwaveFlash1->hide();
    MediaPlayer1 = new MediaPlayer(client);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    MediaPlayer1->hide();

    lblUnreadable = new QLabel(client);
    lblUnreadable->setObjectName(QStringLiteral("lblUnreadable"));
    lblUnreadable->setAlignment(Qt::AlignCenter);
    lblUnreadable->setWordWrap(true);
    lblUnreadable->hide();

    Picture1 = new QWidget(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Label1 = new QLabel(QStringLiteral("State:"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(Picture1);
    Text1->setObjectName(QStringLiteral("Text1"));
    FitButton = new QCheckBox(QStringLiteral("Fit Mode"), Picture1);
    FitButton->setObjectName(QStringLiteral("FitButton"));
    connect(FitButton, &QCheckBox::clicked, this, [this] { FitButton_Click(); });
    const char *captions[] = {"    Next >>", "    << Prev", "     Close", "    Viewer"};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(QString::fromLatin1(captions[i]), Picture1);
        l->setObjectName(QStringLiteral("PageButton_%1").arg(i));
        l->setCursor(Qt::PointingHandCursor);
        l->resize(px(kPageWidth), py(kPageHeight));
        l->installEventFilter(this);
        PageButton.push_back(l);
    }

    Menu = new QMenu(QStringLiteral("File"), this);
    Menu->setObjectName(QStringLiteral("Menu"));
    const char *items[] = {"Viewer...", "-", "Exit..."};
    for (int i = 0; i < 3; ++i) {
        QAction *a = i == 1 ? Menu->addSeparator() : Menu->addAction(QString::fromLatin1(items[i]));
        a->setObjectName(QStringLiteral("Opt_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { Opt_Click(i); });
        Opt.push_back(a);
    }
    form2 = new Form2;

    connect(qrxPicViewer1, &qrxPicViewer::DblClick, this, [this] { Opt_Click(0); });
    connect(MediaPlayer1, &MediaPlayer::DblClick, this, [this] { Opt_Click(0); });
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { hideWindow(); });

    DdeSource = new dde::Source(QStringLiteral("Zq2"), QStringLiteral("pDDE"), this);
    connect(DdeSource, &dde::Source::LinkExecute, this, [this](const QString &cmd, bool *cancel) {
        if (LinkExecute(cmd))
            *cancel = false;
    });
    // The smallest window keeps the strip's labels, switch and path box
    // whole side by side, and some of the picture.
    client->setMinimumSize(px(780) + px(kPathMinWidth) + stripRightWidth(), py(kStripHeight) + py(kPaneMinHeight));
    resize(px(9600), py(7200));
}

// The strip right of the path box: the gap, the fit switch and the four
// page buttons.
int Form1::stripRightWidth() const
{
    return px(120) + fitWidth() + px(20) + 4 * px(kPageWidth) + 2 * px(kPageGap);
}

int Form1::fitWidth() const
{
    return std::max(px(kFitWidth), FitButton->sizeHint().width());
}

Form1::~Form1()
{
    delete form2;
}

// ---- start and hand-over between instances ---------------------------------

bool Form1::Form_Load(const QString &commandLine)
{
    forms::Hourglass hourglass;
    if (!DdeSource->listen() && dde::isRunning(DdeSource->application(), DdeSource->topic())) {
        DdeSource->close();
        if (LinkAndSendMessage(commandLine))
            return false;
        // Nobody took it: this start shows the file itself.
        DdeSource->listen();
    }
    InstallWheelHook(*this);
    Text1->setText(QStringLiteral("Loading..."));
    const forms::LoopGuard guard{this};
    openCommandLine(commandLine);
    // Closed while the picture loaded: the close follows from the event loop.
    if (!guard.stands())
        return true;
    Text1->setText(commandLine);
    AddTray();
    return true;
}

bool Form1::LinkAndSendMessage(const QString &text)
{
    // A running instance too busy to answer in time has the command and
    // carries it out once it can.
    const dde::ExecResult r = dde::execute(DdeSource->application(), DdeSource->topic(), text, kLinkTimeoutMs);
    return r == dde::ExecResult::Accepted || r == dde::ExecResult::TimedOut;
}

bool Form1::LinkExecute(const QString &cmd)
{
    // Taken in after a load under way (the start's too): of the files asked
    // for meanwhile only the last is loaded and shown.
    forms::whenOutermost(QStringLiteral("tarvo::Form1.LinkExecute"), [this, guard = forms::LoopGuard{this}, cmd] {
        if (!guard.stands())
            return;
        forms::Hourglass hourglass;
        openCommandLine(cmd);
        if (!guard.stands())
            return;
        Text1->setText(cmd);
        bringBack();
    });
    return true;
}

void Form1::openCommandLine(const QString &path)
{
    // The folder first: for a picture still being decoded, while it is.
    setFolder(path);
    loadPic(path);
}

// File name, folder and the folder's list of files; the position is kept.
void Form1::setFolder(const QString &path)
{
    fileName_ = StripPath(path);
    folder_ = path.left(path.size() - fileName_.size());
    folderList_ = folder_.isEmpty() ? QStringList()
                                    : QDir(folder_).entryList(filePatterns(), QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString Form1::CommandLine(const QStringList &args)
{
    QString line = args.join(u' ');
    if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"') && !QFileInfo::exists(line) &&
        QFileInfo::exists(line.mid(1, line.size() - 2)))
        line = line.mid(1, line.size() - 2);
    // A path relative to where the program was started names a file there.
    if (!line.isEmpty() && QFileInfo(line).isRelative())
        line = QFileInfo(line).absoluteFilePath();
    return line;
}

QString Form1::StripPath(const QString &path)
{
    const int slash = int(path.lastIndexOf(u'/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// ---- showing files -----------------------------------------------------------

bool Form1::isMediaFile(const QString &path)
{
    const QString ext = shell::GetExtension(path);
    return std::any_of(std::begin(kMediaTypes), std::end(kMediaTypes),
                       [&](const char *m) { return ext == QLatin1String(m); });
}

void Form1::loadPic(const QString &path)
{
    if (isMediaFile(path)) {
        qrxPicViewer1->Clear();
        sayUnreadable(QString());
        SelectFileFormat(path);
        return;
    }
    const forms::LoopGuard guard{this};
    showWhileDecoding(path);
    // Decoded in memory: the program folder's temp.bmp belongs to the viewer.
    std::optional<gdi::StdPicture> early = preload_ ? preload_->take(path) : std::nullopt;
    auto picture = std::make_shared<gdi::StdPicture>(early ? std::move(*early) : readPicture(path));
    // Closed while it loaded: nothing more is shown.
    if (!guard.stands())
        return;
    if (picture->isNull()) {
        // A start without a file shows nothing and says nothing.
        if (!path.isEmpty())
            sayUnreadable(path);
        return;
    }
    sayUnreadable(QString());
    MediaPlayer1->hide();
    MediaPlayer1->Stop();
    ShockwaveFlash1->hide();
    qrxPicViewer1->setPicture(picture);
    qrxPicViewer1->raise();
    qrxPicViewer1->show();
    shownFile_ = path;
}

gdi::StdPicture Form1::readPicture(const QString &path) const
{
    // A JPEG has no transparent parts: the streaming reader takes it.
    if (PicturePreload::isJpegFile(path))
        return codecs::loadBitmapPicture(path);
    const QImage read = codecs::readPictureFile(path);
    // The conversion is the load's last stage: the program's end gives it up.
    if (read.isNull() || !read.hasAlphaChannel())
        return gdi::StdPicture::fromImage(read, 32, codecs::decodesGivenUp);
    // Transparent parts show the pane's colour, as around the picture.
    QImage flat(read.size(), QImage::Format_RGB32);
    flat.fill(forms::toQColor(qrxPicViewer1->BackColor()));
    QPainter p(&flat);
    p.drawImage(0, 0, read);
    p.end();
    return gdi::StdPicture::fromImage(flat, 32, codecs::decodesGivenUp);
}

// The window is on screen and painted, its surfaces made, before the
// picture arrives; the picture then only has to be drawn.
void Form1::showWhileDecoding(const QString &path)
{
    if (!preload_ || !preload_->busyWith(path))
        return;
    show();
    // Only the window's own events: no input, and no hand-over from a second
    // start, before the file is shown.
    constexpr auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    const forms::NestedLoop loop;
    while (preload_->busyWith(path)) {
        QCoreApplication::processEvents(flags);
        if (windowHandle() && windowHandle()->isExposed()) {
            // A large picture brings the pane's scroll bars out: their first
            // drawing, which fills the style's caches, is done meanwhile.
            for (QScrollBar *bar : qrxPicViewer1->findChildren<QScrollBar *>()) {
                QPixmap drawn(bar->size());
                bar->render(&drawn);
            }
            return;
        }
        preload_->waitFor(std::chrono::milliseconds(1));
    }
}

void Form1::sayUnreadable(const QString &path)
{
    unreadable_ = !path.isEmpty();
    // "Viewer" hands over only a file that is shown.
    PageButton[3]->setEnabled(!unreadable_);
    Opt[0]->setEnabled(!unreadable_);
    if (!unreadable_) {
        lblUnreadable->hide();
        return;
    }
    MediaPlayer1->hide();
    MediaPlayer1->Stop();
    ShockwaveFlash1->hide();
    qrxPicViewer1->setPicture(nullptr);
    qrxPicViewer1->hide();
    shownFile_.clear();
    lblUnreadable->setText(QStringLiteral("Unexpected error loading image:\n") + path);
    lblUnreadable->raise();
    lblUnreadable->show();
}

void Form1::SelectFileFormat(const QString &path)
{
    forms::Hourglass hourglass;
    const QString ext = shell::GetExtension(path);
    Text1->setText(Text1->text() + QStringLiteral("Loading..."));
    qrxPicViewer1->hide();
    if (ext == QLatin1String("swf")) {
        // Flash movies are not played: the panel says so.
        MediaPlayer1->Stop();
        MediaPlayer1->hide();
        ShockwaveFlash1->setMovie(path);
        ShockwaveFlash1->show();
        ShockwaveFlash1->raise();
        shownFile_ = path;
    } else if (ext == QLatin1String("avi") || ext == QLatin1String("mpeg") || ext == QLatin1String("asf") ||
               ext == QLatin1String("dat") || ext == QLatin1String("vob") || ext == QLatin1String("mp3")) {
        ShockwaveFlash1->hide();
        MediaPlayer1->show();
        MediaPlayer1->raise();
        MediaPlayer1->Open(path);
        shownFile_ = path;
    } else if (ext == QLatin1String("htm") || ext == QLatin1String("html") || ext == QLatin1String("hta")) {
        shell::ShellOpen(QUrl::fromLocalFile(path));
        shownFile_ = path;
    }
}

// ---- stepping through the folder ---------------------------------------------

// A step never leaves the list: at either end nothing is loaded and the
// position stays where it was.
void Form1::nextPic()
{
    forms::Hourglass hourglass;
    if (position_ >= folderList_.size())
        return;
    ++position_;
    showPosition();
}

void Form1::prevPic()
{
    forms::Hourglass hourglass;
    if (position_ <= 1)
        return;
    --position_;
    showPosition();
}

void Form1::showPosition()
{
    const QString path = folder_ + folderList_[position_ - 1];
    loadPic(path);
    Text1->setText(path);
}

// ---- window, notification area and hand-over -------------------------------

void Form1::AddTray()
{
    show();
    repaint();
    if (!tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        tray = new QSystemTrayIcon(form2->windowIcon(), this);
        tray->setToolTip(QStringLiteral("Vell Vistrel"));
        tray->setContextMenu(Menu);
        connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            trayActivated(int(r));
        });
        tray->show();
    }
}

void Form1::trayActivated(int reason)
{
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
        bringBack();
    else if (reason == QSystemTrayIcon::Context)
        raise();
}

void Form1::hideWindow()
{
    if (tray && tray->isVisible())
        hide();
    else
        showMinimized();
}

void Form1::bringBack()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

bool Form1::AtoPb()
{
    return config::WriteConfigValue(Text1->text(), config::keys::atob);
}

void Form1::Opt_Click(int index)
{
    if (index == 0) {
        // A file that could not be read is not handed over: the window keeps
        // saying so.
        if (unreadable_)
            return;
        // The viewer opens the picture named under "atob": without it, the
        // window stays.
        if (!AtoPb()) {
            config::ReportUnwritten(QStringLiteral("The picture could not be handed to the viewer"));
            return;
        }
        hideWindow();
        MediaPlayer1->Stop();
        programStarter()(paths::programPath(QStringLiteral("Vistrel")));
    } else if (index == 2) {
        close();
    }
}

void Form1::PageButton_Click(int index)
{
    switch (index) {
    case 0: nextPic(); break;
    case 1: prevPic(); break;
    case 2: hideWindow(); break;
    case 3: Opt_Click(0); break;
    default: break;
    }
}

void Form1::FitButton_Click()
{
    qrxPicViewer1->setBestFitMode(FitButton->isChecked());
}

// The page labels act as flat buttons: a press (a double click's second
// press too) sinks a label to a fixed place below its own and any release
// puts it back, so presses and releases that do not pair up never move it
// away.
bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < int(PageButton.size()); ++i) {
        if (watched != PageButton[i])
            continue;
        QLabel *l = PageButton[i];
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            l->move(l->x(), py(kPageTop) + py(kPageSink));
        } else if (type == QEvent::MouseButtonRelease) {
            l->move(l->x(), py(kPageTop));
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton && l->rect().contains(me->position().toPoint()))
                PageButton_Click(i);
        }
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutForm();
}

void Form1::layoutForm()
{
    const int w = centralWidget()->width(), h = centralWidget()->height();
    const int strip = py(kStripHeight);
    Picture1->setGeometry(0, h - strip, w, strip);
    for (QWidget *pane : {static_cast<QWidget *>(qrxPicViewer1), static_cast<QWidget *>(ShockwaveFlash1),
                          static_cast<QWidget *>(MediaPlayer1), static_cast<QWidget *>(lblUnreadable)})
        pane->setGeometry(px(10), py(10), w - px(10), h - strip - py(10));
    const int bw = px(kPageWidth), gap = px(kPageGap), top = py(kPageTop);
    // The last button ends at the strip's right edge.
    PageButton[1]->move(w - 3 * bw - 2 * gap, top);
    PageButton[0]->move(PageButton[1]->x() + bw + gap, top);
    PageButton[2]->move(PageButton[0]->x() + bw + gap, top);
    PageButton[3]->move(PageButton[1]->x() - bw, top);
    // The fit switch left of "Viewer", the state label and the path box
    // fill the strip up to it.
    const int fit = fitWidth();
    FitButton->setGeometry(PageButton[3]->x() - px(20) - fit, top - py(30), fit, py(kPageHeight + 60));
    Label1->setGeometry(px(120), top, px(600), py(kPageHeight));
    Text1->setGeometry(px(780), top - py(30), qMax(0, FitButton->x() - px(120) - px(780)), py(kPageHeight + 60));
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (unloaded_) {
        event->accept();
        return;
    }
    // A load under way still uses the window: it closes from the outermost
    // loop.
    if (!forms::closeAtOutermostLoop(*this)) {
        event->ignore();
        return;
    }
    unloaded_ = true;
    if (tray)
        tray->hide();
    RemoveWheelHook(*this);
    qrxPicViewer1->PanViewHide();
    MediaPlayer1->Stop();
    DdeSource->close();
    form2->close();
    event->accept();
    emit Unloaded();
}

} // namespace tarvo
