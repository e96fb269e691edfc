/*
 * Shows a picture or animation from a local file or an http or https address in a label that fills
 * the control, and opens a link when the label is pressed. Local files are read and shown at once;
 * web addresses are fetched under a byte cap and timeout, then decoded on a worker future that a
 * timer polls. A new path or the destructor drops the fetch and the decode; unfinished decodes are
 * parked in a shared list that a timer sweeps. Properties go through a property bag, and mouse
 * events on the label come out as the control's signals.
 */
#include "gif/Animate.h"

#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureFormat.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Twips.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Source name given to errors this file raises.
const QString kSource = QStringLiteral("Animate");

void openLinkOnDesktop(const Animate::LinkRequest &r)
{
    switch (r.kind) {
    case Animate::LinkRequest::WebAddress:
        QDesktopServices::openUrl(QUrl(r.target));
        break;
    case Animate::LinkRequest::Program:
        // Programs are started detached with the request's arguments and working folder.
        QProcess::startDetached(r.target, r.arguments, r.workingFolder);
        break;
    case Animate::LinkRequest::Document:
        QDesktopServices::openUrl(QUrl::fromLocalFile(r.target));
        break;
    }
}

Animate::LinkOpener &linkOpener()
{
    // One opener for every Animate, replaced through setLinkOpener.
    static Animate::LinkOpener opener = openLinkOnDesktop;
    return opener;
}

constexpr int kWebTimeoutMs = 20'000;

// Process-wide limits; fetch copies them at its start, so setWebLimits affects only later fetches.
struct WebLimits {
    qint64 maxBytes = Animate::kMaxWebBytes;
    int timeoutMs = kWebTimeoutMs;
};

WebLimits &webLimits()
{
    static WebLimits limits;
    return limits;
}

// An http or https address with a host; anything else is taken as a file.
bool isWebAddress(const QString &path)
{
    const QUrl url(path.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Work nobody waits for any more, each held by a test of whether it has
// ended. Looked at from the event loop and let go, with what it holds, once
// it has; what is left when the application goes is waited for then.
std::vector<std::function<bool()>> &droppedWork()
{
    static std::vector<std::function<bool()>> work;
    return work;
}

void letGoOfEndedWork()
{
    auto &work = droppedWork();
    // Each stored test is run and those that report an end are erased, which lets go of what they
    // hold.
    std::erase_if(work, [](const std::function<bool()> &ended) { return ended(); });
}

void dropWork(std::function<bool()> ended)
{
    static QPointer<QTimer> sweep;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // waited for here
    droppedWork().push_back(std::move(ended));
    // One sweep timer serves all dropped work; it is owned by the application, the QPointer clears
    // if it is deleted, and it stops once the list is empty.
    if (!sweep) {
        sweep = new QTimer(app);
        sweep->setInterval(forms::timerInterval(50));
        QObject::connect(sweep, &QTimer::timeout, [] {
            letGoOfEndedWork();
            if (droppedWork().empty() && sweep)
                sweep->stop();
        });
        static bool waitAtEnd = false;
        // The post routine is registered once; clearing the list at shutdown destroys whatever is
        // still held.
        if (!std::exchange(waitAtEnd, true))
            qAddPostRoutine([] { droppedWork().clear(); });
    }
    // Restarted on every drop, since the sweep may have stopped.
    sweep->start();
}

} // namespace

Animate::Animate(QWidget *parent) : QWidget(parent)
{
    // Design size 2745 x 300 twips.
    resize(forms::twipsToPixelsX(2745), forms::twipsToPixelsY(300));
    Web = new QLabel(this);
    Web->setObjectName(QStringLiteral("Web"));
    Web->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Web->setAutoFillBackground(true);
    Web->setMouseTracking(true);
    // The control watches the label's events to re-emit them as its own signals.
    Web->installEventFilter(this);
    Web->setGeometry(rect());
}

Animate::~Animate()
{
    dropFetch();
    dropDecode();
}

void Animate::setsAnimationPath(const QString &New_sAnimationPath)
{
    // A local file is sized first; sizeToPicture throws when it cannot load, so a bad path leaves
    // the old path and display unchanged.
    const bool web = isWebAddress(New_sAnimationPath);
    if (!web)
        sizeToPicture(New_sAnimationPath);
    animationPath_ = New_sAnimationPath;
    emit PropertyChanged(QStringLiteral("sAnimationPath"));
    NavigateAnimation();
    // Set after NavigateAnimation, whose clearShown resets it; it stays true only while a web
    // fetch is running.
    sizeOnArrival_ = web && reply_;
}

void Animate::setsLinkAddress(const QString &New_sLinkAddress)
{
    linkAddress_ = New_sLinkAddress;
    emit PropertyChanged(QStringLiteral("sLinkAddress"));
}

void Animate::setbLink(bool New_bLink)
{
    link_ = New_bLink;
    emit PropertyChanged(QStringLiteral("bLink"));
}

void Animate::setsClickToShowCommonDialog(int New_ClickToShowCommonDialog)
{
    // The dialog opens on every call; cancelling or a blank name leaves the shown picture,
    // otherwise the first file becomes the animation path.
    showCD_ = New_ClickToShowCommonDialog;
    emit PropertyChanged(QStringLiteral("sClickToShowCommonDialog"));
    forms::FileDialogRequest req;
    req.title = QStringLiteral("SELECT FILE FOR  sLinkAddress  PROPERTY");
    req.filter = QStringLiteral("Image files (*.gif *.jpeg *.jpg *.bmp)");
    const QStringList chosen = forms::responder().openFiles(req);
    const QString file = chosen.isEmpty() ? QString() : chosen.first();
    if (file.trimmed().isEmpty())
        return;
    setsAnimationPath(file);
}

void Animate::InitProperties()
{
    animationPath_.clear();
    linkAddress_.clear();
    // showCD_ is left as it is.
    link_ = false;
}

void Animate::ReadProperties(const forms::PropertyBag &bag)
{
    // The saved path is shown when the control shows; no resize.
    animationPath_ = bag.ReadProperty(QStringLiteral("sAnimationPath"), QString()).toString();
    linkAddress_ = bag.ReadProperty(QStringLiteral("sLinkAddress"), QString()).toString();
    link_ = bag.ReadProperty(QStringLiteral("bLink"), false).toBool();
}

void Animate::WriteProperties(forms::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("sAnimationPath"), animationPath_, QString());
    bag.WriteProperty(QStringLiteral("sLinkAddress"), linkAddress_, QString());
    bag.WriteProperty(QStringLiteral("bLink"), link_, false);
    bag.WriteProperty(QStringLiteral("ClickToShowCommonDialog"), showCD_);
}

void Animate::sizeToPicture(const QString &path)
{
    QString error;
    const gdi::StdPicture pic = codecs::loadPicture(path, &error);
    if (pic.isNull()) {
        const bool missing = !QFileInfo::exists(path);
        // Error 53 when the file does not exist, 481 when it exists but does not load.
        throw forms::Error(missing ? 53 : 481, kSource,
                           missing ? QStringLiteral("File not found") : QStringLiteral("Invalid picture"));
    }
    sizeTo(QSize(pic.width(), pic.height()));
}

void Animate::sizeTo(QSize picture)
{
    // Pads the picture by 50 twips across and 120 down, then converts back to pixels.
    const int w = forms::pixelsToTwipsX(picture.width()) + 50;
    const int h = forms::pixelsToTwipsY(picture.height()) + 120;
    resize(forms::twipsToPixelsX(w), forms::twipsToPixelsY(h));
}

QSize Animate::sizeHint() const
{
    // With no picture shown the hint is the design size.
    if (!pictureSize_.isValid())
        return {forms::twipsToPixelsX(2745), forms::twipsToPixelsY(300)};
    return {forms::twipsToPixelsX(forms::pixelsToTwipsX(pictureSize_.width()) + 50),
            forms::twipsToPixelsY(forms::pixelsToTwipsY(pictureSize_.height()) + 120)};
}

void Animate::clearShown()
{
    dropFetch();
    dropDecode();
    if (pictureSize_.isValid()) {
        pictureSize_ = QSize();
        updateGeometry();
    }
    // The movie is detached from the label before it and then its buffer are deleted, since the
    // movie reads from the buffer.
    Web->setMovie(nullptr);
    Web->clear();
    delete movie_;
    movie_ = nullptr;
    delete buffer_;
    buffer_ = nullptr;
}

void Animate::NavigateAnimation()
{
    // A blank path leaves whatever is shown.
    if (animationPath_.trimmed().isEmpty())
        return;
    const bool web = isWebAddress(animationPath_);
    const QUrl address(animationPath_.trimmed());
    // Shown while it is still on its way: the fetch goes on.
    if (web && reply_ && reply_->request().url() == address)
        return;
    // Anything else running or shown is cleared before the new path is loaded.
    clearShown();
    if (web) {
        fetch(address);
        return;
    }

    // The bytes are read here; decoders see only them.
    QByteArray bytes;
    // Only plain or missing paths are opened; a file over the cap or that will not open leaves
    // bytes empty, so nothing is shown.
    if (codecs::isPlainFileOrMissing(animationPath_)) {
        QFile f(animationPath_);
        if (f.open(QIODevice::ReadOnly) && f.size() <= codecs::kMaxFileBytes)
            bytes = f.readAll();
    }
    showBytes(bytes);
}

void Animate::fetch(const QUrl &address)
{
    // Created on the first fetch and owned by the control.
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    const WebLimits limits = webLimits();
    QNetworkRequest request(address);
    request.setTransferTimeout(limits.timeoutMs);
    QNetworkReply *reply = network_->get(request);
    // reply_ marks the current fetch; each handler compares its own reply against it, so late
    // signals from a dropped reply do nothing.
    reply_ = reply;
    received_.clear();
    // The reply holds little before it is taken: the bytes are held once.
    reply->setReadBufferSize(1 << 20);
    // A server that keeps sending slowly is given up as one that sends nothing.
    QTimer::singleShot(limits.timeoutMs, reply, &QNetworkReply::abort);
    // A declared length past the cap is refused before its body comes.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, limits] {
        // With no declared length the header reads as 0 and nothing is refused here.
        if (reply == reply_ && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limits.maxBytes)
            dropFetch();
    });
    // Taken as it comes, so that no more than the cap is ever held.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, limits] {
        if (reply != reply_)
            return;
        // Example: a cap of 1000 with 900 held and 200 available drops the fetch.
        if (received_.size() + reply->bytesAvailable() > limits.maxBytes) {
            dropFetch();
            return;
        }
        received_ += reply->readAll();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, limits] {
        if (reply != reply_)
            return;
        reply_ = nullptr;
        reply->deleteLater();
        // The size flag and the bytes are taken before the error check, so both are reset even
        // when nothing is shown.
        const bool sizeIt = std::exchange(sizeOnArrival_, false);
        QByteArray bytes = std::exchange(received_, {});
        if (reply->error() != QNetworkReply::NoError)
            return;
        // The last unread bytes are checked against the cap as well.
        if (bytes.size() + reply->bytesAvailable() > limits.maxBytes)
            return;
        bytes += reply->readAll();
        decodeFetched(std::move(bytes), sizeIt);
    });
}

void Animate::dropFetch()
{
    // Cleared even when no reply is running.
    sizeOnArrival_ = false;
    // What came so far is let go at once.
    QByteArray().swap(received_);
    if (!reply_)
        return;
    QNetworkReply *reply = std::exchange(reply_, nullptr);
    // Disconnecting first keeps the reply's handlers from running during and after abort.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void Animate::decodeFetched(QByteArray bytes, bool sizeIt)
{
    const QString webPath = QUrl(animationPath_.trimmed()).path();
    // The extension of the address path is used only when the image reader cannot read the bytes.
    const codecs::PictureFormat fromName = codecs::formatFromExtension(webPath);
    dropDecode();
    decodingSizes_ = sizeIt;
    // The bytes are moved into the worker, which touches only them and fromName.
    decoding_ = threads::Future<Decoded>([fromName, bytes = std::move(bytes)]() mutable {
        Decoded d;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // Any frame count other than one, including an unknown count, keeps the raw bytes for
            // a movie; otherwise a single frame is read.
            if (reader.canRead() && reader.supportsAnimation() && reader.imageCount() != 1)
                d.animation = bytes;
            else if (reader.canRead())
                d.still = reader.read();
        }
        if (d.animation.isEmpty() && d.still.isNull())
            d.still = codecs::decodePicture(bytes, fromName);
        return d;
    });
    // Looked for from the event loop until it is there.
    if (!decodeCheck_) {
        decodeCheck_ = new QTimer(this);
        decodeCheck_->setInterval(forms::timerInterval(16));
        connect(decodeCheck_, &QTimer::timeout, this, &Animate::takeDecoded);
    }
    decodeCheck_->start();
}

void Animate::dropDecode()
{
    if (decodeCheck_)
        decodeCheck_->stop();
    if (!decoding_.valid())
        return;
    // The future is moved out so decoding_ becomes invalid, and it is kept alive in the shared
    // list until it is ready.
    auto work = std::make_shared<threads::Future<Decoded>>(std::exchange(decoding_, {}));
    dropWork([work] { return work->ready(); });
}

int Animate::droppedDecodes()
{
    // Counts every entry still parked in the shared list, whichever Animate dropped it.
    return int(droppedWork().size());
}

void Animate::takeDecoded()
{
    if (!decoding_.valid()) {
        decodeCheck_->stop();
        return;
    }
    if (!decoding_.ready())
        return;
    decodeCheck_->stop();
    // The result is taken once; takeDecoded stops the timer before showing it.
    showDecoded(decoding_.get(), decodingSizes_);
}

void Animate::showDecoded(const Decoded &d, bool sizeIt)
{
    QSize shown;
    if (!d.animation.isEmpty()) {
        shown = showMovie(d.animation);
    } else if (!d.still.isNull()) {
        Web->setPixmap(QPixmap::fromImage(d.still));
        shown = d.still.size();
    }
    // The background colour is applied even when nothing could be shown.
    applyAmbientBackColor();
    if (!shown.isValid())
        return;
    pictureSize_ = shown;
    updateGeometry();
    // sizeIt is true only for a web path set through setsAnimationPath.
    if (sizeIt)
        sizeTo(shown);
}

QSize Animate::showMovie(const QByteArray &bytes)
{
    buffer_ = new QBuffer(this);
    buffer_->setData(bytes);
    buffer_->open(QIODevice::ReadOnly);
    movie_ = new QMovie(buffer_, QByteArray(), this);
    // An invalid movie frees both objects and returns an invalid size, so callers can try a still
    // picture.
    if (!movie_->isValid()) {
        delete movie_;
        movie_ = nullptr;
        delete buffer_;
        buffer_ = nullptr;
        return {};
    }
    movie_->setCacheMode(QMovie::CacheNone);
    Web->setMovie(movie_);
    movie_->start();
    // The size is the movie's current frame rectangle.
    return movie_->frameRect().size();
}

QSize Animate::showBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QSize shown = showMovie(bytes);
    if (!shown.isValid()) {
        // A still picture in a format the animation reader lacks.
        const QImage picture = codecs::loadPicture(animationPath_).toImage();
        if (!picture.isNull()) {
            Web->setPixmap(QPixmap::fromImage(picture));
            shown = picture.size();
        }
    }
    applyAmbientBackColor();
    if (shown.isValid()) {
        pictureSize_ = shown;
        updateGeometry();
    }
    return shown;
}

bool Animate::linkActive() const
{
    // The link needs bLink set and a non-blank address.
    return link_ && !linkAddress_.trimmed().isEmpty();
}

Animate::LinkRequest Animate::linkRequest(const QString &address)
{
    LinkRequest r;
    r.target = address;
    const QUrl url(address.trimmed());
    // A scheme of one letter would be a drive, not an address.
    if (url.isValid() && url.scheme().size() > 1 && !url.isLocalFile()) {
        r.kind = LinkRequest::WebAddress;
        return r;
    }
    if (url.isLocalFile())
        r.target = url.toLocalFile();
    const QFileInfo fi(r.target);
    // An executable file is started with the argument 1 from the home folder; any other path opens
    // as a document.
    if (fi.isFile() && fi.isExecutable()) {
        r.kind = LinkRequest::Program;
        r.arguments = {QStringLiteral("1")};
        r.workingFolder = QDir::homePath();
    } else {
        r.kind = LinkRequest::Document;
    }
    return r;
}

void Animate::setLinkOpener(LinkOpener opener)
{
    // An empty opener puts back the desktop opener.
    linkOpener() = opener ? std::move(opener) : LinkOpener(openLinkOnDesktop);
}

void Animate::setWebLimits(qint64 maxBytes, int timeoutMs)
{
    // Zero or negative values put back the defaults.
    webLimits().maxBytes = maxBytes > 0 ? maxBytes : kMaxWebBytes;
    webLimits().timeoutMs = timeoutMs > 0 ? timeoutMs : kWebTimeoutMs;
}

QColor Animate::paneBackColor() const
{
    return Web->palette().color(QPalette::Window);
}

void Animate::applyAmbientBackColor()
{
    const QWidget *container = parentWidget();
    // The parent's window colour is used, or the control's own when it has no parent.
    const QColor ambient = (container ? container->palette() : palette()).color(QPalette::Window);
    QPalette p = Web->palette();
    p.setColor(QPalette::Window, ambient);
    Web->setPalette(p);
}

bool Animate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Web)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emit MouseDown();
        // The link opens on press, after MouseDown has been emitted.
        if (linkActive())
            linkOpener()(linkRequest(linkAddress_));
        break;
    case QEvent::MouseButtonRelease:
        emit MouseUp();
        break;
    case QEvent::Enter:
        emit MouseEnteredAnimation();
        Web->setToolTip(linkActive() ? QStringLiteral("click to activate  ") + linkAddress_ : QString());
        break;
    case QEvent::Leave:
        emit MouseExitedAnimation();
        unsetCursor();
        break;
    default:
        break;
    }
    // Events are never consumed here, so the label still gets them.
    return QWidget::eventFilter(watched, event);
}

void Animate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing reruns NavigateAnimation; a fetch already on its way for the same address is kept.
    NavigateAnimation();
    applyAmbientBackColor();
}

void Animate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pane fills the control; it has no frame or margins to hide.
    Web->setGeometry(rect());
}

void Animate::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A reparent or palette change can alter the ambient colour, so it is applied again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyAmbientBackColor();
}
