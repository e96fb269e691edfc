#pragma once
#include "viewer/dialogs/ViewerDialog.h"

class QLabel;
class QLineEdit;
class chameleonButton;

// "Rename File": gives the shown file a new name in its folder.
class Form5rf : public ViewerDialog {
    Q_OBJECT
public:
    Form5rf();

    QLabel *Image1 = nullptr, *Label1 = nullptr;
    QLineEdit *Newname = nullptr;
    chameleonButton *Command1 = nullptr; // "&Ok"
    chameleonButton *C3 = nullptr;       // "&Cancel"
    chameleonButton *Command2 = nullptr; // "&Help"
    // The file's folder (with its separator) and name when the dialog loaded.
    QString Dir1;
    QString OldName;

    void Command1_MouseUp();

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;
};
