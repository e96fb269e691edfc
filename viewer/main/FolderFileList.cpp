#include "viewer/main/FolderFileList.h"
#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
#include "viewer/main/ImageBox.h"
#include "platform/forms/Error.h"
#include "platform/forms/FileListBox.h"
#include "platform/forms/Responder.h"
#include "controls/qrxPicViewer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>

const QString FolderFileList::kPattern = QStringLiteral(
    "*.bmp;*.dib;*.emf;*.gif;*.icb;*.ico;*.jpg;*.jpeg;*.pbm;*.pcd;*.pcx;*.pgm;*.png;*.ppm;*.psd;*.psp;*.rle;*.tga;"
    "*.sgi;*.tif;*.tiff;*.vda;*.vst;*.wbmp;*.wmf;*.asf;*.dat;*.vod;*.swf;*.mp3;*.mpeg;*.htm;*.html;*.avi;*.mid;"
    "*.mpg;*.wma;*.wmv;*.asf;*.wav");

namespace {
// The system's errors and the list's refusals end a step quietly.
template <class F> bool attempt(F &&f)
{
    try {
        f();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
} // namespace

void FolderFileList::File1_PathChange()
{
    MultiSelectActive = false;
    if (f_.imageBox().BasketShowing)
        f_.imageBox().ShowFolderStrip();
    // Through the empty folder first, so the strip rebuilds even for the
    // folder it shows.
    attempt([&] { f_.ThumBottom.widget()->setProperty("path", Form1::emptyTempFolder()); });
    attempt([&] { f_.ThumBottom.widget()->setProperty("path", f_.File1->Path()); });
    SlideCount = static_cast<int16_t>(qMin(f_.File1->ListCount(), 32767));
}

void FolderFileList::nextpic()
{
    forms::FileListBox &list = *f_.File1;
    const bool ok = attempt([&] {
        f_.stop_slideshow();
        if (MultiSelectActive) {
            ++MultiSelectPos;
            if (MultiSelectPos < 0 || MultiSelectPos >= MultiSelectFiles.size())
                forms::raiseBadIndex(QStringLiteral("Form1"));
            f_.Xiala->setEditText(MultiSelectFiles[MultiSelectPos]);
            f_.OpenAddressPath();
        } else {
            FileListPos = static_cast<int16_t>(list.ListIndex() + 1);
            list.setListIndex(FileListPos);
            f_.Xiala->setEditText(list.Path() + u'/' + list.FileName());
            f_.OpenAddressPath();
        }
    });
    if (!ok)
        attempt([&] { list.setListIndex(-1); });
}

void FolderFileList::prevpic()
{
    forms::FileListBox &list = *f_.File1;
    const bool ok = attempt([&] {
        f_.stop_slideshow();
        if (MultiSelectActive) {
            --MultiSelectPos;
            if (MultiSelectPos < 0 || MultiSelectPos >= MultiSelectFiles.size())
                forms::raiseBadIndex(QStringLiteral("Form1"));
            f_.Xiala->setEditText(MultiSelectFiles[MultiSelectPos]);
        } else {
            FileListPos = static_cast<int16_t>(list.ListIndex() - 1);
            list.setListIndex(FileListPos);
            f_.Xiala->setEditText(list.Path() + u'/' + list.FileName());
        }
        f_.Xiala_Click();
    });
    if (!ok) {
        MultiSelectPos = 1;
        attempt([&] { list.setListIndex(list.ListCount() - 1); });
    }
}

void FolderFileList::ThumbClick(int Index, int Button, const QString &FileName)
{
    MultiSelectActive = false;
    // The keys go to the picture from now on, not to the folder tree.
    f_.PS1->setFocus();
    if (Button == 1)
        attempt([&] { f_.fileOpen(Index, FileName); });
    else
        attempt([&] { f_.imageBox().ThumBottom_Popup(FileName); });
}

void FolderFileList::ThumbMove(int, int, int Index, const QString &FileName)
{
    QAction *hot = f_.optView.value(16);
    if (hot && hot->isChecked() && FileName != LastHotTrackFile) {
        attempt([&] { f_.fileOpen(Index, FileName); });
        LastHotTrackFile = FileName;
    } else {
        attempt([&] { f_.ShowPictureInfo(FileName); });
    }
}

void FolderFileList::ChangePath()
{
    SlideCount = CountFolderFiles(CurrentFolderPath);
}

int16_t FolderFileList::CountFolderFiles(const QString &folder)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return 0;
    forms::FileListBox list;
    list.setPattern(kPattern);
    if (!attempt([&] { list.setPath(folder); }))
        return 0;
    return static_cast<int16_t>(qMin(list.ListCount(), 32767));
}

QString FolderFileList::BrowseForFolder()
{
    return forms::responder().chooseFolder(QString(), QString());
}
