#include "gif/Animate.h"

#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/forms/Error.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Twips.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QProcess>
#include <QUrl>

namespace {

const QString kSource = QStringLiteral("Animate");

void openLinkOnDesktop(const Animate::LinkRequest &r)
{
    switch (r.kind) {
    case Animate::LinkRequest::WebAddress:
        QDesktopServices::openUrl(QUrl(r.target));
        break;
    case Animate::LinkRequest::Program:
        QProcess::startDetached(r.target, r.arguments, r.workingFolder);
        break;
    case Animate::LinkRequest::Document:
        QDesktopServices::openUrl(QUrl::fromLocalFile(r.target));
        break;
    }
}

Animate::LinkOpener &linkOpener()
{
    static Animate::LinkOpener opener = openLinkOnDesktop;
    return opener;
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
    Web->installEventFilter(this);
    Web->setGeometry(rect());
}

Animate::~Animate() = default;

void Animate::setsAnimationPath(const QString &New_sAnimationPath)
{
    sizeToPicture(New_sAnimationPath);
    animationPath_ = New_sAnimationPath;
    emit PropertyChanged(QStringLiteral("sAnimationPath"));
    NavigateAnimation();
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
        throw forms::Error(missing ? 53 : 481, kSource,
                           missing ? QStringLiteral("File not found") : QStringLiteral("Invalid picture"));
    }
    const int w = forms::pixelsToTwipsX(pic.width()) + 50;
    const int h = forms::pixelsToTwipsY(pic.height()) + 120;
    resize(forms::twipsToPixelsX(w), forms::twipsToPixelsY(h));
}

void Animate::NavigateAnimation()
{
    if (animationPath_.trimmed().isEmpty())
        return;
    Web->setMovie(nullptr);
    Web->clear();
    delete movie_;
    movie_ = nullptr;
    delete buffer_;
    buffer_ = nullptr;

    // The bytes are read here; decoders see only them.
    QByteArray bytes;
    if (codecs::isPlainFileOrMissing(animationPath_)) {
        QFile f(animationPath_);
        if (f.open(QIODevice::ReadOnly) && f.size() <= codecs::kMaxFileBytes)
            bytes = f.readAll();
    }
    if (bytes.isEmpty())
        return;
    buffer_ = new QBuffer(this);
    buffer_->setData(bytes);
    buffer_->open(QIODevice::ReadOnly);
    movie_ = new QMovie(buffer_, QByteArray(), this);
    if (movie_->isValid()) {
        movie_->setCacheMode(QMovie::CacheNone);
        Web->setMovie(movie_);
        movie_->start();
    } else {
        // A still picture in a format the animation reader lacks.
        delete movie_;
        movie_ = nullptr;
        delete buffer_;
        buffer_ = nullptr;
        const gdi::StdPicture pic = codecs::loadPicture(animationPath_);
        if (!pic.isNull())
            Web->setPixmap(QPixmap::fromImage(pic.toImage()));
    }
    applyAmbientBackColor();
}

bool Animate::linkActive() const
{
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
    linkOpener() = opener ? std::move(opener) : LinkOpener(openLinkOnDesktop);
}

QColor Animate::paneBackColor() const
{
    return Web->palette().color(QPalette::Window);
}

void Animate::applyAmbientBackColor()
{
    const QWidget *container = parentWidget();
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
    return QWidget::eventFilter(watched, event);
}

void Animate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyAmbientBackColor();
}
