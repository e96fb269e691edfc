#pragma once
#include "filters/editor/FilterTable.h"
#include "engine/cDIB.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;
class cDIBFilter;
class EditorHost;
class qrxSlider;
class ucCanvas;

// The filter browser: the before picture, a small after picture refiltered
// at every change, a preview on the main picture and Apply to keep it.
class fFilter : public QDialog {
    Q_OBJECT
public:
    explicit fFilter(EditorHost &main, QWidget *parent = nullptr);
    ~fFilter() override;

    // Copies the main picture in and selects the filter (0 ... 27).
    void Initialize(int32_t FilterID);
    // Whether closing the browser ends the editor: set when the browser is
    // the start-up operation, with the main window hidden, and by an Apply
    // that hands the picture back.
    void setEndsEditor(bool ends) { endsEditor_ = ends; }
    bool endsEditor() const { return endsEditor_; }

    bool Previewing() const { return m_Previewing; }
    // True while a preview is left on the main picture (applied or not).
    bool previewShown() const { return previewShown_; }
    int32_t filterID() const { return m_FilterID; }

    // The browser's unload: a preview not applied is taken off the main
    // picture, the pictures are released; as the start-up operation it
    // also unloads the main window. Runs once per showing.
    void Unload();
    bool isLoaded() const { return loaded_; }

    // The after picture is refiltered once pending events have run, so a
    // slider drag skips the values passed over meanwhile.
    bool afterPending() const { return afterPending_; }
    void refreshAfter();

    std::unique_ptr<cDIBFilter> DIBAftPreview;

    // Controls, named as the window names them.
    QComboBox *cbFilter = nullptr;
    QLabel *lblComboFilter = nullptr;
    ucCanvas *iBfrCanvas = nullptr;
    QCheckBox *chkFit = nullptr;
    QPushButton *cmdZoomIn = nullptr, *cmdZoomOut = nullptr;
    QCheckBox *chkPickColor = nullptr;
    QWidget *iAft = nullptr;
    QFrame *fraParams = nullptr;
    std::array<QFrame *, 3> fraParam{};
    std::array<QLabel *, 3> lblParamName{};
    std::array<qrxSlider *, 3> sbParam{};
    std::array<QLabel *, 3> lblParamValue{};
    QLabel *Label1 = nullptr;
    QFrame *fraColorSelection = nullptr;
    std::array<QLabel *, 2> lblColor{};
    std::array<QLabel *, 2> lblColorT{};
    QCheckBox *chkLock = nullptr;
    QPushButton *cmdPreview = nullptr, *cmdApply = nullptr, *cmdClose = nullptr;
    QCheckBox *chkResetValues = nullptr, *chkNoClose = nullptr;
    QToolBar *Command = nullptr;
    QAction *CommandUndo = nullptr, *CommandRedo = nullptr;
    QLabel *Info1 = nullptr;
    QLabel *Image1 = nullptr;

    // The swatch colours (0x00BBGGRR).
    int32_t swatchColor(int i) const { return swatch_[size_t(i)]; }
    void setSwatchColor(int i, int32_t color);

    // Handlers, callable as the events would call them.
    void cbFilter_Click();
    void sbParam_ValueChanged(int Index);
    void lblColor_Click(int Index);
    void iBfrCanvas_Mouse(int Button, int X, int Y);
    void chkFit_Click();
    void chkPickColor_Click();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    void cmdPreview_Click();
    void cmdApply_Click();
    void cmdClose_Click();
    void Command_ButtonClick(const QString &Key);

    // The after picture and where it sits in iAft.
    const cDIB &afterPicture() const { return m_DIBAft; }
    QRect afterRect() const { return {m_AftX, m_AftY, m_AftW, m_AftH}; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    void Load();
    void rxSetupParams(bool Reset);
    void rxSetParam(int Index, const QString &Caption, int32_t Min, int32_t Max, int32_t Default);
    void rxShowColorSelection(int Mode);
    void rxApplyFilter(cDIB &DIB);
    void copyMainIntoBefore();
    void restoreMainFromBefore();
    void scheduleAfter();
    void enablePreview();

    EditorHost &main_;
    cDIB m_DIBAft;
    int32_t m_FilterID = 0;
    bool m_ParamsReady = false;
    bool m_Previewing = false;
    bool previewShown_ = false;
    int m_AftX = 0, m_AftY = 0, m_AftW = 0, m_AftH = 0;
    std::array<int32_t, 2> swatch_{0, 0};
    bool endsEditor_ = false;
    bool loaded_ = false;
    bool afterPending_ = false;
    QTimer *afterTimer_ = nullptr;
};
