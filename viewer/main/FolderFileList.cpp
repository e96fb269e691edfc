#include "viewer/main/FolderFileList.h"
#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
#include "viewer/main/ImageBox.h"
#include "platform/forms/Error.h"
#include "platform/forms/FileListBox.h"
#include "platform/forms/Responder.h"
#include "controls/qrxPicViewer.h"

#include "viewer/thumbnails/ThumbNailList.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QTimer>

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
// The files of folder the list shows, with their sizes and times.
QStringList listing(const QString &folder)
{
    QDir dir(folder);
    dir.setNameFilters(FolderFileList::kPattern.split(u';'));
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name);
    QStringList rows;
    for (const QFileInfo &fi : dir.entryInfoList())
        rows << QStringLiteral("%1/%2/%3").arg(fi.fileName(), QString::number(fi.size()),
                                              QString::number(fi.lastModified().toMSecsSinceEpoch()));
    return rows;
}

} // namespace

FolderFileList::FolderFileList(Form1 &form)
    : f_(form), watcher_(std::make_unique<QFileSystemWatcher>()), settle_(std::make_unique<QTimer>())
{
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    // A burst of changes (a copy, a save through a temporary file) is taken
    // once it is over.
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, settle_.get(),
                     [t = settle_.get()] { t->start(); });
    QObject::connect(settle_.get(), &QTimer::timeout, settle_.get(), [this] { FolderChanged(); });
}

FolderFileList::~FolderFileList() = default;

void FolderFileList::watch(const QString &folder)
{
    const QStringList was = watcher_->directories();
    if (was != QStringList{folder}) {
        if (!was.isEmpty())
            watcher_->removePaths(was);
        if (!folder.isEmpty())
            watcher_->addPath(folder);
    }
    listed_ = listing(folder);
}

void FolderFileList::FolderChanged()
{
    forms::FileListBox &list = *f_.File1;
    const QString folder = list.Path();
    auto *strip = qobject_cast<ThumbNailList *>(f_.ThumBottom.widget());
    // A strip taken off the folder (as at shutdown) stays off it.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !strip ||
        QDir::cleanPath(strip->path()) != QDir::cleanPath(folder))
        return;
    const QStringList was = listed_;
    watch(folder);
    if (listed_ == was)
        return; // nothing the list shows changed
    QStringList names;
    for (int i = 0; i < list.ListCount(); ++i)
        names << list.List(i);
    const int at = list.ListIndex();
    attempt([&] { list.Refresh(); });
    // The file stood on, or the one before it when it went, so that the
    // next step opens the file after it.
    int index = -1;
    for (int i = at; i >= 0 && index < 0; --i) {
        for (int j = 0; j < list.ListCount() && index < 0; ++j)
            if (list.List(j) == names.value(i))
                index = j;
    }
    attempt([&] { list.setListIndex(index); });
    SlideCount = static_cast<int16_t>(qMin(list.ListCount(), 32767));
    // Last: the strip's build lets events run.
    try {
        strip->setpath(folder);
    } catch (const forms::Error &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}

void FolderFileList::File1_PathChange()
{
    MultiSelectActive = false;
    watch(f_.File1->Path());
    // The position comes back to the file shown when the new folder holds it.
    attempt([&] { standOn(standing_); });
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
    // The list is sorted by name without regard to case.
    const QString name = fi.fileName();
    const int n = list.ListCount();
    int after = n;
    for (int i = 0; i < n; ++i) {
        const QString item = list.List(i);
        if (item == name)
            return Place{i, true};
        if (after == n && QString::compare(item, name, Qt::CaseInsensitive) > 0)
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
