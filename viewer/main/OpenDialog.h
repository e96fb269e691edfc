#pragma once
#include <QString>

class Form1;
class FlashPlayer;
class MediaPlayer;
class QLabel;
class QWidget;
class qrxPicViewer;

// The viewer's open dialog: several files may be chosen, the selected one is
// previewed (picture, Flash movie or media clip, with its details) in a
// panel the dialog borrows, and the folder is kept in "fileopens".
class OpenDialog {
public:
    explicit OpenDialog(Form1 &form);

    static const QString kFilter;

    void ShowOpenDialog();
    void oFileDlg_PreviewItemChanged(const QString &sFileName, const QString &sFileTitle);

    // The preview panel and what it holds.
    QWidget *PreviewBg;
    qrxPicViewer *CommDigPreview;
    FlashPlayer *FlashPreview;
    MediaPlayer *MediaPreview;
    QLabel *lblPictureTitle;

private:
    void stopPreviews();

    Form1 &f_;
};
