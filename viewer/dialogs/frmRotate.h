#pragma once
#include "viewer/dialogs/ViewerDialog.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class chameleonButton;

// "Rotate Canvas": turns the shown picture by a typed number of degrees,
// filling the uncovered corners with a chosen colour.
class frmRotate : public ViewerDialog {
    Q_OBJECT
public:
    frmRotate();

    QLabel *Image1 = nullptr, *lblAngle = nullptr, *lblDeg = nullptr, *Label1 = nullptr;
    QLabel *sColor = nullptr; // the background colour swatch
    QLineEdit *edAngle = nullptr;
    chameleonButton *btnColor = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

    uint32_t swatchColour() const { return swatch_; }
    void btnColor_Click();
    void btnOK_Click();

protected:
    void buildControls(QWidget *body) override;

private:
    void setSwatch(uint32_t colour);
    uint32_t swatch_ = 0xFFFFFF;
    // The colour dialog's colour, kept across its uses in this dialog.
    uint32_t dlgColor_ = 0xFFFFFF;
};
