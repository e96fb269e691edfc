#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

class Form1;

// The current folder's files as the hidden file list holds them, stepping
// forward and back through them (or through the open dialog's last
// multi-selection), and the thumbnail strip's click and hover.
class FolderFileList {
public:
    explicit FolderFileList(Form1 &form) : f_(form) {}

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

    bool MultiSelectActive = false;
    QStringList MultiSelectFiles; // item 0 stays empty
    int16_t MultiSelectPos = 0;
    int16_t FileListPos = 0;
    QString LastHotTrackFile;
    // Where the slide show wraps: the number of listed files.
    int16_t SlideCount = 0;

private:
    Form1 &f_;
};
