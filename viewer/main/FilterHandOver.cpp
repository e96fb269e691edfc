#include "viewer/main/FilterHandOver.h"
#include "viewer/main/Form1.h"
#include "viewer/main/FileOpener.h"
#include "viewer/main/MainMenus.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/Responder.h"
#include "platform/forms/ResumeNext.h"
#include "platform/imagecontrol/ImageControl.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxPicViewer.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QProcess>

namespace {

void clearClipboard()
{
    clipboard::OpenClipboard();
    clipboard::EmptyClipboard();
    clipboard::CloseClipboard();
}

} // namespace

FilterHandOver::FilterHandOver(Form1 &form) : form_(form), editor_(paths::programPath(QStringLiteral("Filters"))) {}

QString FilterHandOver::tempBmpPath() { return paths::programFolder() + QStringLiteral("/temp.bmp"); }

void FilterHandOver::CopyPictureToClipboard()
{
    clearClipboard();
    if (const auto pic = form_.PS1->Picture(); pic && !pic->isNull())
        clipboard::setPicture(pic);
}

void FilterHandOver::goeBox(EditorOperation operation)
{
    forms::Hourglass busy;
    if (form_.PS1->PictureWidth() == 0)
        return;
    form_.StopSlideAll();
    form_.SaveUndoPicture();
    ImageControl &control = *form_.zendoPicopen;
    try {
        CopyPictureToClipboard();
        control.ClearImage();
        control.PasteImage();
        // The clipboard has carried the picture; what is found there later
        // is the editor's.
        clearClipboard();
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description(), forms::vbExclamation);
        return;
    }
    // The editor starts only on a picture and an operation that were both
    // written: temp.bmp first, so a failure leaves no operation behind.
    const bool written =
        forms::ResumeNext<forms::Error>{lcViewer}([&] { control.SaveAsBmp(tempBmpPath()); }) &&
        config::WriteConfigValue(QString::number(int(operation)), config::keys::Filter);
    control.ClearImage();
    if (!written) {
        config::ReportUnwritten(QStringLiteral("The picture could not be handed to the filter editor"));
        return;
    }
    if (!QProcess::startDetached(editor_, {}, paths::programFolder())) {
        forms::MsgBox(QStringLiteral("The filter editor could not be started:\n%1").arg(editor_),
                      forms::vbExclamation);
        return;
    }
}

void FilterHandOver::paneMouseDown(short Button)
{
    if (Button == 2) {
        if (QMenu *popup = form_.Menus->menu(QStringLiteral("CmdRm")))
            popup->popup(QCursor::pos());
        return;
    }
    // The editor says so just before it puts the picture on the clipboard:
    // until it is there, the next press looks again. A picture waits for
    // the press whatever was shown since, also over a restart.
    if (!pictureWaiting())
        return;
    // Only the editor's picture is taken: not one copied elsewhere after text
    // had hidden it.
    const std::optional<QImage> back = clipboard::image();
    if (!back || back->isNull() || !isEditorsPicture(*back))
        return;
    forms::Hourglass busy;
    QLabel *state = form_.StateBar.value(0);
    const QString caption = state ? state->text() : QString();
    if (state)
        state->setText(QStringLiteral("Loading..."));
    show(*back);
    config::WriteConfigValueOrLog(QStringLiteral("0"), config::keys::WinState, lcViewer());
    if (state)
        state->setText(caption);
    form_.SaveRedoPicture();
}

bool FilterHandOver::pictureWaiting()
{
    bool ok = false;
    return config::ReadConfigValue(config::kSection, config::keys::WinState).trimmed().toInt(&ok) == 1 && ok;
}

bool FilterHandOver::isEditorsPicture(const QImage &picture)
{
    const QImage saved = codecs::readPictureFile(tempBmpPath());
    return saved.size() == picture.size() &&
           saved.convertToFormat(QImage::Format_RGB32) == picture.convertToFormat(QImage::Format_RGB32);
}

void FilterHandOver::Pasteebox()
{
    const std::optional<QImage> img = clipboard::image();
    if (img && !img->isNull())
        show(*img);
}

void FilterHandOver::show(const QImage &picture)
{
    // The address names temp.bmp only when it holds the picture shown.
    const QString path = tempBmpPath();
    QString error;
    const bool written = codecs::writePictureFile(picture, path, codecs::PictureFormat::Bmp, 90, &error);
    if (written)
        form_.Xiala->setEditText(path);
    else
        qCWarning(lcViewer).noquote() << path << "could not be written:" << error;
    form_.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(picture)));
    clearClipboard();
    form_.setPictureSizeText();
    // The status bar and the strip name the file now shown, as the address
    // does; stepping goes on from the file the picture came from.
    if (written) {
        form_.ShowPictureInfo(path);
        form_.fileOpener().markInStrip(path);
    }
}
