/*
 * The main window's output commands all work on the picture the pane PS1 shows: Save As, screen
 * capture, desktop wallpaper, a file's properties and printing. Saving and the wallpaper both copy
 * that picture into zendoPicopen and let it write the file, and savefailure::report tells of a
 * failed write. kTypes gives both the Save As filter list and the extension a name without one
 * receives, so its order must follow the dialog's filter indices. Screen capture records undo
 * before and redo after it replaces the picture.
 */
#include "viewer/main/OutputCommands.h"
#include "viewer/main/Form1.h"
#include "viewer/main/FolderFileList.h"
#include "platform/forms/FileListBox.h"
#include "viewer/main/Startup.h"
#include "controls/AAPrintPicture.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/Responder.h"
#include "viewer/dialogs/SaveFailure.h"
#include "viewer/dialogs/frmEffect.h"
#include "viewer/dialogs/frmTemp.h"
#include "platform/imagecontrol/ImageControl.h"
#include "controls/qrxPicViewer.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Wallpaper.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace {

// Display text and pattern of each Save As type.
const char *const kTypes[][2] = {
    {"BMP File(Windows Bitmap)", "*.bmp"},         {"EMF File (EMF)", "*.emf"},       {"GIF File (Compuserve GIF)", "*.gif"},
    {"JPG File (JPEG)", "*.jpg"},                  {"ICO File (ICO)", "*.ico"},
    {"PNG File (Portable Network Graphic)", "*.png"}, {"TGA file (Targa)", "*.tga"},  {"TIF file (Tag Image File)", "*.tif"},
    {"WMF file (WMF)", "*.wmf"},
};

// The largest side an icon file's entry can name.
constexpr int kIconSideLimit = 256;

// A null image when the pane holds no picture; every caller takes a null image as nothing to do
// and returns false or does nothing.
QImage shownPicture(Form1 &form)
{
    const auto pic = form.PS1->Picture();
    return pic ? pic->toImage() : QImage();
}

// The folder of the picture shown (of the file it came from), else the
// folder the strip shows.
QString shownFolder(Form1 &form)
{
    // The standing file's folder is used only while it still exists as a directory; a removed or
    // renamed folder falls back to the strip's path.
    const QString file = form.folderFileList().standingFile();
    if (!file.isEmpty()) {
        const QFileInfo folder(QFileInfo(file).absolutePath());
        if (folder.isDir())
            return folder.absoluteFilePath();
    }
    return form.File1->Path();
}

} // namespace

OutputCommands::OutputCommands(Form1 &form) : QObject(&form), form_(form) {}

OutputCommands::~OutputCommands() = default;

QString OutputCommands::saveFilter()
{
    // Each entry becomes "text (pattern)", joined by ";;", e.g. "BMP File(Windows Bitmap)
    // (*.bmp);;EMF File (EMF) (*.emf);;…", in the order of kTypes.
    QStringList parts;
    for (const auto &t : kTypes)
        parts << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(t[0]), QString::fromLatin1(t[1]));
    return parts.join(QStringLiteral(";;"));
}

bool OutputCommands::SaveGIF()
{
    const QImage picture = shownPicture(form_);
    if (picture.isNull())
        return false;
    forms::FileDialogRequest req;
    req.title = QStringLiteral("Save as");
    req.filter = saveFilter();
    req.initialDir = shownFolder(form_);
    QString name = forms::responder().saveFile(req);
    if (name.isEmpty())
        return false;
    QString ext = QFileInfo(name).suffix().toLower();
    // The file dialog has asked about the name it gave; a name given an
    // extension here is asked about below.
    bool confirmed = true;
    if (ext.isEmpty()) {
        confirmed = false;
        // The dialog's default type; a chosen type gives its own.
        const int i = req.filterIndex >= 0 && req.filterIndex < int(std::size(kTypes)) ? req.filterIndex : 0;
        // Adding 2 skips the "*." of the pattern: for index 3 "*.jpg" gives "jpg", and "picture"
        // becomes "picture.jpg".
        ext = QString::fromLatin1(kTypes[i][1] + 2);
        name += u'.' + ext;
    }
    // The long spellings are folded into the short ones before the known-type check, so "x.jpeg"
    // is written as JPEG under its own name.
    if (ext == u"jpeg")
        ext = QStringLiteral("jpg");
    else if (ext == u"tiff")
        ext = QStringLiteral("tif");
    static const QStringList known = {"bmp", "emf", "gif", "jpg", "ico", "png", "tga", "tif", "wmf"};
    if (!known.contains(ext)) {
        savefailure::report(name, QStringLiteral("Pictures of the type \"%1\" cannot be written.").arg(ext));
        return false;
    }
    // Only a name that got its extension here is checked for an existing file; answering anything
    // but Yes writes nothing.
    if (!confirmed && QFileInfo::exists(name) &&
        forms::MsgBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name),
                      forms::vbYesNo | forms::vbExclamation, QStringLiteral("Save as")) != forms::vbYes)
        return false;
    try {
        // The writer always receives the pane's current picture, not whatever zendoPicopen held
        // before.
        form_.zendoPicopen->setImage(picture);
        if (ext == u"bmp") form_.zendoPicopen->SaveAsBmp(name);
        else if (ext == u"emf") form_.zendoPicopen->SaveAsEmf(name);
        else if (ext == u"png") form_.zendoPicopen->SaveAsPng(name);
        else if (ext == u"tga") form_.zendoPicopen->SaveAsTga(name);
        else if (ext == u"tif") form_.zendoPicopen->SaveAsTif(name);
        else if (ext == u"wmf") form_.zendoPicopen->SaveAsWmf(name);
        else if (ext == u"gif") form_.zendoPicopen->SaveAsGif(name, false);
        else if (ext == u"jpg") {
            // The effects dialog's JPEG panel asks for the quality and writes the file.
            frmEffect &jpeg = dialog<frmEffect>();
            // The JPEG dialog writes the file itself, so success is judged afterwards by whether
            // the file now exists.
            jpeg.SaveAsFilename(name);
            form_.zendoPicopen_SelectionDone();
            jpeg.Filter_no(9);
            return QFileInfo::exists(name);
        }
        else if (ext == u"ico") {
            // Declining the resize keeps the picture's size; the side limit below still applies.
            if (form_.zendoPicopen->ImageWidth() != 32 || form_.zendoPicopen->ImageHeight() != 32) {
                const int answer = forms::MsgBox(
                    QStringLiteral("Dimensions of this image are incompatible with ICO format\n"
                                   "(32 by 32 pixels). Would you like to resize it first?"),
                    forms::vbYesNo | forms::vbQuestion, QStringLiteral("Save to ICO"));
                if (answer == forms::vbYes)
                    form_.zendoPicopen->ResizeImage(32, 32, false);
            }
            // An icon entry holds at most 256 pixels a side; a picture the user
            // kept larger is not changed behind their back.
            const int w = form_.zendoPicopen->ImageWidth(), h = form_.zendoPicopen->ImageHeight();
            // Example: a 300 by 200 picture kept at its size is refused here with a message, and
            // nothing is written.
            if (w > kIconSideLimit || h > kIconSideLimit) {
                forms::MsgBox(QStringLiteral("An icon holds at most %1 by %1 pixels; this picture is %2 by %3 "
                                             "pixels.\nResize it first, or save it as another type.")
                                  .arg(kIconSideLimit)
                                  .arg(w)
                                  .arg(h),
                              forms::vbExclamation, QStringLiteral("Save to ICO"));
                return false;
            }
            form_.zendoPicopen->SaveAsIco(name, true, 0xFFFFFF);
        }
    } catch (const forms::Error &e) {
        // Any writer's forms::Error is reported with the file name, and the command returns false.
        savefailure::report(name, e.description());
        return false;
    }
    return true;
}

void OutputCommands::optScreen(int Index)
{
    // Any index other than 0 or 1 is ignored, so undo and redo are not recorded for nothing.
    if (Index != 0 && Index != 1)
        return;
    try {
        // Undo is recorded before the picture is cleared and redo after the capture is set, so an
        // undo brings back the picture that was shown before.
        form_.SaveUndoPicture();
        form_.zendoPicopen->ClearImage();
        if (Index == 0)
            form_.zendoPicopen->CaptureScreen();
        else
            form_.zendoPicopen->CaptureActiveWindow();
        form_.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(form_.zendoPicopen->image(), 24)));
        form_.SaveRedoPicture();
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description(), forms::vbExclamation);
    }
}

void OutputCommands::CmdWall(int Index)
{
    // The range check guards SetWallpaper, which indexes its three-entry tables by style without
    // checking.
    if (Index >= 0 && Index <= 2)
        SetWallpaper(Index);
}

// The style is passed along, so nothing left from an earlier failure applies.
bool OutputCommands::SetWallpaper(int style)
{
    const QImage picture = shownPicture(form_);
    if (picture.isNull())
        return false;
    if (!shell::wallpaperSupported()) {
        forms::MsgBox(QStringLiteral("Setting the wallpaper is not supported on this desktop."), forms::vbInformation);
        return false;
    }
    // The hourglass is held in an optional so it can be dropped before the failure box shows; on
    // the other paths it ends on return.
    std::optional<forms::Hourglass> busy(std::in_place);
    const QString file = shell::wallpaperFile();
    // The wallpaper file's folder is created first, since the BMP writer does not make it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    try {
        form_.zendoPicopen->setImage(picture);
        form_.zendoPicopen->SaveAsBmp(file);
    } catch (const forms::Error &e) {
        busy.reset();
        savefailure::report(file, e.description());
        return false;
    }
    const QString key = QStringLiteral("Control Panel\\Desktop");
    // Each row is the WallpaperStyle and TileWallpaper pair for the style index; a failed registry
    // write is only logged, and the wallpaper is still set.
    const char *values[3][2] = {{"0", "0"}, {"0", "1"}, {"2", "0"}}; // center, tile, stretch
    if (!registry::WriteRegistryString(registry::HKEY_CURRENT_USER, key, QStringLiteral("WallpaperStyle"),
                                       QString::fromLatin1(values[style][0])) ||
        !registry::WriteRegistryString(registry::HKEY_CURRENT_USER, key, QStringLiteral("TileWallpaper"),
                                       QString::fromLatin1(values[style][1])))
        qCWarning(lcViewer).noquote() << "the wallpaper style could not be noted in" << registry::storePath();
    const shell::WallpaperStyle styles[] = {shell::WallpaperStyle::Center, shell::WallpaperStyle::Tile,
                                            shell::WallpaperStyle::Stretch};
    // The result is that of the shell call alone.
    return shell::SetDesktopWallpaper(file, styles[style]);
}

void OutputCommands::Propers(const QString &path)
{
    const QFileInfo info(path);
    // An empty path or a file that no longer exists does nothing.
    if (path.isEmpty() || !info.exists())
        return;
    // The file manager's own properties window, where one answers on D-Bus.
    QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    // dbus-send separates array items with commas, so a comma inside the URI is percent-escaped to
    // keep it a single item.
    uri.replace(u',', QStringLiteral("%2C"));
    const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    // The file manager is asked only when dbus-send is found and a session bus is named; a missing
    // service, an error reply or no answer within 5 seconds falls through to the message box.
    if (!dbus.isEmpty() && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QProcess p;
        p.start(dbus, {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
                       QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1.ShowItemProperties"),
                       QStringLiteral("array:string:") + uri, QStringLiteral("string:")});
        if (p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return;
    }
    // For a file that is no readable picture the reader's size is invalid, and the picture line is
    // left out.
    QImageReader reader(info.absoluteFilePath());
    const QSize size = reader.size();
    QString text = QStringLiteral("Name: %1\nFolder: %2\nSize: %3 bytes\nModified: %4")
                       .arg(info.fileName(), info.absolutePath())
                       .arg(info.size())
                       .arg(QLocale().toString(info.lastModified(), QLocale::LongFormat));
    if (size.isValid())
        text += QStringLiteral("\nPicture: %1 x %2 pixels").arg(size.width()).arg(size.height());
    forms::MsgBox(text, forms::vbInformation, QStringLiteral("Properties"));
}

void OutputCommands::PrintCurrentPicture()
{
    // The hourglass covers building the preview and is turned off before the modal dialog waits
    // for the user.
    forms::setHourglass(true);
    frmTemp &d = dialog<frmTemp>();
    // The address box names the picture shown, however it was opened.
    const QString shown = form_.addressText();
    // When the address box is empty, the path last noted in CurrentFilePath is shown instead.
    d.txtFileName->setText(shown.isEmpty() ? CurrentFilePath : shown);
    // The cursor goes to the end so that a long path shows its file name.
    d.txtFileName->setCursorPosition(d.txtFileName->text().size());
    // The picture on screen, whatever its file holds.
    d.AAPrintPicture1->setPicture(shownPicture(form_));
    d.GeneratePreview();
    forms::setHourglass(false);
    d.ShowModal(&form_);
}
