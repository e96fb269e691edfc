#include "viewer/main/FileOpener.h"
#include "viewer/main/Form1.h"
#include "viewer/main/FolderFileList.h"
#include "viewer/main/CommandStates.h"
#include "platform/forms/FileListBox.h"
#include "platform/imagecontrol/ImageControl.h"
#include "viewer/main/Startup.h"
#include "controls/qrxPicViewer.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "platform/forms/Numbers.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/JpegFile.h"
#include "platform/codecs/PictureFormat.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "platform/imagecontrol/ImageControl.h"
#include "platform/media/FlashPlayer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/shell/PathText.h"
#include "platform/shell/ShellOpen.h"

#include <QUrl>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <functional>

const QStringList FileOpener::kNotAPicture{"did", "avi", "dat", "icl", "jif", "mp3",
                                           "asf", "vod", "htm", "html", "swf"};
const QStringList FileOpener::kMediaExtensions{"avi", "mpeg", "asf", "dat", "vob", "mp3", "mid",
                                               "midi", "wm", "wma", "wmv", "wav", "asx", "mpg"};
const QStringList FileOpener::kImageControlFormats{"psd", "pcx", "tga", "tif", "lbm", "bbm", "png", "wmf", "pcd",
                                                   "psp", "pbm", "ico", "rle", "sgi", "tiff", "vda", "vst", "dib"};
// Only plain pages go to the browser; applications written as pages (hta)
// are never handed to the desktop.
const QStringList FileOpener::kWebPages{"htm", "html"};

namespace {

// Nothing was shown, and nothing is to be said about it.
struct Refused {};

// The picture load of the forms runtime: bitmaps, GIF, JPEG, icons and
// metafiles, nothing else.
gdi::StdPicture runtimeLoadPicture(const QString &path)
{
    using codecs::PictureFormat;
    switch (codecs::formatFromExtension(path)) {
    case PictureFormat::Bmp:
    case PictureFormat::Gif:
    case PictureFormat::Jpeg:
    case PictureFormat::Ico:
    case PictureFormat::Wmf:
    case PictureFormat::Emf: break;
    default:
        throw forms::Error(481, QStringLiteral("Form1"), QStringLiteral("Invalid picture"));
    }
    QString error;
    gdi::StdPicture p = codecs::loadPicture(path, &error);
    if (p.isNull())
        throw forms::Error(481, QStringLiteral("Form1"), error);
    return p;
}

// A JPEG file decoded straight into a picture as it is read, at full size;
// null when it is no such file, which then takes the image control's load.
gdi::StdPicture directJpeg(const QString &path)
{
    if (codecs::formatFromExtension(path) != codecs::PictureFormat::Jpeg || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > codecs::kMaxFileBytes)
        return {};
    if (codecs::formatFromContent(file.peek(codecs::kSniffBytes)) != codecs::PictureFormat::Jpeg)
        return {};
    gdi::StdPicture pic;
    if (codecs::readJpeg(file, file.size(), &pic) != codecs::JpegResult::Done)
        return {};
    return pic;
}

// Runs its work when its event comes up in the queue, then goes.
class QueuedWork : public QObject {
public:
    QueuedWork(QObject *owner, std::function<void()> work) : QObject(owner), work_(std::move(work)) {}
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        const std::function<void()> work = std::move(work_);
        deleteLater();
        work();
        return true;
    }

private:
    std::function<void()> work_;
};

// Work queued behind the paint requests already waiting (they are posted at
// low priority); it is dropped with owner.
void afterQueuedPaint(QObject *owner, std::function<void()> work)
{
    QCoreApplication::postEvent(new QueuedWork(owner, std::move(work)), new QEvent(QEvent::User),
                                Qt::LowEventPriority);
}

QLabel *status(Form1 &f, int i)
{
    return f.StateBar.value(i);
}

} // namespace

QString FileOpener::FormatFileSize(int64_t Size)
{
    if (Size <= 1024)
        return QString::number(Size) + QStringLiteral(" Bytes");
    double v = static_cast<double>(Size) / 1024;
    QString unit = QStringLiteral(" Kb");
    if (v > 1024) {
        v /= 1024;
        unit = QStringLiteral(" Mb");
    }
    QString text = QString::number(v, 'g', 15);
    const int dot = text.indexOf(u'.');
    if (dot >= 0)
        text = text.left(dot + 3);
    return text + unit;
}

void FileOpener::reportLoadFailure(const QString &path) const
{
    // A decode the program's end gave up (a termination signal) is no fault
    // of the file's.
    if (!passOverFailures && !codecs::decodesGivenUp() && QFileInfo(path).isFile())
        forms::MsgBox(QStringLiteral("Unexpected error loading image:\n") + path,
                      forms::vbExclamation | forms::vbOKOnly);
}

// The image control's picture into the pane at its full size; the pane
// shrinks only what it draws.
void FileOpener::showInPane()
{
    // Handed over directly: the user's clipboard is left alone. The
    // conversion ends a load: the program's end gives it up.
    f_.PS1->setPicture(std::make_shared<gdi::StdPicture>(f_.zendoPicopen->Picture(codecs::decodesGivenUp)));
}

void FileOpener::OpenAddressPath() { openPath(f_.Xiala->currentText()); }

void FileOpener::openPath(const QString &path)
{
    forms::ReentryGuard guard(busy_);
    if (guard.alreadyRunning())
        return;
    forms::Hourglass hourglass;
    const QString ext = shell::GetExtension(path);
    try {
        if (ext == QStringLiteral("gif")) {
            f_.flashPlayer()->Stop();
            f_.mediaPlayer()->Stop();
            f_.ShockwaveFlash1.widget()->hide();
            f_.MediaPlayer1.widget()->hide();
        }
        // A sound or video goes to the media player, which says when it
        // cannot play it, never to the picture load.
        if (!kNotAPicture.contains(ext) && !kMediaExtensions.contains(ext)) {
            ImageControl &ic = *f_.zendoPicopen;
            try {
                ic.ClearImage();
                gdi::StdPicture jpeg = directJpeg(path);
                if (!jpeg.isNull()) {
                    // Shown as decoded: later commands take the pane's picture.
                    f_.PS1->setPicture(std::make_shared<gdi::StdPicture>(std::move(jpeg)));
                    ShowPictureInfo(path);
                    f_.ResetUndo();
                    f_.UpdateCommandStates(true);
                    standOn(path);
                    return;
                }
                ic.LoadImageFile(path);
            } catch (const forms::Error &) {
                reportLoadFailure(path);
                return;
            }
            showInPane();
            ShowPictureInfo(path);
            f_.ResetUndo();
        } else {
            if (!f_.optTools[3]->isChecked())
                f_.OCbrowse();
            OpenMediaByExtension(path);
            ShowPictureInfo(path);
        }
        // A file is open: the commands that need one come on.
        f_.UpdateCommandStates(true);
        standOn(path);
    } catch (const Refused &) {
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}

void FileOpener::OpenMediaByExtension(const QString &FileName)
{
    const QString ext = shell::GetExtension(FileName);
    forms::Hourglass hourglass;
    if (ext == QStringLiteral("swf")) {
        f_.mediaPlayer()->Stop();
        f_.ShockwaveFlash1.widget()->raise();
        f_.MediaPlayer1.widget()->hide();
        f_.ShockwaveFlash1.widget()->show();
        f_.flashPlayer()->setMovie(FileName);
    } else if (kMediaExtensions.contains(ext)) {
        f_.flashPlayer()->Stop();
        f_.MediaPlayer1.widget()->raise();
        f_.ShockwaveFlash1.widget()->hide();
        f_.MediaPlayer1.widget()->show();
        f_.mediaPlayer()->Stop();
        f_.mediaPlayer()->Open(FileName);
    } else if (kWebPages.contains(ext)) {
        if (!QFileInfo(FileName).isFile())
            throw Refused{};
        shell::ShellOpen(QUrl::fromLocalFile(FileName));
    } else if (ext == QStringLiteral("hta")) {
        throw Refused{};
    } else {
        f_.PS1->setPicture(std::make_shared<gdi::StdPicture>(runtimeLoadPicture(FileName)));
    }
    f_.Xiala->setEditText(FileName);
    ShowPictureInfo(FileName);
}

void FileOpener::openPsd(const QString &FileName)
{
    forms::Hourglass hourglass;
    ImageControl &ic = *f_.zendoPicopen;
    ic.ClearImage();
    ic.LoadImageFile(FileName);
    showInPane();
    status(f_, 6)->setText(QStringLiteral("     %1 Pixel").arg(f_.PS1->PictureWidth()));
    status(f_, 7)->setText(QStringLiteral("     %1 Pixel").arg(f_.PS1->PictureHeight()));
    f_.Xiala->setEditText(FileName);
}

void FileOpener::fileOpen(int Index, const QString &FileName)
{
    forms::ReentryGuard guard(busy_);
    if (guard.alreadyRunning())
        return;
    forms::Hourglass hourglass;
    const QString before = CurrentFilePath;
    CurrentFilePath = FileName;
    const QString ext = shell::GetExtension(FileName);
    const forms::LoopGuard after{&f_, f_.PS1, f_.zendoPicopen};
    forms::DoEvents();
    if (!after.stands()) {
        CurrentFilePath = before;
        return;
    }

    bool shown = false, refused = false;
    try {
        OpenMediaByExtension(FileName);
        shown = true;
    } catch (const Refused &) {
        refused = true;
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
    if (kImageControlFormats.contains(ext)) {
        try {
            openPsd(FileName);
            shown = true;
            status(f_, 1)->setText(QStringLiteral("     ") + QFileInfo(FileName).fileName());
            if (QFileInfo(FileName).isFile())
                status(f_, 8)->setText(QStringLiteral("     ") + FormatFileSize(QFileInfo(FileName).size()));
        } catch (const std::exception &e) {
            forms::logSwallowed(lcViewer(), e);
        }
    }
    // Found by its name: the folder's files may have changed during the
    // pause, and Index with them.
    try {
        f_.folderFileList().standOn(FileName, Index);
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
    if (!shown) {
        // Nothing changes: no recent entry, the undo store and the picture stay.
        CurrentFilePath = before;
        if (!refused)
            reportLoadFailure(FileName);
        return;
    }
    // Recorded as recently opened once the picture is painted: the pane's
    // paint request already waits in the event queue at low priority, and
    // the database write (a synchronous disk commit) is queued behind it.
    afterQueuedPaint(&f_, [&f = f_, FileName] {
        try {
            f.AddFavourite(3, FileName, QStringLiteral("a"));
            f.LoadFavourites(3);
        } catch (const std::exception &e) {
            forms::logSwallowed(lcViewer(), e);
        }
    });
    markInStrip(FileName);
    try {
        f_.UpdateCommandStates(true);
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
    try {
        f_.ResetUndo();
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}

void FileOpener::ShowPictureInfo(const QString &FileName)
{
    status(f_, 1)->setText(FileName);
    // A file removed since it was read has no size to give; the picture it
    // gave has its dimensions all the same.
    const QFileInfo fi(FileName);
    if (fi.exists())
        status(f_, 8)->setText(QStringLiteral(" Size: ") + FormatFileSize(fi.size()));
    else
        status(f_, 8)->clear();
    ShowPictureSize();
}

void FileOpener::ShowPictureSize()
{
    status(f_, 6)->setText(QStringLiteral(" Width: %1 Pixel").arg(f_.PS1->PictureWidth()));
    status(f_, 7)->setText(QStringLiteral(" Height: %1 Pixel").arg(f_.PS1->PictureHeight()));
}

void FileOpener::PS1_Zoom()
{
    int percent = f_.PS1->ZoomFactor() * 100;
    // Fitted, the picture is drawn at the surface's size, whatever the factor.
    const QWidget *surface = f_.PS1->findChild<QWidget *>(QStringLiteral("iDst"), Qt::FindDirectChildrenOnly);
    const int w = f_.PS1->PictureWidth();
    if (f_.PS1->BestFitMode() && surface && w > 0)
        percent = forms::roundEven(100.0 * surface->width() / w);
    status(f_, 3)->setText(QStringLiteral("      %1%").arg(percent));
}

void FileOpener::standOn(const QString &path)
{
    if (f_.Xiala->currentText() != path)
        f_.Xiala->setEditText(path);
    markInStrip(path);
    f_.folderFileList().standOn(path);
}

void FileOpener::markInStrip(const QString &path)
{
    if (auto *strip = qobject_cast<ThumbNailList *>(f_.ThumBottom.widget()))
        strip->MarkFile(path);
}

void FileOpener::ShownFileGone()
{
    // The pane stays empty when it is laid out again (the window shown or
    // resized); stepping goes on from the picture.
    f_.PS1->ClearUntilNextPicture();
    // The pane's surface held the keys; the window takes them now.
    f_.focusPicture();
    f_.ResetUndo();
    CurrentFilePath.clear();
    f_.Xiala->setEditText(QString());
    for (int i : {1, 6, 7, 8})
        status(f_, i)->clear();
    markInStrip(QString());
    f_.Commands->ShownFileGone();
}
