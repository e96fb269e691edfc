#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

class Form1;

// Turns a path into what the main window shows: a picture in the picture
// pane, a sound or video in the media player, a Flash movie in its panel, a
// web page in the user's browser; writes the status texts that describe it.
// One open runs at a time: an open asked for while one runs is refused.
class FileOpener {
public:
    explicit FileOpener(Form1 &form) : f_(form) {}

    // The address box's path, by the not-a-picture list.
    void OpenAddressPath();
    // A path opened as the address box's is; the box names it once it is
    // shown.
    void openPath(const QString &path);
    // A file chosen from the file list, the strip, a drop or a dialog.
    void fileOpen(int Index, const QString &FileName);
    // By the media routing table; raises when nothing could be shown.
    void OpenMediaByExtension(const QString &FileName);
    // Any file through the image control into the pane; raises on failure.
    void openPsd(const QString &FileName);
    void ShowPictureInfo(const QString &FileName);
    // The status bar's width and height of the shown picture.
    void ShowPictureSize();
    void PS1_Zoom();
    // The shown file went to the trash: the pane, the address box and the
    // status bar no longer show it, and no command works on it.
    void ShownFileGone();
    // The thumbnail strip marks the file shown.
    void markInStrip(const QString &path);
    bool busy() const { return busy_; }
    // While set, a picture file that cannot be read is passed over without
    // a box (a slide show runs on).
    bool passOverFailures = false;

    static QString FormatFileSize(int64_t Size);

    static const QStringList kNotAPicture;
    static const QStringList kMediaExtensions;
    static const QStringList kImageControlFormats;
    static const QStringList kWebPages;

private:
    // A file is shown: the address box names it, the strip marks it and
    // stepping goes on from it.
    void standOn(const QString &path);
    // A picture file could not be shown: names it when it is a file at all.
    void reportLoadFailure(const QString &path) const;
    void showInPane();

    Form1 &f_;
    bool busy_ = false;
};
