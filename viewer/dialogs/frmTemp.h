#pragma once
#include "viewer/dialogs/ViewerDialog.h"

class AAPrintPicture;
class AASelectColor;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class chameleonButton;

// The print layout dialog: lays the current picture out on one printer page
// through its composer, shows the page as a preview and prints it.
class frmTemp : public ViewerDialog {
    Q_OBJECT
public:
    frmTemp();

    // Paints the composed page into the preview while Preview is ticked.
    void GeneratePreview();
    // Prints the composed page Copies times and unloads; without a printer
    // chosen it says so and stays. False when nothing was printed.
    bool cmdPrint_MouseUp();

    AAPrintPicture *AAPrintPicture1 = nullptr;
    QComboBox *cmbPrinter = nullptr, *cmbPaperSize = nullptr, *cmbAlign = nullptr;
    QLineEdit *txtWidth = nullptr, *txtHeight = nullptr, *txtCopies = nullptr, *txtFileName = nullptr;
    QLineEdit *txtTop = nullptr, *txtLeft = nullptr, *txtRight = nullptr, *txtBottom = nullptr;
    QRadioButton *Command1 = nullptr, *Command2 = nullptr;
    QCheckBox *chkStretch = nullptr, *chkShowBorder = nullptr, *chkPreview = nullptr;
    AASelectColor *AASelectColor1 = nullptr, *AASelectColor2 = nullptr;
    QLabel *picPreview = nullptr;
    chameleonButton *cmdPrint = nullptr, *cmdExit = nullptr, *Help = nullptr;

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;

private:
    void cmbPaperSize_Click();
    // Takes a typed paper size; sizes of 0 or less are refused.
    bool takePaperSize(QLineEdit *box);
    void txtCopies_Change();
};
