#pragma once
#include "viewer/dialogs/ViewerDialog.h"

class QLabel;
class QLineEdit;
class chameleonButton;

// "Add Factories...": keeps the shown picture as a favourite under a name.
class Favorties : public ViewerDialog {
    Q_OBJECT
public:
    Favorties();

    QLabel *Image1 = nullptr, *Label2 = nullptr;
    QLabel *Label1_0 = nullptr;
    QLineEdit *Newname = nullptr;
    chameleonButton *Addok = nullptr, *AddCancel = nullptr;

    void Addok_Click();

protected:
    void buildControls(QWidget *body) override;
    bool Form_KeyDown(int KeyCode, int Shift) override;
};
