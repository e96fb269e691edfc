#pragma once
#include "viewer/dialogs/ViewerDialog.h"

#include <QImage>
#include <cstdint>

class QLabel;
class ThumbNailList;
class chameleonButton;
class qrxPicViewer;
class qrxSlider;

// "Photo Frames": puts a frame of tiles around the picture the dialog
// opened with, previewed in the main pane. Modeless.
class FrmBord : public ViewerDialog {
    Q_OBJECT
public:
    FrmBord();

    static constexpr int kMinWidth = 5, kMaxWidth = 35;
    // The picture with a frame of the style code painted over its outer band
    // of width w (kept within 5..35): the eight tiles are read once, each
    // scaled to w x w with halftone averaging. The first tile that cannot be
    // read ends the composition; what was drawn before it stays.
    static QImage ComposeFrame(const QImage &source, int w, const QString &code, const QString &frameFolder);
    // The tile files' folder and the samples' folder of the program folder.
    static QString frameFolder();

    ThumbNailList *ThumbNailList1 = nullptr;
    qrxPicViewer *selectFrame = nullptr;
    qrxSlider *FrameChange = nullptr;
    QLabel *ChangeValue = nullptr, *Label1 = nullptr, *Label3 = nullptr;
    chameleonButton *CmdPreview = nullptr, *CmdRestore = nullptr;
    QVector<chameleonButton *> Buttons; // 0 Apply, 1 Cancel, 2 Help

    int16_t FrameWidth = kMaxWidth;
    QString FrameCode;

    void ThumbClick(const QString &FileName);
    void CmdPreview_Click();
    void CmdRestore_Click();
    void Buttons_Click(int Index);

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;
    void Form_Unload() override;
    void showEvent(QShowEvent *e) override;

private:
    bool galleryBuilt_ = false;
    QImage source_; // the pane's picture when the dialog opened
};
