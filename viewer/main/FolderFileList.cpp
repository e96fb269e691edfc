#include "viewer/main/FolderFileList.h"
#include "viewer/main/FileOpener.h"
#include "viewer/main/FolderWatch.h"
#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
#include "viewer/main/ImageBox.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/shell/FolderListing.h"
#include "platform/shell/PathText.h"
#include "platform/forms/FileListBox.h"
#include "platform/forms/Responder.h"
#include "controls/qrxPicViewer.h"

#include "viewer/thumbnails/ThumbNailList.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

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

// The extensions of the pattern (lower-cased).
const QSet<QString> &extensions()
{
    static const QSet<QString> set = shell::PatternExtensions(FolderFileList::kPattern.split(u';', Qt::SkipEmptyParts));
    return set;
}

// Whether the list shows a file of this name: its extension is one of the
// pattern's (case ignored).
bool listed(const QString &name)
{
    return extensions().contains(shell::GetExtension(name));
}

bool sameFolder(const QString &a, const QString &b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

const int FolderFileList::kSettleMs = FolderWatch::kSettleMs;
const int FolderFileList::kMaxDelayMs = FolderWatch::kMaxDelayMs;

FolderFileList::FolderFileList(Form1 &form)
    : f_(form), watch_(std::make_unique<FolderWatch>(listed, [this] { takeChangeLater(); }))
{
}

FolderFileList::~FolderFileList() = default;

void FolderFileList::takeChangeLater()
{
    if (changeQueued_)
        return;
    changeQueued_ = true;
    forms::whenOutermost([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired())
            return;
        changeQueued_ = false;
        FolderChanged();
    });
}

void FolderFileList::FolderChanged()
{
    forms::FileListBox &list = *f_.File1;
    const QString folder = list.Path();
    ThumbNailList *strip = f_.stripList();
    // A strip taken off the folder (as at shutdown) stays off it.
    if (folder.isEmpty() || !strip || !sameFolder(strip->path(), folder))
        return;
    const bool stands = QFileInfo(folder).isDir();
    // A folder made again at its path is watched anew before it is listed:
    // nothing copied into it in between is missed.
    if (stands)
        watch_->watch(folder);
    QStringList names;
    names.reserve(list.ListCount());
    for (int i = 0; i < list.ListCount(); ++i)
        names << list.List(i);
    const int at = list.ListIndex();
    attempt([&] { list.Refresh(); });
    QHash<QString, int> now;
    now.reserve(list.ListCount());
    for (int j = 0; j < list.ListCount(); ++j)
        now.insert(list.List(j), j);
    // The file at old position i when it is still there, or the one before
    // it that is: the next step opens the file after it.
    const auto standing = [&](int i) {
        for (; i >= 0; --i)
            if (const auto it = now.constFind(names.value(i)); it != now.cend())
                return *it;
        return -1;
    };
    if (!stands) {
        FolderGone(folder);
        return;
    }
    dropShownIfGone(*strip, folder);
    attempt([&] { standOn(standing_, at >= 0 ? standing(at) : -1); });
    SlideCount = static_cast<int16_t>(qMin(list.ListCount(), 32767));
    try {
        strip->takeListing(list.takeListing());
        strip->FolderChanged();
    } catch (const std::exception &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}

// The shown picture left the folder (deleted, moved away by another program,
// or gone with the folder): it is shown no more, and stepping goes on from
// where it stood.
void FolderFileList::dropShownIfGone(const ThumbNailList &strip, const QString &folder)
{
    const QString shown = strip.MarkedFile();
    const QFileInfo shownInfo(shown);
    if (!shown.isEmpty() && sameFolder(shownInfo.absolutePath(), folder) && !shownInfo.exists())
        attempt([&] { f_.fileOpener().ShownFileGone(); });
}

void FolderFileList::FolderGone(const QString &folder)
{
    if (const ThumbNailList *strip = f_.stripList())
        dropShownIfGone(*strip, folder);
    leaveGoneFolder(folder);
}

void FolderFileList::leaveGoneFolder(const QString &folder)
{
    QString up = QDir::cleanPath(folder);
    while (!QFileInfo(up).isDir() && up != QDir::rootPath())
        up = QFileInfo(up).absolutePath();
    const forms::LoopGuard guard{&f_};
    SelectFolderTreePath(up);
    // A tree that stood on it already, or none, moves nothing.
    if (guard.stands() && !sameFolder(f_.File1->Path(), up))
        attempt([&] { f_.setFile1Path(up); });
}

void FolderFileList::File1_PathChange()
{
    MultiSelectActive = false;
    watch_->watch(f_.File1->Path());
    // A folder chosen again after it went and came back may lack the picture
    // shown.
    if (const ThumbNailList *strip = f_.stripList())
        dropShownIfGone(*strip, f_.File1->Path());
    // The position comes back to the file shown when the new folder holds it.
    attempt([&] { standOn(standing_); });
    if (f_.imageBox().BasketShowing)
        f_.imageBox().ShowFolderStrip();
    // Through the empty folder first, so the strip rebuilds even for the
    // folder it shows; it takes the list's listing of the folder.
    attempt([&] { f_.ThumBottom.widget()->setProperty("path", Form1::emptyTempFolder()); });
    if (ThumbNailList *strip = f_.stripList())
        strip->takeListing(f_.File1->takeListing());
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
            FileListPos = static_cast<int16_t>(stepBase(true) + 1);
            list.setListIndex(FileListPos);
            standing_ = selectedPath();
            f_.Xiala->setEditText(list.Path() + u'/' + list.FileName());
            f_.OpenAddressPath();
        }
    });
    if (!ok) {
        attempt([&] { list.setListIndex(-1); });
        standing_.clear();
    }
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
            FileListPos = static_cast<int16_t>(stepBase(false) - 1);
            list.setListIndex(FileListPos);
            standing_ = selectedPath();
            f_.Xiala->setEditText(list.Path() + u'/' + list.FileName());
        }
        f_.Xiala_Click();
    });
    if (!ok) {
        MultiSelectPos = 1;
        attempt([&] { list.setListIndex(list.ListCount() - 1); });
        standing_ = selectedPath();
    }
}

void FolderFileList::standOn(const QString &path, int orIndex)
{
    standing_ = path;
    const std::optional<Place> p = placeOf(path);
    if (p && p->listed)
        f_.File1->setListIndex(p->at);
    else if (orIndex != kKeepPosition)
        f_.File1->setListIndex(orIndex);
}

std::optional<FolderFileList::Place> FolderFileList::placeOf(const QString &path) const
{
    const forms::FileListBox &list = *f_.File1;
    if (path.isEmpty() || list.Path().isEmpty())
        return std::nullopt;
    const QFileInfo fi(path);
    if (QDir::cleanPath(fi.absolutePath()) != QDir::cleanPath(list.Path()))
        return std::nullopt;
    const QString name = fi.fileName();
    const int n = list.ListCount();
    int after = n;
    for (int i = 0; i < n; ++i) {
        const QString item = list.List(i);
        if (item == name)
            return Place{i, true};
        if (after == n && shell::ListsBefore(name, item))
            after = i;
    }
    return Place{after, false};
}

int FolderFileList::stepBase(bool forward) const
{
    const std::optional<Place> p = placeOf(standing_);
    if (!p)
        return f_.File1->ListIndex();
    return p->listed || !forward ? p->at : p->at - 1;
}

QString FolderFileList::selectedPath() const
{
    const forms::FileListBox &list = *f_.File1;
    return list.ListIndex() < 0 ? QString() : list.Path() + u'/' + list.FileName();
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
    if (folder.isEmpty())
        return 0;
    // The list's own folder is not listed again.
    if (f_.File1 && sameFolder(folder, f_.File1->Path()))
        return static_cast<int16_t>(qMin(f_.File1->ListCount(), 32767));
    return static_cast<int16_t>(qMin(shell::ListFolder(folder, extensions()).names.size(), qsizetype(32767)));
}

QString FolderFileList::BrowseForFolder()
{
    return forms::responder().chooseFolder(QString(), QString());
}
