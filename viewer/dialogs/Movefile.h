#pragma once
#include "viewer/dialogs/ViewerDialog.h"

class QLabel;
class QLineEdit;
class QFrame;
class chameleonButton;

// False copy, True move: set by the main window before it shows Movefile
// (the one program-wide value both windows name).
inline bool MoveFileMode = false;

// "Move file...": copies or moves the shown file into another folder.
class Movefile : public ViewerDialog {
    Q_OBJECT
public:
    Movefile();

    QLabel *Image1 = nullptr, *Label1 = nullptr, *Label2 = nullptr;
    QLabel *chameleonButton1 = nullptr; // the browse picture
    QLineEdit *Source = nullptr, *Cb1 = nullptr;
    QFrame *Shape1 = nullptr;
    chameleonButton *Command1 = nullptr; // "&Ok"
    chameleonButton *Command3 = nullptr; // "&Cancel"
    chameleonButton *Command2 = nullptr; // "&Help"

    void chameleonButton1_MouseUp();
    void Command1_MouseUp();

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};
