#pragma once
#include "viewer/dialogs/ViewerDialog.h"

#include <QImage>
#include <QVector>
#include <cstdint>
#include <memory>

class ImageControl;
class QFrame;
class QLabel;
class chameleonButton;
class qrxSlider;

// The effects dialog: eight effects of the image control with one to three
// amounts, previewed on the main picture pane, and the JPEG quality panel of
// the save command. It works on its own copy of the picture it opened with,
// which Restore and Cancel bring back.
class frmEffect : public ViewerDialog {
    Q_OBJECT
public:
    frmEffect();
    ~frmEffect() override;

    QLabel *Image1 = nullptr, *Title = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QVector<QLabel *> Label1;      // 0-2 row captions, 3-4 the JPEG scale's ends
    QVector<QLabel *> ChangeValue; // 0-2 the rows' values, 3 the JPEG quality
    qrxSlider *v1 = nullptr, *V2 = nullptr, *V3 = nullptr, *V4 = nullptr;
    QVector<chameleonButton *> Buttonsp; // 0 Cancel, 1 Apply, 2 Preview, 3 Restore
    QFrame *SaveJPEG = nullptr;
    chameleonButton *CmdOpen = nullptr, *CmdSave = nullptr;

    // Lays the dialog out for an effect and shows it modal (4 and 10 only
    // apply and show nothing).
    void Filter_no(int16_t Index);
    // Runs the effect on the dialog's picture and shows the result in the
    // pane. False when the JPEG save (9) failed.
    bool Filter_Apply(int16_t Index);
    void SaveAsFilename(const QString &FileName) { fileName_ = FileName; }
    void Buttonsp_Click(int Index);
    void CmdOpen_Click();
    // The picture the effects work on.
    const QImage &picture() const;

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;
    void EscapeKey() override;

private:
    void showOriginal();
    int16_t effect_ = 0;
    QString fileName_;
    QString saveError_; // why the last JPEG save failed
    QImage original_; // the pane's picture when the dialog loaded
    std::unique_ptr<ImageControl> control_;
};
