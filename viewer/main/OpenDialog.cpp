/*
 * Shows the viewer's open dialog with a preview pane and hands the chosen files to the main
 * window. The constructor builds the pane: a picture viewer, a Flash player and a media player
 * stacked in one place, plus a details label, all hidden on the form so the dialog can borrow
 * them. ShowOpenDialog sets the dialog up from the stored folder, opens a single file through the
 * address box or queues several in the folder list's multi-selection, then stores the folder.
 * oFileDlg_PreviewItemChanged runs as the highlighted file changes, showing one of the three
 * players and the file's details; both methods log and swallow exceptions.
 */
#include "viewer/main/OpenDialog.h"
#include "viewer/main/FileOpener.h"
#include "viewer/main/FolderFileList.h"
#include "viewer/main/Form1.h"
#include "platform/imagecontrol/ImageControl.h"
#include "controls/ICDLG_FileOpenSaveHandler.h"
#include "controls/qrxPicViewer.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/media/FlashPlayer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/profile/ConfigFile.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

// Pairs of a description and its pattern list, all joined by '|', as passed to setFilter.
const QString OpenDialog::kFilter = QStringLiteral(
    "All Support formats|*.bmp;*.dib;*.emf;*.gif;*.icb;*.ico;*.jpg;*.jpeg;*.pbm;*.pcd;*.pgm;*.png;*.ppm;*.psd;*.psp;"
    "*.rle;*.sgi;*.tif;*.tiff;*.vda;*.vst;*.wbmp;*.wmf"
    "|All Media formats | *.avi; *.mpeg; *.asf; *.dat; *.vob;*.mp3;*.mid;*.midi; *.wm; *.wma; *.wmv; *.wav; *.asx; mpg"
    "|Bitmaps (*.bmp)|*.bmp"
    "|Device Independent Bitmaps (*.dib)|*.dib"
    "|Enhanced Metafiles (*.emf)|*.emf"
    "|GIF files (*.gif)|*.gif"
    "|ICB files (*.icb)|*.icb"
    "|Icons (*.ico)|*.ico"
    "|JPG files (*.jpg)|*.jpg"
    "|JPEG files (*.jpeg)|*.jpeg"
    "|Portable Bitmaps (*.pbm)|*.pbm"
    "|Photo CD files (*.pcd)|*.pcd"
    "|PCX files (*.pcx)|*.pcx"
    "|PGM files (*.pgm)|*.pgm"
    "|Portable Network Graphics (*.png)|*.png"
    "|PPM files (*.ppm)|*.ppm"
    "|Photoshop files (*.psd)|*.psd"
    "|PaintShop Pro files (*.psp)|*.psp"
    "|RLE files (*.rle)|*.rle"
    "|SGI files (*.sgi)|*.sgi"
    "|SWF files (*.swf) | *.swf"
    "|Targa files (*.tga)|*.tga"
    "|Tagged Image Format files (*.tif)|*.tif"
    "|Tagged Image Format files (*.tiff)|*.tiff"
    "|VDA files (*.vda)|*.vda"
    "|VST files (*.vst)|*.vst"
    "|WBMP files (*.wbmp)|*.wbmp"
    "|Windows Metafiles (*.wmf)|*.wmf");

OpenDialog::OpenDialog(Form1 &form) : f_(form)
{
    // Hidden in the main window; the dialog borrows it.
    PreviewBg = new QWidget(&form);
    PreviewBg->setObjectName(QStringLiteral("PreviewBg"));
    // The pane is 200 high: the viewer fills 240 × 190 at the left, and the details label starts
    // right of it at x = 252.
    PreviewBg->setFixedHeight(200);
    PreviewBg->hide();
    CommDigPreview = new qrxPicViewer(PreviewBg);
    CommDigPreview->setObjectName(QStringLiteral("CommDigPreview"));
    CommDigPreview->setBestFitMode(true);
    CommDigPreview->setGeometry(4, 4, 240, 190);
    FlashPreview = new FlashPlayer(PreviewBg);
    FlashPreview->setObjectName(QStringLiteral("FlashPreview"));
    // All three players share one rectangle; the preview handler shows one of them at a time and
    // hides the other two.
    FlashPreview->setGeometry(CommDigPreview->geometry());
    FlashPreview->hide();
    MediaPreview = new MediaPlayer(PreviewBg);
    MediaPreview->setObjectName(QStringLiteral("MediaPreview"));
    MediaPreview->setGeometry(CommDigPreview->geometry());
    MediaPreview->hide();
    lblPictureTitle = new QLabel(PreviewBg);
    lblPictureTitle->setObjectName(QStringLiteral("lblPictureTitle"));
    lblPictureTitle->setGeometry(252, 4, 360, 190);
    lblPictureTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void OpenDialog::stopPreviews()
{
    // Called on cancel, before a multi-selection opens and when a picture is previewed, so no
    // movie or sound keeps playing.
    FlashPreview->Stop();
    MediaPreview->Stop();
}

void OpenDialog::ShowOpenDialog()
{
    try {
        const QString dir = config::ReadConfigValue(config::kSection, QStringLiteral("fileopens"));
        ICDLG_FileOpenSaveHandler &dlg = *f_.oFileDlg;
        dlg.setCenterDialog(true);
        dlg.setDialogTitle(QStringLiteral("Select one or more files"));
        dlg.setFilter(kFilter);
        dlg.setPreviewObject(PreviewBg);
        dlg.setShowPreview(true);
        // A folder that was never stored leaves the initial folder empty.
        dlg.setInitialDir(config::isMissing(dir) ? QString() : dir);
        dlg.setFlags(0x81204);
        dlg.setHWndOwner(0);
        dlg.setMaxFileSize(255);
        // A cancel returns before the write at the end, so the stored folder stays unchanged.
        if (!dlg.Show(0)) {
            // A cancel keeps the folder of the last choice.
            stopPreviews();
            return;
        }
        f_.zendoPicopen->ClearImage();
        if (dlg.FileCount() == 1) {
            // A single file goes through the address box: its path is written there and opened as
            // if typed.
            f_.Xiala->setEditText(dlg.FileName());
            f_.OpenAddressPath();
        } else {
            FolderFileList &list = f_.folderFileList();
            // The list starts with one empty entry, so the chosen files sit at positions 1 to
            // FileCount, the same indexes GetNextFileName takes.
            list.MultiSelectFiles = QStringList{QString()};
            for (int i = 1; i <= dlg.FileCount(); ++i)
                list.MultiSelectFiles << dlg.GetNextFileName(i);
            stopPreviews();
            list.MultiSelectActive = true;
            // Position 0 is the empty leading entry, before the first chosen file.
            list.MultiSelectPos = 0;
            f_.nextpic();
            f_.UpdateCommandStates(true);
        }
        // Stored for both one and many files, so the next dialog starts in this folder.
        config::WriteConfigValueOrLog(dlg.SelectedPath(), config::keys::fileopens, lcViewer());
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}

void OpenDialog::oFileDlg_PreviewItemChanged(const QString &sFileName, const QString &sFileTitle)
{
    // Empty names and anything that is not a regular file, such as a folder, leave the pane as it
    // is.
    if (sFileName.isEmpty())
        return;
    try {
        const QFileInfo fi(sFileName);
        if (!fi.isFile())
            return;
        QDateTime created = fi.birthTime();
        // birthTime is invalid where the file system keeps no creation time; the last change time
        // is shown instead.
        if (!created.isValid())
            created = fi.lastModified();
        // The size is in KB with one decimal (1,536 bytes shows 1.5), and the C locale gives
        // English month names whatever the user's locale.
        QString details = QStringLiteral("File Name: %1\r\n\r\nSize: %2 KB\r\n\r\nCreated: %3\r\n\r\n")
                              .arg(sFileName, QString::number(fi.size() / 1024.0, 'f', 1),
                                   QLocale::c().toString(created, QStringLiteral("dd-MMM-yy HH:mm")));
        // The type comes from sFileTitle, trimmed and lowercased, so "SWF " matches "swf".
        const QString ext = sFileTitle.trimmed().toLower();
        if (ext == QStringLiteral("swf")) {
            FlashPreview->move(CommDigPreview->pos());
            MediaPreview->Stop();
            FlashPreview->raise();
            MediaPreview->hide();
            CommDigPreview->hide();
            FlashPreview->show();
            FlashPreview->setMovie(sFileName);
        } else if (FileOpener::kMediaExtensions.contains(ext)) {
            MediaPreview->move(CommDigPreview->pos());
            FlashPreview->Stop();
            MediaPreview->raise();
            FlashPreview->hide();
            CommDigPreview->hide();
            MediaPreview->show();
            // The player is stopped again right before Open, so it loads the new file from a
            // stopped state.
            MediaPreview->Stop();
            MediaPreview->Open(sFileName);
        } else {
            // A picture: anything that cannot be read leaves the last preview.
            QString error;
            const gdi::StdPicture pic = codecs::loadBitmapPicture(sFileName, &error);
            // A file that cannot be read as a picture returns here, leaving the previous preview
            // and details on screen.
            if (pic.isNull())
                return;
            CommDigPreview->show();
            MediaPreview->hide();
            FlashPreview->hide();
            stopPreviews();
            CommDigPreview->raise();
            CommDigPreview->setPicture(std::make_shared<gdi::StdPicture>(pic));
        }
        details += QStringLiteral("Width: %1 Pixel\r\nHeight: %2 Pixel\r\n")
                       .arg(CommDigPreview->PictureWidth())
                       .arg(CommDigPreview->PictureHeight());
        lblPictureTitle->setText(details);
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}
