#pragma once
#include "viewer/dialogs/ViewerDialog.h"
#include "platform/codecs/PictureFormat.h"

#include <QStringList>
#include <QVector>
#include <cstdint>

class ImageControl;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class ThumbNailList;
class chameleonButton;
class qrxPicViewer;
class qrxProgressBar;
class qrxSlider;

// The Image Box wizard, modeless and owned by the main window. Mode 0
// exports the basket as an HTML album through the main window's basket
// list; mode 1 previews the basket pictures one at a time (rotate or flip,
// resize, brightness and contrast) and converts them all into the ticked
// formats. The object outlives its window: the mode, the album folder, the
// remembered rotation and the preview flags carry over to the next showing.
//
// The dialog keeps an image control of its own, so a conversion never
// touches the main window's picture or the user's clipboard.
class FrmBasket : public ViewerDialog {
    Q_OBJECT
public:
    FrmBasket();
    ~FrmBasket() override;

    enum Mode : int16_t { Album = 0, Converter = 1 };

    // The program-wide object, made on first use but not loaded.
    static FrmBasket &object();
    // What a basket button does: sets the mode and shows the dialog
    // modeless over the main window. Another mode than the one shown
    // reloads the dialog, so the pages and fields are those of the mode.
    static void showMode(int mode);

    void Fsel(int16_t Index);
    // Shows basket entry Index (0-based) in the preview.
    void loadPicTo(int Index);

    // ---- State (kept by the object) ----------------------------------------
    int16_t WizardStep = 0;
    int16_t BasketMode = Album;
    bool BestFitOn = false;
    bool RatioLocked = false;
    int16_t PicWidth = 0, PicHeight = 0;
    bool HeightBeingSet = false, WidthBeingSet = false;
    int16_t CurrentPos = 0;
    QString AlbumFolder;
    int16_t RotateChoice = 5; // 0-4 the last rotate/flip button, 5 none

    // The basket's picture files (Basket_Dir): its folder and the names, in
    // the file list's order.
    QString Basket_DirPath;
    QStringList Basket_Dir;
    static const QStringList &basketPattern();
    void refreshBasket();

    // ---- Frame and wizard ----------------------------------------------------
    QLabel *Image1 = nullptr, *Image2 = nullptr, *Label2 = nullptr;
    QFrame *Frame1 = nullptr;
    qrxPicViewer *Rotate_Viewer = nullptr;
    QVector<chameleonButton *> Cmd_Zoom, Cmd_Next;
    QLabel *Count_images = nullptr;
    QVector<QFrame *> Converter_Frame;
    QFrame *Conver_Process = nullptr, *Html_Bg = nullptr, *Html_Bg2 = nullptr;
    chameleonButton *Addok = nullptr, *Prevp = nullptr, *AddCancel = nullptr, *Cmd_Close = nullptr;

    void Addok_Click();
    void Prevp_Click();
    void AddCancel_Click();
    void Cmd_Close_Click();

    // ---- Preview commands (converter pages 0 and 1) --------------------------
    QVector<chameleonButton *> Rotate_Cmd;
    QVector<QCheckBox *> Apply; // 0 resize, 1 rotate/flip on each new picture
    QLineEdit *reWidth = nullptr, *reHeight = nullptr;
    chameleonButton *chameleonButton3 = nullptr, *Cmd_Resize = nullptr;
    qrxSlider *Filter_color = nullptr, *Filter_Contrast = nullptr;
    chameleonButton *Cmd_apply = nullptr, *Cmd_Restore = nullptr;
    QCheckBox *Apply_all_Con = nullptr;
    // Where the sliders start and return to: the amount that changes nothing.
    static constexpr int kNeutralAmount = 0;

    void Cmd_Next_Click(int Index);
    void Cmd_Zoom_Click(int Index);
    void Rotate_Cmd_Click(int Index);
    void Cmd_Resize_Click();
    void chameleonButton3_Click();
    void reWidth_Change();
    void reHeight_Change();
    void Cmd_apply_Click();
    void Cmd_Restore_Click();

    // ---- Converter page 2 and the run ----------------------------------------
    QListWidget *lstdata = nullptr;
    qrxSlider *V5 = nullptr;
    QVector<QLabel *> ChangeValue; // 0 converter quality, 3 album quality
    QLineEdit *ConvertoFolder = nullptr;
    chameleonButton *chameleonButton2 = nullptr;
    QVector<qrxProgressBar *> ProceBar;
    QVector<QLabel *> ProceBar_Cap;
    QLabel *CurrentFile = nullptr;

    struct Format {
        const char *text;      // list text
        const char *extension; // written
        codecs::PictureFormat format;
    };
    static const Format kFormats[7];
    // The name a converted file takes: the source's name without its
    // extension.
    static QString baseName(const QString &fileName);
    // "<i> Of <n>      Current file: <name>" for the progress page.
    static QString currentFileCaption(int i, int n, const QString &name);
    void chameleonButton2_Click();
    // The conversion run (step 3).
    void ConvertRun();

    // ---- Album pages -----------------------------------------------------------
    QVector<QLabel *> Thum_backcolor;
    QVector<chameleonButton *> Colors;
    QVector<QLineEdit *> Html_Data;
    QLineEdit *Html_ThumSize_W = nullptr, *OutFolder = nullptr;
    chameleonButton *chameleonButton1 = nullptr;
    qrxSlider *V4 = nullptr;

    uint32_t swatchColour(int i) const { return swatchColours_.value(i); }
    void setSwatchColour(int i, uint32_t colour);
    // The header links handed to the album: three anchors, targets quoted
    // and escaped.
    QString linkText() const;
    // One message for each header link that the album leaves out.
    QStringList refusedLinks() const;
    void Colors_Click(int Index);
    void chameleonButton1_Click();
    void Html_ThumSize_W_Change();
    void loadAlbumSettings();
    void saveAlbumSettings();
    // Answers Yes to "Export HTML Album?": writes the album.
    void exportAlbum();

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;
    void ApplyLanguage() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildConverterPages(QWidget *body);
    void buildConverterPage2();
    void buildAlbumPages(QWidget *body);
    void loadConverter();
    void fillFormatList();
    void albumHandOver();
    void albumStep();
    void converterStep();
    ThumbNailList *basketList() const;
    // The preview shows the image control's picture.
    void showPicture();
    // The remembered rotation, brightness and contrast on the current picture.
    void rotateFlip(int Index);
    void brightnessContrast();
    void resizePicture();
    void saveInPlace();
    // Saves the current picture as the type names it ("jpg", "tiff", ...);
    // false for a type it cannot write.
    bool saveByType(const QString &type, const QString &path, int quality);
    void setSlidersNeutral();
    void readPictureSize();
    void ratioUpdate(QLineEdit *typed, QLineEdit *other, bool &ownGuard, bool &otherGuard, int16_t from, int16_t to);

    ImageControl *zendoPicopen = nullptr;
    QVector<uint32_t> swatchColours_;
    int runSerial_ = 0; // identifies the run that may go on
};
