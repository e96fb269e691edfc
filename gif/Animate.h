#pragma once
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include "platform/threads/Future.h"

#include <functional>

#if defined(KINTORAX_BUILD)
#define KINTORAX_EXPORT Q_DECL_EXPORT
#else
#define KINTORAX_EXPORT Q_DECL_IMPORT
#endif

class QLabel;
class QMovie;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QUrl;
namespace forms {
class PropertyBag;
}

// Shows a picture file or a picture at a web address (http, https), animated
// GIF files included, and opens a link (a program, a document or a web
// address) when the user clicks it.
class KINTORAX_EXPORT Animate : public QWidget {
    Q_OBJECT
public:
    enum Show_CommonDialog : int { ShowCD = 0 };

    // What a click on the picture opens.
    struct LinkRequest {
        enum Kind { WebAddress, Program, Document } kind = Document;
        QString target;       // the address, or the path of the program or document
        QStringList arguments; // for a program
        QString workingFolder; // for a program
    };
    using LinkOpener = std::function<void(const LinkRequest &)>;

    explicit Animate(QWidget *parent = nullptr);
    ~Animate() override;

    QString sAnimationPath() const { return animationPath_; }
    // Loads the picture to measure it and sizes the control to it; a file
    // that cannot be read raises forms::Error and stores nothing. A web
    // address is fetched in the background and sizes the control when it
    // arrives; one that fails shows nothing.
    void setsAnimationPath(const QString &New_sAnimationPath);
    QString sLinkAddress() const { return linkAddress_; }
    void setsLinkAddress(const QString &New_sLinkAddress);
    bool bLink() const { return link_; }
    void setbLink(bool New_bLink);
    int sClickToShowCommonDialog() const { return showCD_; }
    // Opens the file chooser; a chosen file becomes sAnimationPath.
    void setsClickToShowCommonDialog(int New_ClickToShowCommonDialog);

    // The container's property store.
    void InitProperties();
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

    // The animation shown (null when nothing is shown).
    QMovie *movie() const { return movie_; }
    // A picture at a web address is on its way.
    bool isFetching() const { return reply_ != nullptr; }
    // Decodes of fetched pictures no control waits for any more (another
    // picture was asked for, or the control went) that have not ended and
    // been let go yet (tests).
    static int droppedDecodes();
    // The background colour of the shown picture's pane.
    QColor paneBackColor() const;

    // What a link address opens: a web address through the desktop, a
    // program started with the argument "1", else a document opened.
    static LinkRequest linkRequest(const QString &address);
    // Replaces what carries out a link (tests); null restores the default.
    static void setLinkOpener(LinkOpener opener);
    // Largest picture fetched from a web address: what an animation needs,
    // far below the largest file read.
    static constexpr qint64 kMaxWebBytes = 32 * 1024 * 1024;
    // Largest picture fetched from a web address and longest wait for it
    // (tests); 0 restores a default (kMaxWebBytes, 20 seconds).
    static void setWebLimits(qint64 maxBytes, int timeoutMs);

    // The control's size for the picture shown, else its design size.
    QSize sizeHint() const override;

signals:
    void MouseDown();
    void MouseUp();
    void MouseEnteredAnimation();
    void MouseExitedAnimation();
    // A property changed, for the container to save (the property's name).
    void PropertyChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void NavigateAnimation();
    void sizeToPicture(const QString &path);
    void sizeTo(QSize picture);
    void clearShown();
    void fetch(const QUrl &address);
    void dropFetch();
    // Shows the bytes: as an animation, else as a still picture; its size
    // when something is shown.
    QSize showBytes(const QByteArray &bytes);
    // Fetched bytes are looked at and a still picture decoded on another
    // thread; what comes back is shown, unless another picture was asked
    // for meanwhile (the decode is then dropped).
    struct Decoded {
        QByteArray animation; // bytes to play, or empty
        QImage still;         // a still picture, or null
    };
    void decodeFetched(QByteArray bytes, bool sizeIt);
    // The decode under way goes on without the control: nothing waits for
    // it, and it is let go once it has ended.
    void dropDecode();
    void takeDecoded();
    void showDecoded(const Decoded &d, bool sizeIt);
    QSize showMovie(const QByteArray &bytes);
    bool linkActive() const;
    void applyAmbientBackColor();

    QLabel *Web = nullptr;
    QMovie *movie_ = nullptr;
    QBuffer *buffer_ = nullptr;
    QNetworkAccessManager *network_ = nullptr;
    QNetworkReply *reply_ = nullptr;
    bool sizeOnArrival_ = false; // a fetch the let started sizes the control
    QByteArray received_;        // what the fetch under way has brought
    QSize pictureSize_;          // the picture shown, or invalid
    threads::Future<Decoded> decoding_; // the picture asked for last
    bool decodingSizes_ = false; // and whether it sizes the control
    QTimer *decodeCheck_ = nullptr;
    QString animationPath_;
    QString linkAddress_;
    bool link_ = false;
    int showCD_ = ShowCD;
};
