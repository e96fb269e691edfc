#pragma once
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QScrollBar;
class EditorHost;
class ucCanvas;

// The Save As dialog's options panel: a preview of the selected file with
// its size, the preview and fit switches, and the JPEG quality. It reads the
// main window's dialog settings when made and writes them on every change.
class fDialogEx : public QWidget {
    Q_OBJECT
public:
    explicit fDialogEx(EditorHost &main, QWidget *parent = nullptr);
    ~fDialogEx() override;

    QFrame *fraPreview = nullptr;
    ucCanvas *Preview = nullptr;
    QLabel *lblSize = nullptr;
    QCheckBox *chkPreview = nullptr;
    QCheckBox *chkFitMode = nullptr;
    QLabel *lblWait = nullptr;
    QFrame *fraJPEGOptions = nullptr;
    QLabel *lblQuality = nullptr;
    QScrollBar *sbQuality = nullptr;
    QLabel *lblQualityV = nullptr;

    // Shows a picture file; one that does not load leaves the preview.
    void PreviewFile(const QString &path);
    // Empties the preview ("Size:").
    void ClearPreview();

    void chkPreview_Click();
    void chkFitMode_Click();
    void sbQuality_Change();

private:
    EditorHost &main_;
};
