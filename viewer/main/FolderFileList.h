#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class Form1;
class FolderWatch;
class ThumbNailList;

// The current folder's files as the hidden file list holds them, stepping
// forward and back through them (or through the open dialog's last
// multi-selection), and the thumbnail strip's click and hover. The list and
// the strip follow the files of their folder as they come and go.
class FolderFileList {
public:
    explicit FolderFileList(Form1 &form);
    ~FolderFileList();

    // The file list's pattern: the pictures and media the viewer opens.
    static const QString kPattern;

    void File1_PathChange();
    void nextpic();
    void prevpic();
    // The file shown, or stepped to: stepping goes on from it. While the
    // list holds it, the list's position is on it; otherwise the position
    // moves to orIndex, or stays where it is for kKeepPosition.
    void standOn(const QString &path, int orIndex = kKeepPosition);
    static constexpr int kKeepPosition = -2;
    const QString &standingFile() const { return standing_; }
    // Where a file of the listed folder stands in the list: its position
    // when listed, else the position of the first listed file after its
    // name. Nothing for a file of another folder.
    struct Place {
        int at;
        bool listed;
    };
    std::optional<Place> placeOf(const QString &path) const;
    void ThumbClick(int Index, int Button, const QString &FileName);
    void ThumbMove(int x, int y, int Index, const QString &FileName);
    void ChangePath();
    // Files of the folder the file list would show (0 for an unreadable one).
    int16_t CountFolderFiles(const QString &folder);
    static QString BrowseForFolder();
    // The folder's files changed on disk (deleted, renamed, moved, copied or
    // saved there): the list takes them again and the strip takes in what
    // changed; stepping goes on from the file it stood on. A shown picture
    // that left the folder is shown no more, and stepping goes on from where
    // it stood. A folder that went takes its shown picture with it, and the
    // tree, the list and the strip go to the nearest folder above it that
    // stands.
    void FolderChanged();
    // The folder went, listed or not yet (a hand-over whose folder was
    // removed while its picture loaded): its shown picture goes with it,
    // and the tree, the list and the strip go to the nearest folder above
    // it that stands.
    void FolderGone(const QString &folder);
    // The folder may have changed or gone: looked at from the outermost
    // event loop, never inside a box or other nested loop; one at a time.
    void takeChangeLater();
    // How long the folder stays still before its files are taken again, and
    // the longest a change waits however busy the folder is.
    static const int kSettleMs;
    static const int kMaxDelayMs;

    bool MultiSelectActive = false;
    QStringList MultiSelectFiles; // item 0 stays empty
    int16_t MultiSelectPos = 0;
    int16_t FileListPos = 0;
    QString LastHotTrackFile;
    // Where the slide show wraps: the number of listed files.
    int16_t SlideCount = 0;

private:
    void dropShownIfGone(const ThumbNailList &strip, const QString &folder);
    void leaveGoneFolder(const QString &folder);
    // The position a step forward or back goes on from: the standing
    // file's, or for one that has gone, beside where it stood.
    int stepBase(bool forward) const;
    // The list's selected file as a path; empty when none is selected.
    QString selectedPath() const;
    Form1 &f_;
    std::unique_ptr<FolderWatch> watch_;
    bool changeQueued_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QString standing_;
};
