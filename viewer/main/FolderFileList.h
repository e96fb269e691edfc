#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class Form1;
class FolderWatch;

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
    void ThumbClick(int Index, int Button, const QString &FileName);
    void ThumbMove(int x, int y, int Index, const QString &FileName);
    void ChangePath();
    // Files of the folder the file list would show (0 for an unreadable one).
    static int16_t CountFolderFiles(const QString &folder);
    static QString BrowseForFolder();
    // The folder's files changed on disk (deleted, renamed, moved, copied or
    // saved there): the list takes them again and the strip takes in what
    // changed; stepping goes on from the file it stood on. A shown picture
    // that left the folder is shown no more, and stepping goes on from where
    // it stood.
    void FolderChanged();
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
    // A change is taken in from the outermost event loop, never inside a
    // box or other nested loop; one at a time.
    void takeChangeLater();
    Form1 &f_;
    std::unique_ptr<FolderWatch> watch_;
    bool changeQueued_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
