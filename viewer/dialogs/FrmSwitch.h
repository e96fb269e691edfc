#pragma once
#include "viewer/dialogs/ViewerDialog.h"

class QLabel;
class QLineEdit;
class chameleonButton;

// "Configure Editor...": adds an editor program (a title and its path) to
// the "Open in Editor..." menu.
class FrmSwitch : public ViewerDialog {
    Q_OBJECT
public:
    FrmSwitch();

    QLabel *Image4 = nullptr, *Label2 = nullptr, *Label1_0 = nullptr, *Label1_1 = nullptr;
    QLineEdit *SwitchName = nullptr, *Text1 = nullptr;
    chameleonButton *Cmd_Explorer = nullptr; // "&Import"
    chameleonButton *Command1 = nullptr;     // "&Ok"
    chameleonButton *Command2 = nullptr;     // "&Help"

    void Cmd_Explorer_MouseUp();
    void Command1_MouseUp();

protected:
    void buildControls(QWidget *body) override;
};
